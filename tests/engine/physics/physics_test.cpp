// Ray casts from scripts and trigger events in the fixed step, against real
// collision worlds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/colliders.h"
#include "engine/physics/colliders_2d.h"
#include "engine/physics/physics.h"
#include "engine/reflect/registry.h"
#include "engine/scene/scene_object.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Runs ray casts and trigger events through Lua scripts in a launched runtime. The ray tests place
// colliders with the script helper Put and compare the hits, by name or distance, with positions
// worked out by hand. The trigger tests attach a component that writes each event as a line into
// the vector this pointer names, which belongs to the running fixture. They move objects, run some
// frames so that a fixed step sees the change, and then read what was written.
std::vector<std::string>* gJournal = nullptr;

// Writes "enter:Other" and "exit:Other" lines for the trigger events of its object.
class TriggerJournal : public Engine::Component, public Engine::TriggerReceiver {
 public:
  // The names given here are how scripts reach the component, as Host.Tests.TriggerJournal, and
  // the registered field is what lets a script set destroyOther.
  static void Describe(Engine::Class<TriggerJournal, Engine::Component>& type) {
    type.Name("Tests", "TriggerJournal");
    type.Field<&TriggerJournal::destroyOther>("destroyOther");
  }
  // When set, every event, enter or exit, destroys the object on the other side from inside the
  // callback.
  bool destroyOther = false;
  void OnTriggerEnter(Engine::Collider* other) override { Note("enter", other->sceneObject()); }
  void OnTriggerExit(Engine::Collider* other) override { Note("exit", other->sceneObject()); }
  void OnTriggerEnter2D(Engine::Collider2D* other) override { Note("enter2D", other->sceneObject()); }
  void OnTriggerExit2D(Engine::Collider2D* other) override { Note("exit2D", other->sceneObject()); }

 private:
  // The line is written first because it needs the other object's name; after DestroyImmediate the
  // object is not touched again.
  void Note(const std::string& what, Engine::SceneObject* other) {
    gJournal->push_back(sceneObject()->name() + " " + what + ":" + other->name());
    if (destroyOther) Engine::SceneObject::DestroyImmediate(other);
  }
};

class PhysicsTest : public Tests::RuntimeFixture {
 protected:
  // The journal pointer is set and the component registered before any script can create one. Put
  // returns both the object and its new component, with layer 0 by default. Names sorts the hits,
  // so the tests do not depend on the order in which a query returns them.
  PhysicsTest() {
    gJournal = &journal_;
    Engine::Registry::Current().Register<TriggerJournal>();
    Launch("");
    Run(R"(
      E = Host.Engine
      U = Host.Drask.Utils.EngineUtils
      function Put(name, class, position, layer)
        local o = E.SceneObject(name)
        o.transform.position = position
        o.layer = layer or 0
        return o, o:AddComponent(class)
      end
      function Names(hits)
        local names = {}
        for _, h in ipairs(hits) do names[#names + 1] = h.collider.sceneObject.name end
        table.sort(names)
        return table.concat(names, ",")
      end
    )");
  }
  // Clears the pointer so that it does not outlive the vector it names.
  ~PhysicsTest() override { gJournal = nullptr; }

  // Joins the lines with "|" and empties the journal, so each call gives only the events since the
  // last one, and an empty string means there were none.
  std::string Journal() {
    std::string all;
    for (const auto& line : journal_) all += (all.empty() ? "" : "|") + line;
    journal_.clear();
    return all;
  }

  std::vector<std::string> journal_;
};

TEST_F(PhysicsTest, RayCastsFindTheNearestAndEveryHitOnTheirLayers) {
  Run(R"(
    box, boxCollider = Put('Box', E.BoxCollider, E.Vector3(0, 0, 5))
    ball = Put('Ball', E.SphereCollider, E.Vector3(0, 0, 10), 8)
    pill = Put('Pill', E.CapsuleCollider, E.Vector3(0, 0, 15))
    forward = E.Vector3(0, 0, 1)
  )");
  // The box is centred at z = 5 and its near face is half a unit closer, hence 4.5.
  EXPECT_EQ(RunText("local h = U.RaycastLine(E.Vector3(0, 0, 0), forward) return h.collider.sceneObject.name .. ' ' .. "
                    "h.distance"),
            "Box 4.5");
  // The mask -1 has all bits set and so admits every layer; 1 << 8 in the next check admits only
  // layer 8, where the ball was put.
  EXPECT_EQ(RunText("return Names(U.RayCastLayer(E.Vector3(0, 0, 0), forward, 100, -1))"), "Ball,Box,Pill");
  EXPECT_EQ(RunText("return Names(U.RayCastLayer(E.Vector3(0, 0, 0), forward, 100, 1 << 8))"), "Ball");
  // A ray of length 9 reaches the box but stops short of the ball centred at 10.
  EXPECT_EQ(RunText("return Names(U.RayCastLayer(E.Vector3(0, 0, 0), forward, 9, -1))"), "Box");

  // Moves, scales, disabling and destruction are seen by the next query, in the same frame.
  Run("box.transform.localScale = E.Vector3(4, 4, 4)");
  // Scaled by 4, the box reaches 2 units from its centre, so the near face is at 5 - 2 = 3. The
  // fixed format hides float rounding.
  EXPECT_EQ(RunText("return string.format('%.4f', U.RaycastLine(E.Vector3(0, 0, 0), forward).distance)"), "3.0000");
  Run("box.transform.position = E.Vector3(50, 0, 5)");
  // The box now stands 50 units to the side, which leaves the ball as the nearest hit.
  EXPECT_EQ(RunText("return U.PhysicsRaycast(E.Ray(E.Vector3(0, 0, 0), forward)).collider.sceneObject.name"), "Ball");
  Run("ball:GetComponent(E.SphereCollider).enabled = false");
  EXPECT_EQ(RunText("return Names(U.RayCastLayer(E.Vector3(0, 0, 0), forward, 100, -1))"), "Pill");
  Run("E.SceneObject.DestroyImmediate(pill)");
  // A miss still returns a hit object, one whose collider is nil, so scripts test the collider and
  // not the hit.
  EXPECT_TRUE(Run("return U.RaycastLine(E.Vector3(0, 0, 0), forward).collider == nil").Truthy());
  // This call returns a success flag and the hit as two values. The ray starts at x = 50, where
  // the box was moved.
  EXPECT_EQ(RunText("local ok, hit = E.Physics.Raycast(E.Ray(E.Vector3(50, 0, 0), forward)) return tostring(ok) .. ' ' "
                    ".. hit.transform.sceneObject.name"),
            "true Box");
}

TEST_F(PhysicsTest, RaysThatCannotHitAndCollidersWithoutAPlaceHitNothing) {
  // The box stands on the path of an ordinary ray along z, so an empty result from the 3D rays
  // below comes from the ray's bad values.
  Run("Put('Box', E.BoxCollider, E.Vector3(0, 0, 5))");
  const char* rays[] = {
      "U.RayCastLayer(E.Vector3(0, 0, 0), E.Vector3(0, 0, 0), 100, -1)",    // no direction
      "U.RayCastLayer(E.Vector3(0/0, 0, 0), E.Vector3(0, 0, 1), 100, -1)",  // not finite
      "U.RayCastLayer(E.Vector3(0, 0, 0), E.Vector3(0, 0, 1), -5, -1)",     // no length
      "U.RayCastLayer(E.Vector3(0, 0, 0), E.Vector3(0, 0, 1/0), 100, -1)",  // not finite
      "U.RayCastLayer2D(E.Vector2(0, 0), E.Vector2(0, 0), 100, -1)",
  };
  // The length operator needs a table, so a ray that cannot hit must give an empty list and not
  // nil.
  for (const char* ray : rays) EXPECT_EQ(RunInt(std::string("return #") + ray), 0) << ray;
  // 0/0 is NaN in Lua. The lost box would be nearer than the good one, yet it must neither be hit
  // nor keep the query from finding the box behind it.
  Run("local o = Put('Lost', E.BoxCollider, E.Vector3(0, 0, 2)) o.transform.localScale = E.Vector3(0/0, 1, 1)");
  EXPECT_EQ(RunText("return Names(U.RayCastLayer(E.Vector3(0, 0, 0), E.Vector3(0, 0, 1), 100, -1))"), "Box");
}

TEST_F(PhysicsTest, TwoDimensionalRayCastsHitBoxesCirclesAndEdges) {
  Run(R"(
    Put('Square', E.BoxCollider2D, E.Vector3(3, 0, 0))
    local _, circle = Put('Disc', E.CircleCollider2D, E.Vector3(6, 0, 0), 9)
    circle.radius = 1
    local _, edge = Put('Fence', E.EdgeCollider2D, E.Vector3(10, 0, 0))
    edge.points = {E.Vector2(0, -2), E.Vector2(0, 2)}
    right = E.Vector2(1, 0)
  )");
  EXPECT_EQ(RunText("return Names(U.RayCastLayer2D(E.Vector2(0, 0), right, 20, -1))"), "Disc,Fence,Square");
  EXPECT_EQ(RunText("return Names(U.RayCastLayer2D(E.Vector2(0, 0), right, 20, 1 << 9))"), "Disc");
  // The square's near side is at 3 - 0.5 = 2.5, and the fraction is that distance over the ray's
  // length: 2.5 / 20 = 0.125.
  EXPECT_EQ(RunText("local h = E.Physics2D.Raycast(E.Vector2(0, 0), right, 20) return h.collider.sceneObject.name .. ' "
                    "' .. h.distance .. ' ' .. h.fraction"),
            "Square 2.5 0.125");
  // At y = 3 the ray passes above everything: the disc ends at y = 1 and the fence at y = 2.
  EXPECT_EQ(RunText("return Names(U.RayCastLayer2D(E.Vector2(0, 3), right, 20, -1))"), "");
}

TEST_F(PhysicsTest, TriggersReportEnterAndExitOnceInTheFixedStep) {
  // Only the runner has a rigid body, while both it and the gate carry a journal, so one contact
  // is reported from each side. The bystander overlaps the gate from the start, so a wrong event
  // for it would show up in the first check.
  Run(R"(
    local gate, gateCollider = Put('Gate', E.BoxCollider, E.Vector3(0, 0, 0))
    gateCollider.isTrigger = true
    gate:AddComponent(Host.Tests.TriggerJournal)
    runner = Put('Runner', E.SphereCollider, E.Vector3(-5, 0, 0))
    runner:AddComponent(E.Rigidbody)
    runner:AddComponent(Host.Tests.TriggerJournal)
    Put('Bystander', E.SphereCollider, E.Vector3(0, 0.2, 0))  -- no rigid body: no events with the gate
  )");
  Frames(3);
  EXPECT_EQ(Journal(), "");
  Run("runner.transform.position = E.Vector3(0.5, 0, 0)");
  Frames(1);  // a frame only reports what a fixed step saw
  Frames(2);
  const std::string entered = Journal();
  // Which of the two receivers is told first is left open, but each must be told exactly once.
  EXPECT_TRUE(entered == "Runner enter:Gate|Gate enter:Runner" || entered == "Gate enter:Runner|Runner enter:Gate")
      << entered;
  Run("runner.transform.position = E.Vector3(0.6, 0, 0)");
  Frames(3);
  EXPECT_EQ(Journal(), "");  // still inside: nothing new
  // At x = 5 the runner is clear of the gate, so each side gets one exit.
  Run("runner.transform.position = E.Vector3(5, 0, 0)");
  Frames(3);
  const std::string left = Journal();
  EXPECT_TRUE(left == "Runner exit:Gate|Gate exit:Runner" || left == "Gate exit:Runner|Runner exit:Gate") << left;
}

TEST_F(PhysicsTest, AReceiverMayDestroyTheOtherColliderInItsEvent) {
  // The runners start at x = 11 to 13, away from the gate, and carry no journal, so every line
  // comes from the gate.
  Run(R"(
    local gate, gateCollider = Put('Gate', E.CircleCollider2D, E.Vector3(0, 0, 0))
    gateCollider.isTrigger = true
    gate:AddComponent(Host.Tests.TriggerJournal).destroyOther = true
    for i = 1, 3 do
      local o = Put('Runner' .. i, E.BoxCollider2D, E.Vector3(10 + i, 0, 0))
      o:AddComponent(E.Rigidbody2D)
    end
  )");
  Frames(2);
  // All three enter together, at x = 0.1, 0.2 and 0.3, so colliders are destroyed while other
  // events of the same kind are still due.
  Run("for i = 1, 3 do E.SceneObject.Find('Runner' .. i).transform.position = E.Vector3(0.1 * i, 0, 0) end");
  Frames(3);
  EXPECT_EQ(RunInt("local n = 0 for i = 1, 3 do if E.SceneObject.Find('Runner' .. i) then n = n + 1 end end return n"),
            0);
  // One enter for each runner and nothing more: destroying a collider inside the trigger adds no
  // exit line.
  EXPECT_EQ(journal_.size(), 3u);
  // The ray crosses the spot where the runners stood, so their colliders must be gone from the 2D
  // world too. The gate counts although it is a trigger.
  EXPECT_EQ(RunInt("return #U.RayCastLayer2D(E.Vector2(-5, 0), E.Vector2(1, 0), 20, -1)"), 1);  // the gate alone
}

}  // namespace

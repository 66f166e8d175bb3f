// Movers and probes from Lua: a unit walks to a point and hears it arrive
// once, callbacks start the next move or destroy the unit, the speed rule and
// the ground-plane test hold; the collision probe reports walls, rays,
// triggers and the edge of the view once each; clip events reach the
// scripts' `GlobalEvent` of the environment that is live.

#include "runtime/world/movers.h"
#include "engine/scene/application.h"
#include "runtime/boot/lua_module.h"
#include "tests/runtime/world/world_fixture.h"

namespace {

class Movers : public Tests::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Run("unit = E.SceneObject('Unit'); arrivals = 0; function arrive() arrivals = arrivals + 1 end");
    Attach<MoveAgent>("unit", "agent");
  }
};

TEST_F(Movers, AUnitWalksToAPointAndHearsItArriveOnce) {
  // 8 units a second at 60 frames: 0.1333 a frame, so the seventh step ends
  // 0.067 short of x = 1, inside the 0.1 range; the eighth frame arrives.
  Run("agent:MoveTo(1, 0, 0, 8, false, 0.1, arrive, false)");
  Frames(7);
  EXPECT_NEAR(Num("unit.transform.position.x"), 7 * 8.0 / 60, 1e-4);
  EXPECT_EQ(RunInt("return arrivals"), 0);
  Frames(1);
  EXPECT_EQ(RunInt("return arrivals"), 1);
  EXPECT_TRUE(Truth("agent.arrived and not agent.has_target_pos and agent.arrived_call == nil"));
  Frames(30);
  EXPECT_EQ(RunInt("return arrivals"), 1);
  EXPECT_NEAR(Num("unit.transform.position.x"), 7 * 8.0 / 60, 1e-4);  // the arrival frame does not step
}

TEST_F(Movers, TheLastStepIsNotShortenedSoANarrowRangeIsOvershot) {
  // 0.1333 a frame against a 0.05 range: the unit steps past x = 1 and back.
  Run("agent:MoveTo(1, 0, 0, 8, false, 0.05, arrive, false)");
  Frames(8);
  EXPECT_NEAR(Num("unit.transform.position.x"), 8 * 8.0 / 60, 1e-4);
  Frames(1);
  EXPECT_NEAR(Num("unit.transform.position.x"), 7 * 8.0 / 60, 1e-4);
  EXPECT_EQ(RunInt("return arrivals"), 0);
}

TEST_F(Movers, AnArrivalMayStartTheNextMoveOrDestroyTheUnit) {
  Run(R"(
    legs = {}
    agent:MoveTo(0.5, 0, 0, 30, true, 0.3, function()
      legs[#legs + 1] = 'first'
      agent:MoveTo(0.5, 0, 3, 30, true, 0.3, function()
        legs[#legs + 1] = 'second'
        E.SceneObject.Destroy(unit)
      end, true)
    end, false)
  )");
  Frames(20);
  EXPECT_EQ(RunText("return table.concat(legs, ' ')"), "first second");
  EXPECT_TRUE(Truth("Host.Drask.Utils.EngineUtils.IsNull(unit)"));
  Frames(2);  // nothing is left to step
}

TEST_F(Movers, SpeedsInMinusTwoToMinusOneKeepTheSpeed) {
  const struct {
    double given;
    double kept;
  } cases[] = {{-1, 4}, {-1.5, 4}, {-1.99, 4}, {-2, -2}, {-0.5, -0.5}, {0, 0}, {6, 6}};
  for (const auto& c : cases) {
    Run("agent:SetMoveSpeed(4)");
    Run("agent:MoveTo(5, 0, 0, " + std::to_string(c.given) + ", false, 0, nil, true)");
    EXPECT_DOUBLE_EQ(Num("agent.speed"), c.kept) << c.given;
    Run("agent:SetMoveSpeed(4); agent:MoveDir(1, 0, 0, " + std::to_string(c.given) + ", false)");
    EXPECT_DOUBLE_EQ(Num("agent.speed"), c.kept) << c.given;
  }
  // A speed of zero never moves, but a unit already in range still arrives.
  Run("agent:MoveTo(0, 0, 0.05, 0, false, 0.1, arrive, true)");
  Frames(1);
  EXPECT_EQ(RunInt("return arrivals"), 1);
}

TEST_F(Movers, TheGroundTestIgnoresHeightAndTheArrivalTestRunsWhilePaused) {
  Run("agent:MoveTo(0, 5, 0, 1, false, 0.1, arrive, false)");
  Run("agent:PauseMove(true)");
  Frames(1);
  EXPECT_EQ(RunInt("return arrivals"), 1);
  EXPECT_TRUE(Truth("agent:WithinRange(E.Vector3(0, 0, 0), E.Vector3(3, 9, 4), 5)"));
  EXPECT_FALSE(Truth("agent:WithinRange(E.Vector3(0, 0, 0), E.Vector3(3, 9, 4), 4.99)"));

  // Paused, a move keeps its callback but does not step.
  Run("agent:MoveTo(3, 0, 0, 6, false, 0.1, arrive, true)");
  Frames(10);
  EXPECT_DOUBLE_EQ(Num("unit.transform.position.x"), 0);
  Run("agent:PauseMove(false)");
  Frames(40);
  EXPECT_EQ(RunInt("return arrivals"), 2);
}

TEST_F(Movers, DirectionMovesTurnOnceAndAZeroDirectionGoesNowhere) {
  Run("agent:MoveDir(0, 0, 2, 6, true)");
  EXPECT_NEAR(Num("unit.transform.forward.z"), 1, 1e-5);
  EXPECT_FALSE(Truth("agent.update_dir"));
  Frames(10);
  EXPECT_NEAR(Num("unit.transform.position.z"), 1, 1e-4);

  Run("agent:MoveDir(0, 0, 0, 6, true)");
  Frames(10);
  EXPECT_NEAR(Num("unit.transform.position.z"), 1, 1e-4);
  EXPECT_FALSE(Truth("agent.arrived"));
  Run("agent:StopMove()");
  EXPECT_TRUE(Truth("agent.arrived"));

  // A point move with turning faces its target at once and after each step.
  Run("agent:MoveTo(4, 0, 1, 6, true, 0.1, nil, true)");
  EXPECT_NEAR(Num("unit.transform.forward.x"), 1, 1e-5);
  Frames(3);
  EXPECT_NEAR(Num("unit.transform.forward.x"), 1, 1e-5);
}

class Probes : public Tests::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Run(R"(
      unit = E.SceneObject('Unit'); unit.transform.position = E.Vector3(0, 1, 0)
      calls = {}
      function note(tag) return function(a, b) calls[#calls + 1] = tag .. (a and (' ' .. tostring(type(a) == 'number' and math.floor(a * 10) / 10 or a.sceneObject.name)) or '') end end
      function heard() local s = table.concat(calls, ', '); calls = {}; return s end
    )");
    Attach<Drask::CollisionUtils>("unit", "probe");
  }
  std::string Heard() { return RunText("return heard()"); }
};

TEST_F(Probes, TheWallCallFiresOncePerArming) {
  Run("probe:SetWallTrigger(note('wall'))");
  Frames(2);
  EXPECT_EQ(Heard(), "");
  Run("unit.transform.position = E.Vector3(0, 0.05, 0)");
  Frames(3);
  EXPECT_EQ(Heard(), "wall");
  Run("probe:SetWallTrigger(note('again'))");
  Frames(1);
  EXPECT_EQ(Heard(), "again");
}

TEST_F(Probes, TheRayReportsEachNewObjectOnceUntilOpenedAgain) {
  Run(R"(
    wall = E.SceneObject('Wall'); wall:AddComponent(E.BoxCollider); wall.transform.position = E.Vector3(0, 1, 5)
    probe:SetTriggerEnterCall(note('enter'))
    probe:OpenRayCast(-1, 10, E.Vector3(0, 0, 1))
  )");
  Frames(5);
  EXPECT_EQ(Heard(), "enter Wall");
  Run("probe:OpenRayCast(-1, 3, E.Vector3(0, 0, 1))");  // too short
  Frames(2);
  EXPECT_EQ(Heard(), "");
  Run("probe:OpenRayCast(-1, 10, E.Vector3(0, 0, 1))");
  Frames(1);
  EXPECT_EQ(Heard(), "enter Wall");
  Run("probe:CloseRayCast()");
  Frames(1);
  EXPECT_EQ(Heard(), "");
}

TEST_F(Probes, TriggersReachTheScriptAndACallbackMayDestroyTheUnit) {
  Run(R"(
    unit:AddComponent(E.Rigidbody)
    local own = unit:AddComponent(E.BoxCollider); own.isTrigger = true
    mine = E.SceneObject('Mine'); mine:AddComponent(E.BoxCollider); mine.transform.position = E.Vector3(0, 1, 0)
    probe:SetTriggerEnterCall(note('enter'))
    probe:SetTriggerExitCall(note('exit'))
  )");
  Frames(3);
  EXPECT_EQ(Heard(), "enter Mine");
  Run("mine.transform.position = E.Vector3(10, 1, 0)");
  Frames(3);
  EXPECT_EQ(Heard(), "exit Mine");

  // A ray hit on the object of the last trigger is not reported again.
  Run("mine.transform.position = E.Vector3(0, 1, 0)");
  Frames(3);
  Run("probe:SetTriggerEnterCall(function(c) note('boom')(c); E.SceneObject.Destroy(unit) end)");
  Run("probe:OpenRayCast(-1, 10, E.Vector3(0, 0, 1)); probe:SetWallTrigger(note('wall'))");
  Run("other = E.SceneObject('Other'); other:AddComponent(E.BoxCollider); other.transform.position = E.Vector3(0, 1, "
      "4)");
  Frames(1);
  EXPECT_EQ(Heard(), "enter Mine, boom Other");
  Frames(2);
  EXPECT_TRUE(Truth("Host.Drask.Utils.EngineUtils.IsNull(unit)"));
}

TEST_F(Probes, FlatTriggersReachTheirOwnFunctions) {
  Run(R"(
    unit:AddComponent(E.Rigidbody2D)
    local own = unit:AddComponent(E.CircleCollider2D); own.isTrigger = true
    coin = E.SceneObject('Coin'); coin:AddComponent(E.CircleCollider2D); coin.transform.position = E.Vector3(0.2, 1, 0)
    probe:SetTriggerEnterCall(note('3d'))
    probe:SetTriggerEnter2DCall(note('enter2d'))
    probe:SetTriggerExit2DCall(note('exit2d'))
  )");
  Frames(3);
  EXPECT_EQ(Heard(), "enter2d Coin");
  Run("coin.transform.position = E.Vector3(9, 1, 0)");
  Frames(3);
  EXPECT_EQ(Heard(), "exit2d Coin");
}

TEST_F(Probes, LeavingTheViewCallsOncePerExitAndNoCameraIsNoCall) {
  Run("probe:SetTriggerScreenEdgeCall(note('edge'))");
  Frames(2);  // no main camera yet: nothing to test against
  EXPECT_EQ(Heard(), "");
  Run(R"(
    local c = E.SceneObject('Camera'); c.tag = 'MainCamera'; cam = c:AddComponent(E.Camera)
    c.transform.position = E.Vector3(0, 1, -10)
  )");
  const char* moves[] = {"0, 1, 0", "40, 1, 0", "60, 1, 0", "0, 1, 0", "0, 60, 0"};
  for (const char* at : moves) {
    Run(std::string("unit.transform.position = E.Vector3(") + at + ")");
    Frames(1);
  }
  const std::string heard = Heard();
  ASSERT_EQ(std::count(heard.begin(), heard.end(), ','), 1) << heard;
  EXPECT_EQ(heard.substr(0, 5), "edge ");                 // right of the view: viewport x above 1
  EXPECT_EQ(heard.substr(heard.size() - 8), "edge 0.5");  // above the view, in the middle
}

TEST_F(Movers, ClipEventsReachTheLiveEnvironmentsGlobalEvent) {
  Attach<AnimationEvent>("unit", "events");
  Run("events:TriggerLuaEvent('early')");  // no GlobalEvent yet: nothing, no error
  Run("heardEvents = {}; function GlobalEvent(name) heardEvents[#heardEvents + 1] = name end");
  Run("events:TriggerLuaEvent('hit')");
  EXPECT_EQ(RunText("return table.concat(heardEvents, ' ')"), "hit");

  Script("Bootstrap",
         "heardEvents = {}; function GlobalEvent(name) heardEvents[#heardEvents + 1] = 'new ' .. name end");
  Drask::LuaModule::Inst()->ReEnter();
  Frames(20);
  auto* component =
      static_cast<AnimationEvent*>(Engine::SceneObject::Find("Unit")->GetComponent(&Engine::TypeOf<AnimationEvent>()));
  ASSERT_NE(component, nullptr);
  component->TriggerLuaEvent("cast");
  EXPECT_EQ(RunText("return table.concat(heardEvents, ' ')"), "new cast");
}

}  // namespace

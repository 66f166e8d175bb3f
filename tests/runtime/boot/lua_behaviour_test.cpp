// Script components: the view table, arguments and named callbacks, from
// the script's side.

#include "runtime/boot/lua_behaviour.h"

#include "runtime/boot/update_manager.h"
#include "runtime/core/co_util.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Gives the tests a script module, Probe, that notes its callbacks in the Lua global log and keeps
// its last instance in the global instance. The module returns a function, which the component
// calls with the view table and the arguments.
class LuaBehaviourTest : public Tests::RuntimeFixture {
 protected:
  LuaBehaviourTest() {
    Script("Probe", R"(
      return function(view, args)
        log = log or {}
        local self = { view = view, args = args }
        local b = view.behaviour
        local function note(s) log[#log + 1] = s end
        b:RegisterCallback("OnEnable", function() note("enable") end)
        b:RegisterCallback("OnDisable", function() note("disable") end)
        b:RegisterCallback("OnDestroy", function() note("destroy") end)
        b:RegisterCallback("Update", function() note("update") end)
        instance = self
        return self
      end)");
    Launch("");
  }
  // The empty table covers a test in which no Probe was made, where log is nil.
  std::string LogText() { return RunText("return table.concat(log or {}, ' ')"); }
};

TEST_F(LuaBehaviourTest, TheModuleGetsTheViewTableAndItsArguments) {
  // Two rows share the name "dup" and a third takes the name "behaviour". The later of the two
  // wins, so v.dup is the hero's transform, and a row cannot replace the entry that the component
  // itself puts in the view.
  Run(R"(
    local o = Host.Engine.SceneObject("hero")
    local other = Host.Engine.SceneObject("other")
    local b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    b.Script = "Probe"
    b.Args = "{speed = 3}"
    local row1 = Host.Fenwrit.LuaBehaviour.ComponentBindField()
    row1.Name = "dup" row1.Component = other.transform
    local row2 = Host.Fenwrit.LuaBehaviour.ComponentBindField()
    row2.Name = "dup" row2.Component = o.transform
    local row3 = Host.Fenwrit.LuaBehaviour.ComponentBindField()
    row3.Name = "behaviour" row3.Component = other.transform
    b.ComponentBindList = {row1, row2, row3}
    hero = o
  )");
  // The instance is made when the component starts, which needs a frame.
  Frames(1);
  EXPECT_TRUE(Run(R"(
    local v = instance.view
    return instance.args.speed == 3 and v.dup == hero.transform and v.sceneObject == hero
       and v.transform == hero.transform and v.behaviour == hero:GetComponent(Host.Fenwrit.LuaBehaviour)
  )")
                  .Truthy());
}

TEST_F(LuaBehaviourTest, CallbacksFollowTheComponentsLife) {
  Run(R"(
    local o = Host.Engine.SceneObject("hero")
    local b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    b.Script = "Probe"
    hero = o
  )");
  // Only one update is noted for these two frames. The switch off and on adds "disable enable" at
  // once, the following frame one update, and the frame of the destruction one more before
  // "disable destroy".
  Frames(2);
  Run("hero:SetActive(false) hero:SetActive(true)");
  Frames(1);
  Run("Host.Engine.SceneObject.Destroy(hero)");  // at the end of the next frame, after its update
  Frames(2);
  // No "enable" first: the instance is made when the component starts, after its first enable.
  EXPECT_EQ(LogText(), "update disable enable update update disable destroy");
}

TEST_F(LuaBehaviourTest, FrameCallbacksAreSubscribedExactlyWhileRegisteredAndActive) {
  // OnEnable is registered after the component was first enabled, so only the switch off and on
  // runs it. The Update callback is then registered in the middle of enabling, when the component
  // subscribes its frame callbacks as well; subscribing in both places would count 6 after three
  // frames. The first OnDisable removes a callback that was never registered, which must do
  // nothing.
  Run(R"(
    count = 0
    local o = Host.Engine.SceneObject("x")
    b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    b:RegisterCallback("OnEnable", function()
      b:RegisterCallback("Update", function() count = count + 1 end)
    end)
    b:RegisterCallback("OnDisable", function() b:RemoveCallback("Update") end)
    o:SetActive(false)
    o:SetActive(true)
  )");
  Frames(3);
  EXPECT_EQ(RunInt("return count"), 3);  // subscribed once, not twice
  Run("b.sceneObject:SetActive(false)");
  Frames(3);
  EXPECT_EQ(RunInt("return count"), 3);
  // Destroyed at once and while inactive, so no second disable can be relied on to unsubscribe it.
  Run("Host.Engine.SceneObject.DestroyImmediate(b.sceneObject)");
  Frames(2);
  EXPECT_EQ(RunInt("return count"), 3);
  // No subscriber may stay behind on the shared hub, which outlives the component.
  EXPECT_EQ(Fenwrit::UpdateManager::Inst()->OnUpdate.Count(), 0u);
}

TEST_F(LuaBehaviourTest, RegisteringAgainReplacesAndDisabledRegistrationsWaitForTheEnable) {
  // The second Update takes the place of the first, so a stays 0. LateUpdate is registered while
  // the object is inactive and may run only after it is active again.
  Run(R"(
    a, b2 = 0, 0
    local o = Host.Engine.SceneObject("x")
    b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    b:RegisterCallback("Update", function() a = a + 1 end)
    b:RegisterCallback("Update", function() b2 = b2 + 1 end)
    o:SetActive(false)
    b:RegisterCallback("LateUpdate", function() late = true end)
  )");
  Frames(2);
  EXPECT_FALSE(Run("return late").Truthy());
  Run("b.sceneObject:SetActive(true)");
  Frames(2);
  EXPECT_EQ(RunInt("return a"), 0);
  // Only the two frames after the enable count; the two inactive ones before it add nothing.
  EXPECT_EQ(RunInt("return b2"), 2);
  EXPECT_TRUE(Run("return late").Truthy());
}

TEST_F(LuaBehaviourTest, ADisabledComponentThatNeverRegisteredAFrameCallbackMakesNoFrameHub) {
  Run(R"(
    local o = Host.Engine.SceneObject("x")
    local b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    o:SetActive(false)
  )");
  // Disabling has nothing to unsubscribe, so it must not create the hub merely to find that out.
  EXPECT_FALSE(Fenwrit::UpdateManager::HasInstance());
}

TEST_F(LuaBehaviourTest, ScriptsOfAReEnteredEnvironmentBecomeHarmless) {
  // Three ways for an old script to be called each frame: a component's callback, a direct
  // subscription to the hub and a coroutine that never ends by itself.
  Run(R"(
    count = 0
    local o = Host.Engine.SceneObject("x")
    local b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    b:RegisterCallback("Update", function() count = count + 1 end)
    Host.Fenwrit.UpdateManager.Inst.OnUpdate:Add(function() count = count + 1 end)
    Host.Drask.CoUtil.StartCoroutine(function() while true do coroutine.yield() count = count + 1 end end)
  )");
  Frames(2);
  // Makes sure that the routine is tracked, since otherwise the zero after the change would prove
  // nothing.
  ASSERT_EQ(Drask::CoUtil::TrackedCount(), 1u);
  Drask::LuaModule::Inst()->ReEnter();
  Frames(30);
  // The old routine has ended; the old frame callbacks, still subscribed, ran
  // through 30 frames without a call into the disposed state (an error line
  // would fail the fixture).
  EXPECT_EQ(Drask::CoUtil::TrackedCount(), 0u);
  // The new environment registers the same way and nothing of the old one blocks it.
  Run(R"(
    fresh = 0
    local o = Host.Engine.SceneObject("y")
    local b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    b:RegisterCallback("Update", function() fresh = fresh + 1 end)
  )");
  Frames(3);
  EXPECT_EQ(RunInt("return fresh"), 3);
  // count was a global of the old environment, so nil shows that the script state is a new one.
  EXPECT_TRUE(Run("return count == nil").Truthy());
}

TEST_F(LuaBehaviourTest, InstanceErrorsReachTheCallerAndTheComponentTriesAgain) {
  // The module raises while it is loaded, so there is never an instance to keep.
  Script("Broken", "error('not today')");
  log_.Expect("not today");
  Run(R"(
    local o = Host.Engine.SceneObject("x")
    b = o:AddComponent(Host.Fenwrit.LuaBehaviour)
    b.Script = "Broken"
  )");
  Frames(1);
  EXPECT_TRUE(log_.Contains("Start: .*not today"));
  // Reading ScriptInstance tries to make the instance again. The error reaches the script that
  // reads it, so pcall returns false.
  EXPECT_FALSE(Run("return pcall(function() return b.ScriptInstance end)").Truthy());
}

TEST_F(LuaBehaviourTest, ArgumentsThatDoNotParseNameTheObjectTheFieldAndTheScene) {
  log_.Expect("its field Args");
  // The hero has a parent, so that the message must give the path "Canvas/Hero" and not only the
  // object's name. Lua reads "speed" as a list entry and then meets ":" where the table should go
  // on or close, hence the parser's words in the expected line.
  Run(R"(
    local canvas = Host.Engine.SceneObject("Canvas")
    local hero = Host.Engine.SceneObject("Hero")
    hero.transform:SetParent(canvas.transform)
    b = hero:AddComponent(Host.Fenwrit.LuaBehaviour)
    b.Script = "Probe"
    b.Args = [[{"speed": 2}]]  -- JSON where a Lua table is meant
  )");
  Frames(1);
  // Taken from the running application, so the test does not depend on how the fixture names its
  // scene.
  const std::string scene = Engine::Application::Current().ActiveScene()->name();
  EXPECT_TRUE(log_.Contains("^Start: LuaBehaviour Probe on Canvas/Hero in the scene " + scene +
                            ": its field Args is not a Lua value: Args:1: '}' expected near ':'"))
      << log_.Lines().back();
}

}  // namespace

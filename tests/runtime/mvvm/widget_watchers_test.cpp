// The watchers of the UI particle effect and of the centring list, from Lua,
// on the sample's lists scene.

#include <gtest/gtest.h>

#include "engine/lua/lua_env.h"
#include "engine/scene/scene_object.h"
#include "runtime/mvvm/widget_watchers.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Loads the sample's Lists scene and drives its particle effect and its centring list through
// watchers. Values go in through OnValueChanged and events come back through a Callback that fills
// a Lua list, which the tests read after running some frames. The particle watchers are built in
// Lua; those of the centring list are built in C++ and handed over as globals, so CentringWatchers
// has to run before a script uses them.
class WidgetWatchers : public Tests::SampleScene {
 protected:
  WidgetWatchers() : SampleScene("Lists") {
    Run(R"(
      W = Host.Fenwrit.MVVM.Watcher
      Find = function(path) return Host.Engine.SceneObject.Find('Canvas/' .. path) end
      fx = Find('Sparkles'):GetComponent(Host.Engine.Widgets.UIParticle)
      fx:Stop()
      -- A watcher with its fields set before its creation step, as a scene sets them.
      function watch(cls, fields)
        local o = Host.Engine.SceneObject('Watcher'); o:SetActive(false)
        local w = o:AddComponent(cls)
        for k, v in pairs(fields) do w[k] = v end
        o:SetActive(true)
        return w
      end
    )");
  }

  // The centring list's watchers, which scripts cannot name: made here, as globals `picks` and `centre`.
  void CentringWatchers(bool smooth) {
    // The list is reached through the Target of the scene's own GroupWatcher. The cast is
    // unchecked, so that Target has to be a CenterScrollView.
    auto* wheel = static_cast<Vintar::CenterScrollView*>(
        Run("return Find('Wheel'):GetComponent(W.GroupWatcher).Target").AsObject());
    auto* holder = Engine::SceneObject::Create("Centring");
    // Kept inactive until Target and smooth are set, so activation finds both watchers complete.
    holder->SetActive(false);
    auto* picks = holder->AddComponent<Vintar::CenterScrollViewActionWatcher>();
    picks->Target = wheel;
    auto* centre = holder->AddComponent<Vintar::CenterScrollViewValueWatcher>();
    centre->Target = wheel;
    centre->smooth = smooth;
    centre_ = centre;
    holder->SetActive(true);
    Engine::LuaEnv& env = *Engine::LuaEnv::Current();
    env.SetGlobal("picks", Engine::Convert<Vintar::CenterScrollViewActionWatcher*>::To(picks));
    env.SetGlobal("centre", Engine::Convert<Vintar::CenterScrollViewValueWatcher*>::To(centre));
    env.SetGlobal("wheel", Engine::Convert<Vintar::CenterScrollView*>::To(wheel));
  }
  // Null until CentringWatchers has run.
  Vintar::CenterScrollViewValueWatcher* centre_ = nullptr;
};

TEST_F(WidgetWatchers, AnEffectsCountTargetAndRunReachTheScript) {
  // The count becomes a rate over the duration: 10 particles in 2 seconds give 5. The callback
  // skips a name equal to the last one noted, so `heard` lists the order of the kinds of event and
  // not how often each came.
  Run(R"(
    fx.duration = 2
    local count = watch(W.UIParticleCountWatcher, { Target = fx })
    count:OnValueChanged(10)
    rate = fx.emissionRate
    fx.duration = 0; count:OnValueChanged(10); still = fx.emissionRate
    local goal = Find('Sparkles').transform
    watch(W.UIParticleTargetWatcher, { Target = fx }):OnValueChanged(goal)
    aimed = fx.attractorTarget == goal
    watch(W.UIParticleTargetWatcher, { Target = fx }):OnValueChanged(nil)

    heard = {}
    watch(W.UIParticleActionWatcher, { Target = fx }).Callback = function(what)
      if heard[#heard] ~= what then heard[#heard + 1] = what end
    end
    fx.loop = false; fx.duration = 0.1; fx.emissionRate = 30; fx.startLifetime = 0.3
    fx:Play()
  )");
  EXPECT_EQ(Run("return rate").AsNumber(), 5);
  EXPECT_EQ(Run("return still").AsNumber(), 0);  // no duration: nothing, not an endless rate
  EXPECT_TRUE(Run("return aimed and fx.attractorTarget == nil").Truthy());
  // Well past the 0.1 of emission and the 0.3 of lifetime, so the last particle has gone and Stop
  // has been reported.
  Frames(60);
  EXPECT_EQ(RunText("return table.concat(heard, ' ')"), "Started First Any Last Stop");
}

TEST_F(WidgetWatchers, TheCentringListReportsItsPickAndJumpsOrSlidesToAnItem) {
  CentringWatchers(false);
  // The callback is set before DataSource, so the list's first pick is heard too. OnInitialized is
  // what fills the list with its 30 items.
  Run(R"(
    picked = {}
    picks.Callback = function(i) picked[#picked + 1] = i end
    centre:OnValueChanged(7)  -- before the list is initialised: ignored
    rows = { OnInitialized = function() wheel:ResetItems(30) end, SetupNode = function() return false end,
             RemoveNode = function() end }
    wheel.DataSource = rows
  )");
  Frames(1);
  // A single pick, and not 7: the early value was dropped, not saved for later.
  EXPECT_EQ(RunText("return table.concat(picked, ' ')"), "2");
  Run("centre:OnValueChanged(10)");  // at once
  Frames(1);
  EXPECT_EQ(RunInt("return picked[#picked]"), 10);
  centre_->smooth = true;  // set in the scene only
  Run("centre:OnValueChanged(20)");
  Frames(1);
  EXPECT_NE(RunInt("return picked[#picked]"), 20);  // on its way
  Frames(40);
  // Only the latest pick is compared, so items reported along the way do no harm.
  EXPECT_EQ(RunInt("return picked[#picked]"), 20);
}

}  // namespace

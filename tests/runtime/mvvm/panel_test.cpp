// Panel states and nested script views, from Lua.

#include <gtest/gtest.h>

#include "tests/runtime/mvvm/watcher_fixture.h"

namespace {

// Drives a panel through its numbered states and reads the result back as one line of text from
// `looks`: alpha, input, position, script and activity. A second group of tests passes values
// through a watcher to a nested script view, whose instance notes the type of each value in the
// shared list `received`. The fixture places the panel between two siblings and away from the
// origin, so that changes of order and of position both show.
class PanelStates : public Tests::WatcherFixture {
 protected:
  void SetUp() override {
    // math.type tells integer from float but gives nil for anything that is not a number, so
    // type() fills in for the rest.
    Script("PanelView", R"(
      return function(view)
        local self = {}
        function self:OnValueChanged(v) received[#received + 1] = math.type(v) or type(v) end
        return self
      end)");
    WatcherFixture::SetUp();
    // The panel is child 1 of three, so moving it to the top makes it child 2. Its x of 5 shows
    // that the Offset is added to the position, not put in its place: a hidden panel is at 5,2000.
    Run(R"(
      received = {}
      below = ui('Below')
      panel = ui('Panel')
      ui('Above')
      panel.transform.localPosition = E.Vector3(5, 0, 0)
      script = panel:AddComponent(Host.Fenwrit.LuaBehaviour); script.Script = 'PanelView'
      state = watch(W.PanelStateWatcher, {}, panel)
      W.PanelStateWatcher.Offset = E.Vector3(0, 2000, 0)
      function looks()
        local group = panel:GetComponent(E.CanvasGroup)
        local p = panel.transform.localPosition
        return string.format('alpha %g interactable %s raycast %s at %g,%g script %s active %s', group.alpha,
          tostring(group.interactable), tostring(panel:GetComponent(UI.GraphicRaycaster).enabled), p.x, p.y,
          tostring(script.enabled), tostring(panel.activeSelf))
      end
    )");
  }
};

TEST_F(PanelStates, EachStateSetsVisibilityInputAndScriptWithoutAClipPlayer) {
  Run("state:OnValueChanged(0)");  // only the first-use step: the panel gets what it needs
  // The fixture adds neither a CanvasGroup nor a raycaster to the panel, and `looks` would fail
  // without them, so this also proves that the first value created both.
  EXPECT_EQ(RunText("return looks()"), "alpha 1 interactable true raycast true at 5,0 script true active true");
  // The order matters, as each row starts from the state the row before left. Leave and hide
  // differ only in the script, which leaving disables and hiding keeps running. State 5 must
  // repeat the line of state 3.
  const struct {
    int state;
    const char* looks;
  } steps[] = {
      {2, "alpha 0 interactable false raycast false at 5,2000 script false active true"},  // leave
      {1, "alpha 1 interactable true raycast true at 5,0 script true active true"},        // enter
      {4, "alpha 0 interactable false raycast false at 5,2000 script true active true"},   // hide
      {3, "alpha 1 interactable true raycast true at 5,0 script true active true"},        // show
      {5, "alpha 1 interactable true raycast true at 5,0 script true active true"},        // nothing
  };
  for (const auto& s : steps) {
    Run("state:OnValueChanged(" + std::to_string(s.state) + ")");
    EXPECT_EQ(RunText("return looks()"), s.looks) << "state " << s.state;
  }
}

TEST_F(PanelStates, EnteringActivatesThePanelAndPutsItOnTopAfterEarlierListeners) {
  // The panel starts inactive so that activation is visible. The listener notes the sibling index
  // from inside the call, before the move.
  Run(R"(
    order = {}
    state.OnEnter:Add(function() order[#order + 1] = 'script ' .. panel.transform:GetSiblingIndex() end)
    panel:SetActive(false)
    state:OnValueChanged(1)
    order[#order + 1] = 'after ' .. panel.transform:GetSiblingIndex()
  )");
  // Index 1 in the listener and 2 after the call: listeners run before the panel is put on top.
  EXPECT_EQ(RunText("return table.concat(order, ', ')"), "script 1, after 2");
  EXPECT_TRUE(Run("return panel.activeSelf").Truthy());
}

TEST_F(PanelStates, ALeavingPanelHidesWhenItsLeaveClipEnds) {
  // The clip player gets its clip while the panel is inactive, so it is complete when the panel
  // comes back on.
  Run(R"(
    panel:SetActive(false)
    local clip = E.AnimationClip(); clip.name = 'shrink'
    clip:SetCurve('', 'Engine.Transform', 'localScale.x', { 0, 1, 0.5, 0 })
    player = panel:AddComponent(Host.Fenwrit.PanelClipPlayer); player.LeaveClip = clip
    panel:SetActive(true)
    state:OnValueChanged(2)
  )");
  // Input and script stop at once, but alpha and position stay as they were, or the clip would
  // play on a panel nobody can see.
  EXPECT_EQ(RunText("return looks()"), "alpha 1 interactable false raycast false at 5,0 script false active true");
  Frames(40);
  EXPECT_EQ(RunText("return looks()"), "alpha 0 interactable false raycast false at 5,2000 script false active true");
  EXPECT_FALSE(Run("return player.isPlaying").Truthy());
  Run("state:OnValueChanged(1)");  // no enter clip: shown at once
  EXPECT_EQ(RunText("return looks()"), "alpha 1 interactable true raycast true at 5,0 script true active true");
}

TEST_F(PanelStates, AListenerMayDestroyItsOwnPanel) {
  // The listener runs inside OnValueChanged, so the panel that owns the watcher is destroyed while
  // its own leave step is still under way.
  Run(R"(
    state.OnLeave:Add(function() E.SceneObject.Destroy(panel) end)
    state:OnValueChanged(2)
  )");
  Frames(1);
  EXPECT_TRUE(Run("return Host.Drask.Utils.EngineUtils.IsNull(panel)").Truthy());
}

TEST_F(PanelStates, ANestedViewGetsTheValueAsItCameIn) {
  // nil is sent on its own because ipairs stops at the first nil. 2.5 is heard as an integer, like
  // 3.
  Run(R"(
    nested = watch(W.LuaBehaviourWatcher, { Target = script })
    local t = {}
    for _, v in ipairs({ true, 3, 2.5, 'word', t }) do nested:OnValueChanged(v) end
    nested:OnValueChanged(nil)
  )");
  // The script's instance is made on demand, before the component has started.
  EXPECT_EQ(RunText("return table.concat(received, ' ')"), "boolean integer integer string table nil");
}

TEST_F(PanelStates, ANestedViewWithoutScriptOrFunctionDropsTheValue) {
  // One line for each way to fail: `Empty` has no Script and so no instance, while `Plain` has an
  // instance that lacks the function.
  log_.Expect("^LuaBehaviour on Canvas/Empty has no scriptInstance$");
  log_.Expect("^LuaBehaviour on Canvas/Plain not implement OnValueChanged$");
  Script("PlainView", "return function() return {} end");
  Run(R"(
    local empty = ui('Empty'):AddComponent(Host.Fenwrit.LuaBehaviour)
    watch(W.LuaBehaviourWatcher, { Target = empty }, empty.sceneObject):OnValueChanged(1)
    local plain = ui('Plain'):AddComponent(Host.Fenwrit.LuaBehaviour); plain.Script = 'PlainView'
    watch(W.LuaBehaviourWatcher, { Target = plain }, plain.sceneObject):OnValueChanged(1)
  )");
  EXPECT_EQ(RunText("return table.concat(received, ' ')"), "");
}

}  // namespace

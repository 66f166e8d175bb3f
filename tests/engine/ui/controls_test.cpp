// The controls of the sample's controls scene, driven from Lua through the
// real binding with injected input.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using Engine::InputFeed;
using Engine::Vector2;

class ControlsTest : public Tests::ControlsScene {
 protected:
  ControlsTest() {
    Run(R"(
      Find = function(path) return Host.Engine.SceneObject.Find('Canvas/' .. path) end
      UI = Host.Engine.UI
    )");
  }
};

TEST_F(ControlsTest, AButtonClickReachesTheScriptOnce) {
  Run(R"(
    clicks = 0
    Find('Button'):GetComponent(UI.Button).onClick:Add(function() clicks = clicks + 1 end)
  )");
  Click(190, 330);
  EXPECT_EQ(RunInt("return clicks"), 1);
  Click(20, 20);  // the background takes no clicks
  EXPECT_EQ(RunInt("return clicks"), 1);
  Run("Find('Button'):GetComponent(UI.Button).interactable = false");
  Click(190, 330);
  EXPECT_EQ(RunInt("return clicks"), 1);
}

TEST_F(ControlsTest, AFailingClickHandlerIsLoggedWithItsEventAndItsButton) {
  Run("Find('Button'):GetComponent(UI.Button).onClick:Add(function() error('no gold') end)");
  log_.Expect("no gold");
  Click(190, 330);
  EXPECT_TRUE(log_.Contains("^Update: OnPointerClick of Engine.UI.Button on Canvas/Button: .*no gold")) << [&] {
    std::string all;
    for (const auto& line : log_.Lines()) all += line + "\n";
    return all;
  }();
  // The next click is heard as well.
  Click(190, 330);
  EXPECT_EQ(log_.Count("no gold"), 2);
}

TEST_F(ControlsTest, AClickHandlerMayDestroyItsOwnButton) {
  Run(R"(
    local b = Find('Button')
    b:GetComponent(UI.Button).onClick:Add(function() Host.Engine.SceneObject.Destroy(b) end)
  )");
  Click(190, 330);
  Frames(2);
  EXPECT_TRUE(Run("return Find('Button') == nil").Truthy());
  Click(190, 330);  // nothing left to hit
}

TEST_F(ControlsTest, AToggleFlipsAndShowsItsCheckmark) {
  Run(R"(
    seen = {}
    toggle = Find('Toggle'):GetComponent(UI.Toggle)
    toggle.onValueChanged:Add(function(on) seen[#seen + 1] = tostring(on) end)
  )");
  EXPECT_FALSE(Run("return Find('Toggle/Checkmark'):GetComponent(UI.Image).enabled").Truthy());
  Click(410, 330);
  EXPECT_TRUE(Run("return toggle.isOn and Find('Toggle/Checkmark'):GetComponent(UI.Image).enabled").Truthy());
  Click(410, 330);
  EXPECT_EQ(RunText("return table.concat(seen, ',')"), "true,false");
}

TEST_F(ControlsTest, ASliderFollowsThePressAndTheDragAndItsFillFollowsTheValue) {
  Run(R"(
    slider = Find('Slider'):GetComponent(UI.Slider)
    values = {}
    slider.onValueChanged:Add(function(v) values[#values + 1] = v end)
  )");
  Click(90 + 0.8f * 500, 240);
  EXPECT_NEAR(Run("return slider.value").AsNumber(), 0.8, 1e-3);
  EXPECT_NEAR(Run("return Find('Slider/Fill Area/Fill').transform.anchorMax.x").AsNumber(), 0.8, 1e-3);
  Drag(Vector2(340, 240), Vector2(700, 240), 4);  // past the end: clamped
  EXPECT_NEAR(Run("return slider.value").AsNumber(), 1.0, 1e-6);
  Run("slider.wholeNumbers = true; slider.maxValue = 10; slider.value = 3.6");
  EXPECT_EQ(Run("return slider.value").AsNumber(), 4);
}

TEST_F(ControlsTest, ADropdownOpensItsListAndTakesTheClickedOption) {
  Run(R"(
    dropdown = Find('Dropdown'):GetComponent(UI.Dropdown)
    chosen = -1
    dropdown.onValueChanged:Add(function(i) chosen = i end)
  )");
  EXPECT_EQ(RunText("return Find('Dropdown/Label'):GetComponent(UI.Text).text"), "Apple");
  Click(240, 160);
  EXPECT_TRUE(Run("return dropdown.IsExpanded").Truthy());
  Frames(1);
  Click(240, 138 - 44 * 1.5f);  // the second row below the dropdown
  Frames(1);
  EXPECT_EQ(RunInt("return chosen"), 1);
  EXPECT_EQ(RunText("return Find('Dropdown/Label'):GetComponent(UI.Text).text"), "Banana");
  EXPECT_FALSE(Run("return dropdown.IsExpanded").Truthy());
}

TEST_F(ControlsTest, AnInputFieldTakesTypedTextUntilReturnEndsTheEdit) {
  Run(R"(
    field = Find('InputField'):GetComponent(UI.InputField)
    changes, ended = 0, nil
    field.onValueChanged:Add(function() changes = changes + 1 end)
    field.onEndEdit:Add(function(t) ended = t end)
  )");
  EXPECT_TRUE(Run("return Find('InputField/Placeholder'):GetComponent(UI.Text).enabled").Truthy());
  Click(240, 90);
  EXPECT_TRUE(Run("return field.isFocused").Truthy());
  InputFeed::TypeText("h\xC3\xA9llo, \xE4\xB8\x96\xE7\x95\x8C");  // héllo, 世界
  Frames(1);
  InputFeed::PressKey(static_cast<int>(Engine::KeyCode::Backspace));
  InputFeed::ReleaseKey(static_cast<int>(Engine::KeyCode::Backspace));
  Frames(1);
  EXPECT_EQ(RunText("return field.text"), "h\xC3\xA9llo, \xE4\xB8\x96");
  EXPECT_EQ(RunText("return Find('InputField/Text'):GetComponent(UI.Text).text"), "h\xC3\xA9llo, \xE4\xB8\x96");
  EXPECT_FALSE(Run("return Find('InputField/Placeholder'):GetComponent(UI.Text).enabled").Truthy());
  InputFeed::PressKey(static_cast<int>(Engine::KeyCode::Return));
  Frames(1);
  EXPECT_EQ(RunText("return ended"), "h\xC3\xA9llo, \xE4\xB8\x96");
  EXPECT_FALSE(Run("return field.isFocused").Truthy());
  EXPECT_EQ(RunInt("return changes"), 2);
  // Limits count characters, and an integer field drops what is no digit.
  Run("field.characterLimit = 3; field.text = '\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD'");
  EXPECT_EQ(RunText("return field.text"), "\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0");
  Run("field.text = ''; field.characterLimit = 0; field.contentType = 2");
  Click(240, 90);
  InputFeed::TypeText("-4a2.5");
  Frames(1);
  EXPECT_EQ(RunText("return field.text"), "-425");
}

TEST_F(ControlsTest, TheMultiLineFieldKeepsReturnAsANewLine) {
  Run("field = Find('SdfInputField'):GetComponent(UI.SdfInputField)");
  Click(560, 90);
  InputFeed::TypeText("one");
  InputFeed::PressKey(static_cast<int>(Engine::KeyCode::Return));
  InputFeed::TypeText("two");
  Frames(1);
  EXPECT_EQ(RunText("return field.text"), "one\ntwo");
  EXPECT_TRUE(Run("return field.isFocused").Truthy());
  Click(20, 20);  // pressing elsewhere ends the edit
  EXPECT_FALSE(Run("return field.isFocused").Truthy());
}

TEST_F(ControlsTest, AScrollViewFollowsTheDragAndSpringsBackFromItsEdge) {
  Run(R"(
    scroll = Find('Scroll View'):GetComponent(UI.ScrollRect)
    content = Find('Scroll View/Viewport/Content').transform
    scroll.inertia = false
  )");
  EXPECT_NEAR(Run("return scroll.verticalNormalizedPosition").AsNumber(), 1.0, 1e-4);
  Drag(Vector2(990, 420), Vector2(990, 520), 5);
  EXPECT_NEAR(Run("return content.anchoredPosition.y").AsNumber(), 100, 1.0);
  EXPECT_NEAR(Run("return scroll.verticalNormalizedPosition").AsNumber(), 1 - 100.0 / 300.0, 0.01);
  // With inertia a fling goes on after the release and slows down.
  Run("scroll.inertia = true");
  Drag(Vector2(990, 420), Vector2(990, 470), 2);
  const double released = Run("return content.anchoredPosition.y").AsNumber();
  Frames(10);
  EXPECT_GT(Run("return content.anchoredPosition.y").AsNumber(), released + 5);
  Frames(300);
  EXPECT_NEAR(Run("return scroll.velocity.y").AsNumber(), 0, 1e-6);
  EXPECT_NEAR(Run("return content.anchoredPosition.y").AsNumber(), 300, 0.5);  // rests at the bottom edge
  // Pulled down past the top, the content comes back to it.
  Run("scroll.inertia = false; scroll.verticalNormalizedPosition = 1");
  EXPECT_NEAR(Run("return content.anchoredPosition.y").AsNumber(), 0, 0.01);
  Drag(Vector2(990, 420), Vector2(990, 220), 5);
  EXPECT_LT(Run("return content.anchoredPosition.y").AsNumber(), 0);
  Frames(60);
  EXPECT_NEAR(Run("return content.anchoredPosition.y").AsNumber(), 0, 0.5);
  // The wheel scrolls too, and a hit outside the viewport's mask is no hit.
  InputFeed::MoveMouse(990, 420);
  InputFeed::Scroll(0, -2);
  Frames(1);
  EXPECT_GT(Run("return content.anchoredPosition.y").AsNumber(), 0);
  EXPECT_EQ(RunInt("return #Host.Engine.UI.EventSystem.current:RaycastAll(990, 205)"),
            1);  // clipped rows, only the frame
}

TEST_F(ControlsTest, AContentSizeFitterTakesItsTextsSize) {
  const double w = Run("return Find('Fitted').transform.rect.width").AsNumber();
  const double h = Run("return Find('Fitted').transform.rect.height").AsNumber();
  EXPECT_GT(w, 100);
  EXPECT_GT(h, 20);
  Run("Find('Fitted'):GetComponent(UI.Text).text = 'Fitted to its text, now a good deal longer'");
  Frames(1);
  EXPECT_GT(Run("return Find('Fitted').transform.rect.width").AsNumber(), w + 100);
}

TEST_F(ControlsTest, UnchangedGraphicsBuildNoMeshAndOneChangeBuildsOne) {
  Frames(2);
  const uint64_t before = Engine::UiLayout::RebuildCount();
  Frames(5);
  EXPECT_EQ(Engine::UiLayout::RebuildCount(), before);
  Run("Find('English'):GetComponent(UI.Text).text = 'English: changed'");
  Frames(1);
  EXPECT_EQ(Engine::UiLayout::RebuildCount(), before + 1);
  // Moving an element costs no mesh either: meshes are in local space.
  Run("Find('Button').transform.anchoredPosition = Host.Engine.Vector2(0, 0)");
  Frames(1);
  EXPECT_EQ(Engine::UiLayout::RebuildCount(), before + 1);
}

TEST_F(ControlsTest, TheDrawListHoldsEveryVisibleGlyphAndClipsTheScrollRows) {
  Engine::DrawList list;
  Engine::UiLayout::BuildDrawList(list);
  ASSERT_FALSE(list.items.empty());
  size_t clipped = 0;
  for (const auto& item : list.items) clipped += item.clipped ? 1 : 0;
  EXPECT_GT(clipped, 10u);
  for (const auto& v : list.vertices) {
    ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
  }
  // "Quillmere controls" has 17 visible glyphs: one quad, four vertices each.
  EXPECT_EQ(RunInt("return Find('Title'):GetComponent(UI.Text).vertexCount"), 17 * 4);
}

}  // namespace

namespace {

// A button on a panel that reopens answers the first tap, in the frame after
// the panel is shown, as it would have before the panel was hidden: also when
// the panel moved, or the button was made, while the panel was hidden.
TEST_F(ControlsTest, AButtonShownAgainTakesTheFirstClick) {
  Run(R"(
    clicks = 0
    button = Find('Button')
    button:GetComponent(UI.Button).onClick:Add(function() clicks = clicks + 1 end)
    panel = Host.Engine.SceneObject('Panel')
    local rect = panel:AddComponent(Host.Engine.RectTransform)
    panel.transform:SetParent(button.transform.parent, false)
    button.transform:SetParent(panel.transform, true)
  )");
  Click(190, 330);
  ASSERT_EQ(RunInt("return clicks"), 1);
  Run("panel:SetActive(false)");
  Frames(2);
  Click(190, 330);
  EXPECT_EQ(RunInt("return clicks"), 1);  // hidden: no click
  Run("panel:SetActive(true)");
  Click(190, 330);
  EXPECT_EQ(RunInt("return clicks"), 2);
  // Moved while hidden: the first tap at its new place counts.
  Run("panel:SetActive(false)");
  Frames(2);
  Run("panel.transform.anchoredPosition = Host.Engine.Vector2(300, 0) panel:SetActive(true)");
  Click(490, 330);
  EXPECT_EQ(RunInt("return clicks"), 3);
  // Made while hidden, from the button as a template, and shown: its first tap counts.
  Run(R"(
    panel:SetActive(false)
    copy = Host.Engine.SceneObject.Instantiate(button, panel.transform)
    copy.transform.anchoredPosition = button.transform.anchoredPosition + Host.Engine.Vector2(0, -150)
    copy:GetComponent(UI.Button).onClick:Add(function() clicks = clicks + 10 end)
    button:SetActive(false)
    panel:SetActive(true)
  )");
  Click(490, 180);
  EXPECT_EQ(RunInt("return clicks"), 13);
  // A button that closes its own panel: the panel reopened, its first tap counts.
  Run(R"(
    closer = copy:GetComponent(UI.Button)
    closer.onClick:Add(function() panel:SetActive(false) end)
  )");
  Click(490, 180);
  EXPECT_EQ(RunInt("return clicks"), 23);
  EXPECT_FALSE(Run("return panel.activeSelf").Truthy());
  Frames(2);
  Run("panel:SetActive(true)");
  Click(490, 180);
  EXPECT_EQ(RunInt("return clicks"), 33);
  // Shown under a pointer that has not moved since the panel went away: the
  // press, made where the pointer already stands, finds the button.
  Run("panel:SetActive(false)");
  Click(490, 180);
  EXPECT_EQ(RunInt("return clicks"), 33);
  Run("panel:SetActive(true)");
  Engine::InputFeed::PressMouse(0);
  Frames(1);
  Engine::InputFeed::ReleaseMouse(0);
  Frames(1);
  EXPECT_EQ(RunInt("return clicks"), 43);
  // A finger's tap, after the panel was hidden and shown again.
  Run("panel:SetActive(false)");
  Frames(2);
  Run("panel:SetActive(true)");
  Engine::InputFeed::TouchDown(0, 490, 180);
  Frames(1);
  Engine::InputFeed::TouchUp(0, 490, 180);
  Frames(1);
  EXPECT_EQ(RunInt("return clicks"), 53);
}

}  // namespace

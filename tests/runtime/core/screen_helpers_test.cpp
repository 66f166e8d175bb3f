// The UI, camera and tween helpers of the core services, and the memory overlay.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/immediate_gui.h"
#include "runtime/core/memory_profiler.h"
#include "tests/runtime/core/core_script_fixture.h"

namespace {

// Builds a small scene for each test: a canvas with a raycaster, an event system, a panel with an
// image under the canvas, and an object with a plain Transform for the failing cases. The names
// are Lua globals because each later Run is a chunk of its own and could not see locals.
class ScreenHelpersTest : public Tests::CoreScriptTest {
 protected:
  ScreenHelpersTest() {
    Run(R"(
      E, U = Host.Engine, Host.Drask.Utils.EngineUtils
      canvas = E.SceneObject('Canvas')
      canvas:AddComponent(E.RectTransform)
      canvas:AddComponent(E.Canvas)
      canvas:AddComponent(E.UI.GraphicRaycaster)
      E.SceneObject('EventSystem'):AddComponent(E.UI.EventSystem)
      panel = E.SceneObject('Panel')
      panel:AddComponent(E.RectTransform)
      panel.transform:SetParent(canvas.transform, false)
      image = panel:AddComponent(E.UI.Image)
      plain = E.SceneObject('Plain')
    )");
    // Lets the new components go through one frame before the test body uses them.
    Frames(1);
  }
};

TEST_F(ScreenHelpersTest, RectTransformMembersAndTheirCastErrors) {
  // A RectTransform also counts as a Transform, while the reverse, checked next, does not hold.
  EXPECT_TRUE(Run("return U.IsRectTransform(panel.transform) and U.IsTransform(panel.transform)").Truthy());
  EXPECT_FALSE(Run("return U.IsRectTransform(plain.transform)").Truthy());
  Run("panel:SetSizeDelta(200, 50); panel.transform:SetPivot(0, 1); panel.transform:SetAnchoredPositionTR(10, 20)");
  EXPECT_EQ(RunText("local s = panel:GetSizeDelta() return s.x .. ' ' .. s.y"), "200.0 50.0");
  EXPECT_EQ(RunText("local p = panel.transform.anchoredPosition return p.x .. ' ' .. p.y"), "10.0 20.0");
  // The helpers are offered on every transform and object, so using them on one without a
  // RectTransform fails only at the call. The test looks just for the word cast in the message.
  EXPECT_NE(RunError("plain.transform:SetAnchoredPositionTR(1, 2)").find("cast"), std::string::npos);
  EXPECT_NE(RunError("plain:GetSizeDelta()").find("cast"), std::string::npos);
}

TEST_F(ScreenHelpersTest, PointsBetweenTheUIScreenAndWorld) {
  // No camera: a UI point is its own screen point.
  EXPECT_EQ(RunText("local p = U.UIPointToScreenPoint(E.Vector3(12, 34, 5), nil) return p.x .. ' ' .. p.y"),
            "12.0 34.0");
  Run(R"(
    camObject = E.SceneObject('UICamera')
    cam = camObject:AddComponent(E.Camera)
    cam.orthographic = true; cam.orthographicSize = 360
    camObject.transform.position = E.Vector3(640, 360, -10)
  )");
  // An orthographic size of 360 is half the view height, so 720 world units fill the 720 pixels,
  // and the camera stands over the screen's centre. World and pixel coordinates therefore agree.
  EXPECT_EQ(RunText("local p = U.UIPointToScreenPoint(E.Vector3(100, 200, 0), cam) "
                    "return string.format('%.1f %.1f', p.x, p.y)"),
            "100.0 200.0");
  // The point's own z of 7 is dropped: the result lies at the camera's z, -10.
  EXPECT_EQ(RunText("local w = U.UIPointToWorldPoint(E.Vector3(100, 200, 7), cam) "
                    "return string.format('%.1f %.1f %.1f', w.x, w.y, w.z)"),
            "100.0 200.0 -10.0");
  // This variant works through the main camera. The one passed in does not help until its object
  // carries the MainCamera tag, as the next lines show.
  EXPECT_NE(RunError("U.UIPointToWorldPoint1(E.Vector3(1, 2, 0), cam)").find("no camera"), std::string::npos);
  Run("camObject.tag = 'MainCamera'");
  EXPECT_EQ(RunText("local w = U.UIPointToWorldPoint1(E.Vector3(1, 2, 0), cam) return string.format('%.1f', w.x)"),
            "1.0");
}

TEST_F(ScreenHelpersTest, PointerOverUIFollowsTheGraphics) {
  EXPECT_TRUE(Run("return U.IsPointerOverUIObject(640, 360)").Truthy());  // the panel at the centre
  EXPECT_FALSE(Run("return U.IsPointerOverUIObject(10, 10)").Truthy());
  // The image stays visible where it was; it merely stops taking rays, and the panel has no other
  // graphic to hit.
  Run("image.raycastTarget = false");
  EXPECT_FALSE(Run("return U.IsPointerOverUIObject(640, 360)").Truthy());
}

TEST_F(ScreenHelpersTest, TheTwinsRunOnUnscaledTime) {
  Run(R"(
    image:DOColor1(E.Color(0, 0, 0, 1), 1):SetEase(E.Ease.Linear)
    plain.transform:DOScale1(3, 1):SetEase(E.Ease.Linear)
    other = E.SceneObject('Other').transform
    other:DOScale(3, 1)
    E.Time.timeScale = 0
  )");
  // Half a second at the default frame length, so the one-second linear tweens stand halfway:
  // scale 1 to 3 gives 2, and red 1 to 0 gives 0.5. The ordinary DOScale is the control and must
  // not move at time scale 0.
  Frames(30);
  EXPECT_NEAR(RunNumber("return plain.transform.localScale.x"), 2, 0.05);
  EXPECT_NEAR(RunNumber("return other.localScale.x"), 1, 1e-6);
  EXPECT_NEAR(RunNumber("return image.color.r"), 0.5, 0.05);
}

TEST_F(ScreenHelpersTest, MemoryOverlayBytesAndItsButton) {
  // A unit begins at exactly 1024 of the one below, so 1023 is still written in bytes, while 1536
  // / 1024 gives 1.50 KB. The last size does not fit in 32 bits.
  const std::pair<uint64_t, const char*> sizes[] = {
      {0, "0 Bytes"}, {1023, "1023 Bytes"}, {1536, "1.50 KB"}, {1048576, "1.00 MB"}, {5ull << 30, "5.00 GB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(MemoryProfiler::FormatBytes(bytes), text);
  auto* overlay = Engine::SceneObject::Create("Overlay")->AddComponent<MemoryProfiler>();
  EXPECT_EQ(overlay->gui_height, 720 - 240);
  Frames(1);
  EXPECT_EQ(Engine::UI::ImmediateGui::LabelsText(), "开启内存分析\n");
  // The button is 200 x 70 at (40, 160) from the top left.
  Engine::InputFeed::Click(140, 720 - 195);
  // Input counts y from the bottom, so 720 - 195 lies 195 below the top edge. With x at 140 that
  // is the centre of the button: 40 + 100 and 160 + 35.
  Frames(1);
  EXPECT_TRUE(overlay->shown());
  EXPECT_EQ(overlay->buttonLabel(), "关闭内存分析");
  // The click was handled in the frame before; the figures are looked for after one more, drawn
  // with the overlay already open.
  Frames(1);
  const std::string shown = Engine::UI::ImmediateGui::LabelsText();
  EXPECT_NE(shown.find("Total Allocated Memory"), std::string::npos);
  EXPECT_NE(shown.find("Lua Used Size"), std::string::npos);
  Engine::InputFeed::Click(140, 720 - 195);
  Frames(1);
  EXPECT_FALSE(overlay->shown());
}

}  // namespace

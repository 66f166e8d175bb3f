// The components that turn their object on their own, from Lua: toward the
// main camera in their three ways (the up-axis one keeps its rule for a
// camera below), after a followed object, and the UI camera on the stack.
// Without a camera or a followed object they do nothing.

#include "runtime/world/facing.h"
#include "tests/runtime/world/world_fixture.h"

namespace {

class Facing : public Tests::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Run(R"(
      function v(p) return string.format('%.2f %.2f %.2f', p.x, p.y, p.z) end
      held = E.SceneObject('Held'); held:SetActive(false); held.transform.position = E.Vector3(3, 0, 0)
    )");
  }
  void MainCamera(const std::string& at) {
    Run("local c = E.SceneObject('Camera'); c.tag = 'MainCamera'; cam = c:AddComponent(E.Camera); "
        "c.transform.position = E.Vector3(" +
        at + ")");
  }
};

TEST_F(Facing, WithoutAMainCameraNothingTurns) {
  Attach<LookAtCamera>("held", "look");
  Attach<CollisionAdjust>("held", "adjust");
  Attach<CollisionUpAdjust>("held", "up");
  Run("look.update = true; held:SetActive(true)");
  Frames(2);
  EXPECT_EQ(RunText("return v(held.transform.forward)"), "0.00 0.00 1.00");
}

TEST_F(Facing, LookAtCameraTurnsOnlyAboutTheWorldXAxis) {
  MainCamera("0, 5, -10");
  Attach<LookAtCamera>("held", "look");
  Run("held:SetActive(true)");
  Frames(1);
  EXPECT_EQ(RunText("return v(held.transform.forward)"), "0.00 0.45 -0.89");
  Run("cam.transform.position = E.Vector3(0, 10, -10)");
  Frames(1);
  EXPECT_EQ(RunText("return v(held.transform.forward)"), "0.00 0.45 -0.89");  // once, at the start
  Run("look.update = true");
  Frames(1);
  EXPECT_EQ(RunText("return v(held.transform.forward)"), "0.00 0.71 -0.71");
}

TEST_F(Facing, CollisionAdjustFacesTheCameraFromEnableAndEveryLateStep) {
  MainCamera("3, 0, -4");
  Attach<CollisionAdjust>("held", "adjust");
  Run("held:SetActive(true)");
  EXPECT_EQ(RunText("return v(held.transform.forward)"), "0.00 0.00 -1.00");
  Run("cam.transform.position = E.Vector3(7, 0, 0)");
  Frames(1);
  EXPECT_EQ(RunText("return v(held.transform.forward)"), "1.00 0.00 0.00");
}

TEST_F(Facing, TheUpAxisPointsAtTheCameraAboveAndKeepsItsRuleBelow) {
  Run("held.transform.position = E.Vector3(0, 0, 0)");
  MainCamera("-5, 5, -10");
  Attach<CollisionUpAdjust>("held", "up");
  Run("held:SetActive(true)");
  Frames(1);
  EXPECT_EQ(RunText("return v(held.transform.up)"), "-0.71 0.71 0.00");
  // Below the object the angle is taken as 180 - a: the up axis then points away from the camera's side.
  Run("cam.transform.position = E.Vector3(-5, -5, -10)");
  Frames(1);
  EXPECT_EQ(RunText("return v(held.transform.up)"), "0.71 -0.71 0.00");
}

TEST_F(Facing, AFollowerCopiesTheForwardAxisUntilTheFollowedObjectGoes) {
  Run(R"(
    leader = E.SceneObject('Leader'); leader.transform.eulerAngles = E.Vector3(0, 90, 0)
    follower = E.SceneObject('Follower'):AddComponent(Host.RotationFollow)
  )");
  Frames(1);
  EXPECT_EQ(RunText("return v(follower.transform.forward)"), "0.00 0.00 1.00");
  Run("follower:SetFollow(leader.transform)");
  Frames(1);
  EXPECT_EQ(RunText("return v(follower.transform.forward)"), "1.00 0.00 0.00");
  Run("E.SceneObject.Destroy(leader)");
  Frames(2);
  EXPECT_EQ(RunText("return v(follower.transform.forward)"), "1.00 0.00 0.00");
}

TEST_F(Facing, TheUICameraJoinsTheStackOfTheCameraItSitsOn) {
  // The boot object starts here without the project's stage file: it says so and stops.
  log_.Expect("本地资源无效");
  log_.Expect("the start stops");
  Run(R"(
    local ui = E.SceneObject('UICamera'); uiCam = ui:AddComponent(E.Camera); uiCam.renderType = 1
    Host.Drask.Main.Inst.ui_cam = uiCam
    world = held:AddComponent(E.Camera)
  )");
  Attach<AttachUICamera>("held", "attach");
  Run("held:SetActive(true)");
  EXPECT_TRUE(Truth("#world.cameraStack == 1 and world.cameraStack[1] == uiCam"));
  Frames(2);
  EXPECT_EQ(RunInt("return #world.cameraStack"), 1);
}

}  // namespace

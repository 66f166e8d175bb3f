// The camera rig from Lua: drags turn the pivot, taps and presses cast rays
// whose hits reach the script, the wheel, pinches and animations zoom, and
// shakes end where they began. The pointer and the touches are fed frame by
// frame; the clock is stepped.

#include <cmath>

#include "engine/scene/scene_object.h"
#include "runtime/world/camera_controller.h"
#include "tests/support/runtime_fixture.h"

namespace {

class Rig : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    Launch("");
    Run(R"(
      E = Host.Engine
      F = E.InputFeed
      pivot = E.SceneObject('Rig')
      rig = pivot:AddComponent(Host.CameraController)
      local camObject = E.SceneObject('Camera'); camObject.transform:SetParent(pivot.transform, false)
      cam = camObject:AddComponent(E.Camera)
      rig.cam = cam
      -- an enemy (layer 8) at the pivot, in the middle of the view; terrain (layer 9) below it
      enemy = E.SceneObject('Enemy'); enemy.layer = 8; enemy:AddComponent(E.BoxCollider)
      ground = E.SceneObject('Ground'); ground.layer = 9
      local g = ground:AddComponent(E.BoxCollider); g.size = E.Vector3(1000, 1, 1000); ground.transform.position = E.Vector3(0, -3, 0)
      rig.enemyLayerMask = 256
      rig.terrainLayerMask = 512
      got = {}
      function hits(tag) return function(list) got[#got + 1] = tag .. ' ' .. #list .. ' ' .. list[1].transform.sceneObject.name end end
      function seen() local s = table.concat(got, ', '); got = {}; return s end
    )");
    Frames(1);  // the rig starts: the default zoom places the camera
    Run("local at = cam:WorldToScreenPoint(E.Vector3(0, 0, 0)); cx, cy = at.x, at.y");
  }
  std::string Seen() { return RunText("return seen()"); }
  double Num(const std::string& lua) { return Run("return " + lua).AsNumber(); }
};

TEST_F(Rig, TheDefaultZoomPlacesTheCameraAndSetsItsView) {
  EXPECT_FLOAT_EQ(Num("rig:GetCurZoom()"), 80);
  EXPECT_NEAR(Num("cam.transform.localPosition.y"), -30 + (-80 + 30) * 0.8, 1e-4);
  EXPECT_NEAR(Num("cam.transform.localPosition.z"), 30 + (120 - 30) * 0.8, 1e-4);
  EXPECT_NEAR(Num("cam.fieldOfView"), 20 + 2 * 0.8, 1e-4);
  // Without position updates the camera stays while the view size follows.
  Run("rig:PosChangeEnable(false); rig:CameraZoom(0, 0)");
  EXPECT_NEAR(Num("cam.transform.localPosition.z"), 30 + (120 - 30) * 0.8, 1e-4);
  EXPECT_NEAR(Num("cam.fieldOfView"), 20, 1e-4);

  // The editor's reset gives a rig without a camera the first among its children.
  Run(R"(
    other = E.SceneObject('Other'):AddComponent(Host.CameraController)
    local lensObject = E.SceneObject('Lens'); lensObject.transform:SetParent(other.sceneObject.transform, false)
    lens = lensObject:AddComponent(E.Camera)
  )");
  Engine::SceneObject::Find("Other")->GetComponent<CameraController>()->Reset();
  Engine::SceneObject::Find("Rig")->GetComponent<CameraController>()->Reset();
  EXPECT_TRUE(Run("return other.cam == lens and rig.cam == cam").Truthy());
}

TEST_F(Rig, AShortTapSendsTheTerrainHitsAndALongHoldDoesNot) {
  Run("rig:RegisterHitTerrain(hits('terrain')); F.MoveMouse(cx, cy - 200); F.PressMouse(0)");
  Frames(2);  // the press, then a held frame that takes the pointer's place
  Run("F.MoveMouse(cx + 30, cy - 200)");
  Frames(5);
  const double yaw = Num("pivot.transform.eulerAngles.y");
  EXPECT_NEAR(yaw, 30 * (1.0 / 60), 1e-3);  // dx · frame time · action speed
  Run("F.ReleaseMouse(0)");
  Frames(1);
  EXPECT_EQ(Seen(), "terrain 1 Ground");  // a tap, however far the pointer moved

  Run("F.PressMouse(0)");
  Frames(20);  // a third of a second
  Run("F.ReleaseMouse(0)");
  Frames(1);
  EXPECT_EQ(Seen(), "");
}

TEST_F(Rig, EnemyHitsComeOnThePressOrAsAClickOnTheSameObject) {
  Run("rig:RegisterHitEnemy(hits('enemy'), false); F.MoveMouse(cx, cy); F.PressMouse(0)");
  Frames(1);
  EXPECT_EQ(Seen(), "enemy 1 Enemy");
  Run("F.ReleaseMouse(0)");
  Frames(1);
  EXPECT_EQ(Seen(), "");

  Run("rig:RegisterHitEnemy(hits('click'), true); F.PressMouse(0)");
  Frames(1);
  EXPECT_EQ(Seen(), "");
  Run("F.ReleaseMouse(0)");
  Frames(1);
  EXPECT_EQ(Seen(), "click 1 Enemy");
  Run("F.PressMouse(0)");
  Frames(40);  // longer than a click
  Run("F.ReleaseMouse(0)");
  Frames(1);
  EXPECT_EQ(Seen(), "");
}

TEST_F(Rig, AtTimeScaleZeroADragNeitherTurnsNorBuildsInertiaAndEveryReleaseIsATap) {
  Run("rig:RegisterHitTerrain(hits('terrain')); F.MoveMouse(cx, cy - 200); F.PressMouse(0)");
  app_.SetTimeScale(0);
  Frames(1);
  for (int i = 1; i <= 60; ++i) {
    Run("F.MoveMouse(cx + " + std::to_string(i * 5) + ", cy - 200)");
    Frames(1);
  }
  Run("F.ReleaseMouse(0)");
  Frames(10);
  EXPECT_EQ(Num("pivot.transform.eulerAngles.y"), 0);
  EXPECT_EQ(Seen(), "terrain 1 Ground");
}

TEST_F(Rig, WheelAndPinchStayInTheirBoundsAndTheZoomDriftsBack) {
  Run("rig:ChangeTouchZoomEnable(true)");
  Run("F.Scroll(0, -1000)");  // toward the user: the zoom rises, to its bound
  Frames(1);
  // Held at 130, and in the same frame on its way back toward 100 at 10 a second.
  EXPECT_NEAR(Num("rig:GetCurZoom()"), 130 - 10.0 / 60, 1e-3);
  Frames(60);
  EXPECT_NEAR(Num("rig:GetCurZoom()"), 130 - 10.0 * 61 / 60, 1e-3);

  Run("rig:CameraZoom(0, 80)");
  Run("F.TouchDown(1, 100, 100); F.TouchDown(2, 200, 100)");
  Frames(1);
  Run("F.TouchMove(1, 50, 100); F.TouchMove(2, 250, 100)");  // spread by 100 px
  Frames(1);
  EXPECT_NEAR(Num("rig:GetCurZoom()"), 80 - 2 * 0.2, 1e-4);  // at most 0.2 px of pinch a frame
  Run("F.TouchUp(1, 50, 100); F.TouchUp(2, 250, 100)");
  Frames(1);
}

// On a touch screen the first finger is the pointer: one finger drags and
// taps the rig as the mouse does, and a second finger pinches without
// dragging.
TEST_F(Rig, AFingerDragsAndTapsTheRigAndTwoFingersPinchIt) {
  Run("rig:RegisterHitTerrain(hits('terrain')); F.TouchDown(3, cx, cy - 200)");
  Frames(1);
  EXPECT_TRUE(Run("return E.Input.GetMouseButton(0) and E.Input.mousePosition.y == cy - 200").Truthy());
  Frames(1);
  Run("F.TouchMove(3, cx + 30, cy - 200)");
  Frames(5);
  EXPECT_NEAR(Num("pivot.transform.eulerAngles.y"), 30 * (1.0 / 60), 1e-3);
  Run("F.TouchUp(3, cx + 30, cy - 200)");
  Frames(1);
  EXPECT_EQ(Seen(), "terrain 1 Ground");
  EXPECT_FALSE(Run("return E.Input.GetMouseButton(0)").Truthy());

  // Two fingers: the first still drives the pointer, but the rig neither
  // turns nor taps while two touch; the spread zooms in.
  const double yaw = Num("pivot.transform.eulerAngles.y");
  Run("rig:ChangeTouchZoomEnable(true); F.TouchDown(5, 100, 100)");
  Frames(1);
  Run("F.TouchDown(6, 200, 100)");
  Frames(1);
  for (int i = 1; i <= 5; ++i) {
    Run("F.TouchMove(5, " + std::to_string(100 - 10 * i) + ", 100); F.TouchMove(6, " + std::to_string(200 + 10 * i) +
        ", 100)");
    Frames(1);
  }
  EXPECT_NEAR(Num("rig:GetCurZoom()"), 80 - 5 * 2 * 0.2, 1e-4);
  EXPECT_NEAR(Num("E.Input.mousePosition.x"), 50, 1e-4);
  EXPECT_NEAR(Num("pivot.transform.eulerAngles.y"), yaw, 1e-6);
  // The first finger lifts: the pointer is released, the second finger does not take it over.
  Run("F.TouchUp(5, 50, 100)");
  Frames(1);
  EXPECT_TRUE(Run("return E.Input.GetMouseButtonUp(0) and E.Input.touchCount == 2").Truthy());
  Run("F.TouchMove(6, 300, 100)");
  Frames(1);
  EXPECT_FALSE(Run("return E.Input.GetMouseButton(0)").Truthy());
  EXPECT_NEAR(Num("E.Input.mousePosition.x"), 50, 1e-4);
  Run("F.TouchCancel(6)");
  Frames(2);
  EXPECT_EQ(RunInt("return E.Input.touchCount"), 0);
}

TEST_F(Rig, TheZoomAnimationRunsOnUnscaledTime) {
  Run("rig:CameraZoom(1, 0)");
  app_.SetTimeScale(0);
  Frames(30);
  EXPECT_NEAR(Num("rig:GetCurZoom()"), 40, 1e-3);
  Frames(40);
  EXPECT_FLOAT_EQ(Num("rig:GetCurZoom()"), 0);
}

TEST_F(Rig, AShakeEndsWhereItBeganAndASecondIsIgnored) {
  const double z = Num("cam.transform.localPosition.z");
  // Seeded: an unseeded shake may pass near the middle at the moment looked at.
  Run("E.Random.InitState(7)");
  Run("rig:ShakeCamera(0.5, E.Vector3(2, 2, 0), 10, 90); rig:ShakeCamera(5, E.Vector3(9, 9, 9), 10, 90)");
  Frames(10);
  EXPECT_GT(std::abs(Num("cam.transform.localPosition.x")), 0.01);
  EXPECT_NEAR(Num("cam.transform.localPosition.z"), z, 1e-4);  // no strength along z
  Frames(30);  // the first shake's half second is over; the second never began
  EXPECT_NEAR(Num("cam.transform.localPosition.z"), z, 1e-4);
  EXPECT_NEAR(Num("cam.transform.localPosition.x"), 0, 1e-4);

  Run("rig:ShakeCamera(5, E.Vector3(3, 3, 3), 10, 90)");
  Frames(5);
  Run("rig:CameraLookAt(E.Vector3(4, 0, 4), 0.5)");  // ends the shake first
  EXPECT_NEAR(Num("cam.transform.localPosition.z"), z, 1e-4);
  Frames(40);
  EXPECT_NEAR(Num("pivot.transform.position.x"), 4, 1e-3);
}

TEST_F(Rig, WithoutInertiaTimeAReleaseLeavesNoNaN) {
  static_cast<CameraController*>(Run("return rig").AsObject())->inertiaTime = 0;
  Run("F.MoveMouse(cx, cy); F.PressMouse(0)");
  Frames(2);
  for (int i = 1; i <= 20; ++i) {
    Run("F.MoveMouse(cx + " + std::to_string(i * 10) + ", cy)");
    Frames(1);
  }
  Run("F.ReleaseMouse(0)");
  Frames(5);
  const double yaw = Num("pivot.transform.eulerAngles.y");
  EXPECT_TRUE(std::isfinite(yaw)) << yaw;
  EXPECT_TRUE(std::isfinite(Num("cam.transform.position.x")));
}

TEST_F(Rig, ACallbackMayDestroyTheRigAndBadValuesAreScriptErrors) {
  Run("rig:RegisterHitEnemy(function() E.SceneObject.Destroy(pivot) end, false)");
  Run("F.MoveMouse(cx, cy); F.PressMouse(0)");
  Frames(2);
  Run("F.ReleaseMouse(0)");
  Frames(2);
  EXPECT_THROW(Run("rig2 = E.SceneObject('R2'):AddComponent(Host.CameraController); rig2:CameraZoom(1, 0/0)"),
               Engine::ScriptError);
}

}  // namespace

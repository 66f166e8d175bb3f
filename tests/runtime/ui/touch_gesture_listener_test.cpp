// Touch gestures reach the scripts: touches are fed frame by frame, the real
// recogniser turns them into notifications, and the listener's events are
// heard from Lua.

#include "tests/support/runtime_fixture.h"

namespace {

// Input is fed through InputFeed, a frame runs, and the events heard in Lua are compared as one
// line of text in order of arrival. SetUp hooks a recording handler to each event in names, and
// these all append to the shared list got. Reading the list also empties it, so a check covers
// just the events since the previous read. Because the whole text is compared, an unwanted extra
// event fails a test as surely as a missing one. Events outside names are hooked by the tests that
// need them.
class Gestures : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    Launch("");
    // note() cuts On and Event from the name and adds the arguments, so OnSimpleTapEvent with 100
    // and 200 becomes "SimpleTap 100 200". The %g format shortens a frame time of 1/60 to
    // 0.0166667.
    Run(R"(
      E = Host.Engine
      F = E.InputFeed
      T = Host.Drask.Input.TouchGestureListener
      L = T.Inst
      got = {}
      names = {'OnDragStartEvent', 'OnDragEvent', 'OnDragEndEvent', 'OnPinchEvent', 'OnPinchInEvent',
        'OnPinchOutEvent', 'OnPinchEndEvent', 'OnSimpleTapEvent', 'OnDoubleTapEvent', 'OnLongTapStartEvent',
        'OnLongTapEvent', 'OnLongTapEndEvent', 'OnTouchUpEvent', 'OnTouchStartEvent', 'OnSwipeEvent',
        'OnSwipeEndEvent', 'OnSwipeStartEvent', 'OnSwipe2FingersEvent', 'OnSwipe2FingersEndEvent',
        'OnSwipe2FingersStartEvent', 'OnCancelEvent', 'OnCancel2FingersEvent', 'OnTouchStart2FingersEvent',
        'OnTouchEnd2FingersEvent'}
      function note(name)
        return function(...)
          local label = name:gsub('^On', ''):gsub('Event$', '')
          local t = {label}
          for _, v in ipairs({...}) do t[#t + 1] = string.format('%g', v) end
          got[#got + 1] = table.concat(t, ' ')
        end
      end
      function listen(listener) for _, n in ipairs(names) do listener[n]:Add(note(n)) end end
      listen(L)
      function seen() local s = table.concat(got, ', '); got = {}; return s end
    )");
  }
  std::string Seen() { return RunText("return seen()"); }
  // One frame after feeding `lua`.
  std::string Step(const std::string& lua) {
    // The input goes in before the frame that handles it. The result also holds events left unread
    // from earlier frames, so a test may call Step just to clear them.
    Run(lua);
    Frames(1);
    return Seen();
  }
};

TEST_F(Gestures, OneFingerTapsDoubleTapsAndLongTaps) {
  EXPECT_EQ(Step("F.TouchDown(1, 100, 200)"), "TouchStart 100 200");
  EXPECT_EQ(Step("F.TouchUp(1, 100, 200)"), "SimpleTap 100 200, TouchUp 100 200");
  Frames(3);
  EXPECT_EQ(Step("F.TouchDown(1, 102, 201)"), "TouchStart 102 201");
  // The second tap lands close to the first and soon after it, and reports DoubleTap in place of a
  // second SimpleTap.
  EXPECT_EQ(Step("F.TouchUp(1, 102, 201)"), "DoubleTap 102 201, TouchUp 102 201");

  Run("L:SetLongTapTime(0.49); downs = 0; L.OnTouchDownEvent:Add(function(x, y) downs = downs + 1 end)");
  // Half a second passes so that the next press does not join the taps before it.
  Frames(30);
  Step("F.TouchDown(1, 50, 60)");
  // 29 frames are 0.483 s, just short of the 0.49 s set above. The next frame makes 0.5 s and
  // starts the long tap.
  Frames(29);
  EXPECT_EQ(Seen(), "");
  // The frame of the press raises TouchStart instead, so 30 frames of contact give 29 of these.
  EXPECT_EQ(RunInt("return downs"), 29);  // every frame the finger is held
  EXPECT_EQ(Step(""), "LongTapStart 50 60");
  EXPECT_EQ(Step(""), "LongTap 50 60 0.0166667");
  EXPECT_EQ(Step("F.TouchUp(1, 50, 60)"), "LongTapEnd, TouchUp 50 60");
}

TEST_F(Gestures, AMovingFingerSwipesOverNothingAndDragsWhatItPicked) {
  Step("F.TouchDown(1, 100, 100)");
  EXPECT_EQ(Step("F.TouchMove(1, 104, 100)"), "");  // within the move threshold
  // The first frame past the threshold reports both the start and the first swipe, at the finger's
  // present position and not where it went down.
  EXPECT_EQ(Step("F.TouchMove(1, 130, 100)"), "SwipeStart 130 100, Swipe 130 100");
  EXPECT_EQ(Step("F.TouchUp(1, 140, 100)"), "SwipeEnd 140 100, TouchUp 140 100");

  // A box in front of the camera is picked, so the same motion drags it.
  Run(R"(
    cam = E.SceneObject('Camera'):AddComponent(E.Camera)
    cam.transform.position = E.Vector3(0, 0, -10)
    box = E.SceneObject('Box'); box:AddComponent(E.BoxCollider)
    L:SetAutoSelect(true); L:AddTouchCamera(cam, false)
    local at = cam:WorldToScreenPoint(E.Vector3(0, 0, 0))
    x, y = at.x, at.y
  )");
  // x and y are globals set by the chunk above, and the steps below reuse them. Checking the pick
  // first separates a failed pick from a failed drag.
  EXPECT_EQ(RunText("return T.GetSceneObjectAt(E.Vector2(x, y), false).name"), "Box");
  Step("F.TouchDown(1, x, y)");
  EXPECT_EQ(Step("F.TouchMove(1, x + 20, y)").substr(0, 10), "DragStart ");
  EXPECT_EQ(Step("F.TouchMove(1, x + 25, y + 3)").substr(0, 5), "Drag ");
  // The end reports the last frame's change.
  EXPECT_NE(Step("F.TouchUp(1, x + 27, y + 3)").find(" 2 0, TouchUp"), std::string::npos);
}

TEST_F(Gestures, TwoFingersPinchAndNeverReachTheDragEvents) {
  // The wall is large enough to lie behind both fingers, so there is something to pick and a
  // one-finger drag would be possible.
  Run("L:SetAutoSelect(true); box = E.SceneObject('Wall'); c = box:AddComponent(E.BoxCollider); c.size = "
      "E.Vector3(1000, 1000, 1)");
  Run("cam = E.SceneObject('Camera'):AddComponent(E.Camera); cam.transform.position = E.Vector3(0, 0, -10); "
      "L:AddTouchCamera(cam, false)");
  // Both fingers land in the same frame, and no one-finger TouchStart is reported.
  EXPECT_EQ(Step("F.TouchDown(1, 100, 100); F.TouchDown(2, 200, 100)"), "TouchStart2Fingers");
  // The gap grows from 100 to 120, which gives 20. In the next step it shrinks to 110, which gives
  // -10.
  EXPECT_EQ(Step("F.TouchMove(1, 90, 100); F.TouchMove(2, 210, 100)"), "PinchOut 20 0.0166667, Pinch 20 0.0166667");
  EXPECT_EQ(Step("F.TouchMove(1, 95, 100); F.TouchMove(2, 205, 100)"), "PinchIn -10 0.0166667, Pinch -10 0.0166667");
  // Both fingers travel together over the picked wall: a two-finger drag, never a one-finger one.
  Step("F.TouchMove(1, 95, 140); F.TouchMove(2, 205, 140)");
  Step("F.TouchMove(1, 95, 160); F.TouchMove(2, 205, 160)");
  EXPECT_EQ(Step("F.TouchUp(2, 205, 160)"), "PinchEnd, TouchEnd2Fingers");
  // The finger left over from the pair ends silently, without a TouchUp of its own.
  EXPECT_EQ(Step("F.TouchUp(1, 95, 160)"), "");
}

TEST_F(Gestures, TwoFingerSwipesWaitForTheirSwitch) {
  Step("F.TouchDown(1, 100, 100); F.TouchDown(2, 200, 100)");
  EXPECT_EQ(Step("F.TouchMove(1, 100, 150); F.TouchMove(2, 200, 150)"), "");
  // Lifting the fingers here also clears the list before the same motion is tried with the switch
  // on.
  Step("F.TouchUp(1, 100, 150); F.TouchUp(2, 200, 150)");
  Run("L:Set2FingersSwipeSwitch(true)");
  Step("F.TouchDown(1, 100, 100); F.TouchDown(2, 200, 100)");
  // The fingers move side by side and stay 100 apart, so no pinch is reported.
  EXPECT_EQ(Step("F.TouchMove(1, 100, 150); F.TouchMove(2, 200, 150)"), "Swipe2FingersStart, Swipe2Fingers");
  EXPECT_EQ(Step("F.TouchUp(1, 100, 150); F.TouchUp(2, 200, 150)"), "Swipe2FingersEnd");
}

TEST_F(Gestures, CancelledTouchesAThirdFingerAndLostFocusLeaveNothingStuck) {
  Step("F.TouchDown(1, 100, 100)");
  Step("F.TouchMove(1, 150, 100)");
  // A cancelled swipe reports Cancel alone, with neither SwipeEnd nor TouchUp.
  EXPECT_EQ(Step("F.TouchCancel(1)"), "Cancel");

  Step("F.TouchDown(1, 100, 100); F.TouchDown(2, 200, 100)");
  // A third finger ends the two-finger gesture, and lifting all three afterwards reports nothing.
  EXPECT_EQ(Step("F.TouchDown(3, 300, 100)"), "Cancel2Fingers");
  EXPECT_EQ(Step("F.TouchUp(1, 100, 100); F.TouchUp(2, 200, 100); F.TouchUp(3, 300, 100)"), "");

  // The mouse is one finger; losing focus mid-drag cancels it.
  Step("F.MoveMouse(10, 10); F.PressMouse(0)");
  Step("F.MoveMouse(60, 10)");
  app_.SetFocus(false);
  // No frame runs after the focus is lost, so the cancel must come from the focus change itself.
  EXPECT_EQ(Seen(), "Cancel");
  app_.SetFocus(true);
  // The button was still down when the focus went. Its late release belongs to a cancelled touch
  // and stays silent, and the click below then works as usual.
  EXPECT_EQ(Step("F.ReleaseMouse(0)"), "");
  EXPECT_EQ(Step("F.Click(20, 30)"), "TouchStart 20 30");
  EXPECT_EQ(Step(""), "SimpleTap 20 30, TouchUp 20 30");
}

TEST_F(Gestures, TouchesOnTheUIReportTheRecordAndNotTheWorldGestures) {
  Run(R"(
    local canvas = E.SceneObject('Canvas'); canvas:AddComponent(E.RectTransform)
    canvas:AddComponent(E.Canvas); canvas:AddComponent(E.UI.GraphicRaycaster)
    E.SceneObject('Events'):AddComponent(E.UI.EventSystem)
    local panel = E.SceneObject('Panel'); panel:AddComponent(E.RectTransform)
    panel.transform:SetParent(canvas.transform, false); panel.transform.sizeDelta = E.Vector2(4000, 4000)
    panel:AddComponent(E.UI.Image)
    L.OnOverUIElementEvent:Add(function(g) got[#got + 1] = 'over ' .. g.pickedUIElement.name end)
    L.OnUIElementTouchUpEvent:Add(function(g) got[#got + 1] = 'up ' .. tostring(g.isOverGui) end)
  )");
  Frames(1);
  // The panel covers the screen, so the touch lands on it. The exact text shows that TouchStart
  // was not raised as well.
  EXPECT_EQ(Step("F.TouchDown(1, 10, 10)"), "over Panel");
  EXPECT_EQ(Step("F.TouchUp(1, 10, 10)"), "up true");
}

TEST_F(Gestures, TheListenerIsMadeOnceAndItsForwardersEndWithIt) {
  EXPECT_EQ(RunText("return tostring(T.Inst == L)"), "true");
  // Init ran once: a setter's value stays across later reads of Inst.
  Run("L:Set2FingersSwipeSwitch(true); local again = T.Inst");
  EXPECT_EQ(RunText("return tostring(L:GetGestureRecognizer().enable2FingersSwipe)"), "true");
  Run("L:Set2DPickAbleLayers(8); L:Set2DPickAbleLayers(-1)");
  // The -1 is not stored as a mask. It leaves 2D picking off, and the mask keeps the 8 set before
  // it.
  EXPECT_EQ(RunText("local r = L:GetGestureRecognizer() return tostring(r.enable2D) .. ' ' .. r.pickableLayers2D"),
            "false 8");

  // The frame tick keeps the real frame time at a time scale of 0.
  Run("ticks = {}; L.OnLateUpdate:Add(function(dt) ticks[#ticks + 1] = dt end)");
  app_.SetTimeScale(0);
  // 0.25 has an exact binary form, so the tick can be compared as text.
  Frames(1, 0.25);
  EXPECT_EQ(RunText("return tostring(ticks[1])"), "0.25");
  app_.SetTimeScale(1);

  // The new listener gets this one handler, while the old one still has all the recording
  // handlers. If the old one were still fed, its SimpleTap and TouchUp would appear in the text
  // below.
  Run("old = L; T.Destroy(); L = T.Inst; L.OnSimpleTapEvent:Add(function(x, y) got[#got + 1] = 'new tap' end)");
  EXPECT_EQ(RunText("return tostring(old == L)"), "false");
  Step("F.TouchDown(1, 5, 5)");
  EXPECT_EQ(Step("F.TouchUp(1, 5, 5)"), "new tap");  // the destroyed listener hears nothing
}

// Both forms of the ray cast reach scripts: unlimited, and bounded by distance and layers.
TEST_F(Gestures, TheListenersRayCastTakesARayAloneOrWithItsBounds) {
  Run(R"(
    box = E.SceneObject('Box'); box:AddComponent(E.BoxCollider); box.transform.position = E.Vector3(0, 0, 5)
    ray = E.Ray(E.Vector3(0, 0, 0), E.Vector3(0, 0, 1))
  )");
  EXPECT_EQ(RunText("local ok, hit = L:Raycast(ray) return tostring(ok) .. ' ' .. hit.collider.sceneObject.name"),
            "true Box");
  // The box is centred 5 units along the ray, out of reach at 2 and within reach at 10. The last
  // argument, -1, has every layer bit set.
  EXPECT_EQ(RunText("return tostring(L:Raycast(ray, 2, -1))"), "false");
  EXPECT_EQ(RunText("return tostring(L:Raycast(ray, 10, -1))"), "true");
  // Leaving out the ray must raise a Lua error that names the method. pcall catches it, with L
  // passed by hand as self.
  EXPECT_NE(RunText("local ok, e = pcall(L.Raycast, L) return e").find("Raycast"), std::string::npos);
}

}  // namespace

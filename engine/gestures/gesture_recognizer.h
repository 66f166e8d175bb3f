#pragma once
// The touch-gesture recogniser: turns the frame's touches (the mouse's
// primary button stands for one finger when nothing touches the screen) into
// gesture notifications.
//
// One finger: "touch start" when it lands, "touch down" every frame it is
// held, "touch up" when it lifts. A finger that lifts before it moved farther
// than `moveThreshold` and before `longTapTime` is a "simple tap"; a second
// tap within `doubleTapTime` near the first is a "double tap" as well (with
// the swipe-first priority the simple tap waits for that time and is dropped
// when a double tap comes). Held still for `longTapTime`: "long tap start",
// then "long tap" every frame and "long tap end" when it lifts. A finger that
// moves farther drags the object picked under it at the start, or, with
// nothing picked, swipes: start, every moved frame, end. A finger that is
// cancelled, or vanishes without lifting, raises "cancel" and nothing else.
//
// Two fingers: "touch start 2 fingers" when the second lands (the first
// finger's gesture ends silently), pinch in, out and pinch while their
// distance changes (after `minPinchLength` in all), twist while they turn,
// and, once their middle moves, a two-finger swipe (start, every moved frame,
// end) or, with something picked under the middle, a two-finger drag, heard
// only at its end; pinch and twist end when a finger lifts. A third finger or
// a cancelled one raises "cancel 2 fingers" and ends the two-finger gesture.
//
// Over the UI: with `allowUIDetection` a touch that lands on a UI element is
// marked (`isOverGui`, `pickedUIElement`), raises "over UI element" every
// frame it is held and "UI element touch up" when it lifts. In `uiMode` such
// a touch raises nothing else.
//
// Picking (`autoSelect`): through each touch camera in order (the main
// camera when none is set), the first collider on the 3D pick layers under
// the point, else, with 2D picking on, the first 2D collider on its layers.
//
// Notifications are the Application's (static), so they stay when the
// recogniser goes; they are raised from the recogniser's per-frame step.
// Times are unscaled. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

enum class SwipeDirection : int { None = 0, Left, Right, Up, Down, UpLeft, UpRight, DownLeft, DownRight };
enum class GesturePriority : int { Taps = 0, Slips = 1 };

template <>
struct Describer<SwipeDirection> {
  static void Describe(Class<SwipeDirection>& type);
};
template <>
struct Describer<GesturePriority> {
  static void Describe(Class<GesturePriority>& type);
};

// What a notification reports. Positions are screen pixels, origin bottom left.
class Gesture : public Object {
 public:
  static void Describe(Class<Gesture, Object>& type);

  int fingerIndex = 0;
  int touchCount = 0;
  Vector2 startPosition{0, 0};
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};  // since the previous frame
  float actionTime = 0;         // since the gesture began, seconds
  float deltaTime = 0;          // of this frame, seconds
  SwipeDirection swipe = SwipeDirection::None;
  float swipeLength = 0;
  Vector2 swipeVector{0, 0};
  float deltaPinch = 0;  // change of the fingers' distance this frame
  float twistAngle = 0;  // turn of the fingers this frame, degrees
  float twoFingerDistance = 0;
  Handle<SceneObject> pickedObject;
  Handle<Camera> pickedCamera;
  bool isGuiCamera = false;
  bool isOverGui = false;
  Handle<SceneObject> pickedUIElement;
  int swipeDirection() const { return static_cast<int>(swipe); }
};

class GestureRecognizer : public Component {
 public:
  static void Describe(Class<GestureRecognizer, Component>& type);

  using Notification = Event<Gesture&>;
  struct Notifications {
    Notification touchStart, touchDown, touchUp, simpleTap, doubleTap, longTapStart, longTap, longTapEnd;
    Notification dragStart, drag, dragEnd, swipeStart, swipe, swipeEnd, cancel;
    Notification touchStart2Fingers, cancel2Fingers, dragEnd2Fingers;
    Notification swipeStart2Fingers, swipe2Fingers, swipeEnd2Fingers;
    Notification pinchIn, pinchOut, pinch, pinchEnd, twist, twistEnd;
    Notification overUIElement, uiElementTouchUp;
  };
  // The running Application's notifications.
  static Notifications& On();

  // ---- settings
  bool allowUIDetection = true;
  bool uiMode = true;
  bool autoSelect = false;
  bool enable2D = false;
  int pickableLayers2D = 1;
  int pickableLayers3D = 1;
  float longTapTime = 1.0f;
  float doubleTapTime = 0.3f;
  float moveThreshold = 10;  // pixels before a touch drags or swipes
  bool enable2FingersGesture = true;
  bool enablePinch = true;
  bool enableTwist = true;
  bool enable2FingersSwipe = true;
  float minPinchLength = 0;
  int gesturePriority = static_cast<int>(GesturePriority::Taps);

  void AddCamera(Camera* camera, bool isGui);
  void RemoveCamera(Camera* camera);
  // The object picked at the screen point (two-finger picking uses the same
  // layers), or none.
  SceneObject* GetSceneObjectAt(const Vector2& point, bool isTwoFinger);

 protected:
  void Update() override;
  void OnDisable() override;
  void OnApplicationFocus(bool focus) override;

 private:
  enum class Move { None, Drag, Swipe };
  struct Finger {
    bool active = false;
    int id = -1;
    bool silent = false;  // over the UI in UI mode, or ended by a second finger
    Move move = Move::None;
    bool longTap = false;
    float held = 0;
    uint32_t serial = 0;  // tells a gesture from the next one of the same finger
    Gesture g;
  };
  struct Pair {
    bool active = false;
    bool cancelled = false;  // waits for every finger to lift
    int ids[2] = {-1, -1};
    float distance = 0, pinched = 0, angle = 0;
    bool pinching = false, twisting = false;
    Move move = Move::None;
    Vector2 middle{0, 0};
    uint32_t serial = 0;
    Gesture g;
  };
  struct Point {
    int id;
    Vector2 position, delta;
    int phase;
  };
  struct CameraEntry {
    Handle<Camera> camera;
    bool isGui;
  };

  void Collect(std::vector<Point>& points) const;
  void StepOne(const std::vector<Point>& points, float dt);
  void StepTwo(const std::vector<Point>& points, float dt);
  void CancelAll();
  void Pick(Gesture& g, const Vector2& point);
  bool OverUI(Gesture& g, const Vector2& point) const;
  // Handlers get a copy of the state, valid while they run, so one that ends
  // the gesture (or destroys the recogniser) frees nothing under the raise.
  static void Raise(Notification Notifications::*which, const Gesture& state);
  void Tap(const Gesture& g);

  std::vector<CameraEntry> cameras_;
  std::vector<Point> points_;  // kept to allocate nothing in frames without touches
  Finger one_;
  Pair two_;
  bool mouseDown_ = false;
  bool mouseUpPending_ = false;  // pressed and released within one frame: it lifts in the next
  float sinceTap_ = 1e9f;
  Vector2 lastTap_{0, 0};
  std::optional<Gesture> pendingTap_;  // a simple tap waiting out the double-tap time
  uint32_t serial_ = 0;
};

}  // namespace Engine

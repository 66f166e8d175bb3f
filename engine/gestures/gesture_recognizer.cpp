/*
 * Runs two small state machines over the frame's touch points. Update collects the points, lets
 * StepTwo handle the pair and then StepOne the single finger, and last settles the mouse flags and
 * a waiting simple tap. Both steps keep their state in `one_` and `two_` and report through Raise.
 * Since a handler may cancel the gesture it hears about, the steps clear the state before raising
 * an end, and check that the gesture still lives after raising anything else.
 */
#include "engine/gestures/gesture_recognizer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/statics.h"
#include "engine/input/input.h"
#include "engine/physics/colliders.h"
#include "engine/physics/colliders_2d.h"
#include "engine/physics/physics.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_system.h"

namespace Engine {

namespace {

constexpr int kMouseFinger = 0;
// How far apart two taps may land and still make a double tap, in move thresholds.
constexpr float kDoubleTapReach = 3;

bool Phase(int phase, TouchPhase p) { return phase == static_cast<int>(p); }

SwipeDirection DirectionOf(const Vector2& v) {
  // A zero vector has no angle worth reporting; atan2 would give 0 and claim a swipe to the right.
  if (glm::length(v) <= 0) return SwipeDirection::None;
  const float angle = std::atan2(v.y, v.x) * kRad2Deg;  // -180..180, 0 to the right
  // Adding 22.5 centres the 45-degree sectors on the axes, and adding 360 keeps the value positive
  // for the remainder. Straight down is -90: 292.5 / 45 floors to 6, Down. Left is 180: 562.5 / 45
  // floors to 12, and 12 % 8 is 4.
  const int sector = static_cast<int>(std::floor((angle + 22.5f + 360.0f) / 45.0f)) % 8;
  static constexpr SwipeDirection kSectors[8] = {
      SwipeDirection::Right, SwipeDirection::UpRight,  SwipeDirection::Up,   SwipeDirection::UpLeft,
      SwipeDirection::Left,  SwipeDirection::DownLeft, SwipeDirection::Down, SwipeDirection::DownRight};
  return kSectors[sector];
}

float AngleOf(const Vector2& a, const Vector2& b) { return std::atan2(b.y - a.y, b.x - a.x) * kRad2Deg; }

// Brings a difference of two angles to the short way round: from 179 to -179 degrees is -358,
// which becomes 2.
float WrapDegrees(float d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

}  // namespace

void Gesture::Describe(Class<Gesture, Object>& type) {
  type.Name("Engine", "Gesture");
  type.Field<&Gesture::fingerIndex>("fingerIndex", kScripted);
  type.Field<&Gesture::touchCount>("touchCount", kScripted);
  type.Field<&Gesture::startPosition>("startPosition", kScripted);
  type.Field<&Gesture::position>("position", kScripted);
  type.Field<&Gesture::deltaPosition>("deltaPosition", kScripted);
  type.Field<&Gesture::actionTime>("actionTime", kScripted);
  type.Field<&Gesture::deltaTime>("deltaTime", kScripted);
  type.Field<&Gesture::swipeLength>("swipeLength", kScripted);
  type.Field<&Gesture::swipeVector>("swipeVector", kScripted);
  type.Field<&Gesture::deltaPinch>("deltaPinch", kScripted);
  type.Field<&Gesture::twistAngle>("twistAngle", kScripted);
  type.Field<&Gesture::twoFingerDistance>("twoFingerDistance", kScripted);
  type.Field<&Gesture::pickedObject>("pickedObject", kScripted);
  type.Field<&Gesture::pickedCamera>("pickedCamera", kScripted);
  type.Field<&Gesture::isGuiCamera>("isGuiCamera", kScripted);
  type.Field<&Gesture::isOverGui>("isOverGui", kScripted);
  type.Field<&Gesture::pickedUIElement>("pickedUIElement", kScripted);
  // Scripts see the direction under the name "swipe" as an int, through the getter, not as the
  // enum field itself.
  type.Property<&Gesture::swipeDirection>("swipe");
}

void GestureRecognizer::Describe(Class<GestureRecognizer, Component>& type) {
  type.Name("Engine", "GestureRecognizer");
  type.Field<&GestureRecognizer::allowUIDetection>("allowUIDetection");
  type.Field<&GestureRecognizer::uiMode>("uiMode");
  type.Field<&GestureRecognizer::autoSelect>("autoSelect");
  type.Field<&GestureRecognizer::enable2D>("enable2D");
  type.Field<&GestureRecognizer::pickableLayers2D>("pickableLayers2D");
  type.Field<&GestureRecognizer::pickableLayers3D>("pickableLayers3D");
  type.Field<&GestureRecognizer::longTapTime>("longTapTime");
  type.Field<&GestureRecognizer::doubleTapTime>("doubleTapTime");
  type.Field<&GestureRecognizer::moveThreshold>("moveThreshold");
  type.Field<&GestureRecognizer::enable2FingersGesture>("enable2FingersGesture");
  type.Field<&GestureRecognizer::enablePinch>("enablePinch");
  type.Field<&GestureRecognizer::enableTwist>("enableTwist");
  type.Field<&GestureRecognizer::enable2FingersSwipe>("enable2FingersSwipe");
  type.Field<&GestureRecognizer::minPinchLength>("minPinchLength");
  type.Field<&GestureRecognizer::gesturePriority>("gesturePriority");
  type.Method<&GestureRecognizer::AddCamera>("AddCamera");
  type.Method<&GestureRecognizer::RemoveCamera>("RemoveCamera");
  type.Method<&GestureRecognizer::GetSceneObjectAt>("GetSceneObjectAt");
}

// The notifications live in the current Statics store and are created on first use; without a
// store, Get aborts the program.
GestureRecognizer::Notifications& GestureRecognizer::On() { return Statics::Get<Notifications>(); }

void GestureRecognizer::AddCamera(Camera* camera, bool isGui) {
  if (!camera) return;
  // Removing first keeps one entry per camera. Adding a known camera again updates its `isGui` and
  // moves it to the end of the picking order.
  RemoveCamera(camera);
  cameras_.push_back({Handle<Camera>(camera), isGui});
}

void GestureRecognizer::RemoveCamera(Camera* camera) {
  // Entries whose camera has gone are swept out along the way, whichever camera was asked for.
  std::erase_if(cameras_, [camera](const CameraEntry& e) { return !e.camera || e.camera.Get() == camera; });
}

SceneObject* GestureRecognizer::GetSceneObjectAt(const Vector2& point, bool) {
  // A scratch gesture takes the result, so the picks of running gestures stay as they are.
  Gesture g;
  Pick(g, point);
  return g.pickedObject.Get();
}

void GestureRecognizer::Pick(Gesture& g, const Vector2& point) {
  // The old pick is cleared first, so a miss through all cameras leaves no object from an earlier
  // call.
  g.pickedObject = nullptr;
  g.pickedCamera = nullptr;
  g.isGuiCamera = false;
  // The list is copied so that the main camera can stand in for an empty one without being added
  // to `cameras_`.
  std::vector<CameraEntry> cameras = cameras_;
  if (cameras.empty()) cameras.push_back({Handle<Camera>(Camera::main()), false});
  for (const CameraEntry& e : cameras) {
    Camera* cam = e.camera.Get();
    if (!cam) continue;
    const Ray ray = cam->ScreenPointToRay(Vector3(point, 0));
    SceneObject* picked = nullptr;
    if (Ref<RaycastHit> hit = Physics::RaycastNearest(ray.origin, ray.direction, Physics::kUnlimited, pickableLayers3D))
      if (Collider* c = hit->collider.Get()) picked = c->sceneObject();
    // 2D is tried only when this camera found no 3D collider. The camera order weighs more than
    // the kind: a 2D hit through the first camera beats a 3D hit through the second.
    if (!picked && enable2D) {
      const Vector3 world = cam->ScreenToWorldPoint(Vector3(point, 0));
      if (Collider2D* c = Physics2D::OverlapPoint(Vector2(world), pickableLayers2D)) picked = c->sceneObject();
    }
    if (picked) {
      g.pickedObject = picked;
      g.pickedCamera = cam;
      g.isGuiCamera = e.isGui;
      return;
    }
  }
}

bool GestureRecognizer::OverUI(Gesture& g, const Vector2& point) const {
  // Both fields are reset before the early returns, so each way out without a hit leaves the
  // gesture marked as not over the UI.
  g.isOverGui = false;
  g.pickedUIElement = nullptr;
  if (!allowUIDetection) return false;
  UI::EventSystem* events = UI::EventSystem::current();
  if (!events) return false;
  std::vector<UI::RaycastResult> hits;
  events->RaycastAll(point, hits);
  if (hits.empty()) return false;
  g.isOverGui = true;
  g.pickedUIElement = hits.front().gameObject;
  return true;
}

void GestureRecognizer::Raise(Notification Notifications::*which, const Gesture& state) {
  // Handlers take a mutable reference; what they change stays in this copy and does not reach the
  // recogniser's state.
  Gesture copy(state);
  (On().*which).Raise(copy);
}

void GestureRecognizer::Collect(std::vector<Point>& points) const {
  points.clear();
  const int n = Input::touchCount();
  if (n > 0) {
    for (int i = 0; i < n; ++i) {
      const Touch t = Input::GetTouch(i);
      points.push_back({t.fingerId, t.position, t.deltaPosition, t.phase});
    }
    return;
  }
  const Vector2 at(Input::mousePosition());
  // The mouse's movement is derived from the position the running gesture saw last. Without a
  // running gesture there is nothing to compare with, and the delta is zero.
  const Vector2 last = one_.active ? one_.g.position : at;
  // The press is tested before the release. When both fall into one frame, this frame reports
  // Began, and `mouseUpPending_` makes the next one report Ended. The later branches ask for
  // `mouseDown_`, so a held button that belongs to no running gesture yields no point.
  if (Input::GetMouseButtonDown(0)) {
    points.push_back({kMouseFinger, at, {0, 0}, static_cast<int>(TouchPhase::Began)});
  } else if ((Input::GetMouseButtonUp(0) || mouseUpPending_) && mouseDown_) {
    points.push_back({kMouseFinger, at, at - last, static_cast<int>(TouchPhase::Ended)});
  } else if (Input::GetMouseButton(0) && mouseDown_) {
    const Vector2 delta = at - last;
    const bool moved = delta.x != 0 || delta.y != 0;
    points.push_back({kMouseFinger, at, delta, static_cast<int>(moved ? TouchPhase::Moved : TouchPhase::Stationary)});
  }
}

void GestureRecognizer::Update() {
  const float dt = static_cast<float>(Application::Current().clock().unscaledDeltaTime);
  Collect(points_);
  const bool mouse = Input::touchCount() == 0;
  // The pair goes first: when a second finger lands, `two_.active` is already set as StepOne runs,
  // and the first finger falls silent in the same frame.
  StepTwo(points_, dt);
  StepOne(points_, dt);
  if (mouse) {
    // Settled after the steps, because both flags depend on whether the press really started a
    // gesture. The leading negation limits the wait to one frame.
    mouseUpPending_ = !mouseUpPending_ && Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0) && one_.active;
    mouseDown_ = one_.active;
  }
  // The frame of the tap itself is counted too. With frames of 0.125 s and a limit of 0.3 s, the
  // counter reads 0.125, then 0.25, and at 0.375 the waiting tap is raised.
  sinceTap_ += dt;
  if (pendingTap_ && sinceTap_ > doubleTapTime) {
    const Gesture tap = *pendingTap_;
    // Emptied before the raise, so a handler finds no tap still waiting.
    pendingTap_.reset();
    Raise(&Notifications::simpleTap, tap);
  }
}

void GestureRecognizer::Tap(const Gesture& g) {
  // With the default threshold of 10 the second tap may land up to 30 pixels from the first.
  const bool near = glm::length(g.position - lastTap_) <= moveThreshold * kDoubleTapReach;
  if (sinceTap_ <= doubleTapTime && near) {
    // With Slips priority this drops the first tap, so just the double tap is heard. With Taps
    // priority the first simple tap was already raised, and the second one raises doubleTap alone.
    pendingTap_.reset();
    sinceTap_ = 1e9f;  // a third tap starts over
    Raise(&Notifications::doubleTap, g);
    return;
  }
  sinceTap_ = 0;
  lastTap_ = g.position;
  // Slips holds the tap back until Update sees the double-tap time pass; otherwise it is raised at
  // once.
  if (gesturePriority == static_cast<int>(GesturePriority::Slips)) {
    pendingTap_.emplace(g);
    return;
  }
  Raise(&Notifications::simpleTap, g);
}

// Follows one finger from Began to its end. While one is active, others are not taken up here;
// they merely silence it. A finger already down when none is active starts nothing, as it no
// longer reports Began.
void GestureRecognizer::StepOne(const std::vector<Point>& points, float dt) {
  const auto touchCount = static_cast<int>(points.size());
  if (!one_.active) {
    for (const Point& p : points) {
      if (!Phase(p.phase, TouchPhase::Began)) continue;
      one_ = Finger{};
      one_.active = true;
      one_.id = p.id;
      // StepTwo draws from the same counter. A new number lets `alive` below tell this gesture
      // from a successor that reuses the finger id.
      one_.serial = ++serial_;
      Gesture& g = one_.g;
      g.fingerIndex = p.id;
      g.touchCount = touchCount;
      g.startPosition = g.position = p.position;
      g.deltaTime = dt;
      if (autoSelect) Pick(g, p.position);
      OverUI(g, p.position);
      // A finger landing together with others is tracked but raises nothing, so it cannot turn
      // into a tap later.
      one_.silent = two_.active || touchCount > 1;
      const bool uiOnly = uiMode && g.isOverGui;
      if (!one_.silent && !uiOnly) Raise(&Notifications::touchStart, g);
      if (!one_.silent && g.isOverGui) Raise(&Notifications::overUIElement, g);
      // The landing frame ends here; touchDown and the hold time begin with the next frame.
      return;
    }
    return;
  }
  const Point* p = nullptr;
  for (const Point& q : points)
    if (q.id == one_.id) p = &q;
  const uint32_t serial = one_.serial;
  const auto alive = [this, serial] { return one_.active && one_.serial == serial; };
  // A finger missing from the list counts as cancelled, since its lifting was never seen.
  if (!p || Phase(p->phase, TouchPhase::Canceled)) {
    // The state is moved out and cleared before the raise. A handler that disables the recogniser
    // then finds no active finger, and cancel is not raised twice.
    const Finger cancelled = std::move(one_);
    one_ = Finger{};
    if (!cancelled.silent) Raise(&Notifications::cancel, cancelled.g);
    return;
  }
  Gesture& g = one_.g;
  g.touchCount = touchCount;
  g.position = p->position;
  g.deltaPosition = p->delta;
  g.deltaTime = dt;
  g.actionTime += dt;
  // Measured in a straight line from the landing point, not along the way travelled: a finger that
  // returns to its start has a length near 0.
  g.swipeVector = g.position - g.startPosition;
  g.swipeLength = glm::length(g.swipeVector);
  g.swipe = DirectionOf(g.swipeVector);
  if (two_.active || touchCount > 1) one_.silent = true;  // a second finger ends it without an end
  const bool silent = one_.silent;
  // `isOverGui` was settled at landing and is not looked up again, so a finger sliding off a UI
  // element still counts as over it.
  const bool uiOnly = uiMode && g.isOverGui;
  const bool world = !silent && !uiOnly;

  if (Phase(p->phase, TouchPhase::Ended)) {
    const Finger ended = std::move(one_);
    one_ = Finger{};
    // `g` refers into `one_`, which has just been blanked; from here on the handlers need the
    // moved state.
    const Gesture& last = ended.g;
    if (world) {
      if (ended.move == Move::Drag) Raise(&Notifications::dragEnd, last);
      if (ended.move == Move::Swipe) Raise(&Notifications::swipeEnd, last);
      if (ended.longTap) Raise(&Notifications::longTapEnd, last);
      // A tap is what remains when neither a movement nor a long tap began. It is raised before
      // touchUp.
      if (ended.move == Move::None && !ended.longTap) Tap(last);
      Raise(&Notifications::touchUp, last);
    }
    if (!silent && last.isOverGui) Raise(&Notifications::uiElementTouchUp, last);
    return;
  }

  // Time adds up from the frame after landing: with frames of 0.25 s and a `longTapTime` of 1, the
  // long tap starts in the fourth frame after it.
  one_.held += dt;
  if (!silent && g.isOverGui) Raise(&Notifications::overUIElement, g);
  // The overUIElement handler may have cancelled the gesture, so `alive` is asked here and again
  // before later steps use `one_`.
  if (!world || !alive()) return;
  Raise(&Notifications::touchDown, one_.g);
  if (!alive()) return;
  // The movement must exceed the threshold; exactly 10 pixels at the default is still a hold. Once
  // a long tap has begun, the finger no longer turns into a drag or swipe.
  if (one_.move == Move::None && !one_.longTap && one_.g.swipeLength > moveThreshold) {
    // The choice rests on what was picked at landing and holds until the finger lifts. With
    // `autoSelect` off nothing is picked, and each movement is a swipe.
    one_.move = one_.g.pickedObject ? Move::Drag : Move::Swipe;
    const bool drag = one_.move == Move::Drag;
    Raise(drag ? &Notifications::dragStart : &Notifications::swipeStart, one_.g);
    if (!alive()) return;
    // The starting frame also raises the first drag or swipe, so its movement is not lost to
    // listeners of that notification alone.
    Raise(drag ? &Notifications::drag : &Notifications::swipe, one_.g);
    return;
  }
  if (one_.move != Move::None) {
    if (one_.g.deltaPosition.x != 0 || one_.g.deltaPosition.y != 0)
      Raise(one_.move == Move::Drag ? &Notifications::drag : &Notifications::swipe, one_.g);
    return;
  }
  if (!one_.longTap && one_.held >= longTapTime) {
    one_.longTap = true;
    Raise(&Notifications::longTapStart, one_.g);
  } else if (one_.longTap) {
    Raise(&Notifications::longTap, one_.g);
  }
}

// Follows a pair of fingers and raises its notifications. An empty point list also passes the
// all-Began test below, so a frame without touches lifts the block left by a cancelled pair.
void GestureRecognizer::StepTwo(const std::vector<Point>& points, float dt) {
  const auto count = static_cast<int>(points.size());
  // A cancelled pair waits until every finger it knew has gone.
  if (std::all_of(points.begin(), points.end(), [](const Point& p) { return Phase(p.phase, TouchPhase::Began); }))
    two_.cancelled = false;
  if (!enable2FingersGesture) {
    // Switching the setting off drops a running pair without raising cancel2Fingers.
    two_ = Pair{};
    return;
  }
  if (!two_.active) {
    if (two_.cancelled || count != 2) return;
    // At least one finger must land in this very frame; two that were already down do not form a
    // pair.
    if (!Phase(points[0].phase, TouchPhase::Began) && !Phase(points[1].phase, TouchPhase::Began)) return;
    two_ = Pair{};
    two_.active = true;
    // The ids fix which finger is first. Later frames look the points up by id, because a swapped
    // order would turn the angle by 180 degrees.
    two_.ids[0] = points[0].id;
    two_.ids[1] = points[1].id;
    two_.distance = glm::length(points[1].position - points[0].position);
    two_.angle = AngleOf(points[0].position, points[1].position);
    two_.middle = (points[0].position + points[1].position) * 0.5f;
    two_.serial = ++serial_;
    Gesture& g = two_.g;
    g.touchCount = 2;
    g.startPosition = g.position = two_.middle;
    g.twoFingerDistance = two_.distance;
    g.deltaTime = dt;
    if (autoSelect) Pick(g, two_.middle);
    OverUI(g, two_.middle);
    Raise(&Notifications::touchStart2Fingers, g);
    return;
  }
  const Point* a = nullptr;
  const Point* b = nullptr;
  for (const Point& q : points) {
    if (q.id == two_.ids[0]) a = &q;
    if (q.id == two_.ids[1]) b = &q;
  }
  Gesture& g = two_.g;
  g.touchCount = count;
  g.deltaTime = dt;
  g.actionTime += dt;
  // Checked before the positions are updated, so the cancel reports the middle of the last good
  // frame.
  if (count > 2 || !a || !b || Phase(a->phase, TouchPhase::Canceled) || Phase(b->phase, TouchPhase::Canceled)) {
    const Gesture last = g;
    two_ = Pair{};
    // With fingers still down, no new pair may form yet; with none left there is nothing to wait
    // for.
    two_.cancelled = count > 0;
    Raise(&Notifications::cancel2Fingers, last);
    return;
  }
  const Vector2 middle = (a->position + b->position) * 0.5f;
  // Must come before `g.position` is overwritten, as the old middle is needed for the difference.
  g.deltaPosition = middle - g.position;
  g.position = middle;
  g.swipeVector = middle - g.startPosition;
  g.swipeLength = glm::length(g.swipeVector);
  g.swipe = DirectionOf(g.swipeVector);
  if (Phase(a->phase, TouchPhase::Ended) || Phase(b->phase, TouchPhase::Ended)) {
    const Pair ended = std::move(two_);
    two_ = Pair{};
    two_.cancelled = true;  // the finger left behind starts nothing
    const Gesture& last = ended.g;
    if (ended.pinching) Raise(&Notifications::pinchEnd, last);
    if (ended.twisting) Raise(&Notifications::twistEnd, last);
    if (ended.move == Move::Drag) Raise(&Notifications::dragEnd2Fingers, last);
    if (ended.move == Move::Swipe) Raise(&Notifications::swipeEnd2Fingers, last);
    return;
  }
  const uint32_t serial = two_.serial;
  const auto alive = [this, serial] { return two_.active && two_.serial == serial; };
  const float distance = glm::length(b->position - a->position);
  const float angle = AngleOf(a->position, b->position);
  // Pinch and twist are changes since the last frame, so the stored distance and angle are
  // replaced only after both differences are taken.
  g.deltaPinch = distance - two_.distance;
  g.twistAngle = WrapDegrees(angle - two_.angle);
  g.twoFingerDistance = distance;
  two_.distance = distance;
  two_.angle = angle;
  if (enablePinch && two_.g.deltaPinch != 0) {
    // Movement in both directions adds up: with a `minPinchLength` of 20, 12 pixels apart and then
    // 8 together reach it. The notification still carries this frame's change, here -8, not the
    // sum.
    two_.pinched += std::fabs(two_.g.deltaPinch);
    if (two_.pinched >= minPinchLength) {
      two_.pinching = true;
      Raise(two_.g.deltaPinch < 0 ? &Notifications::pinchIn : &Notifications::pinchOut, two_.g);
      if (!alive()) return;
      Raise(&Notifications::pinch, two_.g);
      if (!alive()) return;
    }
  }
  // Twisting has no threshold; any turn other than zero starts it, and twistEnd follows when a
  // finger lifts.
  if (enableTwist && two_.g.twistAngle != 0) {
    two_.twisting = true;
    Raise(&Notifications::twist, two_.g);
    if (!alive()) return;
  }
  // The middle has to travel, so fingers that pinch evenly around a fixed point never begin a
  // swipe or drag here.
  if (two_.move == Move::None && two_.g.swipeLength > moveThreshold) {
    if (two_.g.pickedObject) {
      two_.move = Move::Drag;  // heard only at its end
    } else if (enable2FingersSwipe) {
      two_.move = Move::Swipe;
      Raise(&Notifications::swipeStart2Fingers, two_.g);
    }
    if (!alive()) return;
  }
  // A swipe that started just above also passes through here, so its first frame raises both the
  // start and the movement.
  if (two_.move == Move::Swipe && (two_.g.deltaPosition.x != 0 || two_.g.deltaPosition.y != 0))
    Raise(&Notifications::swipe2Fingers, two_.g);
}

// Ends whatever is running, the pair before the single finger, and raises the cancels. Fingers
// still on the screen start nothing new, as they no longer report Began.
void GestureRecognizer::CancelAll() {
  if (two_.active) {
    const Gesture last = two_.g;
    two_ = Pair{};
    two_.cancelled = true;
    Raise(&Notifications::cancel2Fingers, last);
  }
  if (one_.active) {
    const Finger cancelled = std::move(one_);
    one_ = Finger{};
    if (!cancelled.silent) Raise(&Notifications::cancel, cancelled.g);
  }
  // With the flag cleared, a button still held yields no points until it is pressed again.
  mouseDown_ = false;
  mouseUpPending_ = false;
  // A simple tap still waiting for its time is dropped without being raised.
  pendingTap_.reset();
}

void GestureRecognizer::OnDisable() { CancelAll(); }

void GestureRecognizer::OnApplicationFocus(bool focus) {
  if (!focus) CancelAll();
}

}  // namespace Engine

/*
 * Forwards the gesture recogniser's notifications to events that scripts can subscribe to, and
 * passes script settings on to the recogniser. Inst finds or creates the one listener, attaches
 * the recogniser and stores handles to both in shared state. Awake hooks a handler to each
 * notification used here, and that handler raises the matching event with a few plain values. The
 * setters go through the stored recogniser handle, so Inst has to be read once before they have an
 * effect.
 */
#include "runtime/ui/touch_gesture_listener.h"

#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "runtime/core/engine_extend.h"
#include "runtime/core/singleton.h"

namespace Drask::Input {

namespace {

using Engine::Gesture;
using Engine::GestureRecognizer;
using Notifications = GestureRecognizer::Notifications;

// The listener and recogniser now in use, shared by the methods below. Both are handles, so they
// read as empty once the objects are destroyed, and Inst then sets them up anew.
struct ListenerState {
  Engine::Handle<TouchGestureListener> instance;
  Engine::Handle<GestureRecognizer> recogniser;
};

ListenerState& State() { return Engine::Statics::Get<ListenerState>(); }
GestureRecognizer* Recogniser() { return State().recogniser.Get(); }

// Raises an event when it has listeners. Args is deduced from the event and from the values alike,
// so the two must agree exactly in type; an argument of a different number type does not compile.
template <typename... Args>
void RaiseIfHeard(Engine::Event<Args...>& event, Args... args) {
  if (!event.Empty()) event.Raise(args...);
}

}  // namespace

void TouchGestureListener::Describe(Engine::Class<TouchGestureListener, Engine::Component>& type) {
  type.Name("Drask.Input", "TouchGestureListener");
  type.Property<&TouchGestureListener::Inst>("Inst");
  type.Method<&TouchGestureListener::Init>("Init");
  type.Method<&TouchGestureListener::Destroy>("Destroy");
  type.Method<&TouchGestureListener::GetSceneObjectAt>("GetSceneObjectAt");
  type.Method<&TouchGestureListener::InitDelegate>("InitDelegate");
  type.Method<&TouchGestureListener::GetGestureRecognizer>("GetGestureRecognizer");
  type.Method<&TouchGestureListener::SetThisEnable>("SetThisEnable");
  type.Method<&TouchGestureListener::AllowUIDetection>("AllowUIDetection");
  type.Method<&TouchGestureListener::SetUIMode>("SetUIMode");
  type.Method<&TouchGestureListener::SetAutoSelect>("SetAutoSelect");
  type.Method<&TouchGestureListener::AddTouchCamera>("AddTouchCamera");
  type.Method<&TouchGestureListener::RemoveTouchCamera>("RemoveTouchCamera");
  type.Method<&TouchGestureListener::Set2DPickAbleLayers>("Set2DPickAbleLayers");
  type.Method<&TouchGestureListener::Set3DPickAbleLayers>("Set3DPickAbleLayers");
  type.Method<&TouchGestureListener::SetLongTapTime>("SetLongTapTime");
  type.Method<&TouchGestureListener::SetDoubleTapTime>("SetDoubleTapTime");
  type.Method<&TouchGestureListener::Set2FingersGestureSwitch>("Set2FingersGestureSwitch");
  type.Method<&TouchGestureListener::SetPinchSwitch>("SetPinchSwitch");
  type.Method<&TouchGestureListener::SetTwistSwitch>("SetTwistSwitch");
  type.Method<&TouchGestureListener::Set2FingersSwipeSwitch>("Set2FingersSwipeSwitch");
  type.Method<&TouchGestureListener::Raycast>("Raycast");
  // Scripts see two forms of Raycast: the full one, and this short one without distance and layer
  // mask.
  type.Method<&TouchGestureListener::RaycastUnlimited>("Raycast");
  type.Event<&TouchGestureListener::OnOverUIElementEvent>("OnOverUIElementEvent");
  type.Event<&TouchGestureListener::OnUIElementTouchUpEvent>("OnUIElementTouchUpEvent");
  type.Event<&TouchGestureListener::OnDragStartEvent>("OnDragStartEvent");
  type.Event<&TouchGestureListener::OnDragEvent>("OnDragEvent");
  type.Event<&TouchGestureListener::OnDragEndEvent>("OnDragEndEvent");
  type.Event<&TouchGestureListener::OnPinchEvent>("OnPinchEvent");
  type.Event<&TouchGestureListener::OnPinchInEvent>("OnPinchInEvent");
  type.Event<&TouchGestureListener::OnPinchOutEvent>("OnPinchOutEvent");
  type.Event<&TouchGestureListener::OnPinchEndEvent>("OnPinchEndEvent");
  type.Event<&TouchGestureListener::OnSimpleTapEvent>("OnSimpleTapEvent");
  type.Event<&TouchGestureListener::OnDoubleTapEvent>("OnDoubleTapEvent");
  type.Event<&TouchGestureListener::OnLongTapStartEvent>("OnLongTapStartEvent");
  type.Event<&TouchGestureListener::OnLongTapEvent>("OnLongTapEvent");
  type.Event<&TouchGestureListener::OnLongTapEndEvent>("OnLongTapEndEvent");
  type.Event<&TouchGestureListener::OnTouchUpEvent>("OnTouchUpEvent");
  type.Event<&TouchGestureListener::OnTouchStartEvent>("OnTouchStartEvent");
  type.Event<&TouchGestureListener::OnTouchDownEvent>("OnTouchDownEvent");
  type.Event<&TouchGestureListener::OnSwipeEvent>("OnSwipeEvent");
  type.Event<&TouchGestureListener::OnSwipeEndEvent>("OnSwipeEndEvent");
  type.Event<&TouchGestureListener::OnSwipeStartEvent>("OnSwipeStartEvent");
  type.Event<&TouchGestureListener::OnSwipe2FingersEvent>("OnSwipe2FingersEvent");
  type.Event<&TouchGestureListener::OnSwipe2FingersEndEvent>("OnSwipe2FingersEndEvent");
  type.Event<&TouchGestureListener::OnSwipe2FingersStartEvent>("OnSwipe2FingersStartEvent");
  type.Event<&TouchGestureListener::OnLateUpdate>("OnLateUpdate");
  type.Event<&TouchGestureListener::OnCancelEvent>("OnCancelEvent");
  type.Event<&TouchGestureListener::OnCancel2FingersEvent>("OnCancel2FingersEvent");
  type.Event<&TouchGestureListener::OnTouchStart2FingersEvent>("OnTouchStart2FingersEvent");
  type.Event<&TouchGestureListener::OnTouchEnd2FingersEvent>("OnTouchEnd2FingersEvent");
  type.Field<&TouchGestureListener::enableLog>("enableLog", Engine::kScripted);
}

// Returns the live listener if there is one, then tries the loaded scenes, and creates an object
// as the last resort. Reading the property can therefore add an object to the scene.
TouchGestureListener* TouchGestureListener::Inst() {
  ListenerState& s = State();
  if (TouchGestureListener* live = s.instance.Get()) return live;
  TouchGestureListener* listener = FindInScenes<TouchGestureListener>();
  if (!listener) {
    Engine::SceneObject* o = Engine::SceneObject::Create("TouchGestureListener");
    // The new component's Awake does not depend on the shared state filled in below, because
    // InitDelegate subscribes through GestureRecognizer::On and not through the stored recogniser.
    listener = o->AddComponent<TouchGestureListener>();
    // A listener created here outlives scene changes; one found in a scene is left as it is.
    Engine::Application::Current().DontDestroyOnLoad(o);
  }
  s.instance = Engine::Handle<TouchGestureListener>(listener);
  // Must be stored before Init, which fetches the recogniser from the shared state and would
  // return without doing anything.
  s.recogniser =
      Engine::Handle<GestureRecognizer>(EngineExtend::SafeAddComponent<GestureRecognizer>(listener->sceneObject()));
  Init();
  return listener;
}

// Sets the starting values of the recogniser. Calling it again from a script puts these four
// settings back, undoing for example an earlier SetTwistSwitch or Set2FingersSwipeSwitch.
void TouchGestureListener::Init() {
  GestureRecognizer* r = Recogniser();
  if (!r) return;
  r->enable2FingersSwipe = false;
  r->minPinchLength = 0;
  r->enableTwist = false;
  r->gesturePriority = static_cast<int>(Engine::GesturePriority::Taps);
}

// Reads the stored handle instead of Inst, which would create a listener just to destroy it. The
// whole scene object goes, and with it the recogniser that Inst attached to it.
void TouchGestureListener::Destroy() {
  if (TouchGestureListener* live = State().instance.Get())
    Engine::Application::Current().DestroyImmediate(live->sceneObject());
}

// Answers null while no recogniser is set up, the same result a caller has to expect for an empty
// spot.
Engine::SceneObject* TouchGestureListener::GetSceneObjectAt(const Engine::Vector2& point, bool isTwoFinger) {
  GestureRecognizer* r = Recogniser();
  return r ? r->GetSceneObjectAt(point, isTwoFinger) : nullptr;
}

void TouchGestureListener::Awake() { InitDelegate(); }

// Connects the notifications to this listener's events. It works without a recogniser, since the
// notifications are reached through the class and not through an instance.
void TouchGestureListener::InitDelegate() {
  Notifications& on = GestureRecognizer::On();
  // One forwarder a notification, in this order; each raises its event only when heard.
  const auto forward = [this](GestureRecognizer::Notification& from, auto raise) {
    // The raise function is copied into the handler because the handler runs long after this call
    // has returned. What Add returns is handed to Listen.
    Listen(from.Add([this, raise](Gesture& g) { raise(*this, g); }));
  };
  using L = TouchGestureListener;
  // Pinch events carry the change in pinch distance and the time step; the end of a pinch carries
  // nothing.
  forward(on.pinchIn, [](L& l, Gesture& g) { RaiseIfHeard(l.OnPinchInEvent, g.deltaPinch, g.deltaTime); });
  forward(on.pinchEnd, [](L& l, Gesture&) { RaiseIfHeard(l.OnPinchEndEvent); });
  forward(on.pinchOut, [](L& l, Gesture& g) { RaiseIfHeard(l.OnPinchOutEvent, g.deltaPinch, g.deltaTime); });
  forward(on.pinch, [](L& l, Gesture& g) { RaiseIfHeard(l.OnPinchEvent, g.deltaPinch, g.deltaTime); });
  forward(on.drag, [](L& l, Gesture& g) {
    // Drags with two or more fingers are dropped here, and likewise for the start and the end, so
    // these events describe one-finger drags.
    if (g.touchCount <= 1) RaiseIfHeard(l.OnDragEvent, g.position.x, g.position.y);
  });
  forward(on.dragStart, [](L& l, Gesture& g) {
    if (g.touchCount <= 1) RaiseIfHeard(l.OnDragStartEvent, g.position.x, g.position.y);
  });
  forward(on.dragEnd, [](L& l, Gesture& g) {
    if (g.touchCount <= 1)
      RaiseIfHeard(l.OnDragEndEvent, g.position.x, g.position.y, g.deltaPosition.x, g.deltaPosition.y);
  });
  forward(on.simpleTap, [](L& l, Gesture& g) { RaiseIfHeard(l.OnSimpleTapEvent, g.position.x, g.position.y); });
  forward(on.doubleTap, [](L& l, Gesture& g) { RaiseIfHeard(l.OnDoubleTapEvent, g.position.x, g.position.y); });
  forward(on.longTapStart, [](L& l, Gesture& g) { RaiseIfHeard(l.OnLongTapStartEvent, g.position.x, g.position.y); });
  forward(on.longTapEnd, [](L& l, Gesture&) { RaiseIfHeard(l.OnLongTapEndEvent); });
  // While the finger stays down the event repeats the position and adds the time step, whereas the
  // start sends the position and the end sends nothing.
  forward(on.longTap,
          [](L& l, Gesture& g) { RaiseIfHeard(l.OnLongTapEvent, g.position.x, g.position.y, g.deltaTime); });
  forward(on.touchStart2Fingers, [](L& l, Gesture&) { RaiseIfHeard(l.OnTouchStart2FingersEvent); });
  // The two-finger end event is fed by the end of a two-finger drag, not by a notification of
  // fingers being lifted.
  forward(on.dragEnd2Fingers, [](L& l, Gesture&) { RaiseIfHeard(l.OnTouchEnd2FingersEvent); });
  forward(on.touchStart, [](L& l, Gesture& g) { RaiseIfHeard(l.OnTouchStartEvent, g.position.x, g.position.y); });
  forward(on.touchUp, [](L& l, Gesture& g) { RaiseIfHeard(l.OnTouchUpEvent, g.position.x, g.position.y); });
  // The interface events hand over a whole gesture, not numbers. Listeners get a new object made
  // from g, separate from the one the recogniser passed in.
  forward(on.overUIElement, [](L& l, Gesture& g) { RaiseIfHeard(l.OnOverUIElementEvent, Engine::New<Gesture>(g)); });
  forward(on.uiElementTouchUp,
          [](L& l, Gesture& g) { RaiseIfHeard(l.OnUIElementTouchUpEvent, Engine::New<Gesture>(g)); });
  // Swipes report their position without the finger count test that the drags have.
  forward(on.swipe, [](L& l, Gesture& g) { RaiseIfHeard(l.OnSwipeEvent, g.position.x, g.position.y); });
  forward(on.swipeStart, [](L& l, Gesture& g) { RaiseIfHeard(l.OnSwipeStartEvent, g.position.x, g.position.y); });
  forward(on.swipeEnd, [](L& l, Gesture& g) { RaiseIfHeard(l.OnSwipeEndEvent, g.position.x, g.position.y); });
  // Two-finger swipes are reported without any data. Init turns their detection off, so a script
  // has to enable it with Set2FingersSwipeSwitch.
  forward(on.swipe2Fingers, [](L& l, Gesture&) { RaiseIfHeard(l.OnSwipe2FingersEvent); });
  forward(on.swipeEnd2Fingers, [](L& l, Gesture&) { RaiseIfHeard(l.OnSwipe2FingersEndEvent); });
  forward(on.swipeStart2Fingers, [](L& l, Gesture&) { RaiseIfHeard(l.OnSwipe2FingersStartEvent); });
  // Cancellations come in a one-finger and a two-finger form, both without data.
  forward(on.cancel, [](L& l, Gesture&) { RaiseIfHeard(l.OnCancelEvent); });
  forward(on.cancel2Fingers, [](L& l, Gesture&) { RaiseIfHeard(l.OnCancel2FingersEvent); });
  forward(on.touchDown, [](L& l, Gesture& g) { RaiseIfHeard(l.OnTouchDownEvent, g.position.x, g.position.y); });
}

// OnLateUpdate is raised from the ordinary update step and carries unscaled time, so it keeps its
// pace when the game's time scale changes. The cast gives the float that the event's type demands.
void TouchGestureListener::Update() {
  RaiseIfHeard(OnLateUpdate, static_cast<float>(Engine::Application::Current().clock().unscaledDeltaTime));
}

// Null until Inst has stored a recogniser, and again after that one is destroyed.
Engine::GestureRecognizer* TouchGestureListener::GetGestureRecognizer() const { return Recogniser(); }

// Like the setters that follow, it does nothing without a recogniser, and the value is not kept
// for later. A script that sets options before reading Inst loses them.
void TouchGestureListener::SetThisEnable(bool enable) {
  if (GestureRecognizer* r = Recogniser()) r->SetEnabled(enable);
}
void TouchGestureListener::AllowUIDetection(bool allow) {
  if (GestureRecognizer* r = Recogniser()) r->allowUIDetection = allow;
}
void TouchGestureListener::SetUIMode(bool on) {
  if (GestureRecognizer* r = Recogniser()) r->uiMode = on;
}
void TouchGestureListener::SetAutoSelect(bool on) {
  if (GestureRecognizer* r = Recogniser()) r->autoSelect = on;
}
void TouchGestureListener::AddTouchCamera(Engine::Camera* camera, bool isGUI) {
  if (GestureRecognizer* r = Recogniser()) r->AddCamera(camera, isGUI);
}
void TouchGestureListener::RemoveTouchCamera(Engine::Camera* camera) {
  if (GestureRecognizer* r = Recogniser()) r->RemoveCamera(camera);
}
// Takes a layer mask, with -1 as the switch for turning 2D picking off. A mask of 256 enables
// picking and is stored; a following -1 disables it and leaves 256 in place.
void TouchGestureListener::Set2DPickAbleLayers(int layer) {
  GestureRecognizer* r = Recogniser();
  if (!r) return;
  r->enable2D = layer != -1;
  if (layer != -1) r->pickableLayers2D = layer;
}
// There is no off value here as in the 2D version: -1 is stored as a mask like any other number.
void TouchGestureListener::Set3DPickAbleLayers(int layer) {
  if (GestureRecognizer* r = Recogniser()) r->pickableLayers3D = layer;
}
void TouchGestureListener::SetLongTapTime(float time) {
  if (GestureRecognizer* r = Recogniser()) r->longTapTime = time;
}
void TouchGestureListener::SetDoubleTapTime(float time) {
  if (GestureRecognizer* r = Recogniser()) r->doubleTapTime = time;
}
// Changes the general two-finger setting alone; pinch, twist and two-finger swipe each keep their
// own switch below.
void TouchGestureListener::Set2FingersGestureSwitch(bool on) {
  if (GestureRecognizer* r = Recogniser()) r->enable2FingersGesture = on;
}
void TouchGestureListener::SetPinchSwitch(bool on) {
  if (GestureRecognizer* r = Recogniser()) r->enablePinch = on;
}
void TouchGestureListener::SetTwistSwitch(bool on) {
  if (GestureRecognizer* r = Recogniser()) r->enableTwist = on;
}
void TouchGestureListener::Set2FingersSwipeSwitch(bool on) {
  if (GestureRecognizer* r = Recogniser()) r->enable2FingersSwipe = on;
}

// Goes straight to the physics query and needs neither the listener nor the recogniser. The result
// says whether something was hit, and hit receives the details.
bool TouchGestureListener::Raycast(const Engine::Ray& ray, float maxDistance, int layerMask,
                                   Engine::Ref<Engine::RaycastHit>& hit) {
  return Engine::Physics::Raycast(ray, maxDistance, layerMask, hit);
}

// The short form for scripts: no distance limit, and every layer is tested.
bool TouchGestureListener::RaycastUnlimited(const Engine::Ray& ray, Engine::Ref<Engine::RaycastHit>& hit) {
  return Engine::Physics::Raycast(ray, Engine::Physics::kUnlimited, Engine::Physics::kAllLayers, hit);
}

}  // namespace Drask::Input

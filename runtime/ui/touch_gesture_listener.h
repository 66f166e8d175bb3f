#pragma once
// The bridge between the gesture recogniser and the scripts. Scripts reach
// the listener through `Inst`, which finds one in the loaded scenes or makes
// one on an object of its own that survives scene loads, takes the
// recogniser on the same object (adding one) and sets it up once. The
// listener re-raises the recogniser's notifications as script events whose
// arguments are plain numbers (the two UI events pass the gesture record),
// and raises `OnLateUpdate` every frame with the unscaled frame time, a tick
// that runs while the game's time scale is 0.
//
// The forwarders belong to the listener: they end when it is destroyed, so
// the recogniser of a later listener never reaches a destroyed one.

#include "engine/base/event.h"
#include "engine/gestures/gesture_recognizer.h"
#include "engine/physics/physics.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Drask::Input {

class TouchGestureListener : public Engine::Component {
 public:
  static void Describe(Engine::Class<TouchGestureListener, Engine::Component>& type);

  static TouchGestureListener* Inst();
  static void Init();
  static void Destroy();
  static Engine::SceneObject* GetSceneObjectAt(const Engine::Vector2& point, bool isTwoFinger);

  void InitDelegate();
  Engine::GestureRecognizer* GetGestureRecognizer() const;
  void SetThisEnable(bool enable);
  void AllowUIDetection(bool allow);
  void SetUIMode(bool on);
  void SetAutoSelect(bool on);
  void AddTouchCamera(Engine::Camera* camera, bool isGUI);
  void RemoveTouchCamera(Engine::Camera* camera);
  void Set2DPickAbleLayers(int layer);
  void Set3DPickAbleLayers(int layer);
  void SetLongTapTime(float time);
  void SetDoubleTapTime(float time);
  void Set2FingersGestureSwitch(bool on);
  void SetPinchSwitch(bool on);
  void SetTwistSwitch(bool on);
  void Set2FingersSwipeSwitch(bool on);
  bool Raycast(const Engine::Ray& ray, float maxDistance, int layerMask, Engine::Ref<Engine::RaycastHit>& hit);
  bool RaycastUnlimited(const Engine::Ray& ray, Engine::Ref<Engine::RaycastHit>& hit);

  using GestureEvent = Engine::Event<Engine::Ref<Engine::Gesture>>;
  using PointEvent = Engine::Event<float, float>;
  GestureEvent OnOverUIElementEvent, OnUIElementTouchUpEvent;
  PointEvent OnDragStartEvent, OnDragEvent;
  Engine::Event<float, float, float, float> OnDragEndEvent;
  PointEvent OnPinchEvent, OnPinchInEvent, OnPinchOutEvent;  // pinch delta, delta time
  Engine::Event<> OnPinchEndEvent;
  PointEvent OnSimpleTapEvent, OnDoubleTapEvent, OnLongTapStartEvent;
  Engine::Event<float, float, float> OnLongTapEvent;
  Engine::Event<> OnLongTapEndEvent;
  PointEvent OnTouchUpEvent, OnTouchStartEvent, OnTouchDownEvent;
  PointEvent OnSwipeEvent, OnSwipeEndEvent, OnSwipeStartEvent;
  Engine::Event<> OnSwipe2FingersEvent, OnSwipe2FingersEndEvent, OnSwipe2FingersStartEvent;
  Engine::Event<float> OnLateUpdate;
  Engine::Event<> OnCancelEvent, OnCancel2FingersEvent;
  Engine::Event<> OnTouchStart2FingersEvent, OnTouchEnd2FingersEvent;
  bool enableLog = false;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace Drask::Input

#pragma once
// Components that guide and repeat touches. `TutorialFinger` shows its
// pointer over one button or toggle, raises `OnClick` when that control is
// used, and as a raycast filter lets touches through only on the control.
// `LongTouch` repeats `OnTouch` while it is held (after `HoldTime`, every
// `Interval`, in real time), and raises it once for a short press.

#include <functional>
#include <string>

#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Fenwrit {

class TutorialFinger : public Engine::Component, public Engine::UI::ICanvasRaycastFilter {
 public:
  static void Describe(Engine::Class<TutorialFinger, Engine::Component>& type);
  void SetTargetPath(const std::string& path);
  void SetTarget(Engine::RectTransform* target);
  void RemoveTarget();
  bool IsRaycastLocationValid(const Engine::Vector2& screenPoint, Engine::Camera* eventCamera) override;

  Engine::Handle<Engine::Transform> Finger;
  Engine::Delegate<void()> OnClick;

 protected:
  void LateUpdate() override;
  void OnDestroy() override { RemoveTarget(); }

 private:
  void RaiseClick();
  Engine::Handle<Engine::RectTransform> target_;
  Engine::Connection removeListener_;
};

class LongTouch : public Engine::Component,
                  public Engine::UI::IPointerDownHandler,
                  public Engine::UI::IPointerUpHandler,
                  public Engine::UI::IPointerExitHandler {
 public:
  static void Describe(Engine::Class<LongTouch, Engine::Component>& type);
  void OnPointerDown(Engine::UI::PointerEventData& e) override;
  void OnPointerUp(Engine::UI::PointerEventData& e) override;
  void OnPointerExit(Engine::UI::PointerEventData& e) override;
  // The same for scripts, which pass the event data or nothing.
  void PointerDown(Engine::UI::PointerEventData*) { OnPointerDown(scratch_); }
  void PointerUp(Engine::UI::PointerEventData*) { OnPointerUp(scratch_); }
  void PointerExit(Engine::UI::PointerEventData*) { OnPointerExit(scratch_); }

  float HoldTime = 0.4f;
  float Interval = 0.05f;
  bool EnableOneTouch = true;
  Engine::Event<> OnTouch;

 private:
  Engine::Routine Watch();
  void Stop();
  bool watching_ = false;
  int touchCount_ = 0;
  Engine::UI::PointerEventData scratch_;
};

}  // namespace Fenwrit

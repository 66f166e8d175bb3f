#include "runtime/ui/guides.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "runtime/core/engine_extend.h"

namespace Fenwrit {

using Engine::Log;

void TutorialFinger::Describe(Engine::Class<TutorialFinger, Engine::Component>& type) {
  type.Name("Fenwrit", "TutorialFinger");
  type.Method<&TutorialFinger::SetTargetPath>("SetTarget");
  type.Method<&TutorialFinger::SetTarget>("SetTarget");
  type.Method<&TutorialFinger::RemoveTarget>("RemoveTarget");
  type.Method<&TutorialFinger::IsRaycastLocationValid>("IsRaycastLocationValid");
  type.Field<&TutorialFinger::Finger>("Finger");
  type.Field<&TutorialFinger::OnClick>("OnClick", Engine::kScripted);
}

void TutorialFinger::SetTargetPath(const std::string& path) {
  if (path.empty()) {
    Log::Error("TutorialFinger path is empty");
    return;
  }
  Engine::SceneObject* o = Engine::SceneObject::Find(path);
  if (!o) {
    Log::Error("TutorialFinger " + path + " not find");
    return;
  }
  auto* rect = static_cast<Engine::RectTransform*>(o->GetComponent(&Engine::TypeOf<Engine::RectTransform>()));
  if (!rect) {
    Log::Error("TutorialFinger " + path + " require " + Engine::TypeOf<Engine::RectTransform>().name);
    return;
  }
  SetTarget(rect);
}

void TutorialFinger::SetTarget(Engine::RectTransform* target) {
  RemoveTarget();
  if (!target) return;
  Engine::Handle<TutorialFinger> self(this);
  Engine::SceneObject* o = target->sceneObject();
  if (auto* button = static_cast<Engine::UI::Button*>(o->GetComponent(&Engine::TypeOf<Engine::UI::Button>()))) {
    removeListener_ = button->onClick.Add([self] {
      if (TutorialFinger* f = self.Get()) f->RaiseClick();
    });
  } else if (auto* toggle = static_cast<Engine::UI::Toggle*>(o->GetComponent(&Engine::TypeOf<Engine::UI::Toggle>()))) {
    removeListener_ = toggle->onValueChanged.Add([self](bool on) {
      if (TutorialFinger* f = self.Get(); f && on) f->RaiseClick();
    });
  } else {
    Log::Error("TutorialFinger " + EngineExtend::GetFullPath(target) + " require Button/Toggle");
    return;
  }
  target_ = target;
  if (Engine::Transform* finger = Finger.Get()) finger->sceneObject()->SetActive(true);
}

void TutorialFinger::RemoveTarget() {
  if (!target_ && !removeListener_.Connected()) return;
  target_ = nullptr;
  removeListener_.Disconnect();
  if (Engine::Transform* finger = Finger.Get()) finger->sceneObject()->SetActive(false);
}

void TutorialFinger::RaiseClick() {
  if (OnClick) OnClick();
}

bool TutorialFinger::IsRaycastLocationValid(const Engine::Vector2& screenPoint, Engine::Camera* eventCamera) {
  Engine::RectTransform* target = target_.Get();
  if (!target) return false;  // no target: every touch passes the pointer
  return !Engine::RectTransformUtility::RectangleContainsScreenPoint(target, screenPoint, eventCamera);
}

void TutorialFinger::LateUpdate() {
  Engine::RectTransform* target = target_.Get();
  Engine::Transform* finger = Finger.Get();
  if (target && finger) finger->SetPosition(target->position());
}

void LongTouch::Describe(Engine::Class<LongTouch, Engine::Component>& type) {
  type.Name("Fenwrit", "LongTouch");
  type.Method<&LongTouch::PointerDown>("OnPointerDown");
  type.Method<&LongTouch::PointerUp>("OnPointerUp");
  type.Method<&LongTouch::PointerExit>("OnPointerExit");
  type.Field<&LongTouch::HoldTime>("HoldTime");
  type.Field<&LongTouch::Interval>("Interval");
  type.Field<&LongTouch::EnableOneTouch>("EnableOneTouch");
  type.Event<&LongTouch::OnTouch>("OnTouch");
}

void LongTouch::OnPointerDown(Engine::UI::PointerEventData&) {
  touchCount_ = 0;
  watching_ = true;
  StartRoutine(Watch());
}

void LongTouch::OnPointerUp(Engine::UI::PointerEventData&) { Stop(); }
void LongTouch::OnPointerExit(Engine::UI::PointerEventData&) { Stop(); }

Engine::Routine LongTouch::Watch() {
  co_yield Engine::WaitForSecondsRealtime(HoldTime);
  while (true) {
    ++touchCount_;
    OnTouch.Raise();
    co_yield Engine::WaitForSecondsRealtime(Interval);
  }
}

void LongTouch::Stop() {
  if (!watching_) return;
  watching_ = false;
  StopAllRoutines();
  if (EnableOneTouch && touchCount_ == 0) OnTouch.Raise();
}

}  // namespace Fenwrit

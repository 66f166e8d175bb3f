/*
 * Moves a component through its life cycle and forwards its routines and delayed calls to the
 * current Application. Changes of the enabled flag and of the owner's state meet in RefreshActive,
 * which compares the wanted state with active_ and runs hooks only on a difference. DestroyNow is
 * the one-way exit: it leaves the step lists, runs the closing hooks and drops what the component
 * registered.
 */
#include "engine/scene/component.h"

#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {
namespace {

// Logs a standard exception from a hook and returns normally, so the caller's remaining
// bookkeeping still runs; other exception types pass through.
template <typename F>
void Guarded(const char* where, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Errorf("{}: {}", where, e.what());
  }
}

}  // namespace

Component::~Component() = default;

void Component::Describe(Class<Component, Object>& type) {
  type.Property<&Component::sceneObject>("sceneObject");
  type.Property<&Component::transform>("transform");
  type.Property<&Component::name>("name");
  type.Property<&Component::enabled, &Component::SetEnabled>("enabled");
  type.Property<&Component::IsActiveAndEnabled>("isActiveAndEnabled");
  type.Method<static_cast<Component* (Component::*)(const ClassInfo*) const>(&Component::GetComponent)>("GetComponent");
  type.Method<static_cast<Ref<Enumerator> (Component::*)(Ref<Enumerator>)>(&Component::StartRoutine)>("StartCoroutine");
  type.Method<&Component::StopRoutine>("StopCoroutine");
  type.Method<&Component::StopAllRoutines>("StopAllCoroutines");
  type.Method<&Component::Invoke>("Invoke");
  type.Method<&Component::CancelInvoke>("CancelInvoke");
}

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string kEmpty;
  return owner_ ? owner_->name() : kEmpty;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroying_) return;
  enabled_ = enabled;
  RefreshActive();
}

Component* Component::GetComponent(const ClassInfo* type) const {
  return owner_ ? owner_->GetComponent(type) : nullptr;
}

void Component::RefreshActive() {
  // While the owner is loading or a template no hook runs; the stored flags take effect at a later
  // refresh.
  if (!owner_ || owner_->loading_ || owner_->IsTemplate()) return;
  const bool objectActive = owner_->activeInHierarchy() && !owner_->destroying_;
  if (!awoken_ && objectActive && !destroying_) {
    // Set before the call, so a refresh triggered inside Awake cannot run Awake again. enabled_ is
    // not consulted: a disabled component on an active object still wakes.
    awoken_ = true;
    Guarded("Awake", [&] { Awake(); });
  }
  // Computed after Awake, which may itself have disabled the component or deactivated the object.
  const bool should = enabled_ && !destroying_ && owner_->activeInHierarchy() && !owner_->destroying_;
  if (should == active_) return;
  active_ = should;
  Application& app = Application::Current();
  if (should) {
    Guarded("OnEnable", [&] { OnEnable(); });
    if (!active_) return;  // OnEnable disabled it again
    // A component that has not started is queued for Start instead of joining the step lists;
    // startQueued_ prevents a second entry when it is disabled and enabled again meanwhile.
    if (!started_) {
      if (!startQueued_) {
        startQueued_ = true;
        app.QueueStart(this);
      }
    } else {
      for (int s = 0; s < 3; ++s) app.JoinStep(this, s);
    }
  } else {
    for (int s = 0; s < 3; ++s) app.LeaveStep(this, s);
    Guarded("OnDisable", [&] { OnDisable(); });
    // Disabling only the component leaves its routines running; they stop when the object is
    // inactive or being destroyed.
    if (!owner_->activeInHierarchy() || owner_->destroying_) app.StopRoutines(this);
  }
}

void Component::DestroyNow() {
  if (destroying_) return;
  Application& app = Application::Current();
  if (active_) {
    active_ = false;
    for (int s = 0; s < 3; ++s) app.LeaveStep(this, s);
    Guarded("OnDisable", [&] { OnDisable(); });
  }
  destroying_ = true;
  if (awoken_) Guarded("OnDestroy", [&] { OnDestroy(); });
  Guarded("OnTeardown", [&] { OnTeardown(); });
  app.StopRoutines(this);
  app.CancelInvokes(this);
  for (Connection& c : connections_) c.Disconnect();
  connections_.clear();
  Untrack();
  if (owner_) {
    auto& list = owner_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->Get() == this) {
        // The graveyard takes its reference before the erase drops the list's, so this object
        // outlives the rest of the call.
        app.Bury(Ref<Object>(it->Get()));
        list.erase(it);
        break;
      }
    }
  }
}

Ref<Enumerator> Component::StartRoutine(Routine routine) { return StartRoutine(std::move(routine).Start()); }

Ref<Enumerator> Component::StartRoutine(Ref<Enumerator> routine) {
  return Application::Current().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(const Ref<Enumerator>& routine) { Application::Current().StopRoutine(routine); }
void Component::StopAllRoutines() { Application::Current().StopRoutines(this); }

void Component::Invoke(const std::string& method, float delay) {
  Application::Current().Invoke(this, method, delay, false);
}
void Component::CancelInvoke() { Application::Current().CancelInvokes(this); }

}  // namespace Engine

#pragma once
// Components: behaviour attached to a scene object.
//
// Life cycle: `Awake` once when the object is first active, `OnEnable` each
// time the component becomes enabled and active, `Start` once before its first
// frame step, the frame steps while enabled and active, `OnDisable` when it
// stops being so, and `OnDestroy` last. Stored fields are set before `Awake`.
//
// A component pays only for the frame steps it overrides: the class records
// which of `Update`, `LateUpdate` and `FixedUpdate` it declares (they must be
// protected or public so the description can see them), and only those join
// the frame loop's lists. The same goes for the focus, pause and quit calls:
// they reach only the components that declare their handlers.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/event.h"
#include "engine/reflect/class.h"
#include "engine/scene/routine.h"

namespace Engine {

class SceneObject;
class Transform;
class Application;

inline constexpr uint32_t kStepUpdate = 1;
inline constexpr uint32_t kStepLateUpdate = 2;
inline constexpr uint32_t kStepFixedUpdate = 4;
inline constexpr uint32_t kStepFocus = 8;
inline constexpr uint32_t kStepPause = 16;
inline constexpr uint32_t kStepQuit = 32;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;
  static void Describe(Class<Component, Object>& type);

  SceneObject* sceneObject() const { return owner_; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const { return active_; }

  // Another component of this object.
  template <typename T>
  T* GetComponent() const;
  Component* GetComponent(const ClassInfo* type) const;

  // Starts a routine on this component: it ends with the component, or when
  // the object is deactivated. The first step runs at once; the result is
  // none when the routine ended within it.
  Ref<Enumerator> StartRoutine(Routine routine);
  Ref<Enumerator> StartRoutine(Ref<Enumerator> routine);
  void StopRoutine(const Ref<Enumerator>& routine);
  void StopAllRoutines();

  // Calls the method by name on this component after `delay` seconds of game time (0: next frame).
  void Invoke(const std::string& method, float delay);
  void CancelInvoke();

  // Keeps a subscription for as long as the component lives.
  void Listen(Connection c) { connections_.push_back(std::move(c)); }

  template <typename Self>
  static void FillClassInfo(ClassInfo& info);

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  // Once, as the component is destroyed, whether or not it ever woke (after
  // `OnDestroy` when it did): for owners outside the scene that keep books
  // on it, such as a pool of inactive copies.
  virtual void OnTeardown() {}

 private:
  friend class SceneObject;
  friend class Application;
  friend class SceneLoader;
  friend struct SceneInternals;

  void RefreshActive();  // applies enabled and hierarchy state: OnEnable or OnDisable
  void DestroyNow();

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool active_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  int stepIndex_[3] = {-1, -1, -1};
  std::vector<Connection> connections_;
};

namespace detail {

template <typename Self>
struct StepProbe : Self {
  static constexpr uint32_t Mask() {
    uint32_t m = 0;
    if (!std::is_same_v<decltype(&StepProbe::Update), void (Component::*)()>) m |= kStepUpdate;
    if (!std::is_same_v<decltype(&StepProbe::LateUpdate), void (Component::*)()>) m |= kStepLateUpdate;
    if (!std::is_same_v<decltype(&StepProbe::FixedUpdate), void (Component::*)()>) m |= kStepFixedUpdate;
    if (!std::is_same_v<decltype(&StepProbe::OnApplicationFocus), void (Component::*)(bool)>) m |= kStepFocus;
    if (!std::is_same_v<decltype(&StepProbe::OnApplicationPause), void (Component::*)(bool)>) m |= kStepPause;
    if (!std::is_same_v<decltype(&StepProbe::OnApplicationQuit), void (Component::*)()>) m |= kStepQuit;
    return m;
  }
};

}  // namespace detail

template <typename Self>
void Component::FillClassInfo(ClassInfo& info) {
  info.kind = ClassKind::Tracked;
  if constexpr (std::is_final_v<Self>) {
    static_assert(sizeof(Self) == 0, "components are not final: the frame-step probe derives from them");
  } else {
    info.stepMask = detail::StepProbe<Self>::Mask();
  }
}

}  // namespace Engine

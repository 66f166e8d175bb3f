#pragma once
// The base of every UI watcher, its marker interfaces, and the generic base
// of the watchers that drive one control.
//
// A watcher's `Path` is its binding key, copied from its collector's row when
// the view is collected (none before). `NotifyType` is computed from the
// markers its class implements: 1 for a two-way watcher (`OnViewChanged`),
// 2 for an event watcher (`Callback`), 0 for a value watcher.

#include <optional>
#include <string>

#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Fenwrit::MVVM {

// Scripts push values through `OnValueChanged`.
class INotifyValueChanged {
 public:
  virtual ~INotifyValueChanged() = default;
};
// The watcher reports the control's own changes through `OnViewChanged`.
class INotifyViewChanged {
 public:
  virtual ~INotifyViewChanged() = default;
};
// The watcher reports user actions through `Callback`.
class INotifyUIAction {
 public:
  virtual ~INotifyUIAction() = default;
};

class ViewWatcher : public Engine::Component {
 public:
  static void Describe(Engine::Class<ViewWatcher, Engine::Component>& type);
  static constexpr int kNotifyViewChanged = 1;
  static constexpr int kNotifyUIAction = 2;

  std::optional<std::string> Path;
  bool Static = false;
  int NotifyType() const;

 protected:
  // "Target is not set" or "Target has been destroyed", as a missing-object error.
  [[noreturn]] static void ThrowNoTarget(bool wasSet);
  // The same as one error line naming the watcher's class and its object's
  // scene path: a scene set up without the target.
  void LogNoTarget(bool wasSet) const;
};

}  // namespace Fenwrit::MVVM

namespace Fenwrit::MVVM::Watcher {

// A watcher of one control of type T, set in the scene.
template <typename T>
class ComponentWatcher : public ViewWatcher {
 public:
  static void Describe(Engine::Class<ComponentWatcher, ViewWatcher>& type) {
    type.Name("Fenwrit.MVVM.Watcher", "ComponentWatcher<" + Engine::TypeOf<T>().name + ">");
    type.Hidden();
    type.template Field<&ComponentWatcher::Target>("Target");
  }
  Engine::Handle<T> Target;

 protected:
  // The driven control. An unset or destroyed target is an error that
  // reaches the calling script (the binding names the watcher).
  T& Control() const {
    if (T* t = Target.Get()) return *t;
    ThrowNoTarget(!Target.IsNone());
  }
  // The control that the creation step listens to; without one the scene is
  // set up wrongly: one error line, and the watcher listens to nothing.
  T* ControlToListen() const {
    if (T* t = Target.Get()) return t;
    this->LogNoTarget(!Target.IsNone());
    return nullptr;
  }
};

}  // namespace Fenwrit::MVVM::Watcher

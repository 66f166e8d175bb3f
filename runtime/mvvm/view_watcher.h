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
};

}  // namespace Fenwrit::MVVM

namespace Fenwrit::MVVM::Watcher {

// A watcher of one control of type T, set in the scene.
template <typename T>
class ComponentWatcher : public ViewWatcher {
 public:
  template <typename Self>
  static void DescribeTarget(Engine::Class<Self, ComponentWatcher>& type) {
    type.template Field<&ComponentWatcher::Target>("Target");
  }
  Engine::Handle<T> Target;
};

}  // namespace Fenwrit::MVVM::Watcher

#pragma once
// Watchers that show and hide objects: their own object, a list of objects,
// the children of their object, one behaviour, and the two badges.

#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/class.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "runtime/mvvm/text_sink.h"
#include "runtime/mvvm/view_watcher.h"

namespace Fenwrit::MVVM::Watcher {

// Shows or hides its own object.
class SceneObjectActiveWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<SceneObjectActiveWatcher, ViewWatcher>& type);
  void OnValueChanged(bool active);
};

// Its own object to the value, `InvertObject` to the opposite.
class InvertedActiveWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<InvertedActiveWatcher, ViewWatcher>& type);
  void OnValueChanged(bool active);
  Engine::Handle<Engine::SceneObject> InvertObject;
};

// Every object of `SceneObjects` to the value.
class MultipleActiveWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<MultipleActiveWatcher, ViewWatcher>& type);
  void OnValueChanged(bool active);
  std::vector<Engine::Handle<Engine::SceneObject>> SceneObjects;
};

// Only the child of that name active.
class ChildActiveWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ChildActiveWatcher, ViewWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& name);
};

// Only the named child, or the children of a list of names, active. A name
// listed twice is an error; nil names no child and so hides them all.
class ChildGroupActiveWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ChildGroupActiveWatcher, ViewWatcher>& type);
  void ShowOne(const std::optional<std::string>& name);
  void ShowList(const Engine::Ref<Engine::ScriptTable>& names);
};

// The first n children active, child 0 cloned as needed. Clones stay, for
// reuse by later counts; an object without children is an error.
class ChildCountWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ChildCountWatcher, ViewWatcher>& type);
  void OnValueChanged(int count);
};

// Enables or disables `Target`.
class BehaviourEnableWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<BehaviourEnableWatcher, ViewWatcher>& type);
  void OnValueChanged(bool enabled);
  Engine::Handle<Engine::Component> Target;
};

// A badge on its own object with the count on `Badge`: true or false shows
// or hides it without a count; a count above 1 shows the number, 1 an
// empty count, and 0 or less hides the badge.
class NotificationWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<NotificationWatcher, ViewWatcher>& type);
  void ShowFlag(bool visible);
  void ShowCount(int count);
  Engine::Handle<Engine::Transform> Badge;

 private:
  void Write(const std::optional<std::string>& text);
  TextSink sink_{"NotificationWatcher", TextSink::Kinds::UiAndSdf};
};

// The same badge with the count on the text `Count`; its object's state
// changes only when it differs.
class RedPointWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<RedPointWatcher, ViewWatcher>& type);
  void ShowFlag(bool visible);
  void ShowCount(int count);
  Engine::Handle<Engine::UI::Text> Count;

 private:
  void Show(bool visible);
};

}  // namespace Fenwrit::MVVM::Watcher

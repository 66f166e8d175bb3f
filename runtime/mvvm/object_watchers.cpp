/*
 * Turns incoming values into scene objects that are shown, hidden, copied or labelled. Each
 * watcher names its handlers to ValueInputs in Describe, and the handler acts on the scene
 * directly, without remembering the previous value. Input or a target that a handler refuses
 * throws before it changes an object's active state. The two badges set their count text before
 * they become visible, so an old number is not shown first.
 */
#include "runtime/mvvm/object_watchers.h"

#include <set>

#include "engine/base/error.h"
#include "engine/scene/transform.h"
#include "runtime/mvvm/watcher_input.h"

namespace Fenwrit::MVVM::Watcher {

namespace {

// Accepts a handle that yields no object, so an empty entry in a list is skipped and the rest
// still change.
void SetActive(Engine::SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

// Only the direct child named `name` active; none names no child. A copy of
// the list: a child's enable step may reorder the children.
void ShowOnlyChild(Engine::Transform* parent, const std::optional<std::string>& name) {
  const std::vector<Engine::Transform*>& live = parent->Children();
  const std::vector<Engine::Transform*> children(live.begin(), live.end());
  // Several children may share the name, and then all of them become active.
  for (Engine::Transform* child : children)
    child->sceneObject()->SetActive(name && child->sceneObject()->name() == *name);
}

// The count text of a badge: none for 1, the plain number above.
std::optional<std::string> CountText(int count) {
  if (count > 1) return std::to_string(count);
  return std::nullopt;
}

}  // namespace

void SceneObjectActiveWatcher::Describe(Engine::Class<SceneObjectActiveWatcher, ViewWatcher>& type) {
  ValueInputs<&SceneObjectActiveWatcher::OnValueChanged>::Describe(type);
}
void SceneObjectActiveWatcher::OnValueChanged(bool active) { sceneObject()->SetActive(active); }

void InvertedActiveWatcher::Describe(Engine::Class<InvertedActiveWatcher, ViewWatcher>& type) {
  ValueInputs<&InvertedActiveWatcher::OnValueChanged>::Describe(type);
  type.Field<&InvertedActiveWatcher::InvertObject>("InvertObject");
}
void InvertedActiveWatcher::OnValueChanged(bool active) {
  sceneObject()->SetActive(active);
  SetActive(InvertObject.Get(), !active);
}

void MultipleActiveWatcher::Describe(Engine::Class<MultipleActiveWatcher, ViewWatcher>& type) {
  ValueInputs<&MultipleActiveWatcher::OnValueChanged>::Describe(type);
  type.Field<&MultipleActiveWatcher::SceneObjects>("SceneObjects");
}
void MultipleActiveWatcher::OnValueChanged(bool active) {
  for (const auto& object : SceneObjects) SetActive(object.Get(), active);
}

void ChildActiveWatcher::Describe(Engine::Class<ChildActiveWatcher, ViewWatcher>& type) {
  ValueInputs<&ChildActiveWatcher::OnValueChanged>::Describe(type);
}
void ChildActiveWatcher::OnValueChanged(const std::optional<std::string>& name) { ShowOnlyChild(transform(), name); }

void ChildGroupActiveWatcher::Describe(Engine::Class<ChildGroupActiveWatcher, ViewWatcher>& type) {
  ValueInputs<&ChildGroupActiveWatcher::ShowOne, &ChildGroupActiveWatcher::ShowList>::Describe(type);
}
void ChildGroupActiveWatcher::ShowOne(const std::optional<std::string>& name) { ShowOnlyChild(transform(), name); }
void ChildGroupActiveWatcher::ShowList(const Engine::Ref<Engine::ScriptTable>& names) {
  std::set<std::string, std::less<>> wanted;
  // All names are read before the first child changes, so a wrong or repeated one leaves the
  // children as they were. A name that no child has is ignored.
  for (const Engine::Value& v : Engine::TableSequence(names.Get())) {
    if (v.kind() != Engine::Value::Kind::String)
      throw Engine::ArgumentError("a child name is a string, not " + v.KindName());
    const std::string name(v.AsString());
    if (!wanted.insert(name).second) throw Engine::ArgumentError("the name " + name + " is listed twice");
  }
  const std::vector<Engine::Transform*>& live = transform()->Children();
  const std::vector<Engine::Transform*> children(live.begin(), live.end());  // a copy, as above
  for (Engine::Transform* child : children)
    child->sceneObject()->SetActive(wanted.count(child->sceneObject()->name()) > 0);
}

void ChildCountWatcher::Describe(Engine::Class<ChildCountWatcher, ViewWatcher>& type) {
  ValueInputs<&ChildCountWatcher::OnValueChanged>::Describe(type);
}
// With three children, a count of 5 activates these three and adds two copies; a later count of 1
// keeps child 0 and hides the other four. A negative count hides them all.
void ChildCountWatcher::OnValueChanged(int count) {
  Engine::Transform* parent = transform();
  const int children = parent->childCount();
  // Applies to a count of 0 as well, although nothing would be copied then.
  if (children == 0) throw Engine::ArgumentError(sceneObject()->name() + " has no child to copy");
  // The first round of the loop activates child 0 before any copy is made, so the copies come from
  // a child already switched on.
  Engine::SceneObject* model = parent->GetChild(0)->sceneObject();
  for (int i = 0; i < count; ++i) {
    if (i < children)
      parent->GetChild(i)->sceneObject()->SetActive(true);
    else
      Engine::SceneObject::InstantiateCopy(model, parent, false);
  }
  for (int i = count < 0 ? 0 : count; i < children; ++i) parent->GetChild(i)->sceneObject()->SetActive(false);
}

void BehaviourEnableWatcher::Describe(Engine::Class<BehaviourEnableWatcher, ViewWatcher>& type) {
  ValueInputs<&BehaviourEnableWatcher::OnValueChanged>::Describe(type);
  type.Field<&BehaviourEnableWatcher::Target>("Target");
}
void BehaviourEnableWatcher::OnValueChanged(bool enabled) {
  Engine::Component* target = Target.Get();
  // The flag tells a handle that is set but yields nothing from one that is none. ThrowNoTarget
  // must not return, as the target is used right after it.
  if (!target) ThrowNoTarget(!Target.IsNone());
  target->SetEnabled(enabled);
}

void NotificationWatcher::Describe(Engine::Class<NotificationWatcher, ViewWatcher>& type) {
  ValueInputs<&NotificationWatcher::ShowFlag, &NotificationWatcher::ShowCount>::Describe(type);
  type.Field<&NotificationWatcher::Badge>("Badge");
}
void NotificationWatcher::Write(const std::optional<std::string>& text) {
  Engine::Transform* badge = Badge.Get();
  if (!badge) ThrowNoTarget(!Badge.IsNone());
  sink_.Write(badge->sceneObject(), text);
}
void NotificationWatcher::ShowFlag(bool visible) {
  // Clears the number left by an earlier count. Badge is therefore needed even when the flag only
  // hides the object.
  Write(std::nullopt);
  sceneObject()->SetActive(visible);
}
void NotificationWatcher::ShowCount(int count) {
  // At 0 or less the text is left alone, since the object is hidden anyway, so a missing Badge
  // matters only for counts above 0. A count of 5 writes "5", and 1 clears the text.
  if (count > 0) Write(CountText(count));
  sceneObject()->SetActive(count > 0);
}

void RedPointWatcher::Describe(Engine::Class<RedPointWatcher, ViewWatcher>& type) {
  ValueInputs<&RedPointWatcher::ShowFlag, &RedPointWatcher::ShowCount>::Describe(type);
  type.Field<&RedPointWatcher::Count>("Count");
}
void RedPointWatcher::Show(bool visible) {
  // activeSelf is the object's own flag, so an inactive parent does not count as a difference.
  if (sceneObject()->activeSelf() != visible) sceneObject()->SetActive(visible);
}
void RedPointWatcher::ShowFlag(bool visible) {
  // Count is optional here: without it the flag still shows or hides the badge. ShowCount is
  // stricter and throws when a count above 0 has no text to go to.
  if (Engine::UI::Text* count = Count.Get()) count->SetText({});
  Show(visible);
}
void RedPointWatcher::ShowCount(int count) {
  if (count > 0) {
    Engine::UI::Text* text = Count.Get();
    if (!text) ThrowNoTarget(!Count.IsNone());
    text->SetText(CountText(count).value_or(std::string()));
  }
  Show(count > 0);
}

}  // namespace Fenwrit::MVVM::Watcher

/*
 * Finds or adds components and builds scene paths, with overloads that narrow to one worker each.
 * The component form of RequireComponent goes on to its object, and the object and component forms
 * of ScenePath go on to their transform. RequireComponent refuses null and destroyed inputs, while
 * ScenePath refuses only null.
 */
#include "runtime/core/extension.h"

#include <algorithm>
#include <vector>

#include "engine/base/error.h"

namespace Engine {

Component* Extension::RequireComponent(SceneObject* object, const ClassInfo* type) {
  if (IsNull(object)) throw MissingObjectError("RequireComponent: the object is missing");
  if (Component* c = object->GetComponent(type)) return c;
  return object->AddComponent(type);
}

Component* Extension::RequireComponent(Component* component, const ClassInfo* type) {
  if (IsNull(component)) throw MissingObjectError("RequireComponent: the component is missing");
  return RequireComponent(component->sceneObject(), type);
}

std::string Extension::ScenePath(const Transform* transform) {
  if (!transform) throw MissingObjectError("ScenePath: the transform is missing");
  std::vector<const std::string*> names{&transform->name()};
  // Climbing stops at a destroyed transform, so a destroyed starting point yields its own name
  // alone. Names are gathered leaf first and joined in reverse.
  for (const Transform* t = transform; !t->IsDestroyed() && t->parent();) {
    t = t->parent();
    names.push_back(&t->name());
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '/';
    path += **it;
  }
  return path;
}

std::string Extension::ScenePath(const SceneObject* object) {
  if (!object) throw MissingObjectError("ScenePath: the object is missing");
  return ScenePath(object->transform());
}

std::string Extension::ScenePath(const Component* component) {
  if (!component) throw MissingObjectError("ScenePath: the component is missing");
  return ScenePath(component->transform());
}

}  // namespace Engine

#pragma once
// Helpers on engine objects for system code: the null-or-destroyed test,
// get-or-add of a component and the scene path used in error messages.
//
// Scene path: the names from the root of the object's hierarchy down to the
// object, joined by "/" ("Canvas/Panel/Button"); no scene name, no leading or
// trailing "/".

#include <string>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

class Extension {
 public:
  static bool IsNull(const Object* object) { return !object || object->IsDestroyed(); }

  template <typename T>
  static T* RequireComponent(SceneObject* object) {
    return static_cast<T*>(RequireComponent(object, &TypeOf<T>()));
  }
  template <typename T>
  static T* RequireComponent(Component* component) {
    return static_cast<T*>(RequireComponent(component, &TypeOf<T>()));
  }
  // A missing object is a MissingObjectError.
  static Component* RequireComponent(SceneObject* object, const ClassInfo* type);
  static Component* RequireComponent(Component* component, const ClassInfo* type);

  static std::string ScenePath(const Transform* transform);
  static std::string ScenePath(const SceneObject* object);
  static std::string ScenePath(const Component* component);
};

}  // namespace Engine

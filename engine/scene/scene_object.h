#pragma once
// A scene object: a named node of the scene graph that carries components.
// Its transform is always its first component. It belongs to its scene (or,
// for a template read from a file, to the template asset) and is reached by
// everyone else through handles.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

class Scene;
class Transform;

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "New Game Object");
  ~SceneObject() override;
  static void Describe(Class<SceneObject, Object>& type);
  template <typename Self>
  static void FillClassInfo(ClassInfo& info) {
    info.kind = ClassKind::Tracked;
  }

  // A new root object in the active scene; scripts construct objects this way.
  static SceneObject* Create(std::string name = "New Game Object");
  // A new object outside every scene, owned until it is destroyed (scene
  // loading and copying place it themselves).
  static SceneObject* NewOwned(std::string name);
  // Destruction and copying for scripts: `Destroy` waits for the end of the
  // frame (or `delay` seconds), `DestroyImmediate` does not.
  static void Destroy(Object* object, float delay);
  static void DestroyImmediate(Object* object);
  static SceneObject* InstantiateCopy(SceneObject* original, Transform* parent, bool worldPositionStays);
  static void DontDestroyOnLoad(SceneObject* object);

  // The first active object of that name, or at that path ("Canvas/Panel"), in the loaded scenes.
  static SceneObject* Find(const std::string& nameOrPath);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }

  // Adds a component of the class; its Awake and OnEnable run at once when
  // the object is active. A template object never runs any.
  Component* AddComponent(const ClassInfo* type);
  template <typename T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(&TypeOf<T>()));
  }
  Component* GetComponent(const ClassInfo* type) const;
  template <typename T>
  T* GetComponent() const {
    return static_cast<T*>(GetComponent(&TypeOf<T>()));
  }
  std::vector<Component*> GetComponents(const ClassInfo* type) const;
  // Depth first, this object first.
  std::vector<Component*> GetComponentsInChildren(const ClassInfo* type, bool includeInactive) const;
  Component* GetComponentInChildren(const ClassInfo* type, bool includeInactive = false) const;
  Component* GetComponentInParent(const ClassInfo* type) const;
  const std::vector<Ref<Component>>& Components() const { return components_; }

  // Calls the method of that name on every component that has one; the log
  // reports an error when none has. Extra arguments are passed on.
  void SendMessage(const std::string& method, const Value& arg = Value());
  void BroadcastMessage(const std::string& method, const Value& arg = Value());

  // Template objects live outside every scene and never run their components.
  bool IsTemplate() const { return isTemplate_; }

 private:
  friend class Transform;
  friend class Component;
  friend class Application;
  friend class SceneLoader;
  friend struct SceneInternals;
  friend class Scene;

  void RefreshHierarchy();  // after an active-state or parent change
  Component* ReplaceTransform(const ClassInfo* type);
  void DestroyNow();
  void SetSceneRecursive(Scene* scene);
  void MarkTemplate();

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool isTemplate_ = false;
  bool loading_ = false;  // fields being set: no life cycle yet
  bool destroying_ = false;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  size_t rootSlot_ = SIZE_MAX;  // its place among its scene's roots, kept by the scene
  std::vector<Ref<Component>> components_;
};

template <typename T>
T* Component::GetComponent() const {
  return static_cast<T*>(GetComponent(&TypeOf<T>()));
}

}  // namespace Engine

#pragma once
// A loaded scene: a named set of root objects. Scenes belong to the
// Application; one extra scene holds the objects kept across scene loads.

#include <string>
#include <vector>

#include "engine/reflect/class.h"

namespace Engine {

class SceneObject;

class Scene : public Object {
 public:
  Scene(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  static void Describe(Class<Scene, Object>& type);

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  bool isLoaded() const { return loaded_; }
  int rootCount() const { return static_cast<int>(roots_.size() - holes_); }
  std::vector<SceneObject*> GetRootGameObjects() const;
  // The root's place among the roots, or -1.
  int RootIndex(const SceneObject* o) const;

 private:
  friend class SceneObject;
  friend class Transform;
  friend class Application;
  friend class SceneLoader;
  friend struct SceneInternals;

  void AddRoot(SceneObject* o);
  void RemoveRoot(SceneObject* o);

  std::string name_;
  std::string path_;
  bool loaded_ = true;
  // Roots in order; a removed root leaves a hole until half are holes, so
  // adding and removing stay constant time with many objects. Each root
  // keeps its own place in it.
  bool HasRoot(const SceneObject* o) const;
  std::vector<SceneObject*> roots_;
  size_t holes_ = 0;
};

}  // namespace Engine

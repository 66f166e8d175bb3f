#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace Engine {

void Scene::Describe(Class<Scene, Object>& type) {
  type.Property<&Scene::name>("name");
  type.Property<&Scene::path>("path");
  type.Property<&Scene::isLoaded>("isLoaded");
  type.Property<&Scene::rootCount>("rootCount");
  type.Method<&Scene::GetRootGameObjects>("GetRootGameObjects");
}

void Scene::AddRoot(SceneObject* o) {
  if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}

void Scene::RemoveRoot(SceneObject* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

}  // namespace Engine

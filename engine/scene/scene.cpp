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
  if (rootSlot_.count(o)) return;
  rootSlot_[o] = roots_.size();
  roots_.push_back(o);
}

void Scene::RemoveRoot(SceneObject* o) {
  auto it = rootSlot_.find(o);
  if (it == rootSlot_.end()) return;
  roots_[it->second] = nullptr;
  rootSlot_.erase(it);
  if (++holes_ * 2 > roots_.size()) {
    size_t w = 0;
    for (SceneObject* r : roots_) {
      if (!r) continue;
      rootSlot_[r] = w;
      roots_[w++] = r;
    }
    roots_.resize(w);
    holes_ = 0;
  }
}

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size() - holes_);
  for (SceneObject* r : roots_)
    if (r) out.push_back(r);
  return out;
}

int Scene::RootIndex(const SceneObject* o) const {
  auto it = rootSlot_.find(o);
  if (it == rootSlot_.end()) return -1;
  int index = 0;
  for (size_t i = 0; i < it->second; ++i)
    if (roots_[i]) ++index;
  return index;
}

}  // namespace Engine

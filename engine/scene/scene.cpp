/*
 * Keeps a scene's roots in an array where a removal leaves a null hole, so the slots other objects
 * hold stay valid until compaction. Each object's own rootSlot_ makes membership a constant-time
 * check, and AddRoot and RemoveRoot keep it in step with the array.
 */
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

bool Scene::HasRoot(const SceneObject* o) const { return o->rootSlot_ < roots_.size() && roots_[o->rootSlot_] == o; }

void Scene::AddRoot(SceneObject* o) {
  if (HasRoot(o)) return;
  o->rootSlot_ = roots_.size();
  roots_.push_back(o);
}

void Scene::RemoveRoot(SceneObject* o) {
  if (!HasRoot(o)) return;
  roots_[o->rootSlot_] = nullptr;
  o->rootSlot_ = SIZE_MAX;
  // With 4 slots the third removal compacts (6 > 4), keeping the order and rewriting each
  // remaining root's slot.
  if (++holes_ * 2 > roots_.size()) {
    size_t w = 0;
    for (SceneObject* r : roots_) {
      if (!r) continue;
      r->rootSlot_ = w;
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
  if (!HasRoot(o)) return -1;
  int index = 0;
  for (size_t i = 0; i < o->rootSlot_; ++i)
    if (roots_[i]) ++index;
  return index;
}

}  // namespace Engine

/*
 * Loads objects from text files below a root folder and caches them by path in the statics.
 * Unloading only drops the cache's references, so an object held elsewhere outlives UnloadAll.
 */
#include "engine/scene/resources.h"

#include "engine/base/files.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_loader.h"

namespace Engine {

Resources::State& Resources::Get() { return Statics::Get<State>(); }

void Resources::SetRoot(std::filesystem::path root) {
  Get().root = std::move(root);
  Get().rootSet = true;
}

const std::filesystem::path& Resources::Root() {
  State& s = Get();
  // The default is worked out once; a later change of the device's dataPath does not move it.
  if (!s.rootSet) {
    s.root = std::filesystem::path(Application::Current().device().dataPath) / "Assets" / "Resources";
    s.rootSet = true;
  }
  return s.root;
}

Ref<Object> Resources::Load(const std::string& path) {
  State& s = Get();
  if (auto it = s.cache.find(path); it != s.cache.end()) return it->second;
  const std::filesystem::path file = Root() / (path + ".asset");
  auto text = ReadFile(file);
  // A miss is not cached, so a file that appears later is found by the next call.
  if (!text) return nullptr;
  Ref<Object> o = SceneLoader::LoadRecordText(*text, path + ".asset");
  s.cache[path] = o;
  return o;
}

void Resources::UnloadAll() { Get().cache.clear(); }

size_t Resources::UnloadUnused() {
  // Only the cache's own reference is left on an unused resource.
  return std::erase_if(Get().cache, [](const auto& entry) { return !entry.second || entry.second->RefCount() <= 1; });
}

}  // namespace Engine

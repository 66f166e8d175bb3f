#include "engine/assets/register.h"

#include "engine/assets/asset.h"
#include "engine/assets/resource_package.h"
#include "engine/base/error.h"
#include "engine/base/text.h"
#include "engine/reflect/object.h"
#include "engine/reflect/registry.h"
#include "engine/scene/scene_loading.h"

namespace Engine {

namespace {

// The scenes of the loaded packages, by entry name, by that name without its
// extension, or by the bare scene name; a full path wins over a bare name.
std::optional<SceneSource> FindPackagedScene(const std::string& nameOrPath) {
  const std::string key = ToLower(nameOrPath);
  std::optional<std::pair<Ref<ResourcePackage>, std::string>> byName;
  for (const Ref<ResourcePackage>& package : ResourcePackage::LoadedPackages()) {
    for (const std::string& path : package->GetAllScenePaths()) {
      const std::string bare = path.substr(0, path.size() - 6);  // without ".scene"
      const size_t slash = bare.rfind('/');
      const std::string name = slash == std::string::npos ? bare : bare.substr(slash + 1);
      if (key == path || key == bare) {
        byName.emplace(package, path);
        goto found;
      }
      if (key == name && !byName) byName.emplace(package, path);
    }
  }
  if (!byName) return std::nullopt;
found:
  Ref<ResourcePackage> package = byName->first;
  const std::string path = byName->second;
  const size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  name.resize(name.size() - 6);
  return SceneSource{name, path, [package, path](Scene& scene) {
                       Ref<Asset> asset = package->LoadAsset(path.substr(0, path.size() - 6));
                       auto* sceneAsset = dynamic_cast<SceneAsset*>(asset.Get());
                       if (!sceneAsset) throw IOError("the package " + package->name() + " no longer holds " + path);
                       sceneAsset->LoadInto(scene);
                     }};
}

}  // namespace

void RegisterAssetClasses(Registry& registry) {
  // Statics go in the reverse order of their making; assets leave the object
  // table when they go, so the table is made before any slot that holds one.
  ObjectTable::Current();
  registry.Register<Asset>();
  registry.Register<TextAsset>();
  registry.Register<PrefabAsset>();
  registry.Register<SceneAsset>();
  registry.Register<PackageManifest>();
  registry.Register<ResourcePackage>();
  registry.Register<PackageLoadRequest>();
  AssetKinds::InstallDefaults();
  SceneLoading::Packaged() = &FindPackagedScene;
}

}  // namespace Engine

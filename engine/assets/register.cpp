#include "engine/assets/register.h"

#include "engine/assets/asset.h"
#include "engine/assets/resource_package.h"
#include "engine/reflect/object.h"
#include "engine/reflect/registry.h"

namespace Engine {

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
}

}  // namespace Engine

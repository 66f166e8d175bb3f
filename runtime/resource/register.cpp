/*
 * Makes the resource classes known to the engine's registry and plugs two loading functions into
 * slots that other code calls. One slot reads an asset from project files by path; the other
 * resolves the asset references met in scenes and templates. Each install assigns its slot, so a
 * repeated call just replaces the function.
 */
#include "runtime/resource/register.h"

#include "engine/assets/editor_assets.h"
#include "engine/assets/register.h"
#include "engine/base/text.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_loader.h"
#include "runtime/core/engine_setting.h"
#include "runtime/resource/assets_mgr.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/bundle_mgr.h"
#include "runtime/resource/object_dic_item.h"
#include "runtime/resource/object_pool.h"
#include "runtime/resource/pool_group.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"
#include "runtime/resource/scene_manager.h"
#include "runtime/resource/scene_object_dic.h"
#include "runtime/resource/sprite_loaders.h"

namespace Drask::Resource {

void RegisterResourceClasses(Engine::Registry& registry) {
  Engine::RegisterAssetClasses(registry);
  registry.Register<ResPathMgr>();
  registry.Register<Bundle::ResItemInfo>();
  registry.Register<Bundle::BundleDataSetting>();
  registry.Register<Bundle::BundleDataItem>();
  registry.Register<Bundle::BundleConfig>();
  registry.Register<Bundle::BundleAsset>();
  registry.Register<Bundle::BundleRefInfo>();
  registry.Register<Bundle::BundleMgr>();
  registry.Register<Bundle::BundleAssetCache>();
  registry.Register<AsyncResItem>();
  registry.Register<AssetsMgr>();
  registry.Register<PackageAssetList>();
  registry.Register<ResourceManager>();
  registry.Register<SpriteAtlasMgr>();
  registry.Register<Fenwrit::SpriteKeyLoader>();
  registry.Register<Fenwrit::ImageSpriteLoader>();
  registry.Register<Fenwrit::UIParticleSpriteLoader>();
  registry.Register<SceneObjectDic>();
  registry.Register<ObjectDicItem>();
  registry.Register<Fenwrit::Pool::ObjectPool>();
  registry.Register<Fenwrit::Pool::PooledObject>();
  registry.Register<Fenwrit::Pool::PoolGroup>();
  registry.Register<Fenwrit::Pool::PoolManager>();
  registry.Register<Scenes::SceneManager>();
  registry.Register<Scenes::SceneLoader>();
}

void InstallEditorLoader() {
  AssetsMgr::LoadMainAssetAtPath() = [](const std::string& path) {
    const std::string marker = "/Assets/BundleResources/";
    const size_t at = path.find(marker);
    // The asset's name is the part after the marker without its extension:
    // "/proj/Assets/BundleResources/UI/Main.prefab" gives "UI/Main". A path without the marker is
    // kept whole up to its extension.
    std::string name = at == std::string::npos ? path : path.substr(at + marker.size());
    const size_t dot = name.rfind('.');
    // The last dot counts as an extension only when no slash follows it. "UI/v1.2/Main" has its
    // dot in a folder name and stays as it is.
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.resize(dot);
    return Engine::EditorAssets::LoadAtPath(path, name);
  };
}

void InstallResourceServices() {
  // `{"asset": "path"}` in a scene or template. In package mode the asset
  // comes out of its package, which the manifest has loaded as a dependency
  // of the referring one and which the referring package's count keeps;
  // the reference takes no count of its own. In the editor it is read from
  // the project's files.
  Engine::SceneLoader::Assets() = [](const std::string& path, const Engine::ClassInfo*) -> Engine::Value {
    Engine::Ref<Engine::Asset> asset;
    // Both conditions are needed: an editor set to use asset bundles takes the package branch,
    // just as a player does.
    const bool editorFiles =
        Engine::Application::Current().device().IsEditor() && !EngineSetting::Inst()->UsedAssetBundle();
    if (editorFiles) {
      asset = AssetsMgr::Inst()->GetAssetEditor(path, "");
    } else {
      // The lower-case path serves twice, to find the package's name and to find the asset inside
      // it, so the letter case in the scene file does not matter here.
      const std::string key = Engine::ToLower(path);
      const std::string name = Bundle::BundleConfig::GetBundleName(key, false, true);
      Engine::Ref<Engine::ResourcePackage> bundle;
      // A package that is loaded already is used as it is, and only a missing one is read from
      // file. An empty name skips both, leaving no package and no asset.
      if (!name.empty() && !Bundle::BundleMgr::TryGet(name, bundle))
        bundle = Bundle::BundleMgr::LoadBundleFromFile(name);
      if (bundle) asset = bundle->LoadAsset(key);
    }
    // Every failure ends here, whether the name, the package or the asset was not found, so a
    // reference never resolves silently to nothing.
    if (!asset) throw Engine::IOError("the asset " + path + " cannot be loaded");
    return Engine::Value::FromObject(asset.Get(), asset->Type());
  };
}

}  // namespace Drask::Resource

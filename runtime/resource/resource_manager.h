#pragma once
// The one door through which scripts and the rest of the system reach
// resources: assets and packages by resource path, text assets, the shared
// script and data files, plain files of the downloaded and the packaged copy,
// the version, stage and configuration files, and the two whole-system
// operations around a restart (loading the dependency manifest, releasing
// everything). Main thread only; no state of its own.

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/resource_package.h"
#include "runtime/resource/assets_mgr.h"

namespace Drask::Resource {

class ResourceManager {
 public:
  using BundleCallback = Engine::Delegate<void(Engine::Ref<Engine::ResourcePackage>)>;

  static void Describe(Engine::Class<ResourceManager>& type);

  static void PreloadManifest();
  static void DisposeAll();

  static Engine::Ref<Engine::ResourcePackage> Load(const std::string& relPath, bool isDeep = false);
  static void LoadAsync(const std::string& relPath, const BundleCallback& callback);
  static Engine::Routine LoadBundleAsync(std::string relPath, BundleCallback callback);
  static void UnloadBundle(const std::string& relPath);
  static bool Release(const std::string& relPath);

  static Engine::Ref<Engine::Asset> LoadAsset(const std::string& relPath);
  static Engine::Ref<AsyncResItem> LoadAssetAsync(const std::string& relPath, const AssetsMgr::Callback& callback);
  static Engine::SceneObject* Instantiate(const std::string& path);
  static void InstantiateObjAsync(const std::string& path, const AssetsMgr::InstantiateCallback& callback,
                                  const std::string& id);
  static void InstantiateAsync(const std::string& path, const AssetsMgr::InstantiateCallback& callback,
                               const std::string& callbackObj);
  static Engine::Ref<Engine::Asset> LoadUISound(const std::string& relPath);
  static Engine::Ref<Engine::Sprite> LoadSprite(const std::string& atlasName, const std::string& spriteName);
  static void LoadSpriteAsync(const std::string& atlasName, const std::string& spriteName,
                              const AssetsMgr::SpriteCallback& callback);

  static std::optional<std::string> LoadBytes(const std::string& relPath);
  static std::optional<std::string> LoadText(const std::string& relPath);
  static std::optional<std::vector<std::string>> LoadAllLines(const std::string& relPath);
  static std::optional<std::string> LoadSharedBytes(const std::string& filePath, const std::string& extension = "");
  static std::optional<std::string> LoadSharedText(const std::string& filePath);
  static std::optional<std::vector<std::string>> LoadSharedAllLines(const std::string& filePath);

  static std::optional<std::string> LoadFileBytes(const std::string& relPath);
  static std::optional<std::string> LoadDocFileBytes(const std::string& relPath);
  static std::optional<std::string> LoadInAppFileBytes(const std::string& relPath);
  // A packaged file that is missing is logged and nothing is written.
  static void CopyFiles(const std::string& relPath);
  static void WriteDocFile(const std::string& relPath, const std::string& content);
  static std::string LoadAndUnzipFile(const std::string& relPath);
  static std::string LoadAndUnzipInAppFile(const std::string& relPath);

  // The files' UTF-8 text; a file missing from both copies is an ArgumentError.
  static std::string GetLocalVersion();
  static std::string GetPackageVersion();
  static std::string GetLocalStage();
  static std::string GetPackageStage();
  static std::string GetLocalCommitRecord();
  static std::string GetPackageCommitRecord();
  static std::string GetLocalConfig();

  static bool IsBiggerThan(const std::string& cur, const std::string& oth);

  // Lines ending at "\n", "\r\n" or "\r"; no empty line after a final one.
  static std::vector<std::string> SplitLines(std::string_view bytes);
};

}  // namespace Drask::Resource

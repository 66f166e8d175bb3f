#pragma once
// Which resource package holds an asset, and what that package's file is
// called, follows from the pack table: a list of authored folders, each with
// a packing strategy. The packer follows the same code, so names here and
// in the built packages always agree.
//
// The table is the text asset "bundle" of the configuration package (in
// package mode) or the project's "Assets/BundleResources/ConfigBundle/bundle.txt":
//
//   [{"DirPath": "Assets/BundleResources/UI", "Strategy": 1, "UsedMD5": true, "NameStrip": ""}, ...]
//
// Strategy 0 packs the folder and everything below it as one package, 1 each
// folder on its own, 2 each file on its own, 3 not at all. `NameStrip` is a
// regular expression (RE2) removed from the package name of UI sounds.
// Main thread only; all state lives in the Application's statics.

#include <string>
#include <vector>

#include "engine/reflect/class.h"

namespace Drask::Resource::Bundle {

enum class BundlePackStrategy : int { SingleDir = 0, Dir = 1, File = 2, NoBundle = 3 };

class ResItemInfo : public Engine::Object {
 public:
  static void Describe(Engine::Class<ResItemInfo, Engine::Object>& type);
  std::string DirPath;
  BundlePackStrategy Strategy = BundlePackStrategy::Dir;
  bool UsedMD5 = true;
  std::string NameStrip;
};

class BundleDataSetting : public Engine::Object {
 public:
  static void Describe(Engine::Class<BundleDataSetting, Engine::Object>& type);
  std::string DirPath;
  std::vector<std::string> Ignores;
  BundlePackStrategy Strategy = BundlePackStrategy::SingleDir;
  std::string SingleNameStrip;
  bool UsedMD5Name = true;
};

class BundleDataItem {
 public:
  static void Describe(Engine::Class<BundleDataItem>& type);
  static constexpr const char* ConfigPath = "Assets/BundleResources/ConfigBundle/bundle.txt";

  // The table, read and sorted on first use.
  static std::vector<Engine::Ref<ResItemInfo>> GetConfig();
  // The entries of a pack-table file; empty when it is missing or empty.
  static std::vector<Engine::Ref<ResItemInfo>> GetConfigByPath(const std::string& path);
  static std::string LoadBundleConfig(const std::string& dirName, const std::string& assetName, bool isMD5);
  // Skips elements that are no objects; a "Strategy" or "UsedMD5" that does
  // not parse is a FormatError; malformed JSON gives no entries (logged).
  static std::vector<Engine::Ref<ResItemInfo>> DeserializeResItem(const std::string& json);
  static void AppendResItems(const std::vector<Engine::Ref<ResItemInfo>>& items);
  static bool SortFunc(const Engine::Ref<ResItemInfo>& a, const Engine::Ref<ResItemInfo>& b);
  static bool HasItems();
  static void Forget();
};

class BundleConfig {
 public:
  static void Describe(Engine::Class<BundleConfig>& type);

  static constexpr const char* DirMark = "@1";
  static constexpr const char* FileMark = "@2";
  static constexpr const char* DefaultBundle = "default";
  static constexpr const char* BaseDir = "Assets/BundleResources";

  // The package file name of a relative path, or "" (logged) when the path's
  // folder is not packed.
  static std::string GetBundleName(const std::string& path, bool nameStrip = false, bool cacheName = true);
  static std::string GetAssetName(const std::string& path);
  static Engine::Ref<BundleDataSetting> GetBundlePackStrategy(const std::string& relPath);
  static std::vector<Engine::Ref<BundleDataSetting>> GetBundleSetting();
  static std::vector<Engine::Ref<BundleDataSetting>> Packs();
  static Engine::Ref<BundleDataSetting> Default();
  static Engine::Ref<BundleDataSetting> DefaultBundlePackStrategy();
  // The configuration package's file name: MD5 of "configbundle@1".
  static std::string ConfigBundleFileName();
  static void Reset();
};

}  // namespace Drask::Resource::Bundle

#pragma once
// Resource packages by package file name, loaded at once or by a routine,
// each with the dependencies that the manifest lists, counted per package,
// and unloaded with everything taken out of them when the count reaches 0,
// which then releases their dependencies. `BundleAssetCache` keeps the
// objects already taken out, keyed by resource path, with a count per
// object; each reference to a cached object is one on its package too.
//
// A package file lies at `ResPathMgr::BundlePathRelative()` + its file name,
// resolved to the downloaded or the packaged copy, and opens at the offset
// of its name prefix. One file is never opened twice: a load looks at the
// loaded packages, then at the file request in flight, then at an
// asynchronous load in progress. A synchronous load of a package whose file
// is in flight takes the package from the request and records it, with its
// dependencies, like any other load.
//
// Each package remembers the dependencies its load retained, and its last
// release gives back exactly those. A dependency that already holds the
// package (a circle in the manifest) is not retained by it, on either road,
// so a circle ends with its last release. Main thread only; state in the
// Application's statics.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/resource_package.h"
#include "engine/scene/routine.h"

namespace Drask::Resource::Bundle {

class BundleAsset : public Engine::Object {
 public:
  static void Describe(Engine::Class<BundleAsset, Engine::Object>& type);
  void Del();
  std::string RelPath;
  std::string BundlePath;
  Engine::Ref<Engine::Object> Object;
  int64_t UsedAt = 0;
  uint32_t RefCount = 0;
};

struct ByAddress {
  bool operator()(const Engine::Ref<BundleAsset>& a, const Engine::Ref<BundleAsset>& b) const {
    return a.Get() < b.Get();
  }
};

class BundleRefInfo : public Engine::Object {
 public:
  static void Describe(Engine::Class<BundleRefInfo, Engine::Object>& type);
  std::string RelPath;
  uint32_t RefCount = 0;
  int64_t UsedAt = 0;
  std::set<Engine::Ref<BundleAsset>, ByAddress> AssetsSet;
};

class BundleMgr {
 public:
  static void Describe(Engine::Class<BundleMgr>& type);

  static void Init();
  static Engine::Ref<Engine::ResourcePackage> LoadBundleFromFile(const std::string& relPath);
  static Engine::Ref<Engine::ResourcePackage> Load(const std::string& relPath, bool isDeep);
  static Engine::Routine LoadAsync(std::string relPath, bool isDeep);
  static Engine::Ref<Engine::Enumerator> LoadAsyncRoutine(const std::string& relPath, bool isDeep);
  static bool TryGet(const std::string& relPath, Engine::Ref<Engine::ResourcePackage>& bundle);
  static bool TryGetLoaded(const std::string& relPath);
  static void Retain(const std::string& relPath, const Engine::Ref<BundleAsset>& asset = nullptr);
  static void Release(const std::string& relPath);
  static void UnloadBundle(const std::string& relPath);
  static std::vector<std::string> GetDependencies(const std::string& relPath);
  static void LoadDependencies(const std::string& relPath);
  static Engine::Routine LoadDependenciesAsync(std::string relPath);
  static void ReleaseDependencies(const std::string& relPath);
  static void Reset();

  static std::map<std::string, Engine::Ref<BundleRefInfo>>& BundleRefInfos();
  // The reference count of a package; 0 without a record.
  static uint32_t RefCountOf(const std::string& relPath);
  static std::vector<std::string> LoadedBundleNames();
  static bool HasManifest();

 private:
  friend class BundleAssetCache;
  static void RetainAt(const std::string& relPath, const Engine::Ref<BundleAsset>& asset, int64_t now);
  static void TakeHold(const std::string& relPath, const std::string& holder);
  // A deep load on behalf of `holder`, or of the caller when it is empty.
  static Engine::Routine LoadAsyncOn(std::string relPath, bool isDeep, std::string holder);
};

class BundleAssetCache {
 public:
  static void Describe(Engine::Class<BundleAssetCache>& type);
  static void Add(const std::string& relPath, const Engine::Ref<Engine::Object>& obj, const std::string& bundlePath);
  static Engine::Ref<Engine::Object> Get(const std::string& relPath);
  static bool Release(const std::string& relPath);
  static void Del(const std::string& relPath);
  static bool Contains(const std::string& relPath);
  static void Clear();
  static const std::map<std::string, Engine::Ref<BundleAsset>>& Loaded();
  // The count of the entry under the key; 0 without one.
  static uint32_t RefCountOf(const std::string& relPath);
};

}  // namespace Drask::Resource::Bundle

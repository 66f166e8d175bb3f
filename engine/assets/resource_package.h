#pragma once
// Resource packages: a zip archive, optionally after a name prefix, read
// entry by entry. A package opens from a file at a byte offset, or from a
// "jar:file://ARCHIVE!/assets/PATH" address inside an Android application
// archive, at once or on a worker thread. Only the archive's directory is
// read on opening; an asset's bytes are read when it is first asked for, and
// the asset is kept until the package is unloaded.
//
// Entry names are lower-case resource paths with their extension
// ("luac/bootstrap.lua"); assets are asked for by the path without it.
// Unloading with its objects marks every asset taken out of the package
// destroyed. Main thread only, except the opening work of an asynchronous
// request, which touches nothing but its own archive.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset.h"

namespace Engine {

class ResourcePackage : public Object {
 public:
  ~ResourcePackage() override;
  ResourcePackage(const ResourcePackage&) = delete;
  ResourcePackage& operator=(const ResourcePackage&) = delete;
  static void Describe(Class<ResourcePackage, Object>& type);

  // The package, or none after an error line naming the file and the fault
  // (missing, empty, truncated, not a package at that offset). `crc` 0 skips
  // the check of the whole file's CRC-32.
  static Ref<ResourcePackage> Open(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
  static Ref<class PackageLoadRequest> OpenAsync(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
  // Every package loaded and not yet unloaded, in load order.
  static std::vector<Ref<ResourcePackage>> LoadedPackages();
  static void UnloadAll(bool unloadAllObjects);
  // Waits until the worker of every asynchronous load in flight has
  // finished; their requests turn done when next asked. Tests step frames
  // with it in place of waiting on the clock.
  static void JoinLoadsInFlight();
  // Drops the assets that nobody but their package holds (and that no script
  // has a proxy of); they are read again on the next request. How many went.
  static size_t UnloadUnusedAssets();

  const std::string& name() const { return name_; }
  bool Contains(const std::string& assetName) const;
  std::vector<std::string> GetAllAssetNames() const;
  // The asset, or none when the package has no such entry or is unloaded. A
  // malformed entry, and a template that needs itself through its
  // references, are logged and give none.
  Ref<Asset> LoadAsset(const std::string& assetName);
  // With `unloadAllObjects` every asset taken out of the package is marked
  // destroyed; without, they stay usable while someone holds them.
  void Unload(bool unloadAllObjects);
  bool IsUnloaded() const { return archive_ == nullptr; }
  // Assets taken out and still held by the package.
  size_t LoadedAssetCount() const { return loaded_.size(); }

  struct Archive;  // the open archive; defined with libzip in the .cpp
  struct Registry;

 private:
  friend class PackageLoadRequest;
  ResourcePackage() = default;
  static Ref<ResourcePackage> Adopt(std::unique_ptr<Archive> archive);
  // The bytes of an archive entry, or none when it cannot be read.
  std::optional<std::string> ReadEntry(uint64_t index) const;

  std::string name_;
  std::shared_ptr<Registry> registry_;
  std::unique_ptr<Archive> archive_;
  std::map<std::string, uint64_t> entries_;  // asset name -> entry index
  std::map<std::string, Ref<Asset>> loaded_;
  std::vector<std::string> reading_;  // entries being read, to catch a circle of templates
};

// An asynchronous package load. `isDone` turns true once the worker has
// finished (it is asked, never told, so nothing waits on a queue that may be
// gone); asking for `assetBundle` before that finishes the load at once. A
// routine waits for it by yielding frames until `isDone`.
class PackageLoadRequest : public Object {
 public:
  ~PackageLoadRequest() override;
  PackageLoadRequest(const PackageLoadRequest&) = delete;
  PackageLoadRequest& operator=(const PackageLoadRequest&) = delete;
  static void Describe(Class<PackageLoadRequest, Object>& type);

  bool isDone();
  bool IsDone() { return isDone(); }
  // The package, or none when the load failed.
  Ref<ResourcePackage> assetBundle();

  struct Work;

 private:
  friend class ResourcePackage;
  PackageLoadRequest() = default;
  void Finish();

  std::shared_ptr<Work> work_;
  Ref<ResourcePackage> bundle_;
  bool done_ = false;
};

}  // namespace Engine

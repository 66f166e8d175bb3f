#pragma once
// Single assets by relative resource path, out of resource packages: at once,
// or through a queue of requests served in the late step of each frame.
// Everything handed out is kept in the counted asset cache: one reference per
// load or cache hit, given back through `ResourceManager.Release`. Every 60 s
// of game time the engine unloads the assets that nothing references. Inside
// the editor with package mode off, assets come from the project's authored
// resource folder through the editor loader instead, uncached.
//
// The queue's first serving loads every queued request at once; after that
// one routine serves one request at a time, in request order. A request is
// taken off the queue before its callbacks run, so a callback may ask again,
// for any path, and a callback that throws is reported and the serving goes
// on. `Reset` drops what is queued and what is being served, uncalled.

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/graphics/sprite.h"
#include "runtime/core/singleton.h"

class AsyncResItem : public Engine::Object {
 public:
  using Callback = Engine::Delegate<void(Engine::Ref<Engine::Object>)>;
  static void Describe(Engine::Class<AsyncResItem, Engine::Object>& type);

  bool IsDone = false;
  Engine::Ref<Engine::Object> Result;
  std::string RelPath;
  std::vector<Callback> Callbacks;  // every request's callback, in request order
  // The callbacks as scripts see them: reading gives the first request's
  // callback (a script reads back the function it gave), none when there is
  // none; assigning replaces them all, nil clears them.
  Callback GetCallback() const;
  void SetCallback(const Callback& callback);
  int64_t DownloadedBytes = 0;
  int64_t TotalBytes = 0;
  bool Success = false;
};

namespace Drask::Resource {

// Marks a template as a package's list of assets; it holds and does nothing.
class PackageAssetList : public Engine::Component {
 public:
  static void Describe(Engine::Class<PackageAssetList, Engine::Component>& type);
};

class AssetsMgr : public SingletonComponent<AssetsMgr> {
 public:
  using Callback = AsyncResItem::Callback;
  using InstantiateCallback = Engine::Delegate<void(Engine::SceneObject*, std::string)>;

  struct AsyncLoadAsset {
    bool IsLoading = false;
    std::vector<Engine::Ref<AsyncResItem>> loadList;
    uint64_t generation = 0;  // counts resets, so a serving that outlives one stands down

    Engine::Ref<AsyncResItem> CheckLoading(const std::string& relPath, const Callback& callback);
    void Add(const Engine::Ref<AsyncResItem>& item) { loadList.push_back(item); }
    void Clear();
    void Remove(const Engine::Ref<AsyncResItem>& item);
  };

  static void Describe(Engine::Class<AssetsMgr, SingletonComponent<AssetsMgr>>& type);

  static const char* const NormalExtension[16];
  // The editor loader: an asset file path to an asset.
  static std::function<Engine::Ref<Engine::Asset>(const std::string&)>& LoadMainAssetAtPath();
  static std::function<void()>& AssetsExpireCheck();
  static AsyncLoadAsset& resAsyncLoadAsset();

  Engine::Ref<Engine::Asset> LoadAsset(const std::string& resPath, const std::string& extension = "");
  Engine::Ref<AsyncResItem> LoadAssetAsync(const std::string& resPath, const Callback& callback);
  Engine::Ref<Engine::Asset> LoadUISound(const std::string& resPath, const std::string& extension = "");
  // A sprite out of an atlas asset. The cache keys it by the bare sprite
  // name, so a name asked for from a second atlas is the first atlas's sprite
  // while that entry is cached. The atlas keeps the reference its load took.
  Engine::Ref<Engine::Sprite> LoadSprite(const std::string& atlasName, const std::string& spriteName);
  // The same, telling whether the atlas was loaded for it: that took one
  // reference on the atlas besides the one on the sprite's entry.
  Engine::Ref<Engine::Sprite> LoadSprite(const std::string& atlasName, const std::string& spriteName, bool& atlasTaken);
  using SpriteCallback = Engine::Delegate<void(Engine::Ref<Engine::Sprite>)>;
  void LoadSpriteAsync(const std::string& atlasName, const std::string& spriteName, const SpriteCallback& callback);
  Engine::SceneObject* Instantiate(const std::string& path);
  Engine::SceneObject* CustomInstantiate(Engine::Object* obj);
  void InstantiateObjAsync(const std::string& path, const InstantiateCallback& callback, const std::string& id);
  void InstantiateAsync(const std::string& path, const InstantiateCallback& callback, const std::string& callbackObj);
  Engine::Ref<Engine::Asset> GetAssetEditor(const std::string& resPath, const std::string& extension);
  std::string GetEditorPath(const std::string& fileName, const std::string& extension);
  void CheckLoadList(AsyncLoadAsset& asyncLoad, bool flushAllAsyncRequests);
  void Reset();
  void UnloadUnusedAssets();

  bool AutoUnloadUsedAsset = true;
  float _unloadUsedAssetTimer = 0;
  float unloadUsedAssetTimer = 60;
  bool FlushAllAsyncRequests = true;

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  Engine::Ref<Engine::Asset> LoadNamed(const std::string& resPath, const std::string& extension, bool nameStrip);
  Engine::Routine Serve(uint64_t generation);
  static Engine::Ref<Engine::Sprite> CachedSprite(const std::string& spriteName);
  static Engine::Ref<Engine::Sprite> TakeSprite(const Engine::Ref<Engine::Object>& atlas, const std::string& atlasName,
                                                const std::string& spriteName);
  static void Deliver(const Engine::Ref<AsyncResItem>& item, const Engine::Ref<Engine::Object>& result);
};

}  // namespace Drask::Resource

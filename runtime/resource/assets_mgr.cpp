/*
 * Finds assets by path in the cache, in bundles or, in the editor, in project files, and hands
 * them out directly or through a request queue. Direct loads go through LoadNamed; asynchronous
 * ones wait in a shared list that LateUpdate serves one at a time, or in one sweep when
 * FlushAllAsyncRequests is set. Sprite loading and instantiation are built on these two routes.
 * Reset drops queue and cache together, and the queue's generation number tells a serving that was
 * waiting at that moment that its request is gone.
 */
#include "runtime/resource/assets_mgr.h"

#include "engine/assets/editor_assets.h"
#include "engine/assets/resource_package.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_loader.h"
#include "runtime/core/engine_setting.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/bundle_mgr.h"

void Drask::Resource::PackageAssetList::Describe(Engine::Class<PackageAssetList, Engine::Component>& type) {
  type.Name("Drask.Resource", "PackageAssetList");
}

void AsyncResItem::Describe(Engine::Class<AsyncResItem, Engine::Object>& type) {
  type.Field<&AsyncResItem::IsDone>("IsDone", Engine::kScripted);
  type.Field<&AsyncResItem::Result>("Result", Engine::kScripted);
  type.Field<&AsyncResItem::RelPath>("RelPath", Engine::kScripted);
  type.Field<&AsyncResItem::DownloadedBytes>("DownloadedBytes", Engine::kScripted);
  type.Field<&AsyncResItem::TotalBytes>("TotalBytes", Engine::kScripted);
  type.Field<&AsyncResItem::Success>("Success", Engine::kScripted);
  type.Property<&AsyncResItem::GetCallback, &AsyncResItem::SetCallback>("Callback");
}

// Scripts see a single callback although the item holds a list; reading gives the first, or an
// empty one.
AsyncResItem::Callback AsyncResItem::GetCallback() const { return Callbacks.empty() ? Callback() : Callbacks.front(); }

// Replaces the whole list, including callbacks that CheckLoading added for other requesters of the
// same path. An empty callback just clears it.
void AsyncResItem::SetCallback(const Callback& callback) {
  Callbacks.clear();
  if (callback) Callbacks.push_back(callback);
}

namespace Drask::Resource {
namespace {

using Bundle::BundleAssetCache;
using Bundle::BundleConfig;
using Bundle::BundleMgr;
using Engine::Ref;

// State behind the static accessors. Both hooks may be empty, so callers test them before calling.
struct AssetsStatics {
  std::function<Ref<Engine::Asset>(const std::string&)> loadMainAssetAtPath;
  std::function<void()> assetsExpireCheck;
  AssetsMgr::AsyncLoadAsset queue;
};

AssetsStatics& Statics() { return Engine::Statics::Get<AssetsStatics>(); }

// True only in the editor with bundle use switched off; an editor with bundles on takes the same
// route as a player.
bool EditorFiles() {
  return Engine::Application::Current().device().IsEditor() && !EngineSetting::Inst()->UsedAssetBundle();
}

// Gives null for a null object and for one whose reflected type does not derive from Asset, so the
// static_cast below is reached only with a matching type.
Ref<Engine::Asset> AsAsset(const Ref<Engine::Object>& o) {
  Engine::Object* p = o.Get();
  if (!p || !p->Type() || !p->Type()->DerivesFrom(&Engine::TypeOf<Engine::Asset>())) return nullptr;
  return Ref<Engine::Asset>(static_cast<Engine::Asset*>(p));
}

// Clears `IsLoading` when the serving that set it ends in any way, unless a
// reset has handed the queue to a later serving meanwhile.
struct ServingGuard {
  AssetsMgr::AsyncLoadAsset& queue;
  uint64_t generation;
  ServingGuard(AssetsMgr::AsyncLoadAsset& q, uint64_t g) : queue(q), generation(g) {}
  ServingGuard(const ServingGuard&) = delete;
  ServingGuard& operator=(const ServingGuard&) = delete;
  ~ServingGuard() {
    // If a serving of generation 3 is waiting when a reset makes it 4, a new serving may already
    // have set the flag. The old guard then sees 3 against 4 and leaves it alone.
    if (queue.generation == generation) queue.IsLoading = false;
  }
};

}  // namespace

// Tried in this order when no extension is given, and the first hit wins: with both x.prefab and
// x.json present, "x" means the prefab.
const char* const AssetsMgr::NormalExtension[16] = {
    ".prefab", ".bytes", ".asset",  ".anim", ".spriteatlas", ".spriteatlasv2", ".txt",           ".csv",
    ".xml",    ".mat",   ".shader", ".mp3",  ".ogg",         ".mp4",           ".renderTexture", ".json"};

// Returned by reference, so the hook is installed by assigning to the result.
std::function<Ref<Engine::Asset>(const std::string&)>& AssetsMgr::LoadMainAssetAtPath() {
  return Statics().loadMainAssetAtPath;
}
std::function<void()>& AssetsMgr::AssetsExpireCheck() { return Statics().assetsExpireCheck; }
AssetsMgr::AsyncLoadAsset& AssetsMgr::resAsyncLoadAsset() { return Statics().queue; }

void AssetsMgr::Describe(Engine::Class<AssetsMgr, SingletonComponent<AssetsMgr>>& type) {
  type.Name("Drask.Resource", "AssetsMgr");
  type.Property<&AssetsMgr::Inst>("Inst");
  type.Field<&AssetsMgr::AutoUnloadUsedAsset>("AutoUnloadUsedAsset");
  type.Field<&AssetsMgr::unloadUsedAssetTimer>("unloadUsedAssetTimer");
  type.Field<&AssetsMgr::FlushAllAsyncRequests>("FlushAllAsyncRequests", Engine::kScripted);
  type.Method<&AssetsMgr::LoadAsset>("LoadAsset").Defaults(std::string());
  type.Method<&AssetsMgr::LoadAssetAsync>("LoadAssetAsync");
  type.Method<&AssetsMgr::LoadUISound>("LoadUISound").Defaults(std::string());
  // LoadSprite is overloaded; Pick selects the form without the atlasTaken output for scripts.
  type.Method<Engine::Pick<Ref<Engine::Sprite>(const std::string&, const std::string&)>(&AssetsMgr::LoadSprite)>(
      "LoadSprite");
  type.Method<&AssetsMgr::LoadSpriteAsync>("LoadSpriteAsync");
  type.Method<&AssetsMgr::Instantiate>("Instantiate");
  type.Method<&AssetsMgr::CustomInstantiate>("CustomInstantiate");
  type.Method<&AssetsMgr::InstantiateObjAsync>("InstantiateObjAsync");
  type.Method<&AssetsMgr::InstantiateAsync>("InstantiateAsync");
  type.Method<&AssetsMgr::GetAssetEditor>("GetAssetEditor");
  type.Method<&AssetsMgr::GetEditorPath>("GetEditorPath");
  type.Method<&AssetsMgr::Reset>("Reset");
  type.Method<&AssetsMgr::UnloadUnusedAssets>("UnloadUnusedAssets");
}

// Lets a second request for a queued path share the first one's item, so the asset is loaded once
// and each callback still runs. Paths must already be lower case, as LoadAssetAsync makes them.
Ref<AsyncResItem> AssetsMgr::AsyncLoadAsset::CheckLoading(const std::string& relPath, const Callback& callback) {
  for (const Ref<AsyncResItem>& item : loadList) {
    if (item->RelPath == relPath) {
      if (callback) item->Callbacks.push_back(callback);
      return item;
    }
  }
  return nullptr;
}

void AssetsMgr::AsyncLoadAsset::Clear() {
  loadList.clear();
  IsLoading = false;
  // Without the new number a Serve still waiting for its bundle would go on to deliver a request
  // that has been dropped. Requests cleared while they wait get no callback, and their IsDone
  // stays false.
  ++generation;
}

void AssetsMgr::AsyncLoadAsset::Remove(const Ref<AsyncResItem>& item) { std::erase(loadList, item); }

// Tries the cache, then editor files, then the bundle. The extension matters only for editor
// files, and nameStrip only for the bundle name.
Ref<Engine::Asset> AssetsMgr::LoadNamed(const std::string& resPath, const std::string& extension, bool nameStrip) {
  const std::string key = Engine::ToLower(resPath);
  // A hit ends the search even when the cached object is no Asset; the result is then null, not a
  // fresh load.
  if (Ref<Engine::Object> cached = BundleAssetCache::Get(key)) return AsAsset(cached);
  // Takes the path in its original case and returns without adding to the cache, so each call in
  // this mode looks the file up again.
  if (EditorFiles()) return GetAssetEditor(resPath, extension);
  const std::string bundleName = BundleConfig::GetBundleName(key, nameStrip, true);
  Ref<Engine::ResourcePackage> bundle = bundleName.empty() ? nullptr : BundleMgr::Load(bundleName, false);
  if (!bundle) {
    Engine::Log::Error("LoadAsset AssetBundle Is Null.\n name:" + key + "\n bundleName：" + bundleName + "\n");
    return nullptr;
  }
  Ref<Engine::Asset> asset = bundle->LoadAsset(BundleConfig::GetAssetName(key));
  // Failures are not cached, so a later call tries the bundle again.
  if (asset) BundleAssetCache::Add(key, asset, bundleName);
  return asset;
}

Ref<Engine::Asset> AssetsMgr::LoadAsset(const std::string& resPath, const std::string& extension) {
  return LoadNamed(resPath, extension, false);
}

Ref<Engine::Asset> AssetsMgr::LoadUISound(const std::string& resPath, const std::string& extension) {
  return LoadNamed(resPath, extension, true);
}

// Sprites are cached under the sprite name alone, exactly as given: neither lower-cased nor joined
// with the atlas name. An entry of another type counts as a miss.
Ref<Engine::Sprite> AssetsMgr::CachedSprite(const std::string& spriteName) {
  const auto& loaded = BundleAssetCache::Loaded();
  auto it = loaded.find(spriteName);
  if (it == loaded.end() || !dynamic_cast<Engine::Sprite*>(it->second->Object.Get())) return nullptr;
  return Ref<Engine::Sprite>(dynamic_cast<Engine::Sprite*>(BundleAssetCache::Get(spriteName).Get()));
}

// A null atlas, or an object that is not an atlas, gives null. A found sprite is cached under its
// own name but tied to the atlas's bundle, since that is where it came from.
Ref<Engine::Sprite> AssetsMgr::TakeSprite(const Ref<Engine::Object>& atlas, const std::string& atlasName,
                                          const std::string& spriteName) {
  auto* spriteAtlas = dynamic_cast<Engine::SpriteAtlas*>(atlas.Get());
  if (!spriteAtlas) return nullptr;
  Ref<Engine::Sprite> sprite = spriteAtlas->GetSprite(spriteName);
  if (sprite)
    BundleAssetCache::Add(spriteName, sprite, BundleConfig::GetBundleName(Engine::ToLower(atlasName), false, true));
  return sprite;
}

Ref<Engine::Sprite> AssetsMgr::LoadSprite(const std::string& atlasName, const std::string& spriteName) {
  bool atlasTaken = false;
  return LoadSprite(atlasName, spriteName, atlasTaken);
}

// atlasTaken tells whether this call obtained the atlas. It is false when the sprite was cached,
// and true even if the atlas turns out not to contain the sprite.
Ref<Engine::Sprite> AssetsMgr::LoadSprite(const std::string& atlasName, const std::string& spriteName,
                                          bool& atlasTaken) {
  atlasTaken = false;
  if (Ref<Engine::Sprite> cached = CachedSprite(spriteName)) return cached;
  Ref<Engine::Asset> atlas = LoadAsset(Engine::ToLower(atlasName), "");
  atlasTaken = static_cast<bool>(atlas);
  return TakeSprite(atlas, atlasName, spriteName);
}

// With a cached sprite the callback runs before this returns; otherwise it runs when the atlas
// request is delivered, with null if atlas or sprite is missing.
void AssetsMgr::LoadSpriteAsync(const std::string& atlasName, const std::string& spriteName,
                                const SpriteCallback& callback) {
  if (Ref<Engine::Sprite> cached = CachedSprite(spriteName)) {
    if (callback) callback(cached);
    return;
  }
  LoadAssetAsync(Engine::ToLower(atlasName),
                 Callback([atlasName, spriteName, callback](const Ref<Engine::Object>& atlas) {
                   Ref<Engine::Sprite> sprite = TakeSprite(atlas, atlasName, spriteName);
                   if (callback) callback(sprite);
                 }));
}

// Returns an item in each case: a finished one for a cached asset, the shared one for a path
// already queued, or a new one. On a cache hit the callback runs before the return, and what it
// throws reaches the caller, unlike in Deliver.
Ref<AsyncResItem> AssetsMgr::LoadAssetAsync(const std::string& resPath, const Callback& callback) {
  const std::string key = Engine::ToLower(resPath);
  if (BundleAssetCache::Contains(key)) {
    Ref<Engine::Object> o = BundleAssetCache::Get(key);
    auto done = Engine::New<AsyncResItem>();
    done->IsDone = true;
    done->Result = o;
    if (callback) callback(o);
    return done;
  }
  AsyncLoadAsset& q = resAsyncLoadAsset();
  if (Ref<AsyncResItem> queued = q.CheckLoading(key, callback)) return queued;
  auto item = Engine::New<AsyncResItem>();
  item->RelPath = key;
  if (callback) item->Callbacks.push_back(callback);
  q.Add(item);
  return item;
}

// Result and IsDone are set first, so a callback that looks at the item finds it complete.
void AssetsMgr::Deliver(const Ref<AsyncResItem>& item, const Ref<Engine::Object>& result) {
  item->Result = result;
  item->IsDone = true;
  // Moved out so that a callback may change the item's list without disturbing this loop.
  const std::vector<Callback> callbacks = std::move(item->Callbacks);
  item->Callbacks.clear();
  for (const Callback& cb : callbacks) {
    // Caught per callback, so one that throws does not keep the others from their result.
    try {
      cb(result);
    } catch (const std::exception& e) {
      Engine::Log::Error("AssetsMgr: a callback for " + item->RelPath + " failed: " + e.what());
    }
  }
}

void AssetsMgr::CheckLoadList(AsyncLoadAsset& q, bool) {
  // One serving at a time. A flush asked for during a serving keeps its flag and happens on the
  // first call after that serving ends.
  if (q.IsLoading || q.loadList.empty()) return;
  if (FlushAllAsyncRequests) {
    FlushAllAsyncRequests = false;
    // Held during the sweep, so a nested call from a callback returns at once instead of starting
    // a second serving.
    q.IsLoading = true;
    ServingGuard guard{q, q.generation};
    // The list is looked at afresh each round, so requests that callbacks add are served in the
    // same sweep.
    while (!q.loadList.empty()) {
      Ref<AsyncResItem> item = q.loadList.front();
      q.loadList.erase(q.loadList.begin());
      Ref<Engine::Asset> asset;
      // A load that throws is logged and delivered as null; the requester still gets an answer and
      // the sweep goes on.
      try {
        asset = LoadAsset(item->RelPath, "");
      } catch (const std::exception& e) {
        Engine::Log::Error("AssetsMgr: loading " + item->RelPath + " failed: " + e.what());
      }
      Deliver(item, asset);
    }
    return;
  }
  q.IsLoading = true;
  // The routine gets the generation of its start, to compare after its wait.
  StartRoutine(Serve(q.generation));
}

Engine::Routine AssetsMgr::Serve(uint64_t generation) {
  AsyncLoadAsset& q = resAsyncLoadAsset();
  // Being a local of the coroutine, the guard also runs when the frame is destroyed during the
  // wait, so the queue does not stay blocked.
  ServingGuard guard{q, generation};
  if (q.loadList.empty()) co_return;
  // The item stays in the list until the load is done, so requests for the same path made during
  // the wait still join it.
  Ref<AsyncResItem> item = q.loadList.front();
  Ref<Engine::Object> result;
  if (!EditorFiles()) {
    const std::string bundleName = BundleConfig::GetBundleName(item->RelPath, false, true);
    if (!bundleName.empty()) co_yield BundleMgr::LoadAsync(bundleName, false);
    if (q.generation != generation) co_return;  // reset meanwhile: the request was dropped
    Ref<Engine::ResourcePackage> bundle;
    if (!bundleName.empty() && BundleMgr::TryGet(bundleName, bundle)) {
      // A direct LoadAsset may have cached the same path during the wait; that object is then used
      // instead of loading again.
      result = BundleAssetCache::Get(item->RelPath);
      if (!result) {
        Ref<Engine::Asset> asset = bundle->LoadAsset(BundleConfig::GetAssetName(item->RelPath));
        if (asset) BundleAssetCache::Add(item->RelPath, asset, bundleName);
        result = asset;
      }
    } else {
      Engine::Log::Error("LoadAsset AssetBundle Is Null.\n name:" + item->RelPath + "\n bundleName：" + bundleName +
                         "\n");
    }
  } else {
    result = GetAssetEditor(item->RelPath, "");
    item->Success = true;
  }
  // Both steps come before Deliver. A callback that asks for the same path again must not join
  // this item, whose callbacks have already been taken, and the queue is free even while callbacks
  // run.
  q.Remove(item);
  q.IsLoading = false;
  Deliver(item, result);
}

void AssetsMgr::LateUpdate() { CheckLoadList(resAsyncLoadAsset(), true); }

void AssetsMgr::Update() {
  if (!AutoUnloadUsedAsset) return;
  _unloadUsedAssetTimer += static_cast<float>(Engine::Application::Current().clock().deltaTime);
  if (_unloadUsedAssetTimer >= unloadUsedAssetTimer) {
    UnloadUnusedAssets();
    _unloadUsedAssetTimer = 0;
  }
}

void AssetsMgr::UnloadUnusedAssets() {
  // The first parentheses fetch the hook and the second call it. It runs before the two sweeps, so
  // references it lets go no longer hold anything when they start.
  if (AssetsExpireCheck()) AssetsExpireCheck()();
  Engine::ResourcePackage::UnloadUnusedAssets();
  Engine::Resources::UnloadUnused();
}

// The installed hooks, the unload timer and a pending FlushAllAsyncRequests are left as they are.
void AssetsMgr::Reset() {
  resAsyncLoadAsset().Clear();
  BundleAssetCache::Clear();
}

// A prefab is copied from its root object, a scene object directly. Null and other types give
// null, as dynamic_cast passes null through.
Engine::SceneObject* AssetsMgr::CustomInstantiate(Engine::Object* obj) {
  if (auto* prefab = dynamic_cast<Engine::PrefabAsset*>(obj)) return Engine::Instantiate(prefab->root());
  if (auto* so = dynamic_cast<Engine::SceneObject*>(obj)) return Engine::Instantiate(so);
  return nullptr;
}

Engine::SceneObject* AssetsMgr::Instantiate(const std::string& path) {
  Ref<Engine::Asset> asset = LoadAsset(path, "");
  return asset ? CustomInstantiate(asset.Get()) : nullptr;
}

void AssetsMgr::InstantiateObjAsync(const std::string& path, const InstantiateCallback& callback,
                                    const std::string& id) {
  LoadAssetAsync(path, [this, callback, id](const Ref<Engine::Object>& o) {
    // With no callback nobody would receive the copy, so none is made, though the asset has been
    // loaded. When loading failed, the callback still runs with null and the id.
    if (!callback) return;
    callback(o ? CustomInstantiate(o.Get()) : nullptr, id);
  });
}

void AssetsMgr::InstantiateAsync(const std::string& path, const InstantiateCallback& callback,
                                 const std::string& callbackObj) {
  InstantiateObjAsync(path, callback, callbackObj);
}

// Returns an empty string when nothing matches. A file missing under the given extension is not
// the end: the search by bare name follows in that case too.
std::string AssetsMgr::GetEditorPath(const std::string& fileName, const std::string& extension) {
  const std::filesystem::path root(Engine::Application::Current().device().dataPath);
  const std::string base = std::string(BundleConfig::BaseDir) + "/" + fileName;
  // The listed extensions carry their dot, while a given one comes without it: "png" is looked up
  // as base + ".png".
  if (extension.empty()) {
    for (const char* e : NormalExtension)
      if (auto f = Engine::EditorAssets::FindIgnoringCase(root, base + e)) return f->generic_string();
  } else if (auto f = Engine::EditorAssets::FindIgnoringCase(root, base + "." + extension)) {
    return f->generic_string();
  }
  // The last resort: any file of that name without regard to case or extension.
  if (auto f = Engine::EditorAssets::FindWithoutExtension(root / BundleConfig::BaseDir, fileName))
    return f->generic_string();
  return "";
}

Ref<Engine::Asset> AssetsMgr::GetAssetEditor(const std::string& resPath, const std::string& extension) {
  const std::string path = GetEditorPath(resPath, extension);
  if (path.empty()) {
    Engine::Log::Error("GetAssetEditor 获取资源失败 " + resPath + "，" + extension);
    return nullptr;
  }
  // With no loader installed the result is null, reported like a failed load.
  Ref<Engine::Asset> o = LoadMainAssetAtPath() ? LoadMainAssetAtPath()(path) : nullptr;
  if (!o) Engine::Log::Error("资源加载失败");
  return o;
}

}  // namespace Drask::Resource

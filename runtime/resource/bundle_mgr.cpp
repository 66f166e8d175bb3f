#include "runtime/resource/bundle_mgr.h"

#include <algorithm>
#include <ctime>

#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/file_utils.h"
#include "runtime/resource/res_path_mgr.h"

namespace Drask::Resource::Bundle {
namespace {

using Engine::PackageLoadRequest;
using Engine::Ref;
using Engine::ResourcePackage;

struct MgrState {
  std::map<std::string, Ref<BundleRefInfo>> bundleRefs;
  std::map<std::string, Ref<ResourcePackage>> loadedBundles;
  std::map<std::string, Ref<PackageLoadRequest>> loadedRequests;
  std::map<std::string, Ref<PackageLoadRequest>> loadedTasks;
  // The dependencies that each package's loads have retained, one entry a
  // reference; its last release gives back exactly these. A dependency that
  // already holds the package, directly or further down, is not retained
  // again, so the holds never form a circle, whichever road loaded them.
  std::map<std::string, std::vector<std::string>> holds;
  // Counts the resets: a routine that outlives one leaves the state alone.
  uint64_t generation = 0;
  Ref<ResourcePackage> mainPackage;
  Ref<Engine::PackageManifest> manifest;
  std::map<std::string, Ref<BundleAsset>> cache;
};

MgrState& State() { return Engine::Statics::Get<MgrState>(); }

// Seconds since 1970 for the `UsedAt` records, which nothing reads back: the
// coarse clock is exact to a few milliseconds and costs a fraction of the
// precise one, and it is read on every cache hit.
int64_t Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) + (ts.tv_nsec >= 500'000'000 ? 1 : 0);
}

bool InEditor() { return Engine::Application::Current().device().IsEditor(); }

std::string StreamingFile(const std::string& relFile) {
  return Engine::Application::Current().device().streamingAssetsPath + "/" + relFile;
}

}  // namespace

void BundleAsset::Describe(Engine::Class<BundleAsset, Engine::Object>& type) {
  type.Field<&BundleAsset::RelPath>("RelPath", Engine::kScripted);
  type.Field<&BundleAsset::BundlePath>("BundlePath", Engine::kScripted);
  type.Field<&BundleAsset::Object>("Object", Engine::kScripted);
  type.Field<&BundleAsset::UsedAt>("UsedAt", Engine::kScripted);
  type.Field<&BundleAsset::RefCount>("RefCount", Engine::kScripted);
  type.Method<&BundleAsset::Del>("Del");
}

void BundleAsset::Del() { BundleAssetCache::Del(RelPath); }

void BundleRefInfo::Describe(Engine::Class<BundleRefInfo, Engine::Object>& type) {
  type.Field<&BundleRefInfo::RelPath>("RelPath", Engine::kScripted);
  type.Field<&BundleRefInfo::RefCount>("RefCount", Engine::kScripted);
  type.Field<&BundleRefInfo::UsedAt>("UsedAt", Engine::kScripted);
}

void BundleMgr::Describe(Engine::Class<BundleMgr>& type) {
  type.Method<&BundleMgr::Init>("Init");
  type.Method<&BundleMgr::LoadBundleFromFile>("LoadBundleFromFile");
  type.Method<&BundleMgr::Load>("Load");
  type.Method<&BundleMgr::LoadAsyncRoutine>("LoadAsync");
  type.Method<&BundleMgr::TryGet>("TryGet");
  type.Method<&BundleMgr::Release>("Release");
  type.Method<&BundleMgr::UnloadBundle>("UnloadBundle");
  type.Method<&BundleMgr::GetDependencies>("GetDependencies");
  type.Method<&BundleMgr::RefCountOf>("RefCountOf");
  type.Method<&BundleMgr::LoadedBundleNames>("LoadedBundleNames");
  type.Method<&BundleMgr::Reset>("Reset");
}

void BundleMgr::Init() {
  if (!EngineSetting::Inst()->UsedAssetBundle()) return;
  MgrState& s = State();
  if (s.mainPackage && !s.mainPackage->IsUnloaded()) return;
  s.mainPackage = LoadBundleFromFile(ResPathMgr::BundlePlatformName());
  s.manifest = nullptr;
  if (!s.mainPackage) return;
  Ref<Engine::Asset> m = s.mainPackage->LoadAsset("AssetBundleManifest");
  s.manifest = Ref<Engine::PackageManifest>(dynamic_cast<Engine::PackageManifest*>(m.Get()));
  if (!s.manifest)
    Engine::Log::Error("BundleMgr.Init: the package " + ResPathMgr::BundlePlatformName() + " holds no manifest");
}

bool BundleMgr::HasManifest() { return static_cast<bool>(State().manifest); }

Ref<ResourcePackage> BundleMgr::LoadBundleFromFile(const std::string& relPath) {
  MgrState& s = State();
  const auto offset = static_cast<uint64_t>(Utils::FileUtils::FileOffset(relPath));
  const std::string relFile = ResPathMgr::BundlePathRelative() + relPath;
  if (InEditor() && !EngineSetting::Inst()->OpenGameUpdate()) {
    if (auto it = s.loadedBundles.find(relPath); it != s.loadedBundles.end()) return it->second;
    return ResourcePackage::Open(StreamingFile(relFile), 0, offset);
  }
  const std::string full = ResPathMgr::GetResourceFullPath(relFile);
  if (full.empty()) {
    Engine::Log::Error("LoadBundleFromFile 文件加载失败，" + relPath);
    return nullptr;
  }
  if (auto it = s.loadedBundles.find(relPath); it != s.loadedBundles.end()) return it->second;
  return ResourcePackage::Open(full, 0, offset);
}

Ref<ResourcePackage> BundleMgr::Load(const std::string& relPath, bool isDeep) {
  MgrState& s = State();
  if (auto it = s.loadedBundles.find(relPath); it != s.loadedBundles.end()) {
    if (isDeep) Retain(relPath);
    return it->second;
  }
  Ref<ResourcePackage> bundle;
  if (auto it = s.loadedRequests.find(relPath); it != s.loadedRequests.end()) {
    // Asking the request finishes its file at once. The package is recorded
    // and its dependencies loaded here, as for any other load; the routine
    // that owns the request finds it recorded when it resumes. A package
    // that a release has unloaded since is opened anew below.
    bundle = Ref<PackageLoadRequest>(it->second)->assetBundle();
    if (bundle && bundle->IsUnloaded()) bundle = nullptr;
  }
  if (!bundle) bundle = LoadBundleFromFile(relPath);
  if (!bundle) return nullptr;
  if (!s.loadedBundles.contains(relPath)) {
    s.loadedBundles[relPath] = bundle;
    if (isDeep) Retain(relPath);
  }
  LoadDependencies(relPath);
  return bundle;
}

Ref<Engine::Enumerator> BundleMgr::LoadAsyncRoutine(const std::string& relPath, bool isDeep) {
  return LoadAsync(relPath, isDeep).Start();
}

Engine::Routine BundleMgr::LoadAsync(std::string relPath, bool isDeep) {
  return LoadAsyncOn(std::move(relPath), isDeep, {});
}

namespace {

// Whether `from` holds `to`, directly or through the packages it holds.
bool HoldsOn(const std::string& from, const std::string& to) {
  const auto& holds = State().holds;
  std::vector<std::string> todo{from};
  std::set<std::string> seen;
  while (!todo.empty()) {
    const std::string at = std::move(todo.back());
    todo.pop_back();
    if (!seen.insert(at).second) continue;
    auto it = holds.find(at);
    if (it == holds.end()) continue;
    for (const std::string& held : it->second) {
      if (held == to) return true;
      todo.push_back(held);
    }
  }
  return false;
}

// Whether `holder` may hold `dep`: not itself, nor a package that already
// holds it.
bool MayHold(const std::string& holder, const std::string& dep) { return dep != holder && !HoldsOn(dep, holder); }

void DropHold(const std::string& holder, const std::string& dep) {
  auto& holds = State().holds;
  auto it = holds.find(holder);
  if (it == holds.end()) return;
  auto at = std::find(it->second.rbegin(), it->second.rend(), dep);
  if (at != it->second.rend()) it->second.erase(std::next(at).base());
}

}  // namespace

// The reference of a deep load: on behalf of `holder` (a package whose
// dependencies are loading) unless that would close a circle, else the
// caller's own.
void BundleMgr::TakeHold(const std::string& relPath, const std::string& holder) {
  if (!holder.empty()) {
    if (!MayHold(holder, relPath)) return;
    State().holds[holder].push_back(relPath);
  }
  Retain(relPath);
}

Engine::Routine BundleMgr::LoadAsyncOn(std::string relPath, bool isDeep, std::string holder) {
  if (State().loadedBundles.contains(relPath)) {
    if (isDeep) TakeHold(relPath, holder);
    co_return;
  }
  const uint64_t generation = State().generation;
  if (State().loadedTasks.contains(relPath)) {
    while (State().loadedTasks.contains(relPath)) co_yield nullptr;
    if (State().generation != generation) co_return;
    if (State().loadedBundles.contains(relPath) && isDeep) TakeHold(relPath, holder);
    co_return;
  }
  const std::string relFile = ResPathMgr::BundlePathRelative() + relPath;
  std::string full;
  if (InEditor() && EngineSetting::Inst()->UsedAssetBundle()) {
    full = StreamingFile(relFile);
  } else {
    full = ResPathMgr::GetResourceFullPath(relFile);
    if (full.empty()) co_return;
  }
  Ref<PackageLoadRequest> request =
      ResourcePackage::OpenAsync(full, 0, static_cast<uint64_t>(Utils::FileUtils::FileOffset(relPath)));
  State().loadedRequests[relPath] = request;
  State().loadedTasks[relPath] = request;
  // At least until the next frame, however fast the file opens, so that the
  // request is in flight for whatever else runs in this one.
  do {
    co_yield nullptr;
  } while (!request->isDone());
  // The entries under the name are this routine's unless a reset has handed
  // them to whoever asked since.
  auto endTask = [&relPath, &request] {
    MgrState& st = State();
    if (auto it = st.loadedTasks.find(relPath); it != st.loadedTasks.end() && it->second == request)
      st.loadedTasks.erase(it);
  };
  MgrState& s = State();
  if (auto it = s.loadedRequests.find(relPath); it != s.loadedRequests.end() && it->second == request)
    s.loadedRequests.erase(it);
  Ref<ResourcePackage> bundle = request->assetBundle();
  if (s.generation != generation || !bundle) {
    endTask();  // a reset unloaded the package meanwhile, or the file did not load
    co_return;
  }
  if (s.loadedBundles.contains(relPath)) {
    // A synchronous load took the package from the request meanwhile and
    // loaded its dependencies; only this load's own reference is left.
    endTask();
    if (isDeep) TakeHold(relPath, holder);
    co_return;
  }
  if (bundle->IsUnloaded()) {
    // Taken by a synchronous load and unloaded again by a release: open anew.
    endTask();
    if (!isDeep) {
      Load(relPath, false);
    } else if (holder.empty()) {
      Load(relPath, true);
    } else if (MayHold(holder, relPath)) {
      State().holds[holder].push_back(relPath);
      if (!Load(relPath, true)) DropHold(holder, relPath);
    }
    co_return;
  }
  s.loadedBundles[relPath] = bundle;
  if (isDeep) TakeHold(relPath, holder);
  co_yield LoadDependenciesAsync(relPath);
  endTask();
}

bool BundleMgr::TryGet(const std::string& relPath, Ref<ResourcePackage>& bundle) {
  MgrState& s = State();
  auto it = s.loadedBundles.find(relPath);
  if (it == s.loadedBundles.end()) {
    bundle = nullptr;
    return false;
  }
  bundle = it->second;
  return true;
}

bool BundleMgr::TryGetLoaded(const std::string& relPath) { return State().loadedBundles.contains(relPath); }

void BundleMgr::Retain(const std::string& relPath, const Ref<BundleAsset>& asset) { RetainAt(relPath, asset, Now()); }

void BundleMgr::RetainAt(const std::string& relPath, const Ref<BundleAsset>& asset, int64_t now) {
  MgrState& s = State();
  Ref<BundleRefInfo>& info = s.bundleRefs[relPath];
  if (!info) {
    info = Engine::New<BundleRefInfo>();
    info->RelPath = relPath;
    info->RefCount = 1;
  } else {
    ++info->RefCount;
  }
  info->UsedAt = now;
  if (asset) info->AssetsSet.insert(asset);
}

void BundleMgr::Release(const std::string& relPath) {
  MgrState& s = State();
  auto it = s.bundleRefs.find(relPath);
  if (it == s.bundleRefs.end()) {
    Engine::Log::Error("Release 失败：文件不存在 " + relPath);
    return;
  }
  if (it->second->RefCount == 0) {
    Engine::Log::Error("Release 失败：文件引用计数小于1 " + relPath);
    return;
  }
  if (--it->second->RefCount == 0) {
    UnloadBundle(relPath);
    ReleaseDependencies(relPath);
  }
}

void BundleMgr::ReleaseDependencies(const std::string& relPath) {
  MgrState& s = State();
  auto it = s.holds.find(relPath);
  if (it == s.holds.end()) return;
  const std::vector<std::string> held = std::move(it->second);
  s.holds.erase(it);
  for (const std::string& dep : held) {
    auto ref = s.bundleRefs.find(dep);
    if (ref == s.bundleRefs.end() || ref->second->RefCount == 0) continue;
    if (--ref->second->RefCount == 0) {
      UnloadBundle(dep);
      ReleaseDependencies(dep);
    }
  }
}

void BundleMgr::UnloadBundle(const std::string& relPath) {
  MgrState& s = State();
  if (auto info = s.bundleRefs.find(relPath); info != s.bundleRefs.end()) {
    const std::set<Ref<BundleAsset>, ByAddress> assets = info->second->AssetsSet;
    for (const Ref<BundleAsset>& a : assets) {
      auto c = s.cache.find(a->RelPath);
      if (c != s.cache.end() && c->second == a) s.cache.erase(c);
    }
  }
  if (auto it = s.loadedBundles.find(relPath); it != s.loadedBundles.end()) {
    Ref<ResourcePackage> bundle = it->second;
    s.loadedBundles.erase(it);
    s.bundleRefs.erase(relPath);
    bundle->Unload(true);
  }
}

std::vector<std::string> BundleMgr::GetDependencies(const std::string& relPath) {
  MgrState& s = State();
  if (!s.manifest) return {};
  return s.manifest->GetAllDependencies(Engine::ToLower(relPath));
}

void BundleMgr::LoadDependencies(const std::string& relPath) {
  for (const std::string& dep : GetDependencies(relPath)) {
    if (!MayHold(relPath, dep)) continue;
    // Held before it loads, so that its own dependencies see the hold.
    State().holds[relPath].push_back(dep);
    if (!Load(dep, true)) DropHold(relPath, dep);
  }
}

Engine::Routine BundleMgr::LoadDependenciesAsync(std::string relPath) {
  const uint64_t generation = State().generation;
  for (const std::string& dep : GetDependencies(relPath)) {
    if (State().generation != generation) co_return;
    if (!MayHold(relPath, dep)) continue;
    co_yield LoadAsyncOn(dep, true, relPath);
  }
}

void BundleMgr::Reset() {
  MgrState& s = State();
  for (auto& [name, request] : s.loadedRequests) {
    if (request->isDone())
      if (Ref<ResourcePackage> b = request->assetBundle()) b->Unload(true);
  }
  s.mainPackage = nullptr;
  s.manifest = nullptr;
  s.bundleRefs.clear();
  s.loadedBundles.clear();
  s.loadedRequests.clear();
  s.holds.clear();
  ++s.generation;
}

std::map<std::string, Ref<BundleRefInfo>>& BundleMgr::BundleRefInfos() { return State().bundleRefs; }

uint32_t BundleMgr::RefCountOf(const std::string& relPath) {
  auto& refs = State().bundleRefs;
  auto it = refs.find(relPath);
  return it == refs.end() ? 0 : it->second->RefCount;
}

std::vector<std::string> BundleMgr::LoadedBundleNames() {
  std::vector<std::string> names;
  for (const auto& e : State().loadedBundles) names.push_back(e.first);
  return names;
}

// ---- the asset cache

void BundleAssetCache::Describe(Engine::Class<BundleAssetCache>& type) {
  type.Method<&BundleAssetCache::Get>("Get");
  type.Method<&BundleAssetCache::Release>("Release");
  type.Method<&BundleAssetCache::Contains>("Contains");
  type.Method<&BundleAssetCache::RefCountOf>("RefCountOf");
}

void BundleAssetCache::Add(const std::string& relPath, const Ref<Engine::Object>& obj, const std::string& bundlePath) {
  auto entry = Engine::New<BundleAsset>();
  entry->RelPath = relPath;
  entry->BundlePath = bundlePath.empty() ? relPath : bundlePath;
  entry->RefCount = 1;
  entry->Object = obj;
  entry->UsedAt = Now();
  State().cache[relPath] = entry;
  BundleMgr::Retain(entry->BundlePath, entry);
}

Ref<Engine::Object> BundleAssetCache::Get(const std::string& relPath) {
  MgrState& s = State();
  auto it = s.cache.find(relPath);
  if (it == s.cache.end()) return nullptr;
  BundleAsset& entry = *it->second;
  ++entry.RefCount;
  entry.UsedAt = Now();
  BundleMgr::RetainAt(entry.BundlePath, it->second, entry.UsedAt);
  return entry.Object;
}

bool BundleAssetCache::Release(const std::string& relPath) {
  MgrState& s = State();
  auto it = s.cache.find(relPath);
  if (it == s.cache.end() || it->second->RefCount == 0) return false;
  Ref<BundleAsset> entry = it->second;
  if (--entry->RefCount == 0) s.cache.erase(it);
  BundleMgr::Release(entry->BundlePath);
  return true;
}

void BundleAssetCache::Del(const std::string& relPath) { State().cache.erase(relPath); }
bool BundleAssetCache::Contains(const std::string& relPath) { return State().cache.contains(relPath); }
void BundleAssetCache::Clear() { State().cache.clear(); }
const std::map<std::string, Ref<BundleAsset>>& BundleAssetCache::Loaded() { return State().cache; }

uint32_t BundleAssetCache::RefCountOf(const std::string& relPath) {
  auto& c = State().cache;
  auto it = c.find(relPath);
  return it == c.end() ? 0 : it->second->RefCount;
}

}  // namespace Drask::Resource::Bundle

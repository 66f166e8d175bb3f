/*
 * Runs a scene switch in two halves that meet only in the manager's fields. `Load` resets those
 * fields and starts the `Switch` routine, which opens the loading scene. The `SceneLoader` there
 * reads `CurSceneName` and puts the operation of the target's load into `CurOpration`. From then
 * on `Update` copies that operation's state every frame and drops it when it ends. Both halves
 * branch on `UsedAssetBundle`: scenes come from a package or are opened by bare name.
 */
#include "runtime/resource/scene_manager.h"

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "engine/scene/scene.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/engine_utils.h"
#include "runtime/resource/resource_manager.h"

namespace Drask::Resource::Scenes {

namespace {

struct Hooks {
  std::function<void()> scriptCollector;
};

// The script environment's full collection and tick, then the system's own heap.
void CollectHeaps() {
  // The test is needed because calling an empty `std::function` throws.
  if (const auto& collect = Engine::Statics::Get<Hooks>().scriptCollector) collect();
  Utils::EngineUtils::HeapGc();
}

double RealTime() { return Engine::Application::Current().clock().realtimeSinceStartup; }

}  // namespace

// Returns the stored slot itself, so assigning to the result installs the collector.
std::function<void()>& SceneManager::ScriptCollector() { return Engine::Statics::Get<Hooks>().scriptCollector; }

void SceneManager::Describe(Engine::Class<SceneManager, SingletonComponent<SceneManager>>& type) {
  type.Name("Drask.Resource.Scenes", "SceneManager");
  type.Property<&SceneManager::Inst>("Inst");
  type.Field<&SceneManager::CurOpration>("CurOpration", Engine::kScripted);
  type.Field<&SceneManager::Progress>("Progress", Engine::kScripted);
  type.Field<&SceneManager::IsDone>("IsDone", Engine::kScripted);
  type.Field<&SceneManager::CurSceneName>("CurSceneName", Engine::kScripted);
  type.Method<&SceneManager::Load>("Load");
  type.Method<&SceneManager::Awake>("Awake");
  type.Method<&SceneManager::Update>("Update");
}

void SceneManager::Awake() {
  // The subscription ends with the component.
  Listen(Engine::SceneLoading::SceneLoaded().Add([this](Engine::Scene* scene) { OnSceneLoaded(scene); }));
}

Engine::Ref<Engine::AsyncOperation> SceneManager::Load(const std::string& sceneName) {
  Progress = 0;
  IsDone = false;
  // Drops the operation of an earlier switch, so `Update` cannot copy its state over the values
  // just reset.
  CurOpration = nullptr;
  // Must stay in place until `SceneLoader::Start` reads it; a second `Load` before that changes
  // the target.
  CurSceneName = sceneName;
  StartRoutine(Switch(Engine::Handle<SceneManager>(this)));
  return CurOpration;
}

// Static, with a handle in place of `this`, because the manager can be destroyed while the routine
// is suspended.
Engine::Routine SceneManager::Switch(Engine::Handle<SceneManager> self) {
  // Free what can be freed before the next scene is read.
  CollectHeaps();
  co_yield Engine::WaitForFixedUpdate();
  co_yield Engine::WaitForFixedUpdate();
  CollectHeaps();
  const std::string loading = kLoadingScene;
  Engine::Log::Info("开始加载场景：" + loading);
  if (!self) co_return;
  self->loadSt = static_cast<float>(RealTime());
  if (EngineSetting::Inst()->UsedAssetBundle()) {
    Engine::Ref<Engine::ResourcePackage> package = ResourceManager::Load(loading, false);
    // After this error no target load follows: `CurOpration` stays null and `IsDone` stays false.
    if (!package || !package->isStreamedSceneAssetBundle()) {
      Engine::Log::Error("Bundle 场景加载失败：" + loading);
    } else {
      // This operation is not stored, so `Progress` stays 0 until the target's own load begins.
      Engine::SceneLoading::LoadSceneAsync(package->GetAllScenePaths().front());
    }
  } else {
    Engine::SceneLoading::LoadSceneAsync("Loading");
  }
  co_yield nullptr;
}

void SceneManager::Update() {
  if (!CurOpration) return;
  // Tested before the copying below, which would report a failed load as done.
  if (CurOpration->isDone() && !CurOpration->succeeded()) {
    // As in package mode, a target that could not be loaded leaves the switch
    // undone; the engine's line above says why.
    Engine::Log::Error("SceneManager: the scene Scenes/" + CurSceneName + " could not be loaded");
    CurOpration = nullptr;
    return;
  }
  Progress = CurOpration->progress();
  IsDone = CurOpration->isDone();
  // Dropped only after the final values are copied, so they stay readable until the next `Load`.
  if (IsDone) CurOpration = nullptr;
}

// Runs for the loading scene and for the target, both measured from `loadSt`: with a start at
// 12.0, scenes loaded at 12.5 and 15.0 log 0.5 and 3.0.
void SceneManager::OnSceneLoaded(Engine::Scene* scene) {
  const auto elapsed = static_cast<float>(RealTime() - loadSt);
  Engine::Log::Info(Engine::Format("场景加载成功! : {0},耗时：{1}", {scene->name(), elapsed}));
}

// ---- SceneLoader

void SceneLoader::Describe(Engine::Class<SceneLoader, Engine::Component>& type) {
  type.Name("Drask.Resource.Scenes", "SceneLoader");
}

void SceneLoader::Start() {
  // The loading scene has replaced the earlier ones by now, so assets that only they used can go
  // before the target is read.
  Utils::EngineUtils::ResourcesUnloadUnusedAssets();
  Utils::EngineUtils::HeapGc();
  SceneManager* manager = SceneManager::Inst();
  const std::string scene = manager->CurSceneName;
  Engine::Log::Info("开始加载场景：Scenes/" + scene);
  if (EngineSetting::Inst()->UsedAssetBundle()) {
    // The name is captured by value because the callback can outlive this call.
    ResourceManager::LoadAsync(
        "Scenes/" + scene, [scene](const Engine::Ref<Engine::ResourcePackage>& package) { Deliver(scene, package); });
    return;
  }
  // Opens by the last path segment: "World/Map1" becomes "Map1", and a name without a slash is
  // used whole.
  const size_t slash = scene.rfind('/');
  manager->CurOpration =
      Engine::SceneLoading::LoadSceneAsync(slash == std::string::npos ? scene : scene.substr(slash + 1));
}

void SceneLoader::Deliver(const std::string& scene, const Engine::Ref<Engine::ResourcePackage>& package) {
  if (!package || !package->isStreamedSceneAssetBundle()) {
    Engine::Log::Error("Bundle 场景加载失败：Scenes/" + scene);
    return;
  }
  // Package entries are lower-case resource paths, so the request is compared in lower case too.
  const std::vector<std::string> paths = package->GetAllScenePaths();
  const std::string wanted = Engine::ToLower(scene);
  // The first path stands in when none contains the wanted name. Otherwise the first match wins:
  // "World/Map1" is sought as "world/map1".
  std::string chosen = paths.front();
  for (const std::string& path : paths) {
    if (path.find(wanted) != std::string::npos) {
      chosen = path;
      break;
    }
  }
  SceneManager::Inst()->CurOpration = Engine::SceneLoading::LoadSceneAsync(chosen);
}

}  // namespace Drask::Resource::Scenes

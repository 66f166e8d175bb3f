#pragma once
// Scene switching for scripts. Every switch passes through the small scene
// "Loading": the manager cleans the script and system heaps, replaces the
// open scenes with "Loading", and the `SceneLoader` inside it loads the
// target scene asynchronously (from its resource package in package mode).
// Meanwhile the manager copies the load's progress every frame, so scripts
// follow the switch through `Progress` and `IsDone`; `Load` itself returns
// no operation. Each scene the engine loads is logged with the time since the
// switch began. Main thread only.

#include <functional>
#include <string>

#include "engine/assets/resource_package.h"
#include "engine/scene/scene_loading.h"
#include "runtime/core/singleton.h"

namespace Drask::Resource::Scenes {

class SceneManager : public SingletonComponent<SceneManager> {
 public:
  static void Describe(Engine::Class<SceneManager, SingletonComponent<SceneManager>>& type);

  // The resource path of the loading scene.
  static constexpr const char* kLoadingScene = "Scenes/Loading/Loading";

  Engine::Ref<Engine::AsyncOperation> CurOpration;  // the target's load while it runs
  float Progress = 0;
  bool IsDone = false;
  std::string CurSceneName;  // below "Scenes/", without extension ("World/Map1")
  float loadSt = 0;          // real time since start-up when the switch began

  // Starts a switch; none, since the target's load starts later.
  Engine::Ref<Engine::AsyncOperation> Load(const std::string& sceneName);

  // A full collection of the script environment and its maintenance tick;
  // set by the script host, skipped while unset.
  static std::function<void()>& ScriptCollector();

 protected:
  void Awake() override;
  void Update() override;

 private:
  static Engine::Routine Switch(Engine::Handle<SceneManager> self);
  void OnSceneLoaded(Engine::Scene* scene);
};

// In the loading scene: when it first runs, loads the scene that the manager was asked for.
class SceneLoader : public Engine::Component {
 public:
  static void Describe(Engine::Class<SceneLoader, Engine::Component>& type);

 protected:
  void Start() override;

 private:
  static void Deliver(const std::string& scene, const Engine::Ref<Engine::ResourcePackage>& package);
};

}  // namespace Drask::Resource::Scenes

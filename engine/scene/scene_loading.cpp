/*
 * Queues scene loads and moves each one forward a stage per frame. `LoadSceneAsync` puts a request
 * in the shared `LoadingState` and hands back its operation; `StepLoads`, hooked into the
 * Completions phase by the first request, turns the request into a source through `Find` and in a
 * later step unloads the open scenes and fills a new one. The operation reports 0.5 between the
 * two stages, and `Complete` ends it.
 */
#include "engine/scene/scene_loading.h"

#include <filesystem>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"

namespace Engine {

namespace {

struct Load {
  Ref<AsyncOperation> operation;
  std::string request;
  std::optional<SceneSource> source;
  int stage = 0;  // 0: to be found, 1: to be built
};

struct LoadingState {
  Event<Scene*> loaded;
  SceneLoading::PackagedScenes packaged;
  std::vector<Load> loads;
  bool installed = false;
};

LoadingState& State() { return Statics::Get<LoadingState>(); }

void Finish(Load& load, bool success) { load.operation->Complete(success); }

// One stage of every load that was in flight when the frame began; loads
// started meanwhile wait for the next frame.
void StepLoads() {
  LoadingState& s = State();
  std::vector<Load> loads;
  // The list is swapped out first, so a callback that starts another load appends to `s.loads`
  // without disturbing this loop.
  loads.swap(s.loads);
  std::vector<Load> still;
  for (Load& load : loads) {
    if (load.stage == 0) {
      load.source = SceneLoading::Find(load.request);
      if (!load.source) {
        Log::Error("Scene '" + load.request + "' couldn't be loaded: it is not known to the build");
        Finish(load, false);
        continue;
      }
      load.stage = 1;
      load.operation->Report(0.5f);
      still.push_back(std::move(load));
      continue;
    }
    if (!load.source) continue;  // found in the stage before
    const SceneSource& source = *load.source;
    Application& app = Application::Current();
    for (Scene* open : app.LoadedScenes()) app.UnloadScene(open);
    Scene* scene = app.CreateScene(source.name, source.path);
    app.SetActiveScene(scene);
    bool built = true;
    try {
      source.fill(*scene);
    } catch (const std::exception& e) {
      // The load ends as failed without raising `SceneLoaded`; the new scene stays active, and the
      // loop goes on.
      Log::Error("Scene '" + load.request + "' couldn't be loaded: " + e.what());
      built = false;
    }
    if (built) s.loaded.Raise(scene);
    Finish(load, built);
  }
  // Loads started by the callbacks above come after the ones still going.
  for (Load& l : s.loads) still.push_back(std::move(l));
  s.loads = std::move(still);
}

}  // namespace

void AsyncOperation::Complete(bool success) {
  // A second call changes nothing, so `completed` is raised once; the fields are set before it so
  // that handlers read the final result.
  if (done_) return;
  progress_ = 1;
  done_ = true;
  succeeded_ = success;
  Ref<AsyncOperation> keep(this);  // a handler may drop the last reference
  completed.Raise(this);
}

void AsyncOperation::Describe(Class<AsyncOperation, Object>& type) {
  type.Name("Engine", "AsyncOperation");
  type.Property<&AsyncOperation::progress>("progress");
  type.Property<&AsyncOperation::isDone>("isDone");
  type.Property<&AsyncOperation::succeeded>("succeeded");
  type.Event<&AsyncOperation::completed>("completed");
}

Ref<AsyncOperation> SceneLoading::LoadSceneAsync(const std::string& nameOrPath) {
  LoadingState& s = State();
  // The step is registered once; a second registration would run two stages in one frame.
  if (!s.installed) {
    s.installed = true;
    Application::Current().Phase(FramePhase::Completions).Add(&StepLoads);
  }
  auto operation = New<AsyncOperation>();
  s.loads.push_back(Load{operation, nameOrPath, std::nullopt, 0});
  return operation;
}

Event<Scene*>& SceneLoading::SceneLoaded() { return State().loaded; }

SceneLoading::PackagedScenes& SceneLoading::Packaged() { return State().packaged; }

// Loads being stepped have been swapped out of the list, so a callback asking in mid-step counts
// only those queued since.
size_t SceneLoading::Pending() { return State().loads.size(); }

std::optional<SceneSource> SceneLoading::Find(const std::string& nameOrPath) {
  if (const PackagedScenes& packaged = State().packaged) {
    if (std::optional<SceneSource> found = packaged(nameOrPath)) return found;
  }
  std::optional<std::filesystem::path> file;
  Application& app = Application::Current();
  if (app.sceneResolver) file = app.sceneResolver(nameOrPath);
  std::error_code ec;
  // The error_code overload reports a failed file check as false instead of throwing.
  if (!file && !nameOrPath.empty() && std::filesystem::is_regular_file(nameOrPath, ec))
    file = std::filesystem::path(nameOrPath);
  if (!file) return std::nullopt;
  std::filesystem::path path = *file;
  // The lambda holds its own copy of the path because it runs in a later step. A file
  // `maps/Town.scene` gives the name `Town`.
  return SceneSource{path.stem().string(), path.string(), [path](Scene& scene) { SceneLoader::LoadInto(path, scene); }};
}

}  // namespace Engine

#pragma once
// The Application: one running game. It owns the static slots of every class
// (so destroying it leaves nothing behind), the object table, the scenes, the
// clock, the device and the frame loop.
//
// A frame: input; fixed steps of `fixedDeltaTime`; completions from other
// threads; `Start` of new components; `Update`; routines and delayed calls;
// tweens and animation; `LateUpdate`; layout and meshes; drawing; end-of-frame
// waits; deferred destruction; then the memory of destroyed objects is given
// back. Layers above the scene add their work to a phase.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/dispatch.h"
#include "engine/base/event.h"
#include "engine/base/preferences.h"
#include "engine/base/statics.h"
#include "engine/scene/clock.h"
#include "engine/scene/component.h"
#include "engine/scene/device.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene.h"

namespace Engine {

class SceneObject;

enum class FramePhase { Input, FixedStep, Completions, Tweens, Layout, Draw, EndOfFrame, Count };

class Application {
 public:
  explicit Application(Device device = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The running Application; a missing-object error when there is none.
  static Application& Current();
  static Application* TryCurrent() { return current_; }

  Device& device() { return device_; }
  Clock& clock() { return clock_; }
  Statics& statics() { return statics_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  // Work of a layer in a phase of every frame, in order of subscription.
  Event<>& Phase(FramePhase phase) { return phases_[static_cast<size_t>(phase)]; }

  // ---- start-up, frames and shutdown
  // Hooks that run once, before the first scene loads.
  void AddStartupHook(std::function<void()> hook) { startupHooks_.push_back(std::move(hook)); }
  void RunStartupHooks();
  // One frame that advances real time by `dt` and game time by `dt` times the time scale.
  void Frame(double dt);
  void SetTimeScale(double scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
  void SetFocus(bool focus);
  void SetPause(bool paused);
  // Asks the loop to stop after this frame; `Shutdown` then tells every component.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  void Shutdown();

  // ---- player preferences
  // The store in the persistent data folder, read on first use (without a
  // data folder it lives in memory only). It is saved on request, when the
  // application pauses and when it shuts down, each time replacing the file
  // atomically.
  PreferenceStore& preferences();
  // Saves what changed; a failure is logged and the store stays unsaved, so
  // the next save tries again.
  void SavePreferences();

  // Hands the link to the device's link opener; a failure to start it is logged.
  void OpenURL(const std::string& url);

  // ---- scenes
  Scene* ActiveScene() const { return active_; }
  Scene* DontDestroyScene() const { return dontDestroy_.Get(); }
  std::vector<Scene*> LoadedScenes() const;
  Scene* CreateScene(const std::string& name, const std::string& path = {});
  void SetActiveScene(Scene* scene) { active_ = scene; }
  // Unloads the scene: its objects are destroyed now.
  void UnloadScene(Scene* scene);
  void DontDestroyOnLoad(SceneObject* object);
  // Finds a scene file by name or path for the scene loader; set by the asset layer.
  std::function<std::optional<std::filesystem::path>(const std::string&)> sceneResolver;
  // Replaces every scene but the kept one with the named scene file; throws
  // when it cannot be found or read.
  Scene* LoadScene(const std::string& nameOrPath);

  // ---- destruction
  // Deferred: the object goes at the end of the frame (or after `delay` seconds).
  void Destroy(Object* object, float delay = 0);
  void DestroyImmediate(Object* object);
  // Keeps the object's memory until the frame ends.
  void Bury(Ref<Object> object) { graveyard_.push_back(std::move(object)); }
  // Template objects live outside every scene until released; the Application
  // destroys those still held when it ends.
  void AddTemplate(SceneObject* root);

  // ---- routines and delayed calls
  Ref<Enumerator> StartRoutine(Component* owner, Ref<Enumerator> routine);
  void StopRoutine(const Ref<Enumerator>& routine);
  void StopRoutines(const Component* owner);
  bool IsRunning(const Ref<Enumerator>& routine) const;
  size_t RoutineCount() const;
  void Invoke(Component* owner, const std::string& method, double delay, bool realTime);
  void CancelInvokes(const Component* owner);

 private:
  friend class Component;
  friend class SceneObject;

  struct RoutineRecord;
  struct Invocation {
    Handle<Component> owner;
    std::string method;
    double due;
    bool realTime;
  };
  struct PendingDestroy {
    Handle<Object> target;
    double due;
  };

  void StepList(int step);
  void JoinStep(Component* c, int step);
  void LeaveStep(Component* c, int step);
  void QueueStart(Component* c) { startQueue_.emplace_back(c); }
  void RunStarts();
  void RunRoutines(bool endOfFrame, bool fixed);
  void Resume(RoutineRecord& r);
  RoutineRecord* LiveRecordOf(const Enumerator* routine) const;
  void RunInvocations();
  void RunDestroys();
  void ForEachActiveComponent(uint32_t mask, const std::function<void(Component*)>& f);
  static void Report(const char* where, const std::exception& e);

  static inline Application* current_ = nullptr;
  struct Restorer {
    Application* previousApp;
    Statics* previousStatics;
    ~Restorer();
  } restorer_;

  Statics statics_;  // destroyed last: everything below may refer to it
  Device device_;
  std::unique_ptr<PreferenceStore> preferences_;
  Clock clock_;
  MainThreadQueue mainThread_;
  Event<> phases_[static_cast<size_t>(FramePhase::Count)];
  std::vector<std::function<void()>> startupHooks_;
  bool startupHooksRun_ = false;
  bool quitRequested_ = false;
  bool shutDown_ = false;

  std::vector<Ref<Scene>> scenes_;
  std::vector<Handle<SceneObject>> templates_;
  Ref<Scene> dontDestroy_;
  Scene* active_ = nullptr;

  std::vector<Component*> steps_[3];
  size_t stepHoles_[3] = {0, 0, 0};
  int stepping_[3] = {0, 0, 0};
  std::vector<Handle<Component>> startQueue_;

  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  int sameFrameResumes_ = 0;  // depth of nested routines handing control back within a resume
  std::vector<Invocation> invocations_;
  std::vector<PendingDestroy> destroys_;
  std::vector<Ref<Object>> graveyard_;
};

}  // namespace Engine

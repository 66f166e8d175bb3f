#pragma once
// The boot component. The boot scene holds one object with a `Main`, whose
// scene references are set in the scene. `Main` prepares the services when it
// is created, chooses the language and opens the update screen at the end of
// its first frame, asks the version gate or goes straight to the game,
// launches the scripts, and after a content update restarts into the new
// content. It is never destroyed while the application runs.
//
// Calls that point up the house (the version check, the SDK facade, the
// object registries) go through `Hooks`, set by the start-up wiring and
// skipped while unset; an unset version check goes straight to the game.
//
// A stage or gate configuration that cannot be read, a stage that the
// configuration lacks when the gate is to be asked, a packaged version file
// without a version (on a device) and an entry
// module that cannot be required stop the start: the error names the file or
// the module, `StartFailure` holds it and the application quits.

#include <functional>
#include <optional>
#include <string>

#include "engine/graphics/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "runtime/boot/hot_update_module.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/singleton.h"

namespace Drask {

class Main : public SingletonComponent<Main> {
 public:
  struct Hooks {
    std::function<void()> checkUpdate;                    // the version check
    std::function<void(Engine::Transform*)> setPoolRoot;  // the parent of objects made for scripts
    std::function<void(const std::string& oldVersion, const std::string& newVersion)> reportUpdate;
    std::function<void(Main&)> addHostComponents;  // the host components of higher layers
    // Wipes downloads of another installation; runs before anything is read from them.
    std::function<void()> clearOldContent;
  };
  static Hooks& Seams();

  static void Describe(Engine::Class<Main, SingletonComponent<Main>>& type);

  void GotoGame();
  void FinishHotUpdate();
  void Restart();
  void ReEnterLua();
  void SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize);
  void OnOffDebug(bool on);
  // Chooses the language, saves it and loads its string table.
  void InitLanguage();

  // Scene references.
  Engine::Handle<Engine::SceneObject> debug_root;
  Engine::Handle<Engine::Camera> ui_cam;
  Engine::Handle<Engine::Canvas> canvas;
  Engine::Handle<Engine::Transform> pool_root;

  float update_size = 0;
  float update_start_ts = 0;
  float update_end_ts = 0;
  float check_hot_update_ts = 0;
  std::string old_ver;

  // Statics, kept in the Application's slots.
  static bool& IronSourceTest();
  static Engine::Ref<HotUpdateModule>& UpdateModule();
  static Engine::Ref<EngineSetting>& engineSetting();
  static std::string& thinkingappid();
  // Why the start stopped; empty while it goes on.
  static std::string& StartFailure();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ClearOldContent();
  // Throws, naming the file, when the packaged version is missing or unusable.
  void CheckPackagedVersion();
  // Why the version check cannot ask the gate: a stage without its section
  // or its gate address; none when it can.
  static std::optional<std::string> GateProblem();
  // Logs why, keeps it in `StartFailure` and quits.
  void StopStart(const std::string& why);
  Engine::Routine StartRoutine();
  Engine::Routine LaunchRoutine();
  void Stamp(const char* step) const;
  void Event(const std::string& name, const std::string& properties) const;
  std::string LocalVersion() const;
  float RealTime() const;
};

}  // namespace Drask

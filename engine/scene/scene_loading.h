#pragma once
// Scenes loaded over several frames. `LoadSceneAsync` returns at once with
// an operation whose progress rises as the load goes on: the scene's source
// is found and read in one frame, the scene is built in the next (replacing
// every open scene but the kept one), and the operation is then done. Every
// scene the Application loads, at once or over frames, is announced through
// `SceneLoaded`.
//
// A scene is named by its file path, by its name, or by a path that the
// packaged-scenes hook knows (the asset layer sets it to look inside the
// loaded resource packages); the hook is asked first, then the
// Application's scene resolver. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/base/event.h"
#include "engine/reflect/class.h"

namespace Engine {

class Scene;

// A load in progress; it belongs to whoever holds it and to the loader until done.
class AsyncOperation : public Object {
 public:
  static void Describe(Class<AsyncOperation, Object>& type);

  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // True once done when the scene could be built; false after a failure.
  bool succeeded() const { return succeeded_; }
  // Raised once, when the operation is done.
  Event<AsyncOperation*> completed;

  // The loader's side: progress so far, then the end (progress 1, done, raised).
  void Report(float progress) { progress_ = progress; }
  void Complete(bool success);

 private:
  float progress_ = 0;
  bool done_ = false;
  bool succeeded_ = false;
};

// A scene's source: its name, its path and how to fill a scene from it.
struct SceneSource {
  std::string name;
  std::string path;
  std::function<void(Scene&)> fill;  // throws on a malformed scene
};

class SceneLoading {
 public:
  // Starts a load; the scene is not looked for before the next frame, so a
  // scene that cannot be found ends the operation then, with an error line.
  static Ref<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath);
  // Raised after a scene has been built and its objects have woken.
  static Event<Scene*>& SceneLoaded();
  // Finds a scene that is not a plain file; none when it knows no such scene.
  using PackagedScenes = std::function<std::optional<SceneSource>(const std::string& nameOrPath)>;
  static PackagedScenes& Packaged();
  // The source of a scene by name or path (the hook, then the resolver, then the file itself).
  static std::optional<SceneSource> Find(const std::string& nameOrPath);
  // Loads in flight.
  static size_t Pending();
};

}  // namespace Engine

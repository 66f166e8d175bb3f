#pragma once
// The window, or its headless stand-in: each frame (the Application's
// drawing phase) it draws what the cameras see of the world and then every
// canvas over it, through OpenGL ES 3, and it passes the window's input,
// focus, size and close on to the Application. Headless, the same drawing
// goes into a picture of an EGL context without a display, so a screenshot
// works anywhere. When no context can start, one error line says why and
// nothing is drawn: `drawing()` tells.
//
// One presenter an Application at most; it ends with the Application.

#include <memory>
#include <string>

#include "engine/graphics/texture.h"

namespace Engine {

class Application;

struct PresenterOptions {
  bool headless = false;
  std::string title = "Quillmere";
};

class Presenter {
 public:
  // Opens a resizable window of the device's screen size; without a display
  // it logs one line and goes headless.
  static Presenter& Open(Application& app, const PresenterOptions& options);
  // The open presenter, or none.
  static Presenter* Current();
  // Closes the window (or the picture); nothing is drawn until the next Open.
  static void Close();
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool headless() const;
  // A drawing context stands; false after the error line of Open.
  bool drawing() const;
  // Draws the frame now and waits until its picture is done (the drawing
  // phase draws every frame without waiting).
  void Draw();
  // The last drawn picture.
  Ref<Texture2D> Capture() const;
  // Writes the last drawn picture as a PNG; false (and a log line) on failure.
  bool Screenshot(const std::string& path) const;

  struct Impl;

 private:
  explicit Presenter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine

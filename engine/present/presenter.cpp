/*
 * Runs two steps of each frame, drawing and event polling, and picks where the drawing goes. Open
 * tries a window with an OpenGL ES 3 context, falls back to an EGL context without a display, and
 * hooks Impl's Draw and Poll into the Application's phases. Draw builds the world and UI lists,
 * hands them to GlDrawing and, with a window, presents and swaps. Poll turns SDL events into
 * InputFeed calls and updates the width and height that the next Draw uses. On teardown the GL
 * objects must go while their context is still current.
 */
#include "engine/present/presenter.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/world_drawing.h"
#include "engine/input/input.h"
#include "engine/present/gl_drawing.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"

namespace Engine {

namespace {

// Returns 0 for a key the input has no code for; Poll relies on that to drop it. Both Enter keys
// give the same code, so scripts cannot tell them apart.
int KeyFor(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return static_cast<int>(KeyCode::Backspace);
    case SDLK_TAB:
      return static_cast<int>(KeyCode::Tab);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return static_cast<int>(KeyCode::Return);
    case SDLK_ESCAPE:
      return static_cast<int>(KeyCode::Escape);
    case SDLK_SPACE:
      return static_cast<int>(KeyCode::Space);
    case SDLK_DELETE:
      return static_cast<int>(KeyCode::Delete);
    case SDLK_UP:
      return static_cast<int>(KeyCode::UpArrow);
    case SDLK_DOWN:
      return static_cast<int>(KeyCode::DownArrow);
    case SDLK_RIGHT:
      return static_cast<int>(KeyCode::RightArrow);
    case SDLK_LEFT:
      return static_cast<int>(KeyCode::LeftArrow);
    case SDLK_HOME:
      return static_cast<int>(KeyCode::Home);
    case SDLK_END:
      return static_cast<int>(KeyCode::End);
    case SDLK_LSHIFT:
      return static_cast<int>(KeyCode::LeftShift);
    case SDLK_LCTRL:
      return static_cast<int>(KeyCode::LeftControl);
    default:
      // Printable ASCII keeps its own number: SDLK_a is 97 and comes out as 97. Keys above that
      // range, such as the function keys, give 0.
      return k >= 32 && k < 127 ? static_cast<int>(k) : 0;
  }
}

// Numbers the buttons left 0, right 1, middle 2, which is not SDL's order. Other buttons give -1,
// and Poll skips them.
int ButtonFor(uint8_t b) {
  return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
}

// The window's fingers under the small ids that the input takes: each finger
// down gets the lowest id that no finger holds.
class FingerIds {
 public:
  int Down(SDL_TouchID device, SDL_FingerID finger) {
    // A second down of a finger already held keeps its id, so one finger never holds two entries.
    if (int id = Find(device, finger); id >= 0) return id;
    // With ids 0 and 1 held, a new finger gets 2; if finger 0 has lifted meanwhile, it gets 0
    // again.
    int id = 0;
    while (std::any_of(held_.begin(), held_.end(), [id](const Held& h) { return h.id == id; })) ++id;
    held_.push_back({device, finger, id});
    return id;
  }
  // -1 for a finger that never went down in the window.
  int Find(SDL_TouchID device, SDL_FingerID finger) const {
    for (const Held& h : held_)
      if (h.device == device && h.finger == finger) return h.id;
    return -1;
  }
  void Up(SDL_TouchID device, SDL_FingerID finger) {
    // Dropping the entry is what frees the id for the next finger. A finger that is not held
    // changes nothing.
    std::erase_if(held_, [&](const Held& h) { return h.device == device && h.finger == finger; });
  }

 private:
  struct Held {
    SDL_TouchID device;
    SDL_FingerID finger;
    int id;
  };
  std::vector<Held> held_;
};

// Lives in the Statics, so the presenter ends with them. `presenter` is the pointer that Current
// hands out, `owned` the one that deletes; Close clears them in that order.
struct Slot {
  Presenter* presenter = nullptr;
  std::unique_ptr<Presenter> owned;
};

// EGL's surfaceless display, initialised once for the process: the driver it
// loads is the process's, as a GPU driver would be, and loading it again for
// every presenter would only cost time. Main thread.
EGLDisplay SurfacelessDisplay(std::string& why) {
  // The outcome is kept either way: after a failed first try, later calls return the same reason
  // without trying again.
  static EGLDisplay display = EGL_NO_DISPLAY;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // The function belongs to an EGL extension, so it is looked up at run time and may be null; it
    // is called only after that check.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                      : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!getPlatformDisplay)
      failure = "EGL has no platform displays";
    else if (d == EGL_NO_DISPLAY)
      failure = "EGL has no surfaceless display";
    else if (!eglInitialize(d, &major, &minor))
      failure = "EGL does not start (error " + std::to_string(eglGetError()) + ")";
    else
      display = d;
  }
  // Set on success too, where it is empty.
  why = failure;
  return display;
}

// A headless GL ES 3 context: EGL's surfaceless platform, a pbuffer with a
// 24-bit depth buffer. Mesa's software rasterizer serves it without a display
// or GPU.
struct HeadlessContext {
  // Each handle starts as EGL's "none" value, so the destructor can clean up after an Open that
  // stopped halfway.
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;

  // Empty when it stands, else why not.
  std::string Open(int width, int height) {
    std::string why;
    display = SurfacelessDisplay(why);
    if (display == EGL_NO_DISPLAY) return why;
    // The sizes are minimums in EGL's matching, and EGL_NONE ends the list.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_ES3_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // EGL reports success even when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1)
      return "EGL offers no OpenGL ES 3 configuration with a depth buffer";
    // The frame is drawn into GlDrawing's own picture, not this surface, so a later change of size
    // need not recreate it.
    const EGLint size[] = {EGL_WIDTH, std::max(width, 1), EGL_HEIGHT, std::max(height, 1), EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) return "EGL cannot make a picture (error " + std::to_string(eglGetError()) + ")";
    // Must come before eglCreateContext: the bound API decides which kind of context that call
    // makes.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    if (context == EGL_NO_CONTEXT) return "EGL cannot make an OpenGL ES 3 context";
    if (!eglMakeCurrent(display, surface, surface, context)) return "EGL cannot use its OpenGL ES 3 context";
    return {};
  }

  // The context is released first, because EGL puts off destroying one that is still current. The
  // display is not terminated, since it is shared by the whole process.
  ~HeadlessContext() {
    if (display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglReleaseThread();
  }
};

}  // namespace

// The state behind a Presenter. At most one of `window` and `headless` is set once Open is done,
// and `gl` needs the context of whichever it is.
struct Presenter::Impl {
  Application* app = nullptr;
  SDL_Window* window = nullptr;
  SDL_GLContext windowContext = nullptr;
  std::unique_ptr<HeadlessContext> headless;
  std::unique_ptr<GlDrawing> gl;  // none when no context could start
  int width = 0, height = 0;
  FingerIds fingers;
  DrawList list;
  WorldDrawList world;
  Connection drawing;
  Connection polling;

  // The order matters: the phase callbacks hold a raw pointer to this object, so they are cut
  // first; then the GL objects go, and their context last.
  ~Impl() {
    drawing.Disconnect();
    polling.Disconnect();
    gl.reset();  // while its context is current
    CloseWindow();
    headless.reset();
  }

  // Can be called again without effect. The video subsystem is quit only together with a window,
  // which pairs it with the one SDL_InitSubSystem in OpenWindow.
  void CloseWindow() {
    if (windowContext) SDL_GL_DeleteContext(windowContext);
    windowContext = nullptr;
    if (window) {
      SDL_DestroyWindow(window);
      window = nullptr;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }

  // False without a display: no X11 or Wayland display named, or only
  // SDL's stand-in drivers that show nothing, or no GL ES 3 context there.
  bool OpenWindow(const std::string& title) {
    // A variable that is set but empty counts as missing.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
      // Reasons go through SDL's error text, because Open reads them back with SDL_GetError for
      // its log line.
      SDL_SetError("no display is set");
      return false;
    }
    // GL ES through EGL, the same library the headless drawing uses.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      SDL_SetError("only the %s video driver is available", driver.c_str());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    // CloseWindow does nothing without a window, so the subsystem has to be quit here.
    if (!window) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    windowContext = SDL_GL_CreateContext(window);
    if (!windowContext || SDL_GL_MakeCurrent(window, windowContext) != 0) {
      // Copied before CloseWindow, whose own SDL calls may overwrite the error text.
      const std::string why = SDL_GetError();
      CloseWindow();
      SDL_SetError("no OpenGL ES 3 context in the window: %s", why.c_str());
      return false;
    }
    SDL_GL_SetSwapInterval(0);  // the frame loop keeps its own pace
    // Turns on the SDL_TEXTINPUT events that Poll passes to TypeText.
    SDL_StartTextInput();
    return true;
  }

  // Empty when the drawing stands, else why not.
  std::string StartDrawing() {
    // GlDrawing throws when it cannot be built; the exception becomes a reason text here and `gl`
    // stays null, so Open can fall back or log.
    try {
      gl = std::make_unique<GlDrawing>();
    } catch (const std::exception& e) {
      return e.what();
    }
    GraphicsDevice::SetName(GlDrawing::RendererName());
    return {};
  }

  // Empties SDL's event queue. It runs at the end of the frame, so what it feeds is seen from the
  // next frame on. Headless there is nothing to poll.
  void Poll() {
    if (!window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          app->Quit();
          break;
        case SDL_MOUSEMOTION:
          // The input makes the first finger the pointer itself; the mouse
          // that the window makes of a finger would press a second time.
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          // SDL counts y down from the top, the input up from the bottom. In a window 600 high, y
          // 0 becomes 599 and y 599 becomes 0.
          InputFeed::MoveMouse(static_cast<float>(e.motion.x), static_cast<float>(height - 1 - e.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          const int b = ButtonFor(e.button.button);
          if (b < 0 || e.button.which == SDL_TOUCH_MOUSEID) break;
          // The pointer is moved first, so the press or release happens at the event's own place
          // even if no motion event came before it.
          InputFeed::MoveMouse(static_cast<float>(e.button.x), static_cast<float>(height - 1 - e.button.y));
          if (e.type == SDL_MOUSEBUTTONDOWN)
            InputFeed::PressMouse(b);
          else
            InputFeed::ReleaseMouse(b);
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          // Finger places are fractions of the window, from its top left.
          const float x = e.tfinger.x * static_cast<float>(width);
          // With a height of 600, a fraction of 0 gives 599 and 0.5 gives 299.
          const float y = static_cast<float>(height - 1) - e.tfinger.y * static_cast<float>(height);
          if (e.type == SDL_FINGERDOWN) {
            InputFeed::TouchDown(fingers.Down(e.tfinger.touchId, e.tfinger.fingerId), x, y);
          } else if (const int id = fingers.Find(e.tfinger.touchId, e.tfinger.fingerId); id < 0) {
            break;
          } else if (e.type == SDL_FINGERMOTION) {
            InputFeed::TouchMove(id, x, y);
          } else {
            InputFeed::TouchUp(id, x, y);
            // The id is freed only after the input has been told of the lift under it.
            fingers.Up(e.tfinger.touchId, e.tfinger.fingerId);
          }
          break;
        }
        case SDL_MOUSEWHEEL:
          if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
          InputFeed::Scroll(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
          break;
        case SDL_KEYDOWN:
          // Repeats that SDL sends for a held key are dropped, so holding a key counts as one
          // press.
          if (int k = KeyFor(e.key.keysym.sym); k && !e.key.repeat) InputFeed::PressKey(k);
          break;
        case SDL_KEYUP:
          if (int k = KeyFor(e.key.keysym.sym)) InputFeed::ReleaseKey(k);
          break;
        case SDL_TEXTINPUT:
          InputFeed::TypeText(e.text.text);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app->SetFocus(true);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app->SetFocus(false);
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Kept at 1 or more, as in Open, so that neither the drawing nor the device's screen
            // has a zero side.
            width = std::max(e.window.data1, 1);
            height = std::max(e.window.data2, 1);
            Device& d = app->device();
            d.screenWidth = width;
            d.screenHeight = height;
            d.safeArea = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
          }
          break;
        default:
          break;
      }
    }
  }

  // Does nothing without a context, not even build the lists. Both lists are members and are
  // handed to the builders again each frame.
  void Draw() {
    if (!gl) return;
    UiLayout::BuildDrawList(list);
    WorldDrawing::Build(world);
    gl->Draw(world, list, width, height);
    if (window) {
      // Present copies the picture to the window's back buffer; the swap then shows it.
      gl->Present(width, height);
      SDL_GL_SwapWindow(window);
    }
  }
};

Presenter::Presenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Presenter::~Presenter() = default;

// The Statics are checked first because this may be called when none are current.
Presenter* Presenter::Current() {
  Statics* s = Statics::Current();
  return s ? Statics::Get<Slot>().presenter : nullptr;
}

// If a presenter is already open it is returned as it is, and the new options are ignored. The
// reference stays good until Close or the end of the Statics.
Presenter& Presenter::Open(Application& app, const PresenterOptions& options) {
  Slot& slot = Statics::Get<Slot>();
  if (slot.presenter) return *slot.presenter;
  auto impl = std::make_unique<Impl>();
  impl->app = &app;
  impl->width = std::max(app.device().screenWidth, 1);
  impl->height = std::max(app.device().screenHeight, 1);
  bool windowed = false;
  if (!options.headless) {
    windowed = impl->OpenWindow(options.title);
    // Holds why the window failed or, if it opened, why the drawing could not start in it; empty
    // means both stand.
    std::string why = windowed ? impl->StartDrawing() : std::string(SDL_GetError());
    if (windowed && !why.empty()) {
      // The window opened but cannot be drawn in: GL goes first, then the window with its context,
      // and the headless path below takes over.
      impl->gl.reset();
      impl->CloseWindow();
      windowed = false;
    }
    if (!windowed) Log::Warningf("No display ({}): running headless", why);
  }
  if (!windowed) {
    impl->headless = std::make_unique<HeadlessContext>();
    std::string why = impl->headless->Open(impl->width, impl->height);
    if (why.empty()) why = impl->StartDrawing();
    if (!why.empty()) {
      // The presenter still opens without `gl`: Draw then returns at once and Capture gives a
      // texture that no drawing filled.
      impl->gl.reset();
      impl->headless.reset();
      Log::Errorf("Presenter: cannot draw: {}", why);
    }
  }
  // The callbacks may keep this address because moving the unique_ptr into the Presenter does not
  // move the Impl itself.
  Impl* raw = impl.get();
  raw->drawing = app.Phase(FramePhase::Draw).Add([raw] { raw->Draw(); });
  raw->polling = app.Phase(FramePhase::EndOfFrame).Add([raw] { raw->Poll(); });
  // The constructor is private, so std::make_unique could not call it.
  slot.owned.reset(new Presenter(std::move(impl)));
  slot.presenter = slot.owned.get();
  return *slot.presenter;
}

void Presenter::Close() {
  if (!Statics::Current()) return;
  Slot& slot = Statics::Get<Slot>();
  // Cleared before the delete, so Current gives none while the presenter is being torn down.
  slot.presenter = nullptr;
  slot.owned.reset();
}

// Also true when no context started at all; `drawing()` tells the two apart.
bool Presenter::headless() const { return impl_->window == nullptr; }

bool Presenter::drawing() const { return impl_->gl != nullptr; }

void Presenter::Draw() {
  impl_->Draw();
  if (impl_->gl) impl_->gl->Finish();
}

// Gives a texture in each case: without a context or before the first drawing it has the
// presenter's size and none of the picture's pixels.
Ref<Texture2D> Presenter::Capture() const {
  if (!impl_->gl) return New<Texture2D>(impl_->width, impl_->height);
  int w = 0, h = 0;
  std::vector<uint8_t> pixels = impl_->gl->ReadPixels(w, h);
  if (pixels.empty()) return New<Texture2D>(impl_->width, impl_->height);
  Ref<Texture2D> out = New<Texture2D>(w, h);
  // Both keep the bottom row first. The picture is opaque whatever the
  // drawing left in alpha.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  // One block copy: the texture was made with the size that ReadPixels reported, not with the
  // current window size, which may have changed since the last drawing.
  std::memcpy(out->MutablePixels(), pixels.data(), pixels.size());
  out->Apply();
  return out;
}

bool Presenter::Screenshot(const std::string& path) const {
  if (!impl_->gl) {
    Log::Errorf("--screenshot: nothing was drawn, so {} is not written", path);
    return false;
  }
  const std::string png = Capture()->EncodeToPNG();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(png.data(), static_cast<std::streamsize>(png.size()));
  // Writing zero bytes succeeds, so an empty encoding is checked on its own.
  if (!f || png.empty()) {
    Log::Errorf("--screenshot: cannot write {}", path);
    return false;
  }
  Log::Infof("Screenshot written: {}", path);
  return true;
}

}  // namespace Engine

// The controls scene drawn into memory, and once in a real window on a
// virtual display driven by a real pointer and keyboard, and by fingers.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/present/presenter.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

bool Near(const Engine::Color& c, float r, float g, float b) {
  return std::abs(c.r - r) < 0.03f && std::abs(c.g - g) < 0.03f && std::abs(c.b - b) < 0.03f;
}

class HeadlessPictureTest : public Tests::ControlsScene {};

TEST_F(HeadlessPictureTest, ThePictureShowsTheBackgroundTheButtonAndTheTexts) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  log_.Expect("No display");
  Engine::Presenter& p = Engine::Presenter::Open(app_, {});
  EXPECT_TRUE(p.headless());
  Frames(2);
  Engine::Ref<Engine::Texture2D> shot = p.Capture();
  ASSERT_EQ(shot->width(), 1280);
  EXPECT_TRUE(Near(shot->GetPixel(20, 20), 0.12f, 0.14f, 0.18f));
  EXPECT_TRUE(Near(shot->GetPixel(100, 310), 0.85f, 0.88f, 0.95f));  // the button's corner
  // The four language lines each leave light glyph pixels on the dark background.
  for (int y : {610, 560, 510, 460}) {
    int light = 0;
    for (int x = 60; x < 560; ++x) light += shot->GetPixel(x, y).r > 0.7f ? 1 : 0;
    EXPECT_GT(light, 10) << "line at " << y;
  }
  // A click shows at once in the next picture: the toggle's checkmark.
  EXPECT_TRUE(Near(shot->GetPixel(410, 330), 0.85f, 0.88f, 0.95f));
  Click(410, 330);
  Frames(1);
  EXPECT_TRUE(Near(p.Capture()->GetPixel(410, 330), 0.2f, 0.6f, 0.3f));
  const std::string png = project_.Path().string() + "/shot.png";
  EXPECT_TRUE(p.Screenshot(png));
  Engine::Ref<Engine::Texture2D> back = Engine::Texture2D::FromFile(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPixel(410, 330), p.Capture()->GetPixel(410, 330));
}

// A texture repeats: a raw image whose texture rectangle starts half a texture
// to the left shows the texture's right half on its left side, then its left
// half, instead of nothing.
TEST_F(HeadlessPictureTest, ARepeatingTextureIsDrawnAcrossItsEdge) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  log_.Expect("No display");
  Engine::Presenter& p = Engine::Presenter::Open(app_, {});
  Run(R"(
    local E = Host.Engine
    local o = E.SceneObject('Repeat')
    local r = o:AddComponent(E.RectTransform)
    o.transform:SetParent(E.SceneObject.Find('Canvas').transform, false)
    r.anchorMin = E.Vector2(0.5, 0.5) r.anchorMax = E.Vector2(0.5, 0.5)
    r.sizeDelta = E.Vector2(200, 100) r.anchoredPosition = E.Vector2(0, 0)
    local t = E.Texture2D(4, 4)
    for x = 0, 3 do for y = 0, 3 do t:SetPixel(x, y, x < 2 and E.Color(1, 0, 0, 1) or E.Color(0, 0, 1, 1)) end end
    t:Apply()
    local image = o:AddComponent(E.UI.RawImage)
    image.texture = t
    image.uvRect = E.Rect(-0.5, 0, 1, 1))");
  Frames(2);
  Engine::Ref<Engine::Texture2D> shot = p.Capture();
  EXPECT_TRUE(Near(shot->GetPixel(570, 360), 0, 0, 1));  // the texture's right half, from across its edge
  EXPECT_TRUE(Near(shot->GetPixel(710, 360), 1, 0, 0));  // then its left half
}

// A virtual display for one test: Xvfb tells its display number when ready.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);  // blocks until the server is up, or it died
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buf, static_cast<size_t>(n - (buf[n - 1] == '\n' ? 1 : 0)));
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Leak checking off for a scope, under the address sanitizer only.
#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_disable();  // NOLINT(bugprone-reserved-identifier)
extern "C" void __lsan_enable();   // NOLINT(bugprone-reserved-identifier)
struct LeakCheckPause {
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};
#else
struct LeakCheckPause {};
#endif

class WindowTest : public Tests::ControlsScene {
 protected:
  // Runs frames until the condition holds; the display answers in its own time.
  template <typename F>
  bool FramesUntil(F done, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      if (done()) return true;
    }
    return false;
  }
  void Tool(const std::string& args) {
    ASSERT_EQ(std::system(("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null").c_str()), 0) << args;
  }
  std::string display_;
};

TEST_F(WindowTest, AClickAndTypingReachTheControlsThroughARealWindow) {
  if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
  // The display's client libraries keep a few blocks for the life of the
  // process; the leak check, which sees them without a usable stack, looks
  // away for this test only (the headless picture test keeps it).
  [[maybe_unused]] const LeakCheckPause pause{};
  // A virtual display now and then refuses its first client while many
  // tests start at once: a fresh one is tried, three times at most.
  log_.Expect("No display");
  // Every display tried stays up until the window is closed: a connection
  // to a display that goes away ends the process.
  std::vector<std::unique_ptr<VirtualDisplay>> displays;
  struct CloseFirst {
    ~CloseFirst() {
      Engine::Presenter::Close();  // before the display goes
      unsetenv("DISPLAY");
    }
  } closeFirst;
  Engine::Presenter* p = nullptr;
  for (int attempt = 0; attempt < 3 && !p; ++attempt) {
    Engine::Presenter::Close();
    displays.push_back(std::make_unique<VirtualDisplay>());
    if (displays.back()->name().empty()) continue;
    display_ = displays.back()->name();
    setenv("DISPLAY", display_.c_str(), 1);
    Engine::Presenter& opened = Engine::Presenter::Open(app_, {});
    if (!opened.headless()) p = &opened;
  }
  ASSERT_NE(p, nullptr) << "no virtual display took the window";
  Run(R"(
    clicks = 0
    Host.Engine.SceneObject.Find('Canvas/Button'):GetComponent(Host.Engine.UI.Button).onClick:Add(function()
      clicks = clicks + 1 end)
    field = Host.Engine.SceneObject.Find('Canvas/InputField'):GetComponent(Host.Engine.UI.InputField)
  )");
  Frames(2);
  Tool("search --sync --onlyvisible --name Quillmere");  // the window is up and shown
  // Window coordinates run downwards from the top.
  Tool("mousemove --sync 190 390 click 1");
  EXPECT_TRUE(FramesUntil([&] { return RunInt("return clicks") == 1; }));
  Tool("mousemove --sync 240 630 click 1");
  EXPECT_TRUE(FramesUntil([&] { return Run("return field.isFocused").Truthy(); }));
  Tool("type --delay 0 hello");
  EXPECT_TRUE(FramesUntil([&] { return RunText("return field.text") == "hello"; }));

  // Fingers, as a touch screen hands them to the window (a virtual display
  // has no touch device, so they are posted as the screen would post them):
  // the first finger taps the button, and the mouse that the window makes of
  // that finger does not press a second time.
  const float w = static_cast<float>(app_.device().screenWidth), h = static_cast<float>(app_.device().screenHeight);
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.touchId = 77;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / w;
    e.tfinger.y = y / h;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  auto touchMouse = [&](Uint32 type) {
    SDL_Event e{};
    e.button.type = type;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 190;
    e.button.y = 390;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  finger(SDL_FINGERDOWN, 1000001, 190, 390);
  touchMouse(SDL_MOUSEBUTTONDOWN);
  Frames(2);
  EXPECT_EQ(RunInt("return Host.Engine.Input.touchCount"), 1);
  EXPECT_TRUE(Run("return Host.Engine.Input.GetMouseButton(0)").Truthy());
  EXPECT_NEAR(Run("return Host.Engine.Input.mousePosition.y").AsNumber(), h - 1 - 390, 1);
  finger(SDL_FINGERDOWN, 1000002, 600, 100);  // a second finger joins the list, not the pointer
  finger(SDL_FINGERUP, 1000001, 190, 390);
  touchMouse(SDL_MOUSEBUTTONUP);
  Frames(3);  // the window's events are read at the end of a frame; a touch that ends stays that frame
  EXPECT_EQ(RunInt("return clicks"), 2);
  EXPECT_EQ(RunInt("return Host.Engine.Input.touchCount"), 1);
  EXPECT_EQ(RunInt("return Host.Engine.Input.GetTouch(0).fingerId"), 1);  // the lowest id free when it came
  EXPECT_FALSE(Run("return Host.Engine.Input.GetMouseButton(0)").Truthy());
  finger(SDL_FINGERUP, 1000002, 600, 100);
  finger(SDL_FINGERMOTION, 1000003, 10, 10);  // a finger never seen down is not made up
  Frames(3);
  EXPECT_EQ(RunInt("return Host.Engine.Input.touchCount"), 0);
}

}  // namespace

// quillmere: plays a project folder as the editor would, or a packed build
// as its platform's player.
//
//   quillmere TARGET [--data DIR] [--headless] [--frames N] [--frame-time SECONDS]
//                    [--platform NAME] [--language NAME] [--screenshot FILE.png]
//
// Exit status: 0 after the game quits or the last frame, 1 when the target
// cannot start, 2 for bad options.

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/net/web_request.h"
#include "engine/present/presenter.h"
#include "engine/scene/application.h"
#include "runtime/bootstrap.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop.store(true); }

namespace fs = std::filesystem;

std::optional<fs::path> FindScene(const fs::path& root, const std::string& name) {
  const fs::path scenes = root / "Assets";
  if (!fs::exists(scenes)) return std::nullopt;
  const std::string wanted = Engine::ToLower(name);
  for (const auto& entry : fs::recursive_directory_iterator(scenes)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".scene") continue;
    fs::path rel = fs::relative(entry.path(), root);
    std::string relText = Engine::ToLower(rel.replace_extension().generic_string());
    if (Engine::ToLower(entry.path().stem().string()) == wanted || relText == wanted ||
        Engine::EndsWith(relText, "/" + wanted))
      return entry.path();
  }
  return std::nullopt;
}

fs::path DefaultDataFolder(const fs::path& target) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : ".") / ".local" / "share";
  return base / "quillmere" / fs::absolute(target).lexically_normal().filename();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Plays a Quillmere project folder (as the editor) or a packed build (as its platform's player)."};
  std::string target;
  std::string data;
  bool headless = false;
  long frames = -1;
  double frameTime = 0;
  std::string platform = "android";
  std::string language = "English";
  std::string screenshot;
  cli.add_option("TARGET", target, "a project folder, or a build made by quillmere-pack build")->required();
  cli.add_option("--data", data, "the persistent data folder itself");
  cli.add_flag("--headless", headless, "run without a window");
  cli.add_option("--frames", frames, "stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--frame-time", frameTime, "advance game and real time by this much each frame")
      ->check(CLI::PositiveNumber);
  cli.add_option("--platform", platform, "build target or player platform")
      ->check(CLI::IsMember({"android", "ios", "windows", "macos"}));
  cli.add_option("--language", language,
                 "the device language (English, Chinese, ChineseSimplified, ChineseTraditional, Portuguese, "
                 "Romanian, Japanese, Korean, Hungarian, Unknown)");
  cli.add_option("--screenshot", screenshot, "write the last frame to this PNG file");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  static const std::map<std::string, Engine::SystemLanguage> kLanguages = {
      {"english", Engine::SystemLanguage::English},
      {"chinese", Engine::SystemLanguage::Chinese},
      {"chinesesimplified", Engine::SystemLanguage::ChineseSimplified},
      {"chinesetraditional", Engine::SystemLanguage::ChineseTraditional},
      {"portuguese", Engine::SystemLanguage::Portuguese},
      {"romanian", Engine::SystemLanguage::Romanian},
      {"japanese", Engine::SystemLanguage::Japanese},
      {"korean", Engine::SystemLanguage::Korean},
      {"hungarian", Engine::SystemLanguage::Hungarian},
      {"unknown", Engine::SystemLanguage::Unknown},
  };
  auto lang = kLanguages.find(Engine::ToLower(language));
  if (lang == kLanguages.end()) {
    std::cerr << "--language: unknown language " << language << "\n";
    return 2;
  }

  const fs::path root = fs::absolute(target).lexically_normal();
  if (!fs::is_directory(root) || !fs::exists(root / "Assets")) {
    std::cerr << "quillmere: " << target << " is not a project folder or a packed build\n";
    return 1;
  }

  Engine::Device device;
  device.platform = (platform == "macos" || platform == "ios") ? Engine::RuntimePlatform::OSXEditor
                                                               : Engine::RuntimePlatform::WindowsEditor;
  device.language = lang->second;
  device.dataPath = root.string();
  device.streamingAssetsPath = (root / "Assets" / "StreamingAssets").string();
  const fs::path persistent = data.empty() ? DefaultDataFolder(root) : fs::absolute(data);
  std::error_code ec;
  fs::create_directories(persistent, ec);
  device.persistentDataPath = persistent.string();
  device.temporaryCachePath = (fs::temp_directory_path() / "quillmere").string();

  std::signal(SIGINT, &OnSignal);
  std::signal(SIGTERM, &OnSignal);

  int status = 0;
  {
    Engine::Application app(device);
    Drask::InstallRuntime(app);
    app.sceneResolver = [root](const std::string& name) { return FindScene(root, name); };
    app.RunStartupHooks();
    try {
      app.LoadScene("Boot");
    } catch (const std::exception& e) {
      Engine::Log::Error(e.what());
      return 1;
    }
    Engine::Presenter& presenter = Engine::Presenter::Open(app, Engine::PresenterOptions{headless, "Quillmere"});
    const auto tick = std::chrono::duration<double>(1.0 / 60.0);
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
      double dt = frameTime;
      if (frameTime > 0) {
        // Stepped time runs as fast as it can, except while an HTTP request is
        // in flight: then a frame waits for the wall clock (or the request).
        const auto deadline = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(frameTime));
        for (auto now = std::chrono::steady_clock::now(); Engine::WebRequest::InFlight() > 0 && now < deadline;
             now = std::chrono::steady_clock::now())
          Engine::WebRequest::WaitForCompletion(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                                std::chrono::milliseconds(1));
        last = std::chrono::steady_clock::now();
      } else {
        const auto next = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(tick);
        std::this_thread::sleep_until(next);
        const auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
      }
      app.Frame(dt);
      if (gStop.load()) app.Quit();
      if (app.QuitRequested()) break;
    }
    if (!screenshot.empty() && !presenter.Screenshot(screenshot)) status = 1;
    app.Shutdown();
  }
  return status;
}

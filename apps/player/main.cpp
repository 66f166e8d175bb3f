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
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <zip.h>
#include <nlohmann/json.hpp>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/net/web_request.h"
#include "engine/present/presenter.h"
#include "engine/present/sound_device.h"
#include "engine/scene/application.h"
#include "engine/scene/resources.h"
#include "runtime/boot/main.h"
#include "runtime/bootstrap.h"
#include "runtime/resource/register.h"

namespace {

// Set by the signal handler and read by the frame loop once per frame.
std::atomic<bool> gStop{false};

// Little is allowed inside a signal handler, so it only leaves a note; the loop does the quitting.
void OnSignal(int) { gStop.store(true); }

namespace fs = std::filesystem;

// Finds a scene by bare name, by full path below the root or by the end of that path, without
// regard to case. For Assets/Scenes/Boot.scene the names "boot", "Scenes/Boot" and
// "Assets/Scenes/Boot" all match. The first match in directory order wins, so scenes sharing a
// name need a longer path to tell them apart.
std::optional<fs::path> FindScene(const fs::path& root, const std::string& name) {
  const fs::path scenes = root / "Assets";
  if (!fs::exists(scenes)) return std::nullopt;
  const std::string wanted = Engine::ToLower(name);
  for (const auto& entry : fs::recursive_directory_iterator(scenes)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".scene") continue;
    fs::path rel = fs::relative(entry.path(), root);
    std::string relText = Engine::ToLower(rel.replace_extension().generic_string());
    // The slash in front keeps the match to whole path parts: "oot" does not find "Boot".
    if (Engine::ToLower(entry.path().stem().string()) == wanted || relText == wanted ||
        Engine::EndsWith(relText, "/" + wanted))
      return entry.path();
  }
  return std::nullopt;
}

// An unset or empty XDG_DATA_HOME falls back to ~/.local/share, and without HOME to the current
// folder. Only the last part of the target is used: /games/demo gives quillmere/demo, so targets
// with the same last name share their data.
fs::path DefaultDataFolder(const fs::path& target) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : ".") / ".local" / "share";
  return base / "quillmere" / fs::absolute(target).lexically_normal().filename();
}

// What a build made by quillmere-pack says of itself; none for a project folder.
struct Build {
  // FindBuild sets either `streaming` or `archive`, not both; main takes an empty archive to mean
  // a folder build.
  Engine::RuntimePlatform platform;
  fs::path data;       // the engine's data: scenes and built-in resources
  fs::path streaming;  // the packaged streaming-assets folder (empty on Android)
  fs::path archive;    // the application archive on Android
};

// Matches exactly, in the lower case that the packer writes into the marker.
std::optional<Engine::RuntimePlatform> PlayerOf(const std::string& word) {
  if (word == "android") return Engine::RuntimePlatform::Android;
  if (word == "ios") return Engine::RuntimePlatform::IPhonePlayer;
  if (word == "windows") return Engine::RuntimePlatform::WindowsPlayer;
  if (word == "macos") return Engine::RuntimePlatform::OSXPlayer;
  return std::nullopt;
}

// A marker that is not JSON, has no text under "platform" or names an unknown platform gives no
// value, and FindBuild reports them alike.
std::optional<Engine::RuntimePlatform> PlatformOfMarker(const std::string& text) {
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("platform") || !doc["platform"].is_string())
    return std::nullopt;
  return PlayerOf(doc["platform"].get<std::string>());
}

// Unpacks the engine's data ("Data/...") of an Android archive into `into`,
// as the engine would on first start; true when the archive is a build.
bool UnpackAndroidData(const fs::path& archive, const fs::path& into, std::string& error) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!za) {
    error = "not an application archive";
    return false;
  }
  // An entry that cannot be read or written ends the loop with `error` set; files unpacked before
  // it stay on disk.
  bool ok = true;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n && ok; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    const std::string name = st.name;
    // Takes only file entries of the engine's data; the packages under "assets/" stay in the
    // archive. Any name containing ".." is passed over, even one like "a..b".
    if (!Engine::StartsWith(name, "Data/") || name.back() == '/' || name.find("..") != std::string::npos) continue;
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    // A short read counts as damage, so a file is written only when all its bytes have arrived.
    ok = f && zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
    if (f) zip_fclose(f);
    if (!ok) {
      error = name + " is damaged";
      break;
    }
    // Drops the five characters of "Data/": "Data/Assets/Boot.scene" is written to
    // Assets/Boot.scene below `into`.
    const fs::path out = into / name.substr(5);
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      error = out.string() + " cannot be written";
      ok = false;
    }
  }
  // Reached after success and failure alike. Discard closes the archive without trying to write to
  // it.
  zip_discard(za);
  return ok;
}

// Has three outcomes: a build; nothing with an empty `error`, meaning that the target is no build
// and may be a project folder; or nothing with a text in `error`, meaning a broken build that must
// not be tried as a project.
std::optional<Build> FindBuild(const fs::path& target, const fs::path& cache, std::string& error) {
  std::error_code ec;
  if (fs::is_regular_file(target, ec)) {
    Build b{Engine::RuntimePlatform::Android, cache / "Data", {}, target};
    // The unpacked data of the previous run goes first, or scenes removed from the archive since
    // then would still be found.
    fs::remove_all(b.data, ec);
    if (!UnpackAndroidData(target, b.data, error)) return std::nullopt;
    return b;
  }
  auto marker = Engine::ReadFile(target / "quillmere-build.json");
  if (!marker) return std::nullopt;
  auto platform = PlatformOfMarker(*marker);
  // Android is refused here because its build is an archive, not a folder with a marker.
  if (!platform || *platform == Engine::RuntimePlatform::Android) {
    error = "quillmere-build.json names no folder platform";
    return std::nullopt;
  }
  return Build{*platform, target / "Data", target / "StreamingAssets", {}};
}

}  // namespace

// Reads the options, describes the device, starts the runtime, loads the scene "Boot" and runs
// frames until the game quits, a signal comes or the frame limit is reached.
int main(int argc, char** argv) {
  CLI::App cli{"Plays a Quillmere project folder (as the editor) or a packed build (as its platform's player)."};
  std::string target;
  std::string data;
  bool headless = false;
  // A negative count means no limit and can only be this default, since the option accepts no
  // negative number. With 0 the game starts and shuts down without a frame.
  long frames = -1;
  // Zero stands for wall-clock time; the option itself accepts positive numbers only.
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
                 "the device language (English, French, Chinese, ChineseSimplified, ChineseTraditional, Portuguese, "
                 "Romanian, Japanese, Korean, Hungarian, Unknown)");
  cli.add_option("--screenshot", screenshot, "write the last frame to this PNG file");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as a ParseError, but with code 0, so it ends as a success.
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  // Keys are in lower case because the word is lowered before the lookup, so "ChineseSimplified"
  // and "chinesesimplified" are the same.
  static const std::map<std::string, Engine::SystemLanguage> kLanguages = {
      {"english", Engine::SystemLanguage::English},
      {"french", Engine::SystemLanguage::French},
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

  const fs::path targetPath = fs::absolute(target).lexically_normal();
  const fs::path persistent = data.empty() ? DefaultDataFolder(targetPath) : fs::absolute(data);
  std::error_code ec;
  fs::create_directories(persistent, ec);
  const fs::path cache = fs::temp_directory_path() / "quillmere" / targetPath.filename();

  Engine::Device device;
  device.language = lang->second;
  device.persistentDataPath = persistent.string();
  device.temporaryCachePath = cache.string();
  std::string buildError;
  fs::path root;
  if (auto build = FindBuild(targetPath, cache, buildError)) {
    // A build made by quillmere-pack plays as its platform's player.
    device.platform = build->platform;
    root = build->data;
    // On Android the data path is the archive itself, although scenes are read from the unpacked
    // copy in `root`.
    device.dataPath = build->archive.empty() ? build->data.string() : build->archive.string();
    device.applicationPackage = build->archive.string();
    device.streamingAssetsPath =
        build->archive.empty() ? build->streaming.string() : "jar:file://" + build->archive.string() + "!/assets";
  } else if (buildError.empty() && fs::is_directory(targetPath) && fs::exists(targetPath / "Assets")) {
    // A project folder runs as the editor, with --platform as its build target.
    root = targetPath;
    // Apple targets run as the macOS editor and the others as the Windows editor: "ios" gives
    // OSXEditor with the build target "iOS".
    device.platform = (platform == "macos" || platform == "ios") ? Engine::RuntimePlatform::OSXEditor
                                                                 : Engine::RuntimePlatform::WindowsEditor;
    static const std::map<std::string, std::string> kTargets = {
        {"android", "Android"}, {"ios", "iOS"}, {"windows", "StandaloneWindows64"}, {"macos", "StandaloneOSX"}};
    // Cannot fail: the option check lets through only the four words that are keys here.
    device.buildTarget = kTargets.at(platform);
    device.dataPath = root.string();
    device.streamingAssetsPath = (root / "Assets" / "StreamingAssets").string();
  } else {
    std::cerr << "quillmere: " << target << " is not a project folder or a packed build"
              << (buildError.empty() ? "" : ": " + buildError) << "\n";
    return 1;
  }

  // Installed before the start, so a signal during loading is kept and acted on after the first
  // frame.
  std::signal(SIGINT, &OnSignal);
  std::signal(SIGTERM, &OnSignal);

  int status = 0;
  {
    Engine::Application app(device);
    Drask::InstallRuntime(app);
    // Fits a project and a build alike, because a build's data keeps the "Assets/Resources" path
    // of the project.
    Engine::Resources::SetRoot(root / "Assets" / "Resources");
    if (device.IsEditor()) Drask::Resource::InstallEditorLoader();
    // Must be set before the first LoadScene below. The lambda holds its own copy of `root`.
    app.sceneResolver = [root](const std::string& name) { return FindScene(root, name); };
    app.RunStartupHooks();
    try {
      app.LoadScene("Boot");
    } catch (const std::exception& e) {
      Engine::Log::Error(e.what());
      return 1;
    }
    if (!Drask::Main::StartFailure().empty()) {
      // The start stopped; its error line names the file.
      app.Shutdown();
      return 1;
    }
    Engine::Presenter& presenter = Engine::Presenter::Open(app, Engine::PresenterOptions{headless, "Quillmere"});
    if (!presenter.drawing()) {
      // Its error line says why; a blank picture would hide it.
      app.Shutdown();
      return 1;
    }
    Engine::SoundDevice::Open();  // silent without a device
    const auto tick = std::chrono::duration<double>(1.0 / 60.0);
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
      double dt = frameTime;
      if (frameTime > 0) {
        // Stepped time runs as fast as it can, except while an HTTP request is
        // in flight: then a frame waits for the wall clock (or the request).
        const auto deadline = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(frameTime));
        // The wait may end before the deadline, so both conditions are tested again each time. The
        // extra millisecond makes up for the cast rounding down: with 0.4 ms left it would ask for
        // a wait of 0 and spin.
        for (auto now = std::chrono::steady_clock::now(); Engine::WebRequest::InFlight() > 0 && now < deadline;
             now = std::chrono::steady_clock::now())
          Engine::WebRequest::WaitForCompletion(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                                std::chrono::milliseconds(1));
        // Starts the next deadline from the real time. `dt` stays at the fixed step however long
        // the wait was, so the game's time does not depend on the network.
        last = std::chrono::steady_clock::now();
      } else {
        // Counts from the last real wake-up, so a slow frame is not made up for by a burst of
        // short ones. After 30 ms of work the sleep returns at once and `dt` is about 0.030.
        const auto next = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(tick);
        std::this_thread::sleep_until(next);
        const auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
      }
      app.Frame(dt);
      // A start that fails during a frame does not end the loop here, but it makes the exit status
      // 1.
      if (!Drask::Main::StartFailure().empty()) status = 1;
      // A signal takes the same way out as the game's own quit, so the screenshot and the shutdown
      // below still happen.
      if (gStop.load()) app.Quit();
      if (app.QuitRequested()) break;
    }
    // Has to come before Shutdown, while the application and its last frame still exist.
    if (!screenshot.empty() && !presenter.Screenshot(screenshot)) status = 1;
    app.Shutdown();
  }
  return status;
}

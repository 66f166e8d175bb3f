// The sample's battle drawn headless at 1280 x 720: the median time of one
// drawing (the world's and the canvases' lists, their drawing and the wait
// for the finished picture), against the 16.7 ms of one frame at 60 a second.
//
// The battle is played as the player plays a project folder: a copy of the
// sample whose boot scene is the battle, with its tour script, run for three
// seconds of game time so that the unit, its HUD and the effects are out.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_ratios.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/present/presenter.h"
#include "engine/scene/application.h"
#include "engine/scene/resources.h"
#include "runtime/bootstrap.h"
#include "runtime/resource/register.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The sample with the battle as its boot scene, under a fresh folder.
fs::path BattleProject(const fs::path& sample) {
  std::string made = (fs::temp_directory_path() / "quillmere-draw-bench-XXXXXX").string();
  const fs::path root = mkdtemp(made.data());
  for (const char* folder : {"BundleResources", "Game", "Resources"})
    if (fs::exists(sample / "Assets" / folder)) {
      fs::create_directories(root / "Assets" / folder);
      fs::copy(sample / "Assets" / folder, root / "Assets" / folder, fs::copy_options::recursive);
    }
  Write(root / "Assets/StreamingAssets/stage", "Local");
  Write(root / "Assets/StreamingAssets/config.json", "{}");
  auto battle = nlohmann::json::parse(Read(sample / "Assets/BundleResources/Scenes/Battle/Battle.scene"));
  auto main = nlohmann::json::parse(Read(sample / "Assets/Scenes/Boot.scene"))["objects"][0];
  main["components"][0]["fields"].erase("canvas");
  battle["objects"].insert(battle["objects"].begin(), main);
  Write(root / "Assets/Scenes/Boot.scene", battle.dump(1));
  Write(root / "Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "require 'BattleTour'");
  return root;
}

std::optional<fs::path> FindScene(const fs::path& root, const std::string& name) {
  const std::string wanted = Engine::ToLower(name);
  for (const auto& entry : fs::recursive_directory_iterator(root / "Assets")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".scene") continue;
    fs::path rel = fs::relative(entry.path(), root);
    const std::string relText = Engine::ToLower(rel.replace_extension().generic_string());
    if (Engine::ToLower(entry.path().stem().string()) == wanted || Engine::EndsWith(relText, "/" + wanted))
      return entry.path();
  }
  return std::nullopt;
}

void BM_BattleFrameDrawn(benchmark::State& state) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  const fs::path root = BattleProject(fs::path(source ? source : ".") / "sample");
  {
    Engine::Device device;
    device.platform = Engine::RuntimePlatform::WindowsEditor;
    device.buildTarget = "Android";
    device.screenWidth = 1280;
    device.screenHeight = 720;
    device.dataPath = root.string();
    device.streamingAssetsPath = (root / "Assets/StreamingAssets").string();
    device.persistentDataPath = (root / "data").string();
    device.temporaryCachePath = (root / "cache").string();
    Engine::Application app(device);
    Drask::InstallRuntime(app);
    Engine::Resources::SetRoot(root / "Assets" / "Resources");
    Drask::Resource::InstallEditorLoader();
    app.sceneResolver = [root](const std::string& name) { return FindScene(root, name); };
    app.RunStartupHooks();
    app.LoadScene("Boot");
    Engine::Presenter& presenter = Engine::Presenter::Open(app, Engine::PresenterOptions{true, "Quillmere"});
    if (!presenter.drawing()) {
      state.SkipWithError("no drawing context");
      return;
    }
    for (int i = 0; i < 150; ++i) app.Frame(0.02);
    std::vector<double> times;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      presenter.Draw();
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    state.counters["median_of_a_60hz_frame"] = times[times.size() / 2] / (1.0 / 60.0);
    app.Shutdown();
  }
  fs::remove_all(root);
}
BENCHMARK(BM_BattleFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Engine::Log::SetEnabled(false);
  return Bench::RunAndCompare(
      argc, argv, {}, {{"battle frame drawn / 60 Hz frame", "BM_BattleFrameDrawn", "median_of_a_60hz_frame", 0.5}});
}

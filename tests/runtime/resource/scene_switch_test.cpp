// Switching scenes through the loading scene, as scripts do it: packed
// scenes out of real packages made by the packer, and project scenes in the
// editor. The clock is stepped; the loads run frame by frame.

#include <malloc.h>

#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/reflect/object.h"
#include "engine/scene/scene_loading.h"
#include "runtime/resource/scene_manager.h"
#include "tests/support/packed_game.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Main with its pool root, as a boot scene holds them.
const char* kBootScene = R"({"objects": [{"name": "Main",
    "components": [{"class": "Drask.Main", "fields": {"pool_root": {"ref": "Main/PoolRoot"}}}],
    "children": [{"name": "PoolRoot"}]}]})";
const char* kLoadingScene = R"({"objects": [{"name": "LoadingRoot",
    "components": [{"class": "Drask.Resource.Scenes.SceneLoader"}]}]})";

std::string WorldScene(const std::string& root, int children) {
  std::string kids;
  for (int i = 0; i < children; ++i)
    kids += std::string(i ? "," : "") + R"({"name": "Part)" + std::to_string(i) + R"("})";
  return R"({"objects": [{"name": ")" + root + R"(", "children": [)" + kids + "]}]}";
}

class PackedScenes : public Tests::PackedGame {
 protected:
  PackedScenes() {
    Asset("Assets/BundleResources/ConfigBundle/bundle.txt", R"([
      {"DirPath": "Assets/BundleResources/Luac", "Strategy": 0},
      {"DirPath": "Assets/BundleResources/Scenes/Loading"}, {"DirPath": "Assets/BundleResources/Scenes/World"},
      {"DirPath": "Assets/BundleResources/Prefabs"}, {"DirPath": "Assets/BundleResources/i18n", "Strategy": 2}])");
    Asset("Assets/BundleResources/i18n/en.json", R"({"loading": "Loading"})");
    Asset("Assets/BundleResources/Scenes/Loading/Loading.scene", kLoadingScene);
    Asset("Assets/BundleResources/Scenes/World/Map1.scene", WorldScene("Map1Root", 3));
    Asset("Assets/BundleResources/Scenes/World/Map2.scene", WorldScene("Map2Root", 40));
    Asset("Assets/BundleResources/Prefabs/Unit.prefab", R"({"objects": [{"name": "Unit", "position": [5, 6, 7]}]})");
    Asset("Assets/Scenes/Boot.scene", kBootScene);
    log_.Expect("^----ts Main ");
    log_.Expect("^---设置多语言：");
    log_.Expect("^---进入lua环境");
  }

  // Packs, boots through Main and waits for the scripts.
  void Boot() {
    Start(Pack::Platform::Android);
    app_->LoadScene((project_.Path() / "Assets/Scenes/Boot.scene").string());
    Frames(12);
    ASSERT_TRUE(RunBool("return booted"));
    Run("SM = Host.Drask.Resource.Scenes.SceneManager.Inst");
  }

  // Frames until the switch is done (at most `limit`), with the progress seen in each.
  std::vector<double> Switch(const std::string& scene, int limit = 30) {
    std::vector<double> seen;
    EXPECT_TRUE(Run("return SM:Load('" + scene + "')").IsNil());
    seen.push_back(Run("return SM.Progress").AsNumber());
    for (int i = 0; i < limit && !RunBool("return SM.IsDone"); ++i) {
      Frames(1);
      seen.push_back(Run("return SM.Progress").AsNumber());
    }
    return seen;
  }

  std::string ActiveScene() { return app_->ActiveScene() ? app_->ActiveScene()->name() : ""; }
};

TEST_F(PackedScenes, ASwitchPassesThroughLoadingAndLoadsTheSceneWhosePathItNames) {
  Boot();
  EXPECT_FALSE(RunBool("return SM.IsDone"));
  EXPECT_EQ(Run("return SM.Progress").AsNumber(), 0);
  // A package asset that nothing references goes before the target is read.
  Engine::Ref<Engine::ResourcePackage> units = Drask::Resource::ResourceManager::Load("Prefabs/Unit");
  ASSERT_TRUE(units);
  units->LoadAsset("prefabs/unit");
  EXPECT_EQ(units->LoadedAssetCount(), 1u);
  const std::vector<double> seen = Switch("World/Map2");
  EXPECT_EQ(units->LoadedAssetCount(), 0u);
  ASSERT_TRUE(RunBool("return SM.IsDone"));
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 1; }));
  EXPECT_EQ(ActiveScene(), "map2");
  EXPECT_TRUE(RunBool("return Host.Engine.SceneObject.Find('Map2Root/Part39') ~= nil"));
  EXPECT_TRUE(RunBool("return Host.Engine.SceneObject.Find('LoadingRoot') == nil"));
  EXPECT_TRUE(RunBool("return SM.CurOpration == nil and SM.CurSceneName == 'World/Map2'"));
  // One loaded line for the loading scene and one for the target, in that order.
  EXPECT_EQ(log_.Count("^开始加载场景：Scenes/Loading/Loading$"), 1);
  EXPECT_EQ(log_.Count("^开始加载场景：Scenes/World/Map2$"), 1);
  EXPECT_EQ(log_.Count("^场景加载成功! : loading,耗时：[0-9.]+$"), 1);
  EXPECT_EQ(log_.Count("^场景加载成功! : map2,耗时：[0-9.]+$"), 1);
  // Main and the managers survive the switch.
  EXPECT_TRUE(RunBool("return Host.Engine.SceneObject.Find('Main/PoolRoot') ~= nil"));
}

TEST_F(PackedScenes, AMissingTargetLeavesTheLoadingSceneOpenAndTheSwitchUndone) {
  log_.Expect("^Bundle 场景加载失败：Scenes/Nowhere/Lost$");
  log_.Expect("^本地资源无效：");  // the package loader's own lines about the missing package
  log_.Expect("^LoadBundleAsync AssetBundle Is Null");
  Boot();
  Switch("Nowhere/Lost", 12);
  EXPECT_FALSE(RunBool("return SM.IsDone"));
  EXPECT_EQ(ActiveScene(), "loading");
  EXPECT_EQ(log_.Count("^Bundle 场景加载失败：Scenes/Nowhere/Lost$"), 1);
}

TEST_F(PackedScenes, TheBootHandsItsPoolRootToTheHandlesAndCopiesWaitThereParked) {
  Boot();
  Run("D = Host.Drask.SceneObjectDic id = D.Instantiate('Prefabs/Unit')");
  EXPECT_TRUE(RunBool("return D.GetTransform(id).parent == Host.Engine.SceneObject.Find('Main/PoolRoot').transform"));
  EXPECT_EQ(RunText("local x, y, z = D.GetLocalPosition(id) return string.format('%g %g %g', x, y, z)"),
            "-99999 -99999 -99999");
  EXPECT_EQ(RunText("local x, y, z = D.GetScale(id) return string.format('%g %g %g', x, y, z)"), "1 1 1");
  // A copy parked under the kept pool root outlives a switch.
  Switch("World/Map1");
  EXPECT_EQ(ActiveScene(), "map1");
  EXPECT_TRUE(RunBool("return D.GetSceneObject(id) ~= nil"));
}

TEST_F(PackedScenes, TwoHundredSwitchesLeaveObjectCountAndMemoryFlat) {
  Boot();
  for (int i = 0; i < 10; ++i) Switch(i % 2 ? "World/Map1" : "World/Map2");
  // The log of the run would grow with it: counted, not kept, while measuring.
  int lines = 0;
  auto previous = Engine::Log::SetSink([&lines](Engine::LogLevel, std::string_view) { ++lines; });
  malloc_trim(0);
  const size_t objects = Engine::ObjectTable::Current().LiveCount();
  const size_t heap = mallinfo2().uordblks;
  int done = 0;
  for (int i = 0; i < 200; ++i) {
    Switch(i % 2 ? "World/Map1" : "World/Map2");
    done += RunBool("return SM.IsDone") ? 1 : 0;
  }
  malloc_trim(0);
  const size_t objectsAfter = Engine::ObjectTable::Current().LiveCount();
  const size_t heapAfter = mallinfo2().uordblks;
  Engine::Log::SetSink(std::move(previous));
  EXPECT_EQ(done, 200);
  EXPECT_GT(lines, 800);
  EXPECT_EQ(ActiveScene(), "map1");
  EXPECT_EQ(objectsAfter, objects);
  // Allocator slack only: a leak of one scene a switch would be hundreds of kilobytes.
  EXPECT_LT(static_cast<double>(heapAfter), static_cast<double>(heap) + 64 * 1024)
      << "heap " << heap << " -> " << heapAfter;
}

// The editor plays project scenes by name; a path's last part names the scene.
class EditorScenes : public Tests::RuntimeFixture {
 protected:
  EditorScenes() {
    project_.Write("Assets/Scenes/Loading.scene", kLoadingScene);
    project_.Write("Assets/Scenes/World/Map1.scene", WorldScene("Map1Root", 2));
    app_.sceneResolver = [this](const std::string& name) -> std::optional<std::filesystem::path> {
      for (const auto& f : std::filesystem::recursive_directory_iterator(project_.Path() / "Assets/Scenes"))
        if (f.path().stem() == name) return f.path();
      return std::nullopt;
    };
    Launch("SM = Host.Drask.Resource.Scenes.SceneManager.Inst");
  }
};

TEST_F(EditorScenes, OutsidePackageModeTheSceneNamedByThePathsLastPartLoads) {
  EXPECT_TRUE(Run("return SM:Load('World/Map1')").IsNil());
  for (int i = 0; i < 10 && !Run("return SM.IsDone").Truthy(); ++i) Frames(1);
  EXPECT_TRUE(Run("return SM.IsDone").Truthy());
  EXPECT_EQ(app_.ActiveScene()->name(), "Map1");
  EXPECT_EQ(log_.Count("^场景加载成功! : Loading,"), 1);
  EXPECT_EQ(log_.Count("^场景加载成功! : Map1,"), 1);
}

TEST_F(EditorScenes, ASwitchToAnUnknownSceneIsNotDoneAndTheLogSaysWhy) {
  log_.Expect("^Scene 'Nope' couldn't be loaded: it is not known to the build$");
  log_.Expect("^SceneManager: the scene Scenes/Nope/Nope could not be loaded$");
  EXPECT_TRUE(Run("return SM:Load('Nope/Nope')").IsNil());
  for (int i = 0; i < 12; ++i) Frames(1);
  EXPECT_FALSE(Run("return SM.IsDone").Truthy());
  EXPECT_EQ(Run("return SM.Progress").AsNumber(), 0);
  EXPECT_TRUE(Run("return SM.CurOpration == nil").Truthy());
  EXPECT_EQ(app_.ActiveScene()->name(), "Loading");
  EXPECT_EQ(log_.Count("^SceneManager: the scene Scenes/Nope/Nope could not be loaded$"), 1);
  // A later switch to a known scene goes through.
  Run("SM:Load('World/Map1')");
  for (int i = 0; i < 12 && !Run("return SM.IsDone").Truthy(); ++i) Frames(1);
  EXPECT_TRUE(Run("return SM.IsDone").Truthy());
  EXPECT_EQ(Run("return SM.Progress").AsNumber(), 1);
}

TEST_F(EditorScenes, AnUnknownSceneEndsItsLoadWithAnErrorAndChangesNothing) {
  log_.Expect("^Scene 'Nowhere' couldn't be loaded");
  Run("op = Host.Engine.SceneObject('Keep')");
  Engine::Ref<Engine::AsyncOperation> op = Engine::SceneLoading::LoadSceneAsync("Nowhere");
  EXPECT_FALSE(op->isDone());
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->succeeded());
  EXPECT_TRUE(Run("return Host.Engine.SceneObject.Find('Keep') ~= nil").Truthy());
}

}  // namespace

// Packages made by the project's packer, loaded by the player's loader and
// used from Lua: naming, counting, dependencies, unloading and bad files.

#include <fstream>
#include <map>

#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/scene_object.h"
#include "runtime/boot/lua_module.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/bundle_mgr.h"
#include "tests/support/packed_game.h"

namespace {

using Drask::Resource::Bundle::BundleAssetCache;
using Drask::Resource::Bundle::BundleConfig;
using Drask::Resource::Bundle::BundleMgr;

// A template that holds an asset of another package.
class AssetHolder : public Engine::Component {
 public:
  static void Describe(Engine::Class<AssetHolder, Engine::Component>& type) {
    type.Name("Tests", "AssetHolder");
    type.Field<&AssetHolder::held>("held");
  }
  Engine::Ref<Engine::Asset> held;
};

std::string Holder(const std::string& ref) {
  return R"({"objects": [{"name": "Holder", "components": [{"class": "Tests.AssetHolder", "fields": {"held": {"asset": ")" +
         ref + R"("}}}]}]})";
}

// No package file is open twice at once.
void ExpectEachPackageOpenOnce() {
  std::map<std::string, int> open;
  for (const auto& p : Engine::ResourcePackage::LoadedPackages()) ++open[p->name()];
  for (const auto& [name, n] : open) EXPECT_EQ(n, 1) << name;
}

class Packages : public Tests::PackedGame {
 protected:
  void Play() {
    classes_ = [](Engine::Registry& registry) { registry.Register<AssetHolder>(); };
    Start();
    Engine::Registry::Current().Register<AssetHolder>();
    Launch();
  }
};

TEST_F(Packages, AnAssetLoadsByPathInAnyCaseAndItsLastReleaseUnloadsThePackage) {
  Asset("Assets/BundleResources/Tables/Items.json", R"({"sword": 3})");
  Play();
  Run(R"(
    RM = Host.Drask.Resource.ResourceManager
    first = RM.LoadAsset("Tables/Items")
    second = RM.LoadAsset("TABLES/items")
  )");
  EXPECT_TRUE(RunBool("return first ~= nil and first == second"));
  EXPECT_EQ(RunText("return first.text"), R"({"sword": 3})");
  const std::string bundle = BundleConfig::GetBundleName("tables/items");
  EXPECT_EQ(BundleAssetCache::RefCountOf("tables/items"), 2u);
  EXPECT_EQ(BundleMgr::RefCountOf(bundle), 2u);
  EXPECT_TRUE(RunBool("return RM.Release('Tables/Items')"));
  EXPECT_TRUE(BundleMgr::TryGetLoaded(bundle));
  EXPECT_TRUE(RunBool("return RM.Release('tables/ITEMS')"));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(bundle));
  // The object of an unloaded package tests as destroyed, and a further
  // release finds nothing to give back.
  EXPECT_TRUE(RunBool("return Host.Drask.Utils.EngineUtils.IsNull(first)"));
  EXPECT_FALSE(RunBool("return RM.Release('Tables/Items')"));
}

TEST_F(Packages, TextAssetsGiveBytesTextAndLinesAndScriptsComeFromLuac) {
  Asset("Assets/BundleResources/Tables/lines.txt", "\xEF\xBB\xBFone\r\ntwo\rthree\n\n");
  // UTF-16 big-endian "x\n" then U+0A0A, whose bytes are both line feeds.
  Asset("Assets/BundleResources/Tables/wide.txt", std::string("\xFE\xFF\0x\0\n\x0A\x0A", 8));
  Asset("Assets/Game/Scripts/LuaScripts/Shared/proto/login.lua", "return 'shared login'");
  Asset("Assets/Game/Scripts/LuaScripts/Game/ui/main/view.lua", "return 'game view'");
  Asset("Assets/Game/Scripts/LuaScripts/Local/ui/main/view.lua", "return 'local view'");
  Play();
  EXPECT_TRUE(RunBool("return booted"));
  EXPECT_EQ(RunText("return table.concat(Host.Drask.Resource.ResourceManager.LoadAllLines('Tables/lines'), '|')"),
            "one|two|three|");
  EXPECT_EQ(RunText("return table.concat(Host.Drask.Resource.ResourceManager.LoadAllLines('Tables/wide'), '|')"),
            "x|\xE0\xA8\x8A");
  // The later script folder wins; shared scripts are found by both paths.
  EXPECT_EQ(RunText("return require 'ui.main.view'"), "local view");
  EXPECT_EQ(RunText("return require 'proto.login'"), "shared login");
  EXPECT_EQ(RunText("return Host.Drask.Resource.ResourceManager.LoadSharedText('proto/login.lua')"),
            "return 'shared login'");
  log_.Expect("未找到Lua文件：ui/missing");
  log_.Expect("LoadAsset AssetBundle Is Null|本地资源无效|LoadBundleFromFile");
  EXPECT_THROW(Run("require 'ui.missing'"), Engine::ScriptError);
  EXPECT_TRUE(log_.Contains("未找到Lua文件：ui/missing$"));
}

TEST_F(Packages, DependenciesLoadWithThePackageAndGoWithItsLastRelease) {
  // Holder -> Wheel (another package) -> Items (a third).
  Asset("Assets/BundleResources/Tables/Items.json", "{}");
  Asset("Assets/BundleResources/Parts/Wheel.prefab", Holder("Tables/Items"));
  Asset("Assets/BundleResources/Prefabs/Cart.prefab", Holder("Parts/Wheel"));
  Play();
  const std::string cart = BundleConfig::GetBundleName("prefabs/cart");
  const std::string wheel = BundleConfig::GetBundleName("parts/wheel");
  const std::string items = BundleConfig::GetBundleName("tables/items");
  EXPECT_EQ(BundleMgr::GetDependencies(cart), (std::vector<std::string>{items, wheel}));
  Run(R"(
    RM = Host.Drask.Resource.ResourceManager
    cart = RM.Instantiate("Prefabs/Cart")
  )");
  EXPECT_TRUE(RunBool("return cart:GetComponent(Host.Tests.AssetHolder).held ~= nil"));
  EXPECT_EQ(BundleMgr::RefCountOf(cart), 1u);
  EXPECT_EQ(BundleMgr::RefCountOf(wheel), 1u);
  // Items is needed by Cart directly (its full list) and through Wheel.
  EXPECT_EQ(BundleMgr::RefCountOf(items), 2u);
  EXPECT_TRUE(RunBool("return RM.Release('Prefabs/Cart')"));
  // Only the scripts' package stays: its modules are held until a restart.
  EXPECT_EQ(BundleMgr::LoadedBundleNames(), std::vector<std::string>{BundleConfig::GetBundleName("luac/bootstrap")});
  EXPECT_TRUE(RunBool("return cart.transform ~= nil"));  // the copy outlives its template
}

TEST_F(Packages, AFullReleaseWhileDependenciesLoadLeavesNoCountOrHoldBehind) {
  Asset("Assets/BundleResources/Tables/Items.json", "{}");
  Asset("Assets/BundleResources/Parts/Wheel.prefab", Holder("Tables/Items"));
  Asset("Assets/BundleResources/Prefabs/Cart.prefab", Holder("Parts/Wheel"));
  Play();
  const std::string cart = BundleConfig::GetBundleName("prefabs/cart");
  const std::string wheel = BundleConfig::GetBundleName("parts/wheel");
  const std::string items = BundleConfig::GetBundleName("tables/items");
  log_.Expect("^LoadBundleAsync AssetBundle Is Null");
  Run(R"(
    RM = Host.Drask.Resource.ResourceManager
    RM.LoadAsync('Prefabs/Cart', function(p) delivered = tostring(p) end)
    RM.DisposeAll() RM.PreloadManifest()
  )");
  Frames(10);
  EXPECT_EQ(RunText("return delivered"), "nil");
  EXPECT_TRUE(BundleMgr::LoadedBundleNames().empty());
  EXPECT_TRUE(BundleMgr::BundleRefInfos().empty());
  // Loads after it count from nothing and end with their release.
  Run("c = RM.LoadAsset('Prefabs/Cart')");
  EXPECT_EQ(BundleMgr::RefCountOf(cart), 1u);
  EXPECT_EQ(BundleMgr::RefCountOf(wheel), 1u);
  EXPECT_EQ(BundleMgr::RefCountOf(items), 2u);
  ExpectEachPackageOpenOnce();
  EXPECT_TRUE(RunBool("return RM.Release('Prefabs/Cart')"));
  EXPECT_TRUE(BundleMgr::LoadedBundleNames().empty());
  EXPECT_TRUE(BundleMgr::BundleRefInfos().empty());
  EXPECT_FALSE(RunBool("return RM.Release('Prefabs/Cart')"));  // a release of a destroyed asset
}

TEST_F(Packages, AManifestWithACircleLoadsAndReleasesToTheEnd) {
  // Each package's template holds a text of the other package.
  Asset("Assets/BundleResources/North/A.prefab", Holder("South/text"));
  Asset("Assets/BundleResources/North/text.txt", "north");
  Asset("Assets/BundleResources/South/B.prefab", Holder("North/text"));
  Asset("Assets/BundleResources/South/text.txt", "south");
  Play();
  const std::string north = BundleConfig::GetBundleName("north/a");
  const std::string south = BundleConfig::GetBundleName("south/b");
  EXPECT_EQ(BundleMgr::GetDependencies(north), std::vector<std::string>{south});
  EXPECT_EQ(BundleMgr::GetDependencies(south), std::vector<std::string>{north});
  Run("a = Host.Drask.Resource.ResourceManager.LoadAsset('North/A')");
  EXPECT_EQ(RunText("return a.root:GetComponent(Host.Tests.AssetHolder).held.text"), "south");
  EXPECT_TRUE(BundleMgr::TryGetLoaded(north));
  EXPECT_TRUE(BundleMgr::TryGetLoaded(south));
  EXPECT_TRUE(RunBool("return Host.Drask.Resource.ResourceManager.Release('North/A')"));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(north));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(south));
  // The same through the asynchronous road, past the first serving.
  Frames(1);
  Run("Host.Drask.Resource.ResourceManager.LoadAssetAsync('North/A', function(o) b = o end)");
  for (int i = 0; i < 20 && !RunBool("return b ~= nil"); ++i) Frames(1);
  EXPECT_EQ(BundleMgr::RefCountOf(north), 1u);
  EXPECT_EQ(BundleMgr::RefCountOf(south), 1u);
  EXPECT_TRUE(RunBool("return Host.Drask.Resource.ResourceManager.Release('North/A')"));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(north));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(south));
}

TEST_F(Packages, ASynchronousLoadOfAPackageInFlightHoldsItsDependenciesLikeAnyOther) {
  // Q and P both need Items; the script holds Q while it asks P both ways.
  Asset("Assets/BundleResources/Tables/Items.json", "{}");
  Asset("Assets/BundleResources/Prefabs/Q.prefab", Holder("Tables/Items"));
  Asset("Assets/BundleResources/Parts/p1.prefab", Holder("Tables/Items"));
  Asset("Assets/BundleResources/Parts/p2.txt", "two");
  Play();
  const std::string parts = BundleConfig::GetBundleName("parts/p1");
  const std::string items = BundleConfig::GetBundleName("tables/items");
  Frames(1);  // past the queue's first serving
  Run(R"(
    RM = Host.Drask.Resource.ResourceManager
    q = RM.LoadAsset("Prefabs/Q")
    RM.LoadAsync("Parts/p1", function(p) delivered = p end)
  )");
  ASSERT_FALSE(BundleMgr::TryGetLoaded(parts));  // its file is in flight
  Run("two = RM.LoadAsset('Parts/p2')");
  EXPECT_EQ(BundleMgr::RefCountOf(items), 2u);  // Q's package and P
  ExpectEachPackageOpenOnce();
  EXPECT_TRUE(RunBool("return RM.Release('Parts/p2')"));
  EXPECT_EQ(BundleMgr::RefCountOf(items), 1u);
  EXPECT_FALSE(RunBool("return Host.Drask.Utils.EngineUtils.IsNull(q.root:GetComponent(Host.Tests.AssetHolder).held)"));
  // The routine that owned the request delivers P all the same.
  for (int i = 0; i < 10 && !RunBool("return delivered ~= nil"); ++i) Frames(1);
  EXPECT_TRUE(RunBool("return delivered ~= nil and not Host.Drask.Utils.EngineUtils.IsNull(delivered)"));
  EXPECT_TRUE(BundleMgr::TryGetLoaded(parts));
  EXPECT_EQ(BundleMgr::RefCountOf(items), 2u);
  ExpectEachPackageOpenOnce();
  EXPECT_TRUE(RunBool("return RM.Release('Prefabs/Q')"));
  EXPECT_EQ(BundleMgr::RefCountOf(items), 1u);  // P, loaded without a reference, still holds it
  EXPECT_FALSE(RunBool("return RM.Release('Prefabs/Q')"));
  EXPECT_EQ(BundleMgr::RefCountOf(items), 1u);
}

TEST_F(Packages, APackageInFlightLoadedAtOnceAndKeptIsRecordedOnceWithOneHoldOnItsDependency) {
  Asset("Assets/BundleResources/Tables/Items.json", "{}");
  Asset("Assets/BundleResources/Parts/p1.prefab", Holder("Tables/Items"));
  Play();
  const std::string parts = BundleConfig::GetBundleName("parts/p1");
  const std::string items = BundleConfig::GetBundleName("tables/items");
  Frames(1);
  Run(R"(
    RM = Host.Drask.Resource.ResourceManager
    RM.LoadAsync("Parts/p1", function(p) delivered = p end)
    one = RM.LoadAsset("Parts/p1")
  )");
  EXPECT_EQ(BundleMgr::RefCountOf(items), 1u);
  for (int i = 0; i < 10 && !RunBool("return delivered ~= nil"); ++i) Frames(1);
  EXPECT_TRUE(RunBool("return delivered ~= nil"));
  // The routine found the package recorded and loaded its dependency no second time.
  EXPECT_EQ(BundleMgr::RefCountOf(parts), 1u);
  EXPECT_EQ(BundleMgr::RefCountOf(items), 1u);
  ExpectEachPackageOpenOnce();
  EXPECT_TRUE(RunBool("return RM.Release('Parts/p1')"));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(parts));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(items));
}

TEST_F(Packages, TwoAsynchronousLoadsOfACircleStartedTogetherEndWithTheirLastRelease) {
  Asset("Assets/BundleResources/North/A.prefab", Holder("South/text"));
  Asset("Assets/BundleResources/North/text.txt", "north");
  Asset("Assets/BundleResources/South/B.prefab", Holder("North/text"));
  Asset("Assets/BundleResources/South/text.txt", "south");
  Play();
  const std::string north = BundleConfig::GetBundleName("north/a");
  const std::string south = BundleConfig::GetBundleName("south/b");
  Frames(1);
  Run(R"(
    RM = Host.Drask.Resource.ResourceManager
    got = 0
    RM.LoadAsync("North/A", function(p) got = got + 1 end)
    RM.LoadAsync("South/B", function(p) got = got + 1 end)
  )");
  for (int i = 0; i < 20 && RunInt("return got") < 2; ++i) Frames(1);
  ASSERT_EQ(RunInt("return got"), 2);
  ExpectEachPackageOpenOnce();
  // One of the two holds the other, never both.
  EXPECT_EQ(BundleMgr::RefCountOf(north) + BundleMgr::RefCountOf(south), 1u);
  Run("a = RM.LoadAsset('North/A') b = RM.LoadAsset('South/B')");
  EXPECT_EQ(RunText("return a.root:GetComponent(Host.Tests.AssetHolder).held.text"), "south");
  EXPECT_TRUE(RunBool("return RM.Release('North/A') and RM.Release('South/B')"));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(north));
  EXPECT_FALSE(BundleMgr::TryGetLoaded(south));
  EXPECT_EQ(BundleMgr::RefCountOf(north), 0u);
  EXPECT_EQ(BundleMgr::RefCountOf(south), 0u);
}

// A release that finds no reference to give back says why and changes no count.
TEST_F(Packages, AReleaseWithoutAReferenceIsLoggedAndCountsNeverGoBelowZero) {
  Asset("Assets/BundleResources/Tables/Items.json", "{}");
  Play();
  const std::string items = BundleConfig::GetBundleName("tables/items");
  log_.Expect("Release 失败");
  log_.Expect("LoadBundleFromFile 文件加载失败|本地资源无效");
  Run("BM = Host.Drask.Resource.Bundle.BundleMgr");
  // A loaded package retained once: the first release unloads it and drops
  // its record, so the second finds no record.
  Run("BM.Load('" + items + "', true) BM.Release('" + items + "') BM.Release('" + items + "')");
  EXPECT_FALSE(BundleMgr::TryGetLoaded(items));
  EXPECT_EQ(log_.Count("^Release 失败：文件不存在 " + items + "$"), 1);
  // A record of a package that was never loaded stays at zero.
  BundleMgr::Retain("ghost");
  Run("BM.Release('ghost') BM.Release('ghost')");
  EXPECT_EQ(BundleMgr::RefCountOf("ghost"), 0u);
  EXPECT_EQ(log_.Count("^Release 失败：文件引用计数小于1 ghost$"), 1);
  // A package file in neither copy is a failed raw load.
  EXPECT_TRUE(RunBool("return BM.LoadBundleFromFile('missing') == nil"));
  EXPECT_TRUE(log_.Contains("^LoadBundleFromFile 文件加载失败，missing$"));
}

TEST_F(Packages, ATemplateThatNeedsItselfIsAFailedLoad) {
  Asset("Assets/BundleResources/North/A.prefab", Holder("South/B"));
  Asset("Assets/BundleResources/South/B.prefab", Holder("North/A"));
  Play();
  log_.Expect("needs itself through its references");
  log_.Expect("cannot be loaded");
  EXPECT_TRUE(RunBool("return Host.Drask.Resource.ResourceManager.LoadAsset('North/A') == nil"));
}

TEST_F(Packages, UnloadingAPackageAtOnceDestroysWhatScriptsStillHold) {
  Asset("Assets/BundleResources/Tables/Items.json", "{}");
  Play();
  Run(R"(
    RM = Host.Drask.Resource.ResourceManager
    items = RM.LoadAsset("Tables/Items")
    RM.UnloadBundle("Tables/Items")
  )");
  EXPECT_TRUE(RunBool("return Host.Drask.Utils.EngineUtils.IsNull(items)"));
  EXPECT_FALSE(RunBool("return RM.Release('Tables/Items')"));
  // Loading again opens the package anew.
  EXPECT_EQ(RunText("return RM.LoadAsset('Tables/Items').text"), "{}");
}

// Each broken file is a failed load with its line; nothing else is disturbed.
TEST_F(Packages, ATruncatedEmptyOrWronglyPrefixedPackageIsAFailedLoad) {
  Asset("Assets/BundleResources/Tables/Items.json", "{}");
  Play();
  const std::filesystem::path file = Bundles() / BundleConfig::GetBundleName("tables/items");
  const std::string whole = Tests::TempFolder::Read(file);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"without its prefix", whole.substr(whole.find("PK\x03\x04"))},
      {"with a prefix one byte short", whole.substr(1)},
  };
  log_.Expect("ResourcePackage.Open .* failed");
  log_.Expect("LoadAsset AssetBundle Is Null");
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_TRUE(RunBool("return Host.Drask.Resource.ResourceManager.LoadAsset('Tables/Items') == nil")) << c.what;
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
  EXPECT_EQ(RunText("return Host.Drask.Resource.ResourceManager.LoadAsset('Tables/Items').text"), "{}");
}

TEST_F(Packages, ADownloadedPackageWinsOverThePackagedOne) {
  Asset("Assets/BundleResources/Tables/Items.json", "packaged");
  Play();
  const std::string name = BundleConfig::GetBundleName("tables/items");
  const std::string packaged = Tests::TempFolder::Read(Bundles() / name);
  // A download of the same package with other content: the packaged bytes
  // with the entry's text swapped keeps the size; a new build is simpler.
  Asset("Assets/BundleResources/Tables/Items.json", "downloaded");
  Tests::TempFolder other;
  Pack::Options o{project_.Path(), other.Path() / "game", Pack::Platform::Windows, {}, classes_};
  Pack::Build(o);
  const std::string downloaded = Tests::TempFolder::Read(other.Path() / "game/StreamingAssets/Bundles/Windows" / name);
  ASSERT_NE(downloaded, packaged);
  data_.Write("persistent/Bundles/Windows/" + name, downloaded);
  EXPECT_EQ(RunText("return Host.Drask.Resource.ResourceManager.LoadText('Tables/Items')"), "downloaded");
}

TEST_F(Packages, AScenePackedAsAnAssetFillsAScene) {
  Asset("Assets/BundleResources/Tables/Arena.scene",
        R"({"objects": [{"name": "Arena", "children": [{"name": "Gate"}]}]})");
  Play();
  Engine::Ref<Engine::Asset> asset = Drask::Resource::ResourceManager::LoadAsset("Tables/Arena");
  auto* scene = dynamic_cast<Engine::SceneAsset*>(asset.Get());
  ASSERT_NE(scene, nullptr);
  scene->LoadInto(*app_->CreateScene("Arena"));
  EXPECT_TRUE(RunBool("return Host.Engine.SceneObject.Find('Gate') ~= nil"));
}

TEST_F(Packages, WhatNothingReferencesIsUnloadedEverySixtySecondsOfGameTime) {
  Asset("Assets/BundleResources/Tables/Items.json", "items");
  Asset("Assets/BundleResources/Tables/Spare.json", "spare");
  Play();
  Engine::Ref<Engine::ResourcePackage> bundle = Drask::Resource::ResourceManager::Load("Tables/Items");
  ASSERT_TRUE(bundle);
  Engine::Ref<Engine::Asset> held = bundle->LoadAsset("tables/items");
  bundle->LoadAsset("tables/spare");  // nobody keeps it
  EXPECT_EQ(bundle->LoadedAssetCount(), 2u);
  app_->SetTimeScale(0);
  Frames(10, 10.0);  // game time stands still: no unloading
  EXPECT_EQ(bundle->LoadedAssetCount(), 2u);
  app_->SetTimeScale(1);
  Frames(7, 10.0);
  EXPECT_EQ(bundle->LoadedAssetCount(), 1u);
  EXPECT_FALSE(held->IsDestroyed());
  EXPECT_EQ(bundle->LoadAsset("tables/spare").Get() != nullptr, true);  // read again on demand
  // A script asks for the same at once, as the scene switch does.
  log_.Expect("ResourcesUnloadUnusedAssets! use");
  Run("Host.Drask.Utils.EngineUtils.ResourcesUnloadUnusedAssets()");
  EXPECT_EQ(bundle->LoadedAssetCount(), 1u);
  EXPECT_FALSE(held->IsDestroyed());
}

// A script's proxy of an asset counts while a script can reach it, and no
// longer: once the collector has taken it, the periodic unload may go.
TEST_F(Packages, AnAssetThatNoScriptReachesAnyMoreIsUnloadedAndOneStillHeldStays) {
  Asset("Assets/BundleResources/Tables/Items.json", "items");
  Asset("Assets/BundleResources/Tables/Spare.json", "spare");
  Play();
  Engine::Ref<Engine::ResourcePackage> bundle = Drask::Resource::ResourceManager::Load("Tables/Items");
  ASSERT_TRUE(bundle);
  Engine::LuaEnv* env = Drask::LuaModule::Inst()->LuaEnv();
  env->SetGlobal("bundle", Engine::Value::FromObject(bundle.Get(), bundle->Type()));
  Run(R"(
    kept = bundle:LoadAsset("tables/items")
    local dropped = bundle:LoadAsset("tables/spare")
    seen = dropped.text .. " " .. kept.text
  )");
  EXPECT_EQ(RunText("return seen"), "spare items");
  EXPECT_EQ(bundle->LoadedAssetCount(), 2u);
  env->FullCollect();
  Frames(7, 10.0);
  EXPECT_EQ(bundle->LoadedAssetCount(), 1u);
  EXPECT_EQ(RunText("return kept.text"), "items");
  EXPECT_TRUE(RunBool("return kept == bundle:LoadAsset('tables/items')"));  // one proxy while it is held
  Run("kept = nil");
  env->FullCollect();
  Frames(7, 10.0);
  EXPECT_EQ(bundle->LoadedAssetCount(), 0u);
  EXPECT_EQ(RunText("return bundle:LoadAsset('tables/spare').text"), "spare");  // read again on demand
}

TEST_F(Packages, AnAndroidBuildReadsItsPackagesInsideTheApplicationArchive) {
  Asset("Assets/BundleResources/Tables/Items.json", "inside");
  Start(Pack::Platform::Android);
  Launch();
  EXPECT_TRUE(RunBool("return booted"));
  EXPECT_EQ(RunText("return Host.Drask.Resource.ResourceManager.LoadText('Tables/Items')"), "inside");
  // A packaged package resolves to its address inside the archive, even without a protocol asked for.
  EXPECT_EQ(Drask::Resource::ResPathMgr::GetResourceFullPath("Bundles/Android/Android"),
            "jar:file://" + (build_.Path() / "game.apk").string() + "!/assets/Bundles/Android/Android");
}

}  // namespace

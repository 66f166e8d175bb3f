#pragma once
// A game packed by the project's own packer and played as a platform's
// player: a project in a temporary folder (a small default one, to which a
// test adds files), built with quillmere-pack's code into another, and a
// fresh Application whose device is that build's player. Scripts run through
// the real binding; packages are real files read by the real loader.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "apps/pack/packer.h"
#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/resources.h"
#include "runtime/boot/lua_module.h"
#include "runtime/bootstrap.h"
#include "runtime/core/engine_setting.h"
#include "runtime/resource/assets_mgr.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace Tests {

class PackedGame : public ::testing::Test {
 protected:
  PackedGame() {
    project_.Write("Assets/StreamingAssets/version.txt", "1.2.3");
    project_.Write("Assets/StreamingAssets/stage", "Local");
    project_.Write("Assets/StreamingAssets/config.json",
                   R"({"Local": {"thinkingAppId": "0123456789abcdef0123456789abcdef"}, "top": "level"})");
    project_.Write("Assets/Resources/Setting/EngineSetting.asset",
                   R"({"class": "EngineSetting", "fields": {"usedAssetBundle": false, "openGameUpdate": false}})");
    project_.Write("Assets/Scenes/Boot.scene", R"({"objects": []})");
    // Scripts in one package; each folder of these in its own; the rest in "default".
    project_.Write("Assets/BundleResources/ConfigBundle/bundle.txt", R"([
      {"DirPath": "Assets/BundleResources/Luac", "Strategy": 0},
      {"DirPath": "Assets/BundleResources/Tables"}, {"DirPath": "Assets/BundleResources/Parts"},
      {"DirPath": "Assets/BundleResources/Prefabs"}, {"DirPath": "Assets/BundleResources/North"},
      {"DirPath": "Assets/BundleResources/South"}, {"DirPath": "Assets/BundleResources/i18n", "Strategy": 2}])");
    project_.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "booted = true");
  }
  ~PackedGame() override {
    if (app_) app_->Shutdown();
  }

  // A file of the project, e.g. Asset("Assets/BundleResources/UI/a.txt", "...").
  void Asset(const std::string& relative, const std::string& bytes) { project_.Write(relative, bytes); }

  // Packs the project and starts its player, with the resource paths and
  // the manifest prepared as the boot prepares them.
  void Start(Pack::Platform platform = Pack::Platform::Windows) {
    Pack::Options o;
    o.project = project_.Path();
    o.platform = platform;
    o.registerClasses = classes_;
    o.out = platform == Pack::Platform::Android ? build_.Path() / "game.apk" : build_.Path() / "game";
    Pack::Build(o);
    Engine::Device d;
    d.persistentDataPath = (data_.Path() / "persistent").string();
    d.dataPath = (build_.Path() / "game" / "Data").string();
    d.streamingAssetsPath = (build_.Path() / "game" / "StreamingAssets").string();
    switch (platform) {
      case Pack::Platform::Android:
        d.platform = Engine::RuntimePlatform::Android;
        d.applicationPackage = o.out.string();
        d.dataPath = o.out.string();
        d.streamingAssetsPath = "jar:file://" + o.out.string() + "!/assets";
        break;
      case Pack::Platform::IOS:
        d.platform = Engine::RuntimePlatform::IPhonePlayer;
        break;
      case Pack::Platform::MacOS:
        d.platform = Engine::RuntimePlatform::OSXPlayer;
        break;
      case Pack::Platform::Windows:
        d.platform = Engine::RuntimePlatform::WindowsPlayer;
        break;
    }
    d.language = language_;
    app_.emplace(d);
    Drask::InstallRuntime(*app_);
    Engine::Resources::SetRoot(project_.Path() / "Assets" / "Resources");
    app_->RunStartupHooks();
    log_.Expect("FileOffset name:");
    Drask::Resource::ResPathMgr::Instance();
    EngineSetting::Inst()->SetUsedAssetBundle(true);
    EngineSetting::Inst()->SetOpenGameUpdate(true);
    Drask::Resource::ResourceManager::PreloadManifest();
    Drask::Resource::AssetsMgr::Inst();
  }

  // The package folder of the build.
  std::filesystem::path Bundles(const std::string& platformFolder = "Windows") const {
    return build_.Path() / "game" / "StreamingAssets" / "Bundles" / platformFolder;
  }

  Engine::LuaEnv& Launch() {
    Drask::LuaModule::Inst()->LaunchLua();
    return *Drask::LuaModule::Inst()->LuaEnv();
  }
  Engine::Value Run(const std::string& chunk) {
    auto results = Drask::LuaModule::Inst()->LuaEnv()->DoString(chunk, "test");
    return results.empty() ? Engine::Value() : results[0];
  }
  int64_t RunInt(const std::string& chunk) { return Run(chunk).AsInt(); }
  std::string RunText(const std::string& chunk) { return std::string(Run(chunk).AsString()); }
  bool RunBool(const std::string& chunk) { return Run(chunk).Truthy(); }
  // Frames in which every package file asked for in the frame before has been read.
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) {
      Engine::ResourcePackage::JoinLoadsInFlight();
      app_->Frame(dt);
    }
  }

  // The test's own classes that its packed scenes and templates name.
  std::function<void(Engine::Registry&)> classes_;
  LogCapture log_;
  TempFolder project_;
  TempFolder build_;
  TempFolder data_;
  Engine::SystemLanguage language_ = Engine::SystemLanguage::English;
  std::optional<Engine::Application> app_;
};

}  // namespace Tests

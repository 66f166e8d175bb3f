#pragma once
// A running runtime for one test: a project in a temporary folder (the
// editor plays it), a fresh Application with every class registered, a
// stepped clock and a log capture. Scripts go into the project's Game folder.

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/lua_env.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "runtime/boot/lua_module.h"
#include "runtime/bootstrap.h"
#include "runtime/resource/register.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace Tests {

class RuntimeFixture : public ::testing::Test {
 protected:
  RuntimeFixture() : app_(MakeDevice(project_)) {
    Drask::InstallRuntime(app_);
    Drask::Resource::InstallEditorLoader();  // as the player does for a project folder
    app_.RunStartupHooks();
  }

  static Engine::Device MakeDevice(const TempFolder& project) {
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsEditor;
    d.dataPath = project.Path().string();
    d.persistentDataPath = (project.Path() / "Data").string();
    d.streamingAssetsPath = (project.Path() / "Assets" / "StreamingAssets").string();
    return d;
  }

  // A module the script loader finds, e.g. Script("Bootstrap", "...").
  void Script(const std::string& module, const std::string& text) {
    std::string path = module;
    for (char& c : path)
      if (c == '.') c = '/';
    project_.Write("Assets/Game/Scripts/LuaScripts/Game/" + path + ".lua", text);
  }

  // Writes Bootstrap and launches the environment through the host.
  Engine::LuaEnv& Launch(const std::string& bootstrap) {
    Script("Bootstrap", bootstrap);
    Drask::LuaModule::Inst()->LaunchLua();
    return *Drask::LuaModule::Inst()->LuaEnv();
  }

  // Runs Lua in the current environment and returns its first result.
  Engine::Value Run(const std::string& chunk) {
    auto results = Drask::LuaModule::Inst()->LuaEnv()->DoString(chunk, "test");
    return results.empty() ? Engine::Value() : results[0];
  }
  int64_t RunInt(const std::string& chunk) { return Run(chunk).AsInt(); }
  std::string RunText(const std::string& chunk) { return std::string(Run(chunk).AsString()); }

  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) app_.Frame(dt);
  }

  LogCapture log_;
  TempFolder project_;
  Engine::Application app_;
};

}  // namespace Tests

#pragma once
// The one Lua environment of the application: created by `LaunchLua` with
// the script loader and the native extension modules, driven every frame,
// fixed step and late step through the script globals, told of focus, pause
// and quit, ticked every 60 s of game time, and replaced by a re-entry that
// disposes it over several frames.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/lua/lua_env.h"
#include "runtime/core/singleton.h"

// A handle on one script table.
class LuaPeerTable : public Engine::Object {
 public:
  static void Describe(Engine::Class<LuaPeerTable, Engine::Object>& type);

  Engine::Ref<Engine::ScriptTable> GetTable() const { return peerTable; }
  void SetTable(Engine::Ref<Engine::ScriptTable> table) { peerTable = std::move(table); }
  bool IsDisposed() const { return !peerTable || !peerTable->Alive(); }
  void Dispose() { peerTable.Reset(); }
  void Get(const Engine::Value& key, Engine::Value& value) const;
  void Set(const Engine::Value& key, const Engine::Value& value);
  Engine::Ref<LuaPeerTable> GetAsPeerTable(const Engine::Value& key) const;
  Engine::Value Call(const std::string& path, Engine::VarArgs args);

  Engine::Ref<Engine::ScriptTable> peerTable;
};

namespace Drask {

class LuaModule : public SingletonComponent<LuaModule> {
 public:
  using FuncBool = Engine::Delegate<void(bool)>;
  using Action = Engine::Delegate<void()>;
  using LoadingPercent = Engine::Delegate<void(float, int64_t, int64_t)>;

  static constexpr float GCInterval = 60;
  static const char* const luaFilePath[4];

  static void Describe(Engine::Class<LuaModule, SingletonComponent<LuaModule>>& type);

  Engine::LuaEnv* LuaEnv() const { return _luaEnv.Get(); }

  void LaunchLua();
  Engine::Value Execution(const std::string& script);
  void InitLuaFunction();
  Engine::Value Import(const std::string& fileName);
  Engine::Value CallScript(const std::string& path);
  Engine::Ref<Engine::ScriptTable> CreateByNew(const std::string& luaPath, const Engine::Value& target);
  Engine::Ref<LuaPeerTable> CreatePeerTable(const std::string& luaPath, const Engine::Value& target);
  Engine::Ref<LuaPeerTable> GetPeerTable(const Engine::Value& o, const Engine::Value& gCom, const std::string& url);
  double TotalMemory() const;
  void GameDebug();
  void FinishHotUpdate();
  void SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize);
  void DisableLua();
  Engine::Routine DisposeLua();
  // The dispose routine as a script or another component runs it.
  Engine::Ref<Engine::Enumerator> DisposeLuaRoutine() { return DisposeLua().Start(); }
  // Disposes the environment over several frames, then launches it again.
  // A second request while one runs is ignored.
  void ReEnter(Engine::Component* runner = nullptr);
  bool Reentering() const { return reentering_; }

  Action GlobalUpdate, GlobalFixedUpdate, GlobalLateUpdate, OpenDebugLua, GlobalFinishHotUpdate, GlobalApplicationQuit;
  LoadingPercent GlobalLoadingPercent;
  FuncBool GlobalApplicationFocus, GlobalApplicationPause;

 protected:
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void CreateLua();
  std::optional<std::string> CustomLoader(std::string& filePath, std::string& lookedIn);
  Engine::Routine ReEnterRoutine();

  Engine::Ref<Engine::LuaEnv> _luaEnv;
  float lastGCTime = 0;
  std::map<std::string, Engine::Value> importCache;
  bool reentering_ = false;
};

// Registers native extension modules with an environment: `AddExt` through
// the native library's own entry point (what the launch does), `AddBuildIns`
// one module at a time through each module's opener.
class ExtensionBuildIn {
 public:
  static void AddExt(Engine::LuaEnv* env);
  static void AddBuildIns(Engine::LuaEnv* env);
};

}  // namespace Drask

/*
 * Runs the application's script environment and hands out handles on its tables. A launch creates
 * the environment, runs the entry module and then copies the script's global functions into
 * delegates, through which the frame and application callbacks reach the script. Modules are found
 * by one loader, in packaged assets or in the editor's source folders. A dispose empties the
 * delegates first and frees the environment after the end of the frame; a re-entry is that dispose
 * followed by a new launch. Reads, writes and calls through a table handle first check that the
 * table is still alive.
 */
#include "runtime/boot/lua_module.h"

#include <malloc.h>

#include "engine/base/files.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/lua/module_searchers.h"
#include "runtime/core/engine_setting.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"

// ---- LuaPeerTable

void LuaPeerTable::Describe(Engine::Class<LuaPeerTable, Engine::Object>& type) {
  type.Constructor<>();
  type.Method<&LuaPeerTable::GetTable>("GetTable");
  type.Method<&LuaPeerTable::SetTable>("SetTable");
  type.Method<&LuaPeerTable::IsDisposed>("IsDisposed");
  type.Method<&LuaPeerTable::Dispose>("Dispose");
  type.Method<&LuaPeerTable::Get>("Get");
  type.Method<&LuaPeerTable::Set>("Set");
  type.Method<&LuaPeerTable::GetAsPeerTable>("GetAsPeerTable");
  type.Method<&LuaPeerTable::Call>("Call");
}

void LuaPeerTable::Get(const Engine::Value& key, Engine::Value& value) const {
  // The output is assigned on both roads, so a caller's old value is overwritten with an empty one
  // when the table is gone.
  value = peerTable && peerTable->Alive() ? peerTable->GetAt(key) : Engine::Value();
}

void LuaPeerTable::Set(const Engine::Value& key, const Engine::Value& value) {
  // A write through a handle without a live table is dropped silently; a caller who must know asks
  // IsDisposed first.
  if (peerTable && peerTable->Alive()) peerTable->SetAt(key, value);
}

// Each call makes a new handle, so two calls with one key give two handles on the same table, and
// disposing one leaves the other usable. Null means the handle is dead or the value under the key
// is not a table.
Engine::Ref<LuaPeerTable> LuaPeerTable::GetAsPeerTable(const Engine::Value& key) const {
  if (!peerTable || !peerTable->Alive()) return nullptr;
  Engine::Value sub = peerTable->GetAt(key);
  if (sub.kind() != Engine::Value::Kind::Table) return nullptr;
  auto handle = Engine::New<LuaPeerTable>();
  handle->peerTable = Engine::Ref<Engine::ScriptTable>(sub.AsTable());
  return handle;
}

Engine::Value LuaPeerTable::Call(const std::string& path, Engine::VarArgs args) {
  if (!peerTable || !peerTable->Alive()) return {};
  // Walk the dotted path to the function's table.
  std::vector<std::string> parts = Engine::Split(path, '.');
  Engine::Ref<Engine::ScriptTable> table = peerTable;
  // Stops before the last part, which is the function's name: for "a.b.c" it steps into a and then
  // b, and c is called on b. A path without a dot skips the loop and calls on the handle's own
  // table.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    Engine::Value next = table->Get(parts[i]);
    if (next.kind() != Engine::Value::Kind::Table) return {};
    table = Engine::Ref<Engine::ScriptTable>(next.AsTable());
  }
  std::vector<Engine::Value> results;
  // A failed call looks to the caller just like a broken path or a dead handle: an empty value.
  if (!table->Call(parts.back(), false, args.values, &results)) return {};
  return Engine::Value::FromList(std::move(results));
}

namespace Drask {

// Source folders for the editor, relative to the project. The order matters: CustomLoader reads
// them all and the last hit wins, so a file in the last folder replaces one of the same name in
// the folders before it.
const char* const LuaModule::luaFilePath[4] = {
    "Assets/Game/Scripts/LuaScripts/Shared",
    "Assets/Engine/Scripts/LuaScripts/Engine",
    "Assets/Game/Scripts/LuaScripts/Game",
    "Assets/Game/Scripts/LuaScripts/Local",
};

// ---- LuaModule

void LuaModule::Describe(Engine::Class<LuaModule, SingletonComponent<LuaModule>>& type) {
  type.Property<&LuaModule::Inst>("Inst");
  type.Property<&LuaModule::LuaEnv>("LuaEnv");
  type.Method<&LuaModule::LaunchLua>("LaunchLua");
  type.Method<&LuaModule::Execution>("Execution");
  type.Method<&LuaModule::InitLuaFunction>("InitLuaFunction");
  type.Method<&LuaModule::Import>("Import");
  type.Method<&LuaModule::CallScript>("CallScript");
  type.Method<&LuaModule::CreateByNew>("CreateByNew");
  type.Method<&LuaModule::CreatePeerTable>("CreatePeerTable");
  type.Method<&LuaModule::GetPeerTable>("GetPeerTable");
  type.Method<&LuaModule::TotalMemory>("TotalMemory");
  type.Method<&LuaModule::GameDebug>("GameDebug");
  type.Method<&LuaModule::FinishHotUpdate>("FinishHotUpdate");
  type.Method<&LuaModule::SetLoadingPercent>("SetLoadingPercent");
  type.Method<&LuaModule::DisableLua>("DisableLua");
  // Scripts get the started enumerator under the name DisposeLua, not the Routine that the C++
  // method of that name returns.
  type.Method<&LuaModule::DisposeLuaRoutine>("DisposeLua");
  type.Method<&LuaModule::Update>("Update");
  type.Method<&LuaModule::FixedUpdate>("FixedUpdate");
  type.Method<&LuaModule::LateUpdate>("LateUpdate");
  type.Method<&LuaModule::OnApplicationFocus>("OnApplicationFocus");
  type.Method<&LuaModule::OnApplicationPause>("OnApplicationPause");
}

void LuaModule::CreateLua() {
  _luaEnv = Engine::New<Engine::LuaEnv>();
  // A new cycle starts as soon as the last ends, and each step does much work.
  _luaEnv->SetCollector(100, 10000);
  // Scripts come from the content alone: no file beside the application, and
  // no native library, can stand in for a module.
  Engine::DropFileSearchers(*_luaEnv);
  // The loader captures this component, so the environment must not resolve modules once the
  // component is gone.
  _luaEnv->AddLoader([this](std::string& name, std::string& lookedIn) { return CustomLoader(name, lookedIn); });
  ExtensionBuildIn::AddExt(_luaEnv.Get());
}

// Has three outcomes: a live environment leads to a re-entry, a dispose in progress makes the call
// do nothing, and otherwise a new environment is built at once. In the first two cases the method
// returns before any new environment exists.
void LuaModule::LaunchLua() {
  if (_luaEnv && _luaEnv->Alive()) {
    // Replacing a live environment must not free it under a running script:
    // it goes the way of a re-entry instead.
    Engine::Log::Warning("LuaModule.LaunchLua: an environment is running; re-entering instead");
    ReEnter();
    return;
  }
  if (reentering_ && !_luaEnv) {
    // A launch during a dispose waits for the dispose; the re-entry launches.
    return;
  }
  CreateLua();
  // The entry module has to run before InitLuaFunction, which looks up the globals that scripts
  // define. If it throws, the exception leaves LaunchLua and no hook is bound.
  Execution("Bootstrap");
  InitLuaFunction();
}

// Loads a module through `require` and returns its value. Since `require` remembers loaded
// modules, a second call with the same name in one environment does not run the module again.
// Without an environment it throws rather than returning an empty value.
Engine::Value LuaModule::Execution(const std::string& script) {
  if (!_luaEnv) throw Engine::ScriptError("LuaModule.Execution: no Lua environment");
  // The module name is an argument of the chunk, never part of its text.
  const Engine::Value name = Engine::Value::FromString(script);
  std::vector<Engine::Value> results = _luaEnv->DoString("return require(...)", "chunk", {&name, 1});
  // `require` marks a module that returned nothing as loaded with true.
  if (results.empty() || (results[0].kind() == Engine::Value::Kind::Bool && results[0].AsBool())) return {};
  // A module that itself returns true has already been reported as empty above, while false is
  // passed on as it is.
  return results[0];
}

Engine::Value LuaModule::CallScript(const std::string& path) { return Execution(path); }

// Binds the hooks to the functions that the globals hold at this moment. A global reassigned later
// is not seen until this runs again. A global that is missing gives an empty delegate, which is
// why callers test a hook before calling it.
void LuaModule::InitLuaFunction() {
  auto fn = [this](const char* name) { return _luaEnv ? _luaEnv->GlobalFunction(name) : nullptr; };
  auto action = [&](const char* name) {
    auto f = fn(name);
    return f ? Action(f) : Action();
  };
  auto funcBool = [&](const char* name) {
    auto f = fn(name);
    return f ? FuncBool(f) : FuncBool();
  };
  GlobalApplicationFocus = funcBool("GlobalApplicationFocus");
  GlobalApplicationPause = funcBool("GlobalApplicationPause");
  GlobalApplicationQuit = action("GlobalApplicationQuit");
  GlobalUpdate = action("GlobalUpdate");
  GlobalFixedUpdate = action("GlobalFixedUpdate");
  GlobalLateUpdate = action("GlobalLateUpdate");
  OpenDebugLua = action("OpenDebugLua");
  GlobalFinishHotUpdate = action("GlobalFinishHotUpdate");
  auto percent = fn("GlobalLoadingPercent");
  GlobalLoadingPercent = percent ? LoadingPercent(percent) : LoadingPercent();
}

// Keeps one value per file name until the environment is disposed. An empty result is cached too,
// but a module that throws leaves no entry, because the exception passes before the insert, so the
// next call tries again.
Engine::Value LuaModule::Import(const std::string& fileName) {
  if (auto it = importCache.find(fileName); it != importCache.end()) return it->second;
  Engine::Value v = CallScript(fileName);
  importCache[fileName] = v;
  return v;
}

// Returns null if the module is no table, if it has no function "New", or if that function returns
// no table first. Only the first case is logged here.
Engine::Ref<Engine::ScriptTable> LuaModule::CreateByNew(const std::string& luaPath, const Engine::Value& target) {
  Engine::Value module = Import(luaPath);
  if (module.kind() != Engine::Value::Kind::Table) {
    Engine::Log::Error(Engine::Format("LuaModule CreateByNew failed: {0}", {luaPath}));
    return nullptr;
  }
  std::vector<Engine::Value> results;
  Engine::Value fn = module.AsTable()->Get("New");
  if (fn.kind() != Engine::Value::Kind::Function) return nullptr;
  // The target is the only argument and the module table is not passed, so in the script this is
  // New(target), not a colon call.
  fn.AsFunction()->Call({&target, 1}, &results);
  if (!results.empty() && results[0].kind() == Engine::Value::Kind::Table)
    return Engine::Ref<Engine::ScriptTable>(results[0].AsTable());
  return nullptr;
}

Engine::Ref<LuaPeerTable> LuaModule::CreatePeerTable(const std::string& luaPath, const Engine::Value& target) {
  auto handle = Engine::New<LuaPeerTable>();
  // The handle is returned even when CreateByNew gives null. Callers must test IsDisposed, not the
  // handle itself.
  handle->peerTable = CreateByNew(luaPath, target);
  return handle;
}

// Null is returned only when `o` is no table. If "Extend" is missing or returns no table, the
// caller gets a handle without a table, so both cases need a check.
Engine::Ref<LuaPeerTable> LuaModule::GetPeerTable(const Engine::Value& o, const Engine::Value& gCom,
                                                  const std::string& url) {
  if (o.kind() != Engine::Value::Kind::Table) return nullptr;
  auto handle = Engine::New<LuaPeerTable>();
  Engine::Value extend = o.AsTable()->Get("Extend");
  if (extend.kind() == Engine::Value::Kind::Function) {
    // "Extend" receives these two values alone; `o` is not passed as a first argument.
    const Engine::Value args[] = {gCom, Engine::Value::FromString(url)};
    std::vector<Engine::Value> results;
    extend.AsFunction()->Call(args, &results);
    if (!results.empty() && results[0].kind() == Engine::Value::Kind::Table)
      handle->peerTable = Engine::Ref<Engine::ScriptTable>(results[0].AsTable());
  }
  return handle;
}

double LuaModule::TotalMemory() const {
  // Gives 0 in the gap between a dispose and the next launch, when there is nothing to measure.
  return _luaEnv && _luaEnv->Alive() ? static_cast<double>(_luaEnv->MemoryKB()) : 0.0;
}

void LuaModule::GameDebug() {
  if (Action f = OpenDebugLua) f();
}

void LuaModule::FinishHotUpdate() {
  if (Action f = GlobalFinishHotUpdate) f();
}

void LuaModule::SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize) {
  // Progress reported before the hook is bound, or after DisableLua, is dropped.
  if (LoadingPercent f = GlobalLoadingPercent) f(percent, finishedSize, totalSize);
}

// Empties every hook that InitLuaFunction binds, so that no callback reaches a function of an
// environment about to be disposed. A hook added there must be added here as well.
void LuaModule::DisableLua() {
  GlobalUpdate = nullptr;
  GlobalFixedUpdate = nullptr;
  GlobalLateUpdate = nullptr;
  OpenDebugLua = nullptr;
  GlobalFinishHotUpdate = nullptr;
  GlobalApplicationQuit = nullptr;
  GlobalLoadingPercent = nullptr;
  GlobalApplicationFocus = nullptr;
  GlobalApplicationPause = nullptr;
}

Engine::Routine LuaModule::DisposeLua() {
  // From here on LuaEnv() gives null and Execution throws, while the local reference keeps the
  // environment alive until the dispose below.
  Engine::Ref<Engine::LuaEnv> old = std::move(_luaEnv);
  _luaEnv.Reset();
  DisableLua();
  if (old) old->Tick();
  // The dispose may have been asked for by a running script. Waiting for the end of the frame lets
  // that script return before its environment goes away.
  co_yield Engine::WaitForEndOfFrame();
  if (old) old->Dispose();
  // Values of the disposed environment must not be handed out again.
  importCache.clear();
  co_yield Engine::WaitForSeconds(0.2f);
  // The system's own heap is the C heap: what the old environment freed goes back.
  malloc_trim(0);
}

Engine::Routine LuaModule::ReEnterRoutine() {
  co_yield DisposeLua();
  // Must be cleared before the launch: with the flag still set and no environment, LaunchLua would
  // take this for a launch during a dispose and return without doing anything.
  reentering_ = false;
  LaunchLua();
}

// The routine runs on the given component, or on this one if none is given. It has to run to its
// end there, since only its last steps clear the flag and launch again.
void LuaModule::ReEnter(Engine::Component* runner) {
  if (reentering_) return;
  reentering_ = true;
  (runner ? runner : this)->StartRoutine(ReEnterRoutine());
}

std::optional<std::string> LuaModule::CustomLoader(std::string& filePath, std::string& lookedIn) {
  // The name is rewritten in place for the caller: "ui.main" becomes "ui/main.lua".
  filePath = Engine::ReplaceAll(filePath, ".", "/") + ".lua";
  Engine::Application& app = Engine::Application::Current();
  if (!app.device().IsEditor() || EngineSetting::Inst()->UsedAssetBundle()) {
    // All dots of the module name are slashes by now, so the only ".lua" left to remove is the
    // suffix: "ui/main.lua" gives "ui/main", loaded as "Luac/ui/main".
    std::string path = Engine::ReplaceAll(Engine::ReplaceAll(filePath, "\\", "/"), ".lua", "");
    // The asset stays retained by the cache until everything is released.
    Engine::Ref<Engine::Asset> asset = Resource::ResourceManager::LoadAsset("Luac/" + path);
    if (auto* text = dynamic_cast<Engine::TextAsset*>(asset.Get())) return text->bytes();
    Engine::Log::Error("未找到Lua文件：" + path);
    // The package name is looked up only to make the message precise; it has no part in the
    // loading.
    const std::string package =
        Resource::Bundle::BundleConfig::GetBundleName(Engine::ToLower("Luac/" + path), false, true);
    lookedIn = package.empty() ? "no package holds Luac/" + path
                               : "no text asset Luac/" + path + " in the package " +
                                     Resource::ResPathMgr::BundlePathRelative() + package;
    return std::nullopt;
  }
  std::optional<std::string> found;
  const std::filesystem::path project(app.device().dataPath);
  for (const char* folder : luaFilePath) {
    // The loop does not stop at a hit. With the file in both the first and the last folder, the
    // bytes of the last are returned.
    if (auto bytes = Engine::ReadFile(project / folder / filePath)) found = std::move(bytes);
  }
  if (!found) {
    Engine::Log::Error("未找到Lua文件：" + filePath);
    lookedIn = "no file " + filePath + " in";
    // The address of the first entry picks the separator: a space before the first folder, a comma
    // before the others.
    for (const char* folder : luaFilePath) lookedIn += std::string(folder == luaFilePath[0] ? " " : ", ") + folder;
  }
  return found;
}

void LuaModule::Update() {
  // Each hook is copied before the call: the script may re-enter and empty it.
  if (Action f = GlobalUpdate) f();
  const auto now = static_cast<float>(Engine::Application::Current().clock().time);
  // With a last tick at 61 s the next comes in the first frame after 121 s. The environment is
  // tested after the hook has run, because there may be none left by then.
  if (_luaEnv && now - lastGCTime > GCInterval) {
    _luaEnv->Tick();
    lastGCTime = now;
  }
}

void LuaModule::FixedUpdate() {
  if (Action f = GlobalFixedUpdate) f();
}
void LuaModule::LateUpdate() {
  if (Action f = GlobalLateUpdate) f();
}
void LuaModule::OnApplicationFocus(bool focus) {
  if (FuncBool f = GlobalApplicationFocus) f(focus);
}
void LuaModule::OnApplicationPause(bool paused) {
  if (FuncBool f = GlobalApplicationPause) f(paused);
}
void LuaModule::OnApplicationQuit() {
  if (Action f = GlobalApplicationQuit) f();
}

void ExtensionBuildIn::AddExt(Engine::LuaEnv* env) {
  if (env && env->State()) Engine::luaopen_extlibs(env->State());
}

void ExtensionBuildIn::AddBuildIns(Engine::LuaEnv* env) {
  // Unlike AddExt, which asks for a native state, this asks whether the environment is alive;
  // either way a null environment is ignored.
  if (!env || !env->Alive()) return;
  env->AddBuildIn("rapidjson", &Engine::luaopen_rapidjson);
  env->AddBuildIn("lpeg", &luaopen_lpeg);
  env->AddBuildIn("pb", &Engine::luaopen_pb);
}

}  // namespace Drask

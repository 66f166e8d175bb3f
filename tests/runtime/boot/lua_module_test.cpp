// The Lua host: loader rules, script globals, the maintenance tick, module
// imports, script objects and the re-entry.

#include "runtime/boot/lua_module.h"

#include <thread>

#include "runtime/boot/main.h"
#include "runtime/core/engine_setting.h"
#include "tests/support/runtime_fixture.h"

namespace {

using LuaModuleTest = Tests::RuntimeFixture;
using Drask::LuaModule;

// The dotted name becomes the path ui/main/view.lua, and both folders hold such a file with a
// different return value, so the string that comes back tells which copy was read.
TEST_F(LuaModuleTest, TheLoaderReadsModulesFromTheLastScriptFolderThatHasThem) {
  project_.Write("Assets/Game/Scripts/LuaScripts/Shared/ui/main/view.lua", "return 'shared'");
  project_.Write("Assets/Game/Scripts/LuaScripts/Local/ui/main/view.lua", "return 'local'");
  Launch("");
  EXPECT_EQ(RunText("return require 'ui.main.view'"), "local");
}

TEST_F(LuaModuleTest, AMissingModuleIsLoggedAndRequireFails) {
  Launch("");
  // Scripts write the name with dots, but the log shows it as a path with slashes and the .lua
  // ending.
  log_.Expect("未找到Lua文件：ui/main/view.lua");
  EXPECT_THROW(Run("return require 'ui.main.view'"), Engine::ScriptError);
  EXPECT_TRUE(log_.Contains("未找到Lua文件：ui/main/view.lua"));
}

TEST_F(LuaModuleTest, AModuleNameIsAValueNeverCode) {
  Script("Bootstrap", "");
  LuaModule::Inst()->LaunchLua();
  log_.Expect("未找到Lua文件");
  Run("INJECTED = false");
  // Pasted between the quotes of a generated chunk, this name would close the string, run the
  // assignment and comment out the rest. Taken as a plain value it merely names a module that has
  // no file, so both entry points throw and INJECTED keeps its false.
  EXPECT_THROW(LuaModule::Inst()->Execution("x') INJECTED = true --"), Engine::ScriptError);
  EXPECT_THROW(LuaModule::Inst()->CallScript("x') INJECTED = true --"), Engine::ScriptError);
  EXPECT_FALSE(Run("return INJECTED").Truthy());
}

TEST_F(LuaModuleTest, GlobalsThatTheScriptsDefineAreCalledAndTheOthersAreSkipped) {
  // The list told is shared by two functions, so the joined string checked at the end proves their
  // arguments and the order of the two calls at once.
  Launch(R"(
    updates, fixed, late, focus, pause, told = 0, 0, 0, nil, nil, {}
    function GlobalUpdate() updates = updates + 1 end
    function GlobalFixedUpdate() fixed = fixed + 1 end
    function GlobalLateUpdate() late = late + 1 end
    function GlobalApplicationFocus(f) focus = f end
    function GlobalApplicationPause(p) pause = p end
    function GlobalLoadingPercent(p, done, total) told[#told + 1] = p .. ' ' .. done .. '/' .. total end
    function OpenDebugLua() told[#told + 1] = 'debug' end
  )");
  Frames(3, 0.05);
  Run("local m = Host.Drask.LuaModule.Inst m:SetLoadingPercent(0.5, 10, 20) m:GameDebug()");
  app_.SetFocus(false);
  app_.SetPause(true);
  app_.Shutdown();
  // The counters are read after Shutdown, so the Lua environment must still answer at that point.
  EXPECT_EQ(RunInt("return updates"), 3);
  EXPECT_EQ(RunInt("return late"), 3);
  // 0.15 s hold 7 fixed steps of 0.02 s; the first frame's 2 come before the host starts.
  EXPECT_EQ(RunInt("return fixed"), 5);
  EXPECT_EQ(RunText("return tostring(focus) .. ' ' .. tostring(pause)"), "false true");
  EXPECT_EQ(RunText("return table.concat(told, ',')"), "0.5 10/20,debug");
}

TEST_F(LuaModuleTest, AnErrorInAGlobalIsLoggedAndTheNextFrameCallsItAgain) {
  // The counter goes up before the error is raised, so n counts the calls and not the successes.
  // Two frames must give n = 2 and two log entries; a hook dropped after its first failure would
  // stop at one.
  Launch("n = 0 function GlobalUpdate() n = n + 1 error('boom ' .. n) end");
  log_.Expect("boom");
  Frames(2);
  EXPECT_EQ(RunInt("return n"), 2);
  EXPECT_EQ(log_.Count("Update: .*boom"), 2);
}

TEST_F(LuaModuleTest, AFailingEntryModuleLeavesTheGlobalsUnread) {
  log_.Expect("entry failed");
  // GlobalUpdate is already defined when the entry module throws, so the function does exist in
  // Lua. Only a host that never picks it up leaves hit unset through the two frames.
  Script("Bootstrap", "function GlobalUpdate() hit = true end error('entry failed')");
  EXPECT_THROW(LuaModule::Inst()->LaunchLua(), Engine::ScriptError);
  Frames(2);
  EXPECT_FALSE(Run("return hit").Truthy());
}

TEST_F(LuaModuleTest, ImportRunsAModuleOnceAndCachesNothingAsWell) {
  Script("counted", "runs = (runs or 0) + 1 return { n = runs }");
  // This module returns nothing, so its import is nil, and a cache that took nil for "not loaded
  // yet" would run it again on each call.
  Script("empty", "empties = (empties or 0) + 1");
  Launch("");
  auto* lm = LuaModule::Inst();
  lm->Import("counted");
  lm->Import("counted");
  EXPECT_EQ(lm->Import("empty").kind(), Engine::Value::Kind::Nil);
  EXPECT_EQ(lm->Import("empty").kind(), Engine::Value::Kind::Nil);
  // CallScript has to share the cache with Import: after two imports and this call, empties must
  // still be 1.
  EXPECT_EQ(lm->CallScript("empty").kind(), Engine::Value::Kind::Nil);
  EXPECT_EQ(RunInt("return runs"), 1);
  EXPECT_EQ(RunInt("return empties"), 1);
}

TEST_F(LuaModuleTest, AReEntryEmptiesTheImportCache) {
  Script("counted", "runs = (runs or 0) + 1 return { n = runs }");
  Launch("");
  LuaModule::Inst()->Import("counted");
  LuaModule::Inst()->ReEnter();
  // The dispose and the new launch are spread over frames, so the import has to wait until they
  // are through.
  Frames(20);
  // The new environment runs the module itself instead of getting a value of the old one.
  Engine::Value v = LuaModule::Inst()->Import("counted");
  ASSERT_EQ(v.kind(), Engine::Value::Kind::Table);
  EXPECT_TRUE(v.AsTable()->Alive());
  // The counter is a global of the new environment and starts out as nil there, so 1 means that
  // the module ran once after the re-entry.
  EXPECT_EQ(RunInt("return runs"), 1);
}

TEST_F(LuaModuleTest, CreateByNewAndPeerTables) {
  Script("Thing",
         "local C = {} function C.New(t) return { target = t, kind = 'thing' } end "
         "function C.Extend(com, url) return { url = url } end return C");
  Script("NotATable", "return 42");
  Launch("");
  auto* lm = LuaModule::Inst();
  auto made = lm->CreateByNew("Thing", Engine::Value::FromInt(7));
  ASSERT_TRUE(made);
  // The argument of CreateByNew arrives as the parameter of New: 7 goes in and comes back as
  // target.
  EXPECT_EQ(made->Get("target").AsInt(), 7);
  log_.Expect("LuaModule CreateByNew failed: NotATable");
  EXPECT_FALSE(lm->CreateByNew("NotATable", {}));
  // The two ways to a peer table fail differently. CreatePeerTable hands back an object that
  // reports itself disposed, so it can be asked without a null check, while GetPeerTable gives an
  // empty reference for a value that is no table.
  EXPECT_TRUE(lm->CreatePeerTable("NotATable", {})->IsDisposed());
  EXPECT_FALSE(lm->GetPeerTable(Engine::Value::FromInt(1), {}, "u"));
  // The peer wraps the table that Extend returns, and the url passed here is its second argument,
  // so finding it under the key url shows that Extend was called.
  auto peer = lm->GetPeerTable(lm->Import("Thing"), {}, "the-url");
  ASSERT_TRUE(peer && !peer->IsDisposed());
  EXPECT_EQ(peer->GetTable()->Get("url").AsString(), "the-url");
  // A table without an Extend function still gives a peer object, but a disposed one.
  auto bare = lm->GetPeerTable(Run("return {}"), {}, "u");
  EXPECT_TRUE(bare->IsDisposed());
}

TEST_F(LuaModuleTest, AReEntryDisposesOverFramesAndLaunchesAFreshEnvironment) {
  Launch("generation = (generation or 0) + 1 function GlobalUpdate() seen = (seen or 0) + 1 end");
  Run("marker = 'old'");
  // This reference is held on the C++ side across the whole re-entry, so it outlives the
  // environment it belongs to. It must then report that it is dead.
  Engine::Value oldFn = Run("return function() return 1 end");
  LuaModule::Inst()->ReEnter();
  LuaModule::Inst()->ReEnter();  // ignored while the first one runs
  EXPECT_EQ(LuaModule::Inst()->LuaEnv(), nullptr);
  // No hook is called between the start of the dispose and the new launch.
  EXPECT_FALSE(LuaModule::Inst()->GlobalUpdate);
  Frames(1);
  EXPECT_FALSE(oldFn.AsFunction()->Alive());
  EXPECT_FALSE(LuaModule::Inst()->GlobalUpdate);
  // One frame was enough to kill the old function but not to bind the new hook; the launch comes
  // somewhere within these further frames.
  Frames(20);
  ASSERT_NE(LuaModule::Inst()->LuaEnv(), nullptr);
  // The marker was set by hand and not by Bootstrap, so nil proves that the globals are new ones.
  // A positive seen proves that the new GlobalUpdate is bound and running.
  EXPECT_TRUE(Run("return marker == nil").Truthy());
  EXPECT_GT(RunInt("return seen"), 0);
}

TEST_F(LuaModuleTest, BuildInsRegisterEachModuleThroughItsOwnOpener) {
  // This environment is separate from the one LuaModule owns, so the test starts no scripts and
  // has to dispose of it itself.
  auto env = Engine::New<Engine::LuaEnv>();
  // The module must be absent at first, or the later require would prove nothing about
  // AddBuildIns.
  EXPECT_FALSE(env->DoString("return (pcall(require, 'rapidjson'))", "t")[0].Truthy());
  Drask::ExtensionBuildIn::AddBuildIns(env.Get());
  // The JSON round trip gives back 7. The pattern takes the digits 4 and 2, and lpeg answers with
  // the position after the match, which is 3, so the sum is 10 only if both modules work.
  EXPECT_EQ(env->DoString("local j, l = require 'rapidjson', require 'lpeg' "
                          "return j.decode(j.encode({7}))[1] + l.match(l.R('09')^1, '42x')",
                          "t")[0]
                .AsInt(),
            7 + 3);
  EXPECT_TRUE(env->DoString("return (require 'pb').load('')", "t")[0].Truthy());
  env->Dispose();
}

TEST_F(LuaModuleTest, LaunchingWhileAnEnvironmentLivesReEntersInsteadOfFreeingIt) {
  Launch("function GlobalUpdate() end");
  log_.Expect("re-entering instead");
  // The environment is still executing this very chunk, so freeing it here would pull the Lua
  // state from under the running call. The re-entry puts that work off to later frames.
  Run("Host.Drask.LuaModule.Inst:LaunchLua()");  // from inside a running script
  Frames(20);
  ASSERT_NE(LuaModule::Inst()->LuaEnv(), nullptr);
  EXPECT_TRUE(LuaModule::Inst()->LuaEnv()->Alive());
}

// References dropped on another thread are given back by the maintenance
// tick only, so the moment a dropped one becomes collectable is the tick's.
TEST_F(LuaModuleTest, TheMaintenanceTickComesEverySixtySecondsOfGameTimeSinceStart) {
  Frames(40, 0.5);  // 20 s of game time before the scripts start
  // The table holds its values weakly, so an entry disappears once nothing else refers to the
  // function and a collection has run.
  Launch("keep = setmetatable({}, {__mode = 'v'})");
  auto dropOnAnotherThread = [this] {
    Engine::Value f = Run("local f = function() end keep[#keep + 1] = f return f");
    // The reference moves into the thread and is cleared there, and the join makes sure this has
    // happened before any further frame runs.
    std::thread([held = std::move(f)]() mutable { held = Engine::Value(); }).join();
  };
  auto kept = [this] {
    // Full collections come before the count, so what is left in keep is held by a reference and
    // not merely waiting for the collector.
    return RunInt("collectgarbage() collectgarbage() local n = 0 for _ in pairs(keep) do n = n + 1 end return n");
  };
  dropOnAnotherThread();
  // 78 frames of 0.5 s add 39 s to the 20 s from before the launch. A timer that began with the
  // scripts would stand at 39 s here and miss the tick expected by 61 s.
  Frames(78, 0.5);  // 59 s since start
  EXPECT_EQ(kept(), 1);
  Frames(4, 0.5);  // 61 s
  EXPECT_EQ(kept(), 0);

  dropOnAnotherThread();
  Run("Host.Engine.Time.timeScale = 0");
  // With a time scale of 0 these 200 s of frames add no game time, so the clock stays at 61 s and
  // no tick may come.
  Frames(400, 0.5);
  EXPECT_EQ(kept(), 1);
  Run("Host.Engine.Time.timeScale = 1");
  Frames(118, 0.5);  // 120 s of game time
  EXPECT_EQ(kept(), 1);
  Frames(4, 0.5);
  EXPECT_EQ(kept(), 0);
}

TEST_F(LuaModuleTest, TotalMemoryIsTheLuaHeapInKilobytes) {
  // Before the launch there is no environment to measure, and the answer is 0 instead of a
  // failure.
  EXPECT_EQ(LuaModule::Inst()->TotalMemory(), 0);
  Launch("");
  EXPECT_GT(LuaModule::Inst()->TotalMemory(), 0);
}

}  // namespace

namespace {

TEST_F(LuaModuleTest, NoFileOnLuasOwnSearchPathsStandsInForAProjectModule) {
  project_.Write("elsewhere/Shadow.lua", "return 'elsewhere'");
  project_.Write("elsewhere/Stray.lua", "return 'elsewhere'");
  project_.Write("elsewhere/Native.so", "not a library, and never opened");
  Script("Shadow", "return 'project'");
  Launch("");
  const std::string elsewhere = (project_.Path() / "elsewhere").string();
  // The foreign folder goes to the front of both search paths, so Lua's own file searchers would
  // find its copies first if they were still in use.
  Run("package.path = '" + elsewhere + "/?.lua;' .. package.path");
  Run("package.cpath = '" + elsewhere + "/?.so;' .. package.cpath");
  EXPECT_EQ(RunText("return require 'Shadow'"), "project");
  // A module only the file system has is not found, and the error names the
  // places the project's loader looked, not Lua's own.
  for (const char* module : {"Stray", "Native"}) {
    // Native exists only as a .so file, yet the message names Native.lua, because the project's
    // loader looks for Lua sources alone.
    log_.Expect(std::string("未找到Lua文件：") + module + ".lua");
    try {
      Run(std::string("return require '") + module + "'");
      // Reached only if the require succeeds, since a failing one leaves the block by the
      // exception.
      ADD_FAILURE() << module << " was found";
    } catch (const Engine::ScriptError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(std::string("module '") + module + "' not found"), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("no file ") + module +
                          ".lua in Assets/Game/Scripts/LuaScripts/Shared, Assets/Engine/Scripts/LuaScripts/Engine"),
                std::string::npos)
          << what;
      EXPECT_EQ(what.find("elsewhere"), std::string::npos) << what;
    }
  }
  // Stock Lua has four searchers. With the ones for package.path and package.cpath gone, editing
  // those strings has no effect.
  EXPECT_EQ(RunInt("return #package.searchers"), 2);  // the built-in modules, then the project's loader
}

TEST_F(LuaModuleTest, PeerTablesKeepStringAndIntegerKeysApart) {
  Launch("");
  // A new peer has no table and counts as disposed until SetTable gives it one; the script at the
  // end reads that state first.
  auto peer = Engine::New<LuaPeerTable>();
  peer->SetTable(Engine::Ref<Engine::ScriptTable>(Run("return {[1] = 'int', ['1'] = 'str'}").AsTable()));
  Engine::Value v;
  peer->Get(Engine::Value::FromString("1"), v);
  EXPECT_EQ(v.AsString(), "str");
  peer->Get(Engine::Value::FromInt(1), v);
  EXPECT_EQ(v.AsString(), "int");
  // The string "4" must not be turned into a number on the way in, or the value would land under
  // the integer key, which Lua keeps as a separate entry.
  peer->Set(Engine::Value::FromString("4"), Engine::Value::FromBool(true));
  EXPECT_TRUE(peer->GetTable()->Get("4").Truthy());
  EXPECT_TRUE(peer->GetTable()->GetAt(Engine::Value::FromInt(4)).IsNil());
  // Scripts name the class without a namespace.
  EXPECT_EQ(Run("local p = Host.LuaPeerTable() local was = p:IsDisposed() p:SetTable({k = 'v'}) "
                "return tostring(was) .. ' ' .. p:GetTable().k")
                .AsString(),
            "true v");
}

TEST_F(LuaModuleTest, ScriptsCanRunTheDisposeRoutineThemselves) {
  Launch("function GlobalUpdate() end");
  // Only the method's visibility to scripts is checked here; it is not called.
  EXPECT_TRUE(Run("return type(Host.Drask.LuaModule.Inst.DisposeLua) == 'function'").Truthy());
}

}  // namespace

namespace {

TEST_F(LuaModuleTest, AGlobalMayEmptyTheHooksFromInsideItsOwnCall) {
  Launch(R"(
    calls = 0
    function GlobalUpdate()
      calls = calls + 1
      Host.Drask.LuaModule.Inst:DisableLua()  -- drops the hook that is running
      collectgarbage()
    end
  )");
  // The first call drops its own hook and then forces a collection, so the host must keep the
  // function alive until that call returns. The other two frames find no hook, and calls stays 1.
  Frames(3);
  EXPECT_EQ(RunInt("return calls"), 1);
}

}  // namespace

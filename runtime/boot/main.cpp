/*
 * Takes the application from its first frame to the running script environment. Awake prepares
 * settings, components and content, then a routine sets the language and either goes straight to
 * the game or hands over to the update check. An update that finishes leads through a delayed
 * restart back to that check, and the road to the game ends in launching the Lua module. Steps
 * that other parts provide are optional hooks, tested before use. A fault in the configuration or
 * the entry module records a reason and quits.
 */
#include "runtime/boot/main.h"

#include <nlohmann/json.hpp>

#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "runtime/boot/gate_config.h"
#include "runtime/boot/localization.h"
#include "runtime/boot/lua_module.h"
#include "runtime/core/co_util.h"
#include "runtime/core/device_utils.h"
#include "runtime/core/engine_utils.h"
#include "runtime/core/event_analytics_sender.h"
#include "runtime/resource/assets_mgr.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"
#include "runtime/resource/sprite_loaders.h"
#include "runtime/resource/version_text.h"

namespace Drask {
namespace {

// Values that belong to Main as a whole rather than to one component. The accessors of Main return
// references into this struct, so assigning to such a call, as Awake does, changes the shared
// value.
struct MainStatics {
  bool IronSourceTest = false;
  Engine::Ref<HotUpdateModule> UpdateModule;
  Engine::Ref<EngineSetting> engineSetting;
  std::string thinkingappid;
  // Stays empty unless StopStart has run.
  std::string startFailure;
  Main::Hooks hooks;
};

MainStatics& Statics() { return Engine::Statics::Get<MainStatics>(); }

bool IronSourceTestGet() { return Statics().IronSourceTest; }
void IronSourceTestSet(bool v) { Statics().IronSourceTest = v; }
Engine::Ref<HotUpdateModule> UpdateModuleGet() { return Statics().UpdateModule; }
void UpdateModuleSet(Engine::Ref<HotUpdateModule> v) { Statics().UpdateModule = std::move(v); }
Engine::Ref<EngineSetting> EngineSettingGet() { return Statics().engineSetting; }
void EngineSettingSet(Engine::Ref<EngineSetting> v) { Statics().engineSetting = std::move(v); }
std::string AppIdGet() { return Statics().thinkingappid; }
void AppIdSet(std::string v) { Statics().thinkingappid = std::move(v); }

bool InEditor() { return Engine::Application::Current().device().IsEditor(); }

// A 32-bit float as analytics carries it: its shortest text, as a JSON number.
nlohmann::ordered_json Seconds(float value) { return std::stod(Engine::ShortestText(value)); }

}  // namespace

Main::Hooks& Main::Seams() { return Statics().hooks; }
bool& Main::IronSourceTest() { return Statics().IronSourceTest; }
Engine::Ref<HotUpdateModule>& Main::UpdateModule() { return Statics().UpdateModule; }
Engine::Ref<EngineSetting>& Main::engineSetting() { return Statics().engineSetting; }
std::string& Main::thinkingappid() { return Statics().thinkingappid; }
std::string& Main::StartFailure() { return Statics().startFailure; }

void Main::Describe(Engine::Class<Main, SingletonComponent<Main>>& type) {
  type.Property<&Main::Inst>("Inst");
  type.Field<&Main::debug_root>("debug_root");
  type.Field<&Main::ui_cam>("ui_cam");
  type.Field<&Main::canvas>("canvas");
  type.Field<&Main::pool_root>("pool_root");
  type.Field<&Main::update_size>("update_size", Engine::kScripted);
  type.Field<&Main::update_start_ts>("update_start_ts", Engine::kScripted);
  type.Field<&Main::update_end_ts>("update_end_ts", Engine::kScripted);
  // The shared values are no members of the component, so each is registered through a pair of
  // free functions that read and write the struct.
  type.Property<&IronSourceTestGet, &IronSourceTestSet>("IronSourceTest");
  type.Property<&UpdateModuleGet, &UpdateModuleSet>("UpdateModule");
  type.Property<&EngineSettingGet, &EngineSettingSet>("engineSetting");
  type.Property<&AppIdGet, &AppIdSet>("thinkingappid");
  type.Method<&Main::Awake>("Awake");
  type.Method<&Main::GotoGame>("GotoGame");
  type.Method<&Main::ReEnterLua>("ReEnterLua");
  type.Method<&Main::FinishHotUpdate>("FinishHotUpdate");
  type.Method<&Main::Restart>("Restart");
  type.Method<&Main::SetLoadingPercent>("SetLoadingPercent");
  type.Method<&Main::OnOffDebug>("OnOffDebug");
}

float Main::RealTime() const { return static_cast<float>(Engine::Application::Current().clock().realtimeSinceStartup); }

void Main::Stamp(const char* step) const {
  Engine::Log::Warning(std::string("----ts Main ") + step + ":" + Engine::ShortestText(RealTime()));
}

void Main::Event(const std::string& name, const std::string& properties) const {
  Utils::EventAnalyticsSender::Send(name, properties, thinkingappid());
}

// A version that cannot be read is logged and becomes an empty string, so analytics and the update
// report carry on without it.
std::string Main::LocalVersion() const {
  try {
    return Resource::ResourceManager::GetLocalVersion();
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("Main: ") + e.what());
    return {};
  }
}

void Main::Awake() {
  engineSetting() = Engine::Ref<EngineSetting>(EngineSetting::Inst());
  if (!InEditor()) {
    // On a device both settings are forced on, whatever was stored: scripts then load from
    // packaged assets, and StartRoutine does not skip the update check because of the setting.
    EngineSetting::Inst()->SetUsedAssetBundle(true);
    EngineSetting::Inst()->SetOpenGameUpdate(true);
  }
  // Each component is added only if the scene object does not already carry it, so one placed
  // there beforehand is kept.
  if (!sceneObject()->GetComponent<LuaModule>()) sceneObject()->AddComponent<LuaModule>();
  if (!sceneObject()->GetComponent<Resource::AssetsMgr>()) sceneObject()->AddComponent<Resource::AssetsMgr>();
  if (!sceneObject()->GetComponent<Resource::SpriteAtlasMgr>()) sceneObject()->AddComponent<Resource::SpriteAtlasMgr>();
  if (Seams().addHostComponents) Seams().addHostComponents(*this);
  Resource::ResPathMgr::Instance();
  if (!InEditor() && Seams().clearOldContent) ClearOldContent();
  Resource::ResourceManager::PreloadManifest();
  try {
    // A missing id is no failure and becomes an empty string; an exception, here or from the
    // version check, stops the start.
    thinkingappid() = GateConfig::GetValue("thinkingAppId").value_or("");
    CheckPackagedVersion();
  } catch (const std::exception& e) {
    StopStart(e.what());
    return;
  }
  Engine::Application::Current().DontDestroyOnLoad(sceneObject());
  if (Seams().setPoolRoot) Seams().setPoolRoot(pool_root.Get());
  Stamp("Awake");
}

// A device compares and sends the packaged version on every road; the
// editor never does.
void Main::CheckPackagedVersion() {
  // The exception is caught in Awake, which turns its text into the reason for stopping.
  if (!InEditor() && !Resource::ParseVersionText(Resource::ResourceManager::GetPackageVersion()))
    throw Engine::FormatError("the packaged version.txt does not hold a version such as 1.0.0");
}

// The version check needs the stage's section and its gate address.
std::optional<std::string> Main::GateProblem() {
  const std::string stage = GateConfig::GetStage();
  if (!GateConfig::HasStage(stage))
    return "the stage \"" + stage + "\" (the file stage) has no section in the gate configuration config.json";
  if (GateConfig::GetValue("vergate").value_or("").empty())
    return "the stage \"" + stage +
           "\" has no address of the version gate (\"vergate\") in the gate configuration config.json";
  // The check speaks only HTTP(S): an address of any other kind, or one that
  // is no text at all, could never be reached, and the retry would never end.
  const std::string address = Engine::ToLower(GateConfig::GetText("vergate").value_or(""));
  if (!Engine::StartsWith(address, "http://") && !Engine::StartsWith(address, "https://"))
    return "the stage \"" + stage +
           "\" has a version gate address (\"vergate\") that is not an http or https URL in the gate configuration "
           "config.json";
  return std::nullopt;
}

// Records the reason, disables the component and asks the application to quit. It returns
// normally, so the caller has to leave its own method right afterwards, as the callers here do.
void Main::StopStart(const std::string& why) {
  StartFailure() = why;
  Engine::Log::Error("Main: the start stops: " + why);
  SetEnabled(false);
  Engine::Application::Current().Quit();
}

// After the application was replaced, the manifest, the gate configuration
// and the string table must not be read from the old downloads.
void Main::ClearOldContent() {
  try {
    Seams().clearOldContent();
  } catch (const std::exception& e) {
    // The version check runs the same test again and retries it.
    Engine::Log::Error(std::string("Main: ") + e.what());
  }
}

// The base class is named because Main has its own StartRoutine without parameters, which hides
// the one that runs a routine.
void Main::Start() { Engine::Component::StartRoutine(StartRoutine()); }

Engine::Routine Main::StartRoutine() {
  co_yield Engine::WaitForEndOfFrame();
  // 99999 seconds are almost 28 hours, so with this switch on the start is in effect held here.
  if (IronSourceTest()) co_yield Engine::WaitForSeconds(99999);
  InitLanguage();
  Stamp("InitLanguage");
  if (UpdateModule()) UpdateModule()->OpenLoading();
  if (!InEditor()) {
    nlohmann::ordered_json p;
    p["cur_ver"] = LocalVersion();
    p["use_time"] = Seconds(RealTime());
    Event("zv_app_run", p.dump());
  }
  // Set before the branch below, because GotoGame measures from it on both roads. When the check
  // is skipped the measured span is close to zero.
  check_hot_update_ts = RealTime();
  // One of these conditions is enough to skip the check. The last one also guarantees that the
  // hook called at the end of this routine is set.
  if (!EngineSetting::Inst()->OpenGameUpdate() || InEditor() || GateConfig::IsLocal() || !Seams().checkUpdate) {
    GotoGame();
    co_return;
  }
  if (!InEditor()) {
    nlohmann::ordered_json p;
    p["use_time"] = Seconds(RealTime());
    Event("zv_check_version", p.dump());
  }
  Stamp("StartCheckVersion");
  // Tested only after the skip above, so a start that needs no version check needs no gate address
  // either.
  if (auto problem = GateProblem()) {
    StopStart(*problem);
    co_return;
  }
  if (UpdateModule()) UpdateModule()->SetLoadingTip("init_game");
  // Has to be read before an update replaces the content; FinishHotUpdate reports it beside the
  // new version.
  old_ver = LocalVersion();
  // The routine ends with this call and does not wait for a result. The start goes on when
  // GotoGame or FinishHotUpdate is called.
  Seams().checkUpdate();
}

void Main::GotoGame() {
  Stamp("StartGoToGame");
  if (!InEditor()) {
    nlohmann::ordered_json p;
    p["use_time"] = Seconds(RealTime());
    // A check begun at 2.5 s and left at 6 s gives 3.5. Restart does not reset the starting point,
    // so after an update the span also covers the update and the second check.
    p["check_hot_update_duration"] = Seconds(RealTime() - check_hot_update_ts);
    Event("zv_goto_luagame", p.dump());
  }
  // Reloaded before the tip below is looked up, so that its text comes from the current string
  // table.
  Fenwrit::Locale::Localization::Reload(Utils::EngineUtils::GetPlayerData("PlayerLanguage", ""));
  if (UpdateModule()) {
    UpdateModule()->SetLoadingTip("init_game");
    UpdateModule()->SetLoadingTipUp(Fenwrit::Locale::Localization::Get("loading").value_or(""));
    UpdateModule()->SetProgress(1);
  }
  Engine::Component::StartRoutine(LaunchRoutine());
}

Engine::Routine Main::LaunchRoutine() {
  // The launch runs the entry module without yielding, so the tip set in GotoGame gets a moment on
  // screen first.
  co_yield Engine::WaitForSeconds(0.1f);
  Engine::Log::Warning("---进入lua环境");
  try {
    // If an environment is still alive, for instance after Restart, this only begins a re-entry
    // and returns at once; the new environment then comes some frames later, after the stamp
    // below.
    LuaModule::Inst()->LaunchLua();
  } catch (const std::exception& e) {
    // Without its entry module the game cannot start.
    StopStart(std::string("require 'Bootstrap' failed: ") + e.what());
    co_return;
  }
  Stamp("LaunchLua");
}

void Main::FinishHotUpdate() {
  Stamp("FinishHotUpdate");
  // Zero means not set yet: an end time that was already stored is kept.
  if (update_end_ts == 0) update_end_ts = static_cast<float>(Engine::Application::Current().clock().unscaledTime);
  // Read again after the update, so it can differ from old_ver: "1.0.0" before and "1.0.1" now,
  // for example.
  const std::string newVersion = LocalVersion();
  if (!InEditor()) {
    nlohmann::ordered_json p;
    p["new_ver"] = newVersion;
    p["use_time"] = Seconds(RealTime());
    Event("zv_finish_hotupdate", p.dump());
  }
  if (Seams().reportUpdate) Seams().reportUpdate(old_ver, newVersion);
  LuaModule::Inst()->FinishHotUpdate();
  // The method is named by a string, so renaming Restart means changing this text too. The delay
  // lets the calling code return before the resources are disposed.
  Invoke("Restart", 0.1f);
}

// Goes back to the version check without leaving the process. The script environment is not
// disposed here; LaunchLua deals with it when the road reaches the game again.
void Main::Restart() {
  Engine::Application& app = Engine::Application::Current();
  app.SetTimeScale(0);
  CoUtil::StopAllCoroutines();
  if (UpdateModule()) UpdateModule()->CloseLoading();
  // The time scale has to be back at 1 before the game goes on, since it was set to 0 for the
  // teardown above.
  app.SetTimeScale(1);
  Resource::ResourceManager::DisposeAll();
  // The manifest is loaded only after everything old was released, so that it is read anew from
  // the updated content.
  Resource::ResourceManager::PreloadManifest();
  if (UpdateModule()) UpdateModule()->OpenLoading();
  Stamp("ReCheckVersion");
  if (Seams().checkUpdate)
    Seams().checkUpdate();
  else
    GotoGame();
}

// Main runs the re-entry routine itself, so this component has to stay until the new launch.
void Main::ReEnterLua() { LuaModule::Inst()->ReEnter(this); }

void Main::SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize) {
  LuaModule::Inst()->SetLoadingPercent(percent, finishedSize, totalSize);
}

// Picks the stored language, or the device's if none is stored, and falls back to English if the
// result is not supported. A stored code that is unsupported goes straight to English; the
// device's language is not tried.
void Main::InitLanguage() {
  std::string code = Utils::EngineUtils::GetPlayerData("PlayerLanguage", "");
  if (code.empty())
    code = Utils::DeviceUtils::GetLanguageCode(static_cast<int>(Engine::Application::Current().device().language));
  if (!Fenwrit::Locale::Localization::IsSupported(code))
    code = Utils::DeviceUtils::GetLanguageCode(static_cast<int>(Engine::SystemLanguage::English));
  // The final code is stored even when it was only a fallback, so GotoGame reads the same language
  // and the next start finds it.
  Utils::EngineUtils::SetPlayerData("PlayerLanguage", code);
  nlohmann::ordered_json p;
  p["language_code"] = code;
  Event("zv_language", p.dump());
  Fenwrit::Locale::Localization::SetLocaleCode(code);
  Engine::Log::Warning("---设置多语言：" + code);
}

void Main::OnOffDebug(bool on) {
  if (Engine::SceneObject* root = debug_root.Get()) root->SetActive(on);
  // On a device this switches the log as a whole, so the stamps of the start go quiet too. In the
  // editor only the debug object changes.
  if (!InEditor()) Engine::Log::SetEnabled(on);
}

}  // namespace Drask

#include "runtime/boot/main.h"

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "runtime/boot/lua_module.h"
#include "runtime/core/co_util.h"

namespace Drask {
namespace {

struct MainStatics {
  bool IronSourceTest = false;
  Engine::Ref<HotUpdateModule> UpdateModule;
  Engine::Ref<EngineSetting> engineSetting;
  std::string thinkingappid;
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

}  // namespace

Main::Hooks& Main::Seams() { return Statics().hooks; }
bool& Main::IronSourceTest() { return Statics().IronSourceTest; }
Engine::Ref<HotUpdateModule>& Main::UpdateModule() { return Statics().UpdateModule; }
Engine::Ref<EngineSetting>& Main::engineSetting() { return Statics().engineSetting; }
std::string& Main::thinkingappid() { return Statics().thinkingappid; }

void Main::Describe(Engine::Class<Main, SingletonComponent<Main>>& type) {
  type.Property<&Main::Inst>("Inst");
  type.Field<&Main::debug_root>("debug_root");
  type.Field<&Main::ui_cam>("ui_cam");
  type.Field<&Main::canvas>("canvas");
  type.Field<&Main::pool_root>("pool_root");
  type.Field<&Main::update_size>("update_size", Engine::kScripted);
  type.Field<&Main::update_start_ts>("update_start_ts", Engine::kScripted);
  type.Field<&Main::update_end_ts>("update_end_ts", Engine::kScripted);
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
  if (Seams().sendEvent) Seams().sendEvent(name, properties);
}

void Main::Awake() {
  engineSetting() = Engine::Ref<EngineSetting>(EngineSetting::Inst());
  if (!InEditor()) {
    EngineSetting::Inst()->SetUsedAssetBundle(true);
    EngineSetting::Inst()->SetOpenGameUpdate(true);
  }
  if (!sceneObject()->GetComponent<LuaModule>()) sceneObject()->AddComponent<LuaModule>();
  if (Seams().addHostComponents) Seams().addHostComponents(*this);
  if (Seams().prepareResources) Seams().prepareResources();
  if (Seams().gateValue) thinkingappid() = Seams().gateValue("thinkingAppId");
  Engine::Application::Current().DontDestroyOnLoad(sceneObject());
  if (Seams().setPoolRoot) Seams().setPoolRoot(pool_root.Get());
  Stamp("Awake");
}

void Main::Start() { Engine::Component::StartRoutine(StartRoutine()); }

Engine::Routine Main::StartRoutine() {
  co_yield Engine::WaitForEndOfFrame();
  if (IronSourceTest()) co_yield Engine::WaitForSeconds(99999);
  if (Seams().initLanguage) Seams().initLanguage("");
  Stamp("InitLanguage");
  if (UpdateModule()) UpdateModule()->OpenLoading();
  const std::string version = Seams().localVersion ? Seams().localVersion() : std::string();
  if (!InEditor()) {
    Event("zv_app_run", Engine::Format("{{\"cur_ver\":\"{0}\",\"use_time\":{1}}}", {version, RealTime()}));
  }
  check_hot_update_ts = RealTime();
  const bool local = Seams().isLocalStage && Seams().isLocalStage();
  if (!EngineSetting::Inst()->OpenGameUpdate() || InEditor() || local || !Seams().checkUpdate) {
    GotoGame();
    co_return;
  }
  if (!InEditor()) Event("zv_check_version", Engine::Format("{{\"use_time\":{0}}}", {RealTime()}));
  Stamp("StartCheckVersion");
  if (UpdateModule()) UpdateModule()->SetLoadingTip("init_game");
  old_ver = version;
  Seams().checkUpdate();
}

void Main::GotoGame() {
  Stamp("StartGoToGame");
  if (!InEditor()) {
    Event("zv_goto_luagame", Engine::Format("{{\"use_time\":{0},\"check_hot_update_duration\":{1}}}",
                                            {RealTime(), RealTime() - check_hot_update_ts}));
  }
  if (Seams().reloadLanguage) Seams().reloadLanguage("");
  if (UpdateModule()) {
    UpdateModule()->SetLoadingTip("init_game");
    UpdateModule()->SetLoadingTipUp(Seams().localize ? Seams().localize("loading") : std::string());
    UpdateModule()->SetProgress(1);
  }
  Engine::Component::StartRoutine(LaunchRoutine());
}

Engine::Routine Main::LaunchRoutine() {
  co_yield Engine::WaitForSeconds(0.1f);
  Engine::Log::Warning("---进入lua环境");
  LuaModule::Inst()->LaunchLua();
  Stamp("LaunchLua");
}

void Main::FinishHotUpdate() {
  Stamp("FinishHotUpdate");
  if (update_end_ts == 0) update_end_ts = static_cast<float>(Engine::Application::Current().clock().unscaledTime);
  const std::string newVersion = Seams().localVersion ? Seams().localVersion() : std::string();
  if (!InEditor())
    Event("zv_finish_hotupdate", Engine::Format("{{\"new_ver\":\"{0}\",\"use_time\":{1}}}", {newVersion, RealTime()}));
  if (Seams().reportUpdate) Seams().reportUpdate(old_ver, newVersion);
  LuaModule::Inst()->FinishHotUpdate();
  Invoke("Restart", 0.1f);
}

void Main::Restart() {
  Engine::Application& app = Engine::Application::Current();
  app.SetTimeScale(0);
  CoUtil::StopAllCoroutines();
  if (UpdateModule()) UpdateModule()->CloseLoading();
  app.SetTimeScale(1);
  if (Seams().restartResources) Seams().restartResources();
  if (UpdateModule()) UpdateModule()->OpenLoading();
  Stamp("ReCheckVersion");
  if (Seams().checkUpdate)
    Seams().checkUpdate();
  else
    GotoGame();
}

void Main::ReEnterLua() { LuaModule::Inst()->ReEnter(this); }

void Main::SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize) {
  LuaModule::Inst()->SetLoadingPercent(percent, finishedSize, totalSize);
}

void Main::OnOffDebug(bool on) {
  if (Engine::SceneObject* root = debug_root.Get()) root->SetActive(on);
  if (!InEditor()) Engine::Log::SetEnabled(on);
}

}  // namespace Drask

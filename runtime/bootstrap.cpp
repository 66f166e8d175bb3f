#include "runtime/bootstrap.h"

#include "engine/animation/register.h"
#include "engine/audio/register.h"
#include "engine/graphics/register.h"
#include "engine/input/input.h"
#include "engine/input/register.h"
#include "engine/lua/lua_env.h"
#include "engine/net/app_net.h"
#include "engine/net/register.h"
#include "engine/physics/register.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/tween/register.h"
#include "engine/ui/register.h"
#include "engine/vendors/event_analytics.h"
#include "engine/vendors/register.h"
#include "engine/widgets/register.h"
#include "runtime/boot/lua_module.h"
#include "runtime/boot/main.h"
#include "runtime/boot/register.h"
#include "runtime/core/register.h"
#include "runtime/hotupdate/register.h"
#include "runtime/mvvm/register.h"
#include "runtime/network/register.h"
#include "runtime/resource/register.h"
#include "runtime/resource/scene_manager.h"
#include "runtime/resource/scene_object_dic.h"
#include "runtime/sdk/register.h"
#include "runtime/sdk/sdk_agent.h"
#include "runtime/ui/register.h"
#include "runtime/world/register.h"

namespace Drask {

void Bootstrap::BootstrapMethod() {
  Main::UpdateModule() = Engine::Ref<HotUpdateModule>(Singleton<HotUpdateModule>::Inst());
}

void InstallRuntime(Engine::Application& app) {
  // Before any class keeps sockets in the statics, so the socket layer goes after them.
  Engine::AppNet::Install(app);
  Engine::Registry& registry = Engine::Registry::Current();
  Engine::RegisterSceneClasses(registry);
  registry.Register<Engine::LuaEnv>();
  Engine::RegisterNetClasses(registry);
  Engine::RegisterPhysicsClasses(registry);
  Engine::RegisterAudioClasses(registry);
  Engine::RegisterVendorClasses(registry);
  Engine::RegisterGraphicsClasses(registry);
  Engine::RegisterAnimationClasses(registry);
  Engine::RegisterInputClasses(registry);
  Engine::RegisterUiClasses(registry);
  Engine::RegisterWidgetClasses(registry);
  Engine::RegisterTweenClasses(registry);
  Engine::Input::Install(app);
  Engine::InstallTweens(app);  // late tweens run before the layout pass
  Engine::InstallUi(app);
  RegisterCoreClasses(registry);
  InstallCoreServices();
  Resource::RegisterResourceClasses(registry);
  Resource::InstallResourceServices();
  // The analytics stand-in is process-wide, as the SDK is; each Application starts it empty.
  Engine::Vendors::EventAnalytics::Clear();
  RegisterBootClasses(registry);
  Fenwrit::RegisterNetworkClasses(registry);
  RegisterHotUpdateClasses(registry);
  InstallHotUpdate();
  RegisterSdkClasses(registry);
  // A finished content update is reported to the SDKs, on the facade's
  // instance: the one placed in a scene, else a new one. Each report waits
  // for its SDK to start.
  Main::Seams().reportUpdate = [](const std::string& oldVersion, const std::string& newVersion) {
    SDKAgent::Inst()->ReportContentUpdate(oldVersion, newVersion);
  };
  Fenwrit::RegisterMvvmClasses(registry);
  Drask::RegisterUiClasses(registry);
  RegisterWorldClasses(registry);
  // Objects made for scripts are parked under the boot scene's pool root.
  Main::Seams().setPoolRoot = [](Engine::Transform* root) { SceneObjectDic::SetPoolNode(root); };
  // A scene switch first collects the script environment, when there is one.
  Resource::Scenes::SceneManager::ScriptCollector() = [] {
    if (!LuaModule::HasInstance()) return;
    if (Engine::LuaEnv* env = LuaModule::Inst()->LuaEnv()) {
      env->FullCollect();
      env->Tick();
    }
  };
  app.AddStartupHook(&Bootstrap::BootstrapMethod);
}

}  // namespace Drask

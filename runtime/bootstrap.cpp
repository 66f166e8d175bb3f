#include "runtime/bootstrap.h"

#include "engine/lua/lua_env.h"
#include "engine/net/app_net.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/vendors/event_analytics.h"
#include "runtime/boot/main.h"
#include "runtime/boot/register.h"
#include "runtime/core/register.h"
#include "runtime/network/register.h"
#include "runtime/resource/register.h"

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
  RegisterCoreClasses(registry);
  InstallCoreServices();
  Resource::RegisterResourceClasses(registry);
  Resource::InstallResourceServices();
  // The analytics stand-in is process-wide, as the SDK is; each Application starts it empty.
  Engine::Vendors::EventAnalytics::Clear();
  RegisterBootClasses(registry);
  Fenwrit::RegisterNetworkClasses(registry);
  app.AddStartupHook(&Bootstrap::BootstrapMethod);
}

}  // namespace Drask

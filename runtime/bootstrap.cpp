#include "runtime/bootstrap.h"

#include "engine/graphics/register.h"
#include "engine/input/input.h"
#include "engine/input/register.h"
#include "engine/lua/lua_env.h"
#include "engine/net/app_net.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/tween/register.h"
#include "engine/ui/register.h"
#include "runtime/boot/main.h"
#include "runtime/boot/register.h"
#include "runtime/core/register.h"
#include "runtime/mvvm/register.h"
#include "runtime/network/register.h"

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
  Engine::RegisterGraphicsClasses(registry);
  Engine::RegisterInputClasses(registry);
  Engine::RegisterUiClasses(registry);
  Engine::RegisterTweenClasses(registry);
  Engine::Input::Install(app);
  Engine::InstallTweens(app);  // late tweens run before the layout pass
  Engine::InstallUi(app);
  RegisterCoreClasses(registry);
  InstallCoreServices();
  RegisterBootClasses(registry);
  Fenwrit::RegisterNetworkClasses(registry);
  Fenwrit::RegisterMvvmClasses(registry);
  app.AddStartupHook(&Bootstrap::BootstrapMethod);
}

}  // namespace Drask

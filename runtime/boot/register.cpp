#include "runtime/boot/register.h"

#include "engine/reflect/registry.h"
#include "runtime/boot/lua_behaviour.h"
#include "runtime/boot/lua_module.h"
#include "runtime/boot/main.h"
#include "runtime/boot/update_manager.h"

namespace Drask {

void RegisterBootClasses(Engine::Registry& registry) {
  registry.Register<LuaModule>();
  registry.Register<LuaPeerTable>();
  registry.Register<Main>();
  registry.Register<HotUpdateModule>();
  registry.Register<Fenwrit::LuaBehaviour>();
  registry.Register<Fenwrit::LuaBehaviour::ComponentBindField>();
  registry.Register<Fenwrit::UpdateManager>();
  registry.Register<Fenwrit::CoroutineManager>();
}

}  // namespace Drask

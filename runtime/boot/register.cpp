/*
 * Puts the boot, scripting, update, locale and analytics host types into the given registry, each
 * by its own call, nested types such as `ComponentBindField` included.
 */
#include "runtime/boot/register.h"

#include "engine/reflect/registry.h"
#include "runtime/boot/gate_config.h"
#include "runtime/boot/localization.h"
#include "runtime/boot/lua_behaviour.h"
#include "runtime/boot/lua_module.h"
#include "runtime/boot/main.h"
#include "runtime/boot/thinking_analyics_init.h"
#include "runtime/boot/update_manager.h"

namespace Drask {

// `InstallRuntime` calls this once the core and resource classes are registered and their services
// installed; a type left out here is not registered through its enclosing class.
void RegisterBootClasses(Engine::Registry& registry) {
  registry.Register<LuaModule>();
  registry.Register<LuaPeerTable>();
  registry.Register<Main>();
  registry.Register<HotUpdateModule>();
  registry.Register<Fenwrit::LuaBehaviour>();
  registry.Register<Fenwrit::LuaBehaviour::ComponentBindField>();
  registry.Register<Fenwrit::UpdateManager>();
  registry.Register<Fenwrit::CoroutineManager>();
  registry.Register<GateConfig>();
  registry.Register<Fenwrit::Locale::Localization>();
  registry.Register<Fenwrit::Locale::LocaleCode>();
  registry.Register<ThinkingAnalyicsInit>();
}

}  // namespace Drask

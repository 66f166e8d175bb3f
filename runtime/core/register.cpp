#include "runtime/core/register.h"

#include "engine/reflect/registry.h"
#include "runtime/core/co_util.h"
#include "runtime/core/dont_destory.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/wait_for_frame.h"

namespace Drask {

void RegisterCoreClasses(Engine::Registry& registry) {
  registry.Register<EngineSetting>();
  registry.Register<DontDestory>();
  registry.Register<CoUtil>();
  registry.Register<CoUtil::CoWarp>();
  registry.Register<Fenwrit::WaitForFrame>();
}

}  // namespace Drask

#include "runtime/hotupdate/register.h"

#include "engine/reflect/registry.h"
#include "runtime/hotupdate/http_network_manager.h"

namespace Drask {

void RegisterHotUpdateClasses(Engine::Registry& registry) { registry.Register<Utils::NetworkManager>(); }

}  // namespace Drask

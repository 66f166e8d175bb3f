/*
 * Registers WebRequest and then WebRequestWait in the registry the caller passes in.
 */
#include "engine/net/register.h"

#include "engine/net/web_request.h"
#include "engine/reflect/registry.h"

namespace Engine {

void RegisterNetClasses(Registry& registry) {
  registry.Register<WebRequest>();
  registry.Register<WebRequestWait>();
}

}  // namespace Engine

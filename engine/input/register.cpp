/*
 * Registers the key and touch types, then the Input and InputFeed classes, with the given
 * registry.
 */
#include "engine/input/register.h"

#include "engine/input/input.h"
#include "engine/reflect/registry.h"

namespace Engine {

void RegisterInputClasses(Registry& registry) {
  registry.Register<KeyCode>();
  registry.Register<TouchPhase>();
  registry.Register<Touch>();
  registry.Register<Input>();
  registry.Register<InputFeed>();
}

}  // namespace Engine

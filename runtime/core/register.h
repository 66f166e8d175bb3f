#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

// Adds the core services' classes to the registry.
void RegisterCoreClasses(Engine::Registry& registry);

}  // namespace Drask

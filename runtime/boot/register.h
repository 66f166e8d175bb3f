#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

// Adds the boot and scripting host classes to the registry.
void RegisterBootClasses(Engine::Registry& registry);

}  // namespace Drask

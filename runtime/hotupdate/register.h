#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

// Adds the hot update's classes to the registry.
void RegisterHotUpdateClasses(Engine::Registry& registry);

}  // namespace Drask

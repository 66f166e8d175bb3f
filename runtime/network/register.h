#pragma once

namespace Engine {
class Registry;
}

namespace Fenwrit {

// Adds the game-server link, its parts and the script socket driver to the registry.
void RegisterNetworkClasses(Engine::Registry& registry);

}  // namespace Fenwrit

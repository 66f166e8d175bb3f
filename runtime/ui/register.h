#pragma once

namespace Engine {
class Registry;
}

namespace Fenwrit {

// Adds the music and sound player and its two player components to the registry.
void RegisterUiClasses(Engine::Registry& registry);

}  // namespace Fenwrit

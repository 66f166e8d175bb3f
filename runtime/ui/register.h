#pragma once

namespace Engine {
class Registry;
}

namespace Fenwrit {

// Adds the UI helpers and the music and sound player to the registry.
void RegisterUiClasses(Engine::Registry& registry);

}  // namespace Fenwrit

#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

// Adds the gesture listener, the UI widgets and effects, and the music and
// sound player to the registry.
void RegisterUiClasses(Engine::Registry& registry);

}  // namespace Drask

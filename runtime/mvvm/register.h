#pragma once

namespace Engine {
class Registry;
}

namespace Fenwrit {

// The watcher base, the collector, the group descriptor, the watcher family
// and the localised components.
void RegisterMvvmClasses(Engine::Registry& registry);

}  // namespace Fenwrit

#pragma once

namespace Engine {
class Registry;
}

namespace Fenwrit {

// The watcher base, the collector and the group descriptor.
void RegisterMvvmClasses(Engine::Registry& registry);

}  // namespace Fenwrit

#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

// Adds the hot update's classes to the registry.
void RegisterHotUpdateClasses(Engine::Registry& registry);

// Wires the update road into the boot: the version check and the wipe of
// another installation's downloads into `Main`'s hooks, the update screen
// behind `HotUpdateModule`.
void InstallHotUpdate();

}  // namespace Drask

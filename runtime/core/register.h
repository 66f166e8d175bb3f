#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

// Adds the core services' classes, and their extension methods, to the registry.
void RegisterCoreClasses(Engine::Registry& registry);

// Wires the core services to the running Application: the package-prefix
// switch follows the settings asset, and on an Android player the asset
// plugin reads the device's application archive.
void InstallCoreServices();

}  // namespace Drask

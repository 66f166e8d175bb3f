#pragma once

namespace Engine {
class Registry;
}

namespace Drask::Resource {
// Registers the resource classes for scripts and scenes.
void RegisterResourceClasses(Engine::Registry& registry);
// Points the editor loader at the project's files and the scene files'
// asset references at the asset manager.
void InstallResourceServices();
}  // namespace Drask::Resource

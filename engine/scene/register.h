#pragma once

namespace Engine {

class Registry;

// Adds the scene layer's classes to the registry.
void RegisterSceneClasses(Registry& registry);

}  // namespace Engine

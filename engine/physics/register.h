#pragma once

namespace Engine {

class Registry;

// Adds the colliders, rigid bodies and ray queries to the registry.
void RegisterPhysicsClasses(Registry& registry);

}  // namespace Engine

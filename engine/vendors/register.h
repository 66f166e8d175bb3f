#pragma once

namespace Engine {

class Registry;

// Adds the stand-ins' components to the registry.
void RegisterVendorClasses(Registry& registry);

}  // namespace Engine

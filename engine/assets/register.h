#pragma once

namespace Engine {
class Registry;

// Registers the asset classes and installs the built-in asset kinds.
void RegisterAssetClasses(Registry& registry);
}  // namespace Engine

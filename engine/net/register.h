#pragma once

namespace Engine {

class Registry;

// Adds the script-visible classes of the socket and HTTP layer to the registry.
void RegisterNetClasses(Registry& registry);

}  // namespace Engine

#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

void RegisterUiClasses(Engine::Registry& registry);

}  // namespace Drask

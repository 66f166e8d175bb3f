/*
 * Declares the registration entry point; a forward-declared registry suffices for callers.
 */
#pragma once

namespace Engine {
class Registry;
}

namespace Drask {

void RegisterWorldClasses(Engine::Registry& registry);

}  // namespace Drask

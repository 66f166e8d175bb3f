/*
 * Declares the gesture registration; a forward declaration of Registry suffices for the reference.
 */
#pragma once

namespace Engine {

class Registry;

void RegisterGestureClasses(Registry& registry);

}  // namespace Engine

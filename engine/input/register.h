/*
 * Declares the input classes' registration function, with Registry only forward-declared.
 */
#pragma once

namespace Engine {

class Registry;

void RegisterInputClasses(Registry& registry);

}  // namespace Engine

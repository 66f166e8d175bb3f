/*
 * Declares the widget class registration, needing `Registry` only by reference.
 */
#pragma once

namespace Engine {

class Registry;

void RegisterWidgetClasses(Registry& registry);

}  // namespace Engine

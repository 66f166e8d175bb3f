/*
 * Adds the recycling list and grid classes and the particle graphic to the reflection registry
 * that the caller passes in. Among the recycling classes, each base is registered before the
 * classes derived from it.
 */
#include "engine/widgets/register.h"

#include "engine/reflect/registry.h"
#include "engine/widgets/recycling_view.h"
#include "engine/widgets/ui_particle.h"

namespace Engine {

void RegisterWidgetClasses(Registry& registry) {
  registry.Register<Widgets::ViewsHolder>();
  registry.Register<Widgets::ItemViewsHolder>();
  registry.Register<Widgets::CellViewsHolder>();
  registry.Register<Widgets::ScrollParams>();
  registry.Register<Widgets::ListParams>();
  registry.Register<Widgets::GridParams>();
  registry.Register<Widgets::RecyclingView>();
  registry.Register<Widgets::ListAdapter>();
  registry.Register<Widgets::GridAdapter>();
  registry.Register<Widgets::UIParticle>();
}

}  // namespace Engine

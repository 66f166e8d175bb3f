/*
 * Makes the event analytics component class known to the registry its caller passes in.
 */
#include "engine/vendors/register.h"

#include "engine/reflect/registry.h"
#include "engine/vendors/event_analytics.h"

namespace Engine {

void RegisterVendorClasses(Registry& registry) { registry.Register<Vendors::EventAnalyticsInstance>(); }

}  // namespace Engine

/*
 * Queues one event on the app id's instance and then flushes that same instance; Track comes first
 * so the flush covers it.
 */
#include "runtime/core/event_analytics_sender.h"

#include "engine/vendors/event_analytics.h"

namespace Drask::Utils {

void EventAnalyticsSender::Send(const std::string& eventName, const std::string& propertiesJson,
                                const std::string& appId) {
  Engine::Vendors::EventAnalytics::Track(eventName, propertiesJson, appId);
  Engine::Vendors::EventAnalytics::Flush(appId);
}

}  // namespace Drask::Utils

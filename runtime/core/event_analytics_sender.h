#pragma once
// The event-analytics sender: tracks one event with its properties (the text
// of one JSON object) on the instance of the app id, and flushes that
// instance at once, so the event leaves without waiting for the SDK's
// batching. Safe from any thread (the publisher SDK's failure report comes
// from its own callback thread).

#include <string>

namespace Drask::Utils {

class EventAnalyticsSender {
 public:
  static void Send(const std::string& eventName, const std::string& propertiesJson, const std::string& appId);
};

}  // namespace Drask::Utils

#pragma once
// Stand-in for the event-analytics SDK: instances by app id, started with a
// collection endpoint, which track events with their properties and send
// them when flushed. An instance is the SDK's component on a scene object
// (`EventAnalyticsInstance`) and ends with it. Nothing leaves the machine;
// what would have been sent is written to the journal, which tests read.
// Safe from any thread: every call takes one lock.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace Engine::Vendors {

class EventAnalytics {
 public:
  enum class Mode { Normal, Debug };
  static constexpr int kAllAutoEvents = 243;

  struct Record {
    std::string appId;
    std::string call;        // "start", "track", "flush", "identify", "clearSuperProperties", "enableAutoTrack"
    std::string name;        // the event's name; the endpoint of a start; the id of an identify
    std::string properties;  // the event's properties as JSON text; the time zone of a start
    int64_t value = 0;       // the automatic events of enableAutoTrack; events sent by a flush
  };

  // Starts the instance of the app id; the first started one is the default.
  // Started again, it ends when every start has been stopped.
  static void StartInstance(const std::string& appId, const std::string& serverUrl, Mode mode,
                            const std::string& timeZone);
  // Ends one start of the instance; what it tracked and did not flush is lost.
  static void StopInstance(const std::string& appId);
  // Tracks on the app id's instance (the default one for ""); an event for
  // an instance that was never started is dropped and journaled as such.
  static void Track(const std::string& eventName, const std::string& propertiesJson, const std::string& appId = "");
  // Sends what the instance tracked since its last flush.
  static void Flush(const std::string& appId = "");
  static void Identify(const std::string& distinctId, const std::string& appId = "");
  static void ClearSuperProperties(const std::string& appId = "");
  static void EnableAutoTrack(int events, const std::string& propertiesJson = "{}", const std::string& appId = "");

  // The journal, oldest first; "sent" records are the events that a flush sent.
  static std::vector<Record> Journal();
  // Events sent (flushed) so far, in order.
  static std::vector<Record> Sent();
  static void Clear();
};

// The SDK's component: the instance it starts lives as long as it does.
class EventAnalyticsInstance : public Component {
 public:
  static void Describe(Class<EventAnalyticsInstance, Component>& type);
  // Starts the instance of `appId`; a second start of this component ends the first.
  void StartInstance(const std::string& appId, const std::string& serverUrl, EventAnalytics::Mode mode,
                     const std::string& timeZone);
  const std::string& appId() const { return appId_; }

 protected:
  void OnDestroy() override;

 private:
  bool started_ = false;
  std::string appId_;
};

}  // namespace Engine::Vendors

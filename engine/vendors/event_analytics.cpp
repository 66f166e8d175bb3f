/*
 * Keeps a process-wide table of analytics instances and records every effective call in a journal.
 * A tracked event waits in its instance until a flush moves it to the sent list, and the journal
 * shows both steps. Starts are counted per app id, so several components can share one instance.
 * The component at the end ties one such start to its own lifetime.
 */
#include "engine/vendors/event_analytics.h"

#include <map>
#include <mutex>

#include "engine/reflect/class.h"

namespace Engine::Vendors {
namespace {

// One entry per app id. It exists while starts is above zero, and pending holds the events tracked
// since the last flush.
struct Instance {
  std::string serverUrl;
  std::vector<EventAnalytics::Record> pending;
  int starts = 0;
};

// Process-wide, as the SDK is: its threads outlive any one scene.
struct State {
  std::mutex mutex;
  std::map<std::string, Instance> instances;
  std::string defaultId;
  std::vector<EventAnalytics::Record> journal;
  std::vector<EventAnalytics::Record> sent;
};

State& Get() {
  static State state;
  return state;
}

// The app id of a call; "" is the default instance. Under the lock.
std::string Resolve(State& s, const std::string& appId) { return appId.empty() ? s.defaultId : appId; }

}  // namespace

void EventAnalytics::StartInstance(const std::string& appId, const std::string& serverUrl, Mode,
                                   const std::string& timeZone) {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  // The first start creates the entry. A later start of the same id keeps the pending events and
  // the count but takes over the new server URL.
  Instance& instance = s.instances[appId];
  instance.serverUrl = serverUrl;
  ++instance.starts;
  if (s.defaultId.empty()) s.defaultId = appId;
  s.journal.push_back({appId, "start", serverUrl, timeZone, 0});
}

void EventAnalytics::StopInstance(const std::string& appId) {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  auto it = s.instances.find(appId);
  // With two starts, the first stop lowers the count from 2 to 1 and returns without a journal
  // entry; the second reaches 0 and removes the instance.
  if (it == s.instances.end() || --it->second.starts > 0) return;
  s.instances.erase(it);
  // The new default is the first id in map order, not the oldest start. After starting "b", "c"
  // and "a", stopping "b" makes "a" the default.
  if (s.defaultId == appId) s.defaultId = s.instances.empty() ? std::string() : s.instances.begin()->first;
  s.journal.push_back({appId, "stop", "", "", 0});
}

void EventAnalytics::Track(const std::string& eventName, const std::string& propertiesJson, const std::string& appId) {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  const std::string id = Resolve(s, appId);
  auto it = s.instances.find(id);
  if (it == s.instances.end()) {
    s.journal.push_back({id, "dropped", eventName, propertiesJson, 0});
    return;
  }
  Record r{id, "track", eventName, propertiesJson, 0};
  // Pending gets a copy because the journal line below moves the record away.
  it->second.pending.push_back(r);
  s.journal.push_back(std::move(r));
}

void EventAnalytics::Flush(const std::string& appId) {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  const std::string id = Resolve(s, appId);
  auto it = s.instances.find(id);
  if (it == s.instances.end()) return;
  std::vector<Record> batch;
  // Swapping empties pending in one step, so a second flush cannot send the same events again.
  batch.swap(it->second.pending);
  // The flush entry comes before its events and is written even for none. Two pending events give
  // one "flush" with value 2, then two "sent" records.
  s.journal.push_back({id, "flush", it->second.serverUrl, "", static_cast<int64_t>(batch.size())});
  for (Record& r : batch) {
    r.call = "sent";
    s.sent.push_back(r);
    s.journal.push_back(std::move(r));
  }
}

void EventAnalytics::Identify(const std::string& distinctId, const std::string& appId) {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  // Only journaled: no instance needs to exist, and events tracked later do not carry this id.
  s.journal.push_back({Resolve(s, appId), "identify", distinctId, "", 0});
}

void EventAnalytics::ClearSuperProperties(const std::string& appId) {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  s.journal.push_back({Resolve(s, appId), "clearSuperProperties", "", "", 0});
}

void EventAnalytics::EnableAutoTrack(int events, const std::string& propertiesJson, const std::string& appId) {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  s.journal.push_back({Resolve(s, appId), "enableAutoTrack", "", propertiesJson, events});
}

std::vector<EventAnalytics::Record> EventAnalytics::Journal() {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  return s.journal;
}

std::vector<EventAnalytics::Record> EventAnalytics::Sent() {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  return s.sent;
}

void EventAnalytics::Clear() {
  State& s = Get();
  std::lock_guard lock(s.mutex);
  // Start counts go too, so a component that is still started later stops an unknown id, which
  // does nothing.
  s.instances.clear();
  s.defaultId.clear();
  s.journal.clear();
  s.sent.clear();
}

void EventAnalyticsInstance::Describe(Class<EventAnalyticsInstance, Component>& type) {
  type.Name("Engine.Vendors", "EventAnalyticsInstance");
  type.Hidden();
}

void EventAnalyticsInstance::StartInstance(const std::string& appId, const std::string& serverUrl,
                                           EventAnalytics::Mode mode, const std::string& timeZone) {
  // The old start ends first, while appId_ still names it. If it was the only start, restarting
  // the same id loses its unflushed events.
  if (started_) EventAnalytics::StopInstance(appId_);
  EventAnalytics::StartInstance(appId, serverUrl, mode, timeZone);
  started_ = true;
  appId_ = appId;
}

void EventAnalyticsInstance::OnDestroy() {
  if (started_) EventAnalytics::StopInstance(appId_);
  // Clearing the flag keeps a repeated call from taking away a start that belongs to another
  // component.
  started_ = false;
}

}  // namespace Engine::Vendors

/*
 * Notes SDK calls in a journal and answers some of them with events on a worker thread. `Raise`
 * posts a task to the worker, and the task runs `Deliver`, which looks up the event's handlers and
 * calls them. `mutex` guards the data and is held briefly; `dispatch` is held for a whole
 * delivery. Code that needs both takes `dispatch` first, and keeping that order avoids a deadlock.
 */
#include "engine/vendors/ad_mediation.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/base/statics.h"
#include "engine/vendors/sdk_worker.h"

namespace Engine::Vendors {

struct AdMediation::State {
  mutable std::mutex mutex;
  std::mutex dispatch;  // held while handlers run, so unsubscribing waits for them
  std::multimap<std::string, std::pair<uint64_t, Handler>, std::less<>> handlers;
  uint64_t nextToken = 1;
  std::vector<std::string> journal;
  bool initialised = false;
  bool videoReady = true;
  // Only a pointer back to this state, so the state must stay at one address; the holder keeps it
  // on the heap.
  AdMediation handle{this};
  // Members are destroyed in reverse order, so the locks and handlers that its tasks use outlive
  // the worker.
  SdkWorker worker;  // last: joined first

  void Note(std::string entry) {
    std::lock_guard lock(mutex);
    journal.push_back(std::move(entry));
  }

  // Handlers are copied out and run with `mutex` released, so one may call `Subscribe` or
  // `Journal`. A handler added during a delivery first hears the next event. Those of one event
  // run in the order they subscribed.
  void Deliver(const std::string& event, const AdEvent& args) {
    std::lock_guard running(dispatch);
    std::vector<Handler> targets;
    {
      std::lock_guard lock(mutex);
      auto [begin, end] = handlers.equal_range(event);
      for (auto it = begin; it != end; ++it) targets.push_back(it->second.second);
    }
    for (const Handler& h : targets) h(args);
  }
};

namespace {
struct Holder {
  std::unique_ptr<AdMediation::State> state;
};
}  // namespace

AdMediation& AdMediation::Current() {
  Holder& holder = Statics::Get<Holder>();
  // No lock covers this check, hence the main-thread rule.
  if (!holder.state) holder.state = std::make_unique<State>();
  return holder.state->handle;
}

void AdMediation::ValidateIntegration() { state_->Note("validateIntegration"); }

void AdMediation::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  std::string units;
  for (const auto& u : adUnits) units += (units.empty() ? "" : ",") + u;
  state_->Note("init " + appKey + " " + units);
  {
    std::lock_guard lock(state_->mutex);
    state_->initialised = true;
  }
  // Raised after the flag is set, so a handler of this event already sees the SDK as initialised.
  Raise("SdkInitializationCompletedEvent");
}

void AdMediation::SetMetaData(const std::string& key, const std::string& value) {
  state_->Note("setMetaData " + key + "=" + value);
}

void AdMediation::OnApplicationPause(bool paused) { state_->Note(paused ? "onPause true" : "onPause false"); }

void AdMediation::LaunchTestSuite() { state_->Note("launchTestSuite"); }

bool AdMediation::IsRewardedVideoAvailable() const {
  std::lock_guard lock(state_->mutex);
  return state_->initialised && state_->videoReady;
}

void AdMediation::ShowRewardedVideo() {
  state_->Note("showRewardedVideo");
  if (!IsRewardedVideoAvailable()) {
    AdEvent failed;
    failed.errorCode = 509;
    failed.errorDescription = "no video ready";
    Raise("RewardedVideoAdShowFailedEvent", failed);
    return;
  }
  AdEvent played;
  played.placement = AdPlacement{"DefaultRewardedVideo", "coins", 1};
  played.adInfo = "rewarded video (stand-in)";
  // Some steps are raised under two names. Names are matched letter for letter, so a subscriber
  // must use the exact spelling given here. Playing does not clear `videoReady`, so another video
  // can follow.
  for (const char* event :
       {"RewardedVideoAdOpenedEvent", "ReardedVideoOnAdOpenedEvent", "RewardedVideoAdStartedEvent",
        "RewardedVideoAdEndedEvent", "RewardedVideoAdRewardedEvent", "ReardedVideoOnAdRewardedEvent",
        "RewardedVideoAdClosedEvent", "ReardedVideoOnAdClosedEvent"})
    Raise(event, played);
}

// Tokens start at 1, and subscribing the same handler twice gives two tokens and two calls.
uint64_t AdMediation::Subscribe(std::string event, Handler handler) {
  std::lock_guard lock(state_->mutex);
  const uint64_t token = state_->nextToken++;
  state_->handlers.emplace(std::move(event), std::make_pair(token, std::move(handler)));
  return token;
}

// Taking `dispatch` waits for a delivery in progress. The map is keyed by event name, so the token
// is searched for one by one; an unknown token changes nothing.
void AdMediation::Unsubscribe(uint64_t token) {
  std::lock_guard running(state_->dispatch);
  std::lock_guard lock(state_->mutex);
  for (auto it = state_->handlers.begin(); it != state_->handlers.end(); ++it) {
    if (it->second.first == token) {
      state_->handlers.erase(it);
      return;
    }
  }
}

void AdMediation::SetVideoReady(bool ready) {
  std::lock_guard lock(state_->mutex);
  state_->videoReady = ready;
}

// The task owns its event and arguments, because this call returns without waiting for delivery.
void AdMediation::Raise(std::string event, AdEvent args) {
  State* s = state_;
  s->worker.Post([s, event = std::move(event), args = std::move(args)] { s->Deliver(event, args); });
}

size_t AdMediation::HandlerCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->handlers.size();
}

// Returns a copy made under the lock, so the caller can read it while other threads add entries.
std::vector<std::string> AdMediation::Journal() const {
  std::lock_guard lock(state_->mutex);
  return state_->journal;
}

void AdMediation::WaitIdle() { state_->worker.WaitIdle(); }

}  // namespace Engine::Vendors

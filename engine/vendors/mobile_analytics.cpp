/*
 * Keeps one analytics state per running application and answers its asynchronous calls on a worker
 * thread. Events are journaled at once on the caller's thread, while dependency checks, tokens and
 * messages are posted to the worker. Handlers run there without the state's mutex held, so they
 * may call back in.
 */
#include "engine/vendors/mobile_analytics.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

#include "engine/base/statics.h"
#include "engine/vendors/sdk_worker.h"

namespace Engine::Vendors {

struct MobileAnalytics::State {
  mutable std::mutex mutex;
  std::string status = kAvailable;
  std::vector<std::string> journal;
  std::vector<TokenHandler> tokenHandlers;
  std::vector<MessageHandler> messageHandlers;
  // The handle points back at this State, so the State must stay at one address; the holder
  // therefore keeps it behind a pointer.
  MobileAnalytics handle{this};
  SdkWorker worker;  // last: joined first
};

namespace {
struct Holder {
  std::unique_ptr<MobileAnalytics::State> state;
};

// The handlers of one list as they stand now: a handler may subscribe or
// unsubscribe while the others are called.
template <typename Handler>
std::vector<Handler> Snapshot(std::mutex& mutex, const std::vector<Handler>& handlers) {
  std::lock_guard lock(mutex);
  return handlers;
}
}  // namespace

MobileAnalytics& MobileAnalytics::Current() {
  Holder& holder = Statics::Get<Holder>();
  // Created without a lock, which relies on the main-thread rule of Current.
  if (!holder.state) holder.state = std::make_unique<State>();
  return holder.state->handle;
}

void MobileAnalytics::CheckAndFixDependenciesAsync(CheckDone done) {
  State* s = state_;
  s->worker.Post([s, done = std::move(done)] {
    std::string status;
    {
      std::lock_guard lock(s->mutex);
      // Read when the task runs, not when it is posted, so a status set in between is the one
      // reported.
      status = s->status;
    }
    if (done) done(status);
  });
}

void MobileAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  // A repeated parameter name keeps its first position and takes the last value. A text value
  // becomes a JSON string and a double a JSON number.
  for (const Parameter& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  const nlohmann::ordered_json entry = {{"name", name}, {"parameters", params}};
  std::lock_guard lock(state_->mutex);
  // A "win" event with level 3.0 is stored as {"name":"win","parameters":{"level":3.0}}. Text that
  // is not valid UTF-8 makes dump throw, and nothing is added.
  state_->journal.push_back(entry.dump());
}

void MobileAnalytics::SubscribeTokenReceived(TokenHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->tokenHandlers.push_back(std::move(handler));
}

void MobileAnalytics::SubscribeMessageReceived(MessageHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->messageHandlers.push_back(std::move(handler));
}

void MobileAnalytics::SetDependencyStatus(std::string status) {
  std::lock_guard lock(state_->mutex);
  state_->status = std::move(status);
}

void MobileAnalytics::DeliverToken(std::string token) {
  State* s = state_;
  s->worker.Post([s, token = std::move(token)] {
    // The list is copied when the task runs: a handler added before then gets this token, one
    // added by a handler gets only later tokens.
    for (const auto& h : Snapshot(s->mutex, s->tokenHandlers)) h("messaging", token);
  });
}

void MobileAnalytics::DeliverMessage(std::string from) {
  State* s = state_;
  s->worker.Post([s, from = std::move(from)] {
    for (const auto& h : Snapshot(s->mutex, s->messageHandlers)) h("messaging", from);
  });
}

size_t MobileAnalytics::HandlerCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->tokenHandlers.size() + state_->messageHandlers.size();
}

std::vector<std::string> MobileAnalytics::Journal() const {
  std::lock_guard lock(state_->mutex);
  return state_->journal;
}

void MobileAnalytics::WaitIdle() { state_->worker.WaitIdle(); }

}  // namespace Engine::Vendors

/*
 * Carries SDK results from any thread to the script callbacks. Queue stores a callback with its
 * text under the mutex, and RunQueue takes the entries out in order and calls them with the mutex
 * released. Close empties everything and makes later Queue and Set calls do nothing.
 */
#include "runtime/sdk/sdk_channel.h"

#include "engine/base/log.h"

void SdkChannel::SetActions(Actions actions) {
  std::lock_guard lock(mutex_);
  actions_ = std::move(actions);
}

void SdkChannel::OnInitSuccess() {
  // Set before the action runs, because that action checks it.
  initialized = true;
  Queue(kOnInitSuccess);
  std::function<void()> after;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that it runs without the lock and may itself use the channel.
    after = actions_.afterInitSuccess;
  }
  if (after) after();
}

void SdkChannel::OnInitFail() {
  std::function<void(const std::string&, const std::string&)> send;
  {
    std::lock_guard lock(mutex_);
    send = actions_.sendEvent;
  }
  if (send) send("zv_sdk_fail", R"({"value":1})");
  Queue(kOnInitFail);
}

void SdkChannel::Queue(Callback which, std::string text) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  // The callback is fixed now, not at delivery: a later Set does not affect entries already
  // waiting.
  mission_list_.emplace_back(fields_[which], std::move(text));
}

Engine::Ref<Engine::ScriptFunction> SdkChannel::Get(Callback which) const {
  std::lock_guard lock(mutex_);
  return fields_[which];
}

void SdkChannel::Set(Callback which, Engine::Ref<Engine::ScriptFunction> function) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    std::swap(fields_[which], function);
  }
  // `function` now holds the old value, dropped here on the main thread.
}

size_t SdkChannel::RunQueue() {
  size_t taken = 0;
  // Runs until the queue is empty, so entries queued by a callback are delivered in the same pass.
  while (true) {
    Entry entry;
    {
      std::lock_guard lock(mutex_);
      if (mission_list_.empty()) break;
      entry = std::move(mission_list_.front());
      mission_list_.pop_front();
    }
    ++taken;
    // An unset callback still takes a place in the queue and counts as taken.
    if (!entry.first) continue;
    try {
      // Empty text means a call without arguments, not one with an empty string.
      if (entry.second.empty()) {
        entry.first->Call({}, nullptr);
      } else {
        // The value only borrows the text; entry outlives the call.
        const Engine::Value text = Engine::Value::FromBorrowedString(entry.second);
        entry.first->Call({&text, 1}, nullptr);
      }
    } catch (const std::exception& e) {
      Engine::Log::Error(std::string("SDKAgent callback failed: ") + e.what());
    }
  }
  return taken;
}

size_t SdkChannel::Pending() const {
  std::lock_guard lock(mutex_);
  return mission_list_.size();
}

void SdkChannel::Close() {
  // Declared outside the locked block, so the old contents are destroyed after the mutex is
  // released.
  std::array<Engine::Ref<Engine::ScriptFunction>, kCallbackCount> fields;
  std::deque<Entry> queued;
  Actions actions;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    fields.swap(fields_);
    queued.swap(mission_list_);
    actions = std::move(actions_);
    actions_ = {};
  }
}

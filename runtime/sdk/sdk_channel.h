#pragma once
// Where SDK results meet the scripts. Every SDK callback becomes a pair of a
// script function (the callback field as it is when the result arrives) and a
// text, queued under one lock; the main thread runs the queue once a frame.
//
// Threads: the entry points, the flags and `Queue` may be called from any
// thread (the SDKs call back on threads of their own). The callback fields
// are written by scripts on the main thread and read under the same lock by
// whoever queues. No other thread touches the Lua state: script functions
// leave the channel, and are dropped, only on the main thread (`RunQueue`,
// `Set`, `Close`).

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "engine/reflect/value.h"

class SdkChannel : public Engine::RefCounted {
 public:
  enum Callback : size_t {
    kOnInitSuccess,
    kOnInitFail,
    kOnLoginFail,
    kOnLoginCancel,
    kOnLogoutSuccess,
    kOnBindAccountSuccess,
    kOnLoginSuccess,
    kOnIABQuerySkuDetailsSuccess,
    kOnIABQuerySkuDetailsFail,
    kOnIABPurchaseCallback,
    kOnAwardsVideoGetCallback,
    kOnAwardsVideosClick,
    kCallbackCount
  };
  // The script names of the fields, by `Callback`.
  static constexpr std::array<std::string_view, kCallbackCount> kNames{"onInitSuccess",
                                                                       "onInitFail",
                                                                       "onLoginFail",
                                                                       "onLoginCancel",
                                                                       "onLogoutSuccess",
                                                                       "onBindAccountSuccess",
                                                                       "onLoginSuccess",
                                                                       "onIABQuerySkuDetailsSuccess",
                                                                       "onIABQuerySkuDetailsFail",
                                                                       "onIABPurchaseCallback",
                                                                       "onAwardsVideoGetCallback",
                                                                       "onAwardsVideosClick"};

  // What the two entry points that act at once do besides queueing, run on
  // the calling thread. Set on the main thread before the SDK starts.
  struct Actions {
    std::function<void()> afterInitSuccess;  // the app-event logger and its first event
    std::function<void(const std::string& name, const std::string& properties)> sendEvent;  // event analytics
  };
  void SetActions(Actions actions);

  // ---- any thread
  void OnInitSuccess();
  void OnInitFail();
  void Queue(Callback which, std::string text = {});

  std::atomic<bool> initialized{false};
  std::atomic<bool> firebase_initialized{false};

  // ---- main thread
  Engine::Ref<Engine::ScriptFunction> Get(Callback which) const;
  void Set(Callback which, Engine::Ref<Engine::ScriptFunction> function);
  // Runs the queue until it is empty, entries queued meanwhile included; each
  // entry once. A callback that fails is logged and the rest still run.
  // Returns the number of entries taken.
  size_t RunQueue();
  size_t Pending() const;
  // From now on results are dropped; the fields and the queue are emptied.
  void Close();

 private:
  using Entry = std::pair<Engine::Ref<Engine::ScriptFunction>, std::string>;

  mutable std::mutex mutex_;
  std::array<Engine::Ref<Engine::ScriptFunction>, kCallbackCount> fields_;
  std::deque<Entry> mission_list_;
  Actions actions_;
  bool closed_ = false;
};

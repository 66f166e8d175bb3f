/*
 * Sends analytics events through one shared State, made on first use. The asynchronous check that
 * sInit starts sets the state's flag, and the three LogEvent operations read it before they send.
 * The flag is atomic because it is written on the SDK's thread and read on the callers'.
 */
#include "runtime/sdk/fire_base_sdk.h"

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/vendors/mobile_analytics.h"

namespace {

using Engine::Vendors::MobileAnalytics;

// Shared with the SDK's thread, so kept by reference from both sides.
struct State : Engine::RefCounted {
  std::atomic<bool> initialized{false};
  MobileAnalytics* sdk = nullptr;
};

State& Current() {
  MobileAnalytics& sdk = MobileAnalytics::Current();  // first: its thread is joined before this goes
  auto& state = Engine::Statics::Get<Engine::Ref<State>>();
  if (!state) {
    state = Engine::MakeRef<State>();
    state->sdk = &sdk;
  }
  return *state;
}

}  // namespace

bool FireBaseSDK::initialized() { return Current().initialized; }

void FireBaseSDK::sInit(const Engine::Ref<SdkChannel>& channel) {
  // The handler holds its own references to the state and the channel, so it looks nothing up on
  // the SDK's thread and both last until it has run.
  Engine::Ref<State> state(&Current());
  state->sdk->CheckAndFixDependenciesAsync([state, channel](const std::string& status) {
    if (status != MobileAnalytics::kAvailable) {
      Engine::Log::Error(fmt::format("Could not resolve all Firebase dependencies: {}", status));
      Engine::Log::Error("FireBase 初始化失败");
      // Only the channel's flag is cleared: once a check has passed, `state->initialized` stays
      // true.
      channel->firebase_initialized = false;
      return;
    }
    Engine::Log::Warning("--FireBase 成功");
    // Set before the early return below, so the channel of a later sInit learns of its success
    // too.
    channel->firebase_initialized = true;
    // exchange returns the old value: false on the first success, which goes on to subscribe, and
    // true on later ones, which would otherwise subscribe both handlers again.
    if (state->initialized.exchange(true)) return;
    state->sdk->SubscribeTokenReceived(&OnTokenReceived);
    state->sdk->SubscribeMessageReceived(&OnMessageReceived);
  });
}

void FireBaseSDK::LogEventZero(const std::string& evn) {
  State& s = Current();
  if (!s.initialized) return;
  Engine::Log::Warning(fmt::format("上报了FA事件 evn_name:{}", evn));
  s.sdk->LogEvent(evn);
}

void FireBaseSDK::LogEvent(const std::string& evn, const std::string& name, float arg) {
  State& s = Current();
  if (!s.initialized) return;
  s.sdk->LogEvent(evn, {{name, static_cast<double>(arg)}});
}

void FireBaseSDK::LogEventString(const std::string& evn, const std::string& name, const std::string& arg) {
  State& s = Current();
  if (!s.initialized) return;
  Engine::Log::Warning(fmt::format("上报了FA事件 evn_name:{} arg_name:{}  arg:{}", evn, name, arg));
  s.sdk->LogEvent(evn, {{name, arg}});
}

void FireBaseSDK::LogPurchase(const std::string& currency, const std::string& trans_id, float value, bool sandbox) {
  // There is no flag test here, and `sandbox` changes only the event's name.
  Current().sdk->LogEvent(
      sandbox ? "sandbox_purchase" : "purchase",
      {{"currency", currency}, {"transaction_id", trans_id}, {"value", static_cast<double>(value)}});
}

void FireBaseSDK::OnTokenReceived(const std::string&, const std::string&) {
  Engine::Log::Warning("Received Registration Token: ");
}

void FireBaseSDK::OnMessageReceived(const std::string&, const std::string& from) {
  Engine::Log::Error("Firebase收到通知 Received a new message from: " + from);
}

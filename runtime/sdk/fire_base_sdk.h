#pragma once
// The mobile analytics and messaging SDK: the start-up check, script events
// and purchases. `sInit` starts the SDK's check of its dependencies; its
// continuation runs on the SDK's thread and only records the result in the
// SDK channel and, after the first success, subscribes the two messaging
// handlers, which only log (never the token's value). The event operations
// run on the caller's thread and send nothing until a check has succeeded,
// except `LogPurchase`.

#include <string>

#include "runtime/sdk/sdk_channel.h"

class FireBaseSDK {
 public:
  static void sInit(const Engine::Ref<SdkChannel>& channel);
  static void LogEventZero(const std::string& evn);
  static void LogEvent(const std::string& evn, const std::string& name, float arg);
  static void LogEventString(const std::string& evn, const std::string& name, const std::string& arg);
  static void LogPurchase(const std::string& currency, const std::string& trans_id, float value, bool sandbox);

  static void OnTokenReceived(const std::string& sender, const std::string& token);
  static void OnMessageReceived(const std::string& sender, const std::string& from);

  // The check passed at least once and the handlers are subscribed.
  static bool initialized();
};

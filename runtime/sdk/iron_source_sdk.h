#pragma once
// Starts the rewarded-video ad SDK, forwards the application's pause state,
// and logs the SDK's events while enabled. A reward and a click take the
// process's one road to the facade (runtime/sdk/ad_reward_road.h), which the
// first start opens: they reach the scripts exactly once whether this
// component is enabled, disabled, destroyed or placed twice. The scene
// set-up places the component, best on an object kept across scene loads,
// so that the pause state keeps reaching the SDK.
//
// Handlers run on the SDK's threads and use only what they captured when the
// component was enabled (the SDK, the main-thread queue). Disabling
// unsubscribes them and waits for any that is running.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"

class IronSourceSDK : public Engine::Component {
 public:
  static void Describe(Engine::Class<IronSourceSDK, Engine::Component>& type);

  // The application's key at the ad SDK, a setting of the build.
  std::string appKey = "8c3e2f4a1";

  // The events that only write a log line, by the SDK's names.
  static const std::vector<const char*>& LoggedEvents();

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Unsubscribe();
  std::vector<uint64_t> subscriptions_;
};

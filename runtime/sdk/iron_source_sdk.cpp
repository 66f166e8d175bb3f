/*
 * Starts the ad SDK and turns its events into log lines. Start validates, initialises and opens
 * the reward road, while OnEnable subscribes one handler per logged event and one for finished
 * initialisation. The tokens that Subscribe returns collect in subscriptions_, and Unsubscribe,
 * shared by enabling, disabling and destroying, gives them back. In test mode the initialisation
 * handler also launches the test suite and has the main thread ask for the device's ad id.
 */
#include "runtime/sdk/iron_source_sdk.h"

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/vendors/ad_mediation.h"
#include "runtime/boot/main.h"
#include "runtime/core/device_utils.h"
#include "runtime/sdk/ad_reward_road.h"

namespace {

using Engine::Vendors::AdEvent;
using Engine::Vendors::AdMediation;

// One line naming the event with what it carries.
void LogEvent(const char* name, const AdEvent& e) {
  // Each optional part is added only when the event has it, so one function serves events of very
  // different content. An event with just an error gives "IronSource <name>, code: 5, description:
  // <text>".
  std::string line = fmt::format("IronSource {}", name);
  if (!e.adInfo.empty()) line += ", adInfo: " + e.adInfo;
  // The test asks whether a code is present, not whether it is non-zero, so code 0 is still
  // printed. The same holds below for `available`, where false gives ", available: false".
  if (e.errorCode) line += fmt::format(", code: {}, description: {}", *e.errorCode, e.errorDescription);
  if (e.placement)
    line +=
        fmt::format(", placement: {} ({} x {})", e.placement->name, e.placement->rewardName, e.placement->rewardAmount);
  if (!e.instanceId.empty()) line += ", instanceId: " + e.instanceId;
  if (e.available) line += fmt::format(", available: {}", *e.available);
  // The total is optional on its own: credits without a total are logged with totalCredits 0.
  if (e.credits) line += fmt::format(", credits: {}, totalCredits: {}", *e.credits, e.totalCredits.value_or(0));
  Engine::Log::Info(line);
}

}  // namespace

void IronSourceSDK::Describe(Engine::Class<IronSourceSDK, Engine::Component>& type) {
  type.Field<&IronSourceSDK::appKey>("appKey");
}

// RewardedVideoAdRewardedEvent and RewardedVideoAdClickedEvent are absent because AdRewardRoad
// subscribes and logs them itself; listing them here would log them twice. Each name goes to
// Subscribe exactly as spelled, `Rearded` included.
const std::vector<const char*>& IronSourceSDK::LoggedEvents() {
  static const std::vector<const char*> kEvents{
      // rewarded video, earlier event set
      "RewardedVideoAdOpenedEvent", "RewardedVideoAdClosedEvent", "RewardedVideoAvailabilityChangedEvent",
      "RewardedVideoAdStartedEvent", "RewardedVideoAdEndedEvent", "RewardedVideoAdShowFailedEvent",
      // rewarded video, per instance
      "RewardedVideoAdOpenedDemandOnlyEvent", "RewardedVideoAdClosedDemandOnlyEvent",
      "RewardedVideoAdLoadedDemandOnlyEvent", "RewardedVideoAdRewardedDemandOnlyEvent",
      "RewardedVideoAdShowFailedDemandOnlyEvent", "RewardedVideoAdClickedDemandOnlyEvent",
      "RewardedVideoAdLoadFailedDemandOnlyEvent",
      // rewarded video, with ad information (reward and click only logged)
      "ReardedVideoOnAdOpenedEvent", "ReardedVideoOnAdClosedEvent", "ReardedVideoOnAdAvailable",
      "ReardedVideoOnAdUnavailable", "ReardedVideoOnAdShowFailedEvent", "ReardedVideoOnAdRewardedEvent",
      "ReardedVideoOnAdClickedEvent",
      // offerwall
      "OfferwallClosedEvent", "OfferwallOpenedEvent", "OfferwallShowFailedEvent", "OfferwallAdCreditedEvent",
      "GetOfferwallCreditsFailedEvent", "OfferwallAvailableEvent",
      // interstitial, earlier event set
      "InterstitialAdReadyEvent", "InterstitialAdLoadFailedEvent", "InterstitialAdShowSucceededEvent",
      "InterstitialAdShowFailedEvent", "InterstitialAdClickedEvent", "InterstitialAdOpenedEvent",
      "InterstitialAdClosedEvent",
      // interstitial, per instance
      "InterstitialAdReadyDemandOnlyEvent", "InterstitialAdLoadFailedDemandOnlyEvent",
      "InterstitialAdShowFailedDemandOnlyEvent", "InterstitialAdClickedDemandOnlyEvent",
      "InterstitialAdOpenedDemandOnlyEvent", "InterstitialAdClosedDemandOnlyEvent",
      // interstitial, with ad information
      "InterstitialOnAdReadyEvent", "InterstitialOnAdLoadFailed", "InterstitialOnAdOpenedEvent",
      "InterstitialOnAdClickedEvent", "InterstitialOnAdShowSucceededEvent", "InterstitialOnAdShowFailedEvent",
      "InterstitialOnAdClosedEvent",
      // banner, earlier event set
      "BannerAdLoadedEvent", "BannerAdLoadFailedEvent", "BannerAdClickedEvent", "BannerAdScreenPresentedEvent",
      "BannerAdScreenDismissedEvent", "BannerAdLeftApplicationEvent",
      // banner, with ad information
      "BannerOnAdLoadedEvent", "BannerOnAdLoadFailedEvent", "BannerOnAdClickedEvent", "BannerOnAdScreenPresentedEvent",
      "BannerOnAdScreenDismissedEvent", "BannerOnAdLeftApplicationEvent",
      // impressions
      "ImpressionSuccessEvent", "ImpressionDataReadyEvent"};
  return kEvents;
}

void IronSourceSDK::Start() {
  AdMediation& ads = AdMediation::Current();
  Engine::Log::Info("IronSource.Agent.validateIntegration");
  ads.ValidateIntegration();
  Engine::Log::Info("engine version: " + Engine::Application::Current().device().version);
  Engine::Log::Info("IronSource.Agent.init");
  // Rewarded video is the only ad unit named here, although OnEnable also subscribes to offerwall,
  // interstitial and banner events.
  ads.Init(appKey, {std::string(AdMediation::kRewardedVideo)});
  // Rewards and clicks take the process's one road to the facade, which
  // outlives this component.
  AdRewardRoad::Open();
  if (Drask::Main::IronSourceTest())
    ads.SetMetaData("is_test_suite", "enable");
  else
    ads.SetMetaData("do_not_sell", "true");
}

void IronSourceSDK::OnEnable() {
  // Drops what an earlier enable may have left, so a repeated OnEnable does not put two handlers
  // on one event and double its log lines.
  Unsubscribe();
  // The SDK, the queue and the test mode are looked up here, so that the handler can capture plain
  // copies and never needs `this`.
  AdMediation* ads = &AdMediation::Current();
  Engine::MainThreadQueue* mainThread = &Engine::Application::Current().mainThread();
  // Read once per enable: the handler keeps this value, and a later change counts only from the
  // next OnEnable.
  const bool testMode = Drask::Main::IronSourceTest();

  subscriptions_.push_back(
      ads->Subscribe("SdkInitializationCompletedEvent", [ads, mainThread, testMode](const AdEvent&) {
        Engine::Log::Info("IronSource SdkInitializationCompletedEvent");
        Engine::Log::Info("IronSource 初始化成功");
        if (!testMode) return;
        ads->LaunchTestSuite();
        // The device answers on the main thread; until this handler is
        // unsubscribed the queue outlives it.
        mainThread->Post([] {
          Drask::Utils::DeviceUtils::GetDeviceAdId(Engine::Delegate<void(std::string)>(
              [](const std::string& id) { Engine::Log::Error("-------------------广告ID" + id); }));
        });
      }));
  for (const char* name : LoggedEvents()) {
    // rfind with position 0 can match only at the very start, so this is a prefix test. It picks
    // out ImpressionSuccessEvent and ImpressionDataReadyEvent, whose content sits in fields that
    // LogEvent does not print.
    const bool impression = std::string_view(name).rfind("Impression", 0) == 0;
    // `name` is captured as a bare pointer, which holds because the list's entries are string
    // literals that live as long as the program.
    subscriptions_.push_back(ads->Subscribe(name, [name, impression](const AdEvent& e) {
      if (!impression) return LogEvent(name, e);
      // An impression is two lines: its text form, then its full data.
      Engine::Log::Info(fmt::format("IronSource {}, impression: {}", name, e.impression));
      Engine::Log::Info(fmt::format("IronSource {}, impression data: {}", name, e.impressionData));
    }));
  }
}

void IronSourceSDK::OnDisable() { Unsubscribe(); }

void IronSourceSDK::OnDestroy() { Unsubscribe(); }

void IronSourceSDK::Unsubscribe() {
  // Disabling and then destroying calls this twice. The second call finds the list empty and
  // returns before it asks for the SDK at all.
  if (subscriptions_.empty()) return;
  AdMediation& ads = AdMediation::Current();
  for (uint64_t token : subscriptions_) ads.Unsubscribe(token);
  // Without this a later call would hand back the same tokens again.
  subscriptions_.clear();
}

// Passed on directly, with no subscription involved, so it does not depend on what OnEnable and
// OnDisable have done.
void IronSourceSDK::OnApplicationPause(bool paused) {
  Engine::Log::Info(fmt::format("IronSource OnApplicationPause: {}", paused));
  AdMediation::Current().OnApplicationPause(paused);
}

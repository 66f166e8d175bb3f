#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "runtime/sdk/fire_base_sdk.h"
#include "runtime/sdk/iron_source_sdk.h"
#include "tests/runtime/sdk/sdk_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class AdsTest : public Tests::SdkTest {
 protected:
  // Places the ads component, as a scene would, and lets it start.
  IronSourceSDK* PlaceAds() {
    auto* holder = Engine::SceneObject::Create("Ads");
    auto* ads = holder->AddComponent<IronSourceSDK>();
    // Start also empties the heard list, so the tests see only callbacks that come after the ads
    // component has started.
    Start();
    return ads;
  }
};

TEST_F(AdsTest, AWatchedVideoPaysItsRewardOnceInTheNextFrame) {
  IronSourceSDK* component = PlaceAds();
  EXPECT_EQ(Ads().Journal(),
            (Strings{"validateIntegration", "init 8c3e2f4a1 REWARDED_VIDEO", "setMetaData do_not_sell=true"}));
  EXPECT_TRUE(log_.Contains("^IronSource 初始化成功$"));

  // Enabled again and again: still one subscription of each handler (the
  // component's 61 and the reward road's two).
  for (int i = 0; i < 3; ++i) {
    component->SetEnabled(false);
    component->SetEnabled(true);
  }
  // If disabling left the handlers in place, three rounds would end at 63 + 3 * 61 = 246.
  EXPECT_EQ(Ads().HandlerCount(), 63u);

  EXPECT_TRUE(Run("return agent:CheckAdAvailable()").Truthy());
  EXPECT_TRUE(Run("return agent:ShowAD()").Truthy());
  // Deliver would not do here, because it also runs the frame whose absence the next check relies
  // on.
  Ads().WaitIdle();
  EXPECT_TRUE(Heard().empty()) << "rewards reach the scripts only through the next frame";
  Frames(1);
  EXPECT_EQ(Heard(), Strings{"onAwardsVideoGetCallback|nil"});
  EXPECT_TRUE(log_.Contains("^IronSource ReardedVideoOnAdRewardedEvent")) << "the other family is only logged";

  Engine::Vendors::AdEvent click;
  click.placement = Engine::Vendors::AdPlacement{"Default", "coins", 1};
  // The click is raised under both spellings, and the single entry expected below shows that only
  // one of them is forwarded to the scripts.
  Ads().Raise("RewardedVideoAdClickedEvent", click);
  Ads().Raise("ReardedVideoOnAdClickedEvent");
  Engine::Vendors::AdEvent noFill;
  noFill.errorCode = 509;
  noFill.errorDescription = "no fill";
  Ads().Raise("InterstitialAdLoadFailedEvent", noFill);
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onAwardsVideosClick|nil"});
  EXPECT_TRUE(log_.Contains("^IronSource InterstitialAdLoadFailedEvent, code: 509, description: no fill$"));

  component->SetEnabled(false);
  EXPECT_EQ(Ads().HandlerCount(), 2u);  // the road stays
  Ads().SetVideoReady(false);
  // With no video ready ShowAD returns false, and no reward may follow.
  EXPECT_FALSE(Run("return agent:ShowAD()").Truthy());
  Deliver();
  EXPECT_TRUE(Heard().empty());
}

// One reward road for the process: a grant reaches the facade that exists
// when it arrives, once, whatever ad components come and go.
TEST_F(AdsTest, ARewardReachesTheFacadeOnceWhateverAdComponentsComeAndGo) {
  struct Case {
    const char* what;
    std::function<void(IronSourceSDK*)> change;
  };
  const Case cases[] = {
      {"the component disabled", [](IronSourceSDK* c) { c->SetEnabled(false); }},
      {"the component destroyed", [](IronSourceSDK* c) { Engine::SceneObject::Destroy(c->sceneObject(), 0); }},
      {"a second component placed",
       [](IronSourceSDK*) { Engine::SceneObject::Create("MoreAds")->AddComponent<IronSourceSDK>(); }},
  };
  IronSourceSDK* component = PlaceAds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first two cases use up their component, so the next case begins with a fresh, enabled
    // one. By the third case the scene holds a disabled component and two enabled ones, and the
    // reward must still be heard once.
    if (!component) component = PlaceAds();
    c.change(component);
    Frames(2);
    // Converted to std::string because comparing two char pointers would compare addresses. A
    // destroyed component must not be touched again, hence the reset.
    if (std::string(c.what) != "a second component placed") component = nullptr;
    ASSERT_TRUE(Run("return agent:CheckAdAvailable()").Truthy());
    ASSERT_TRUE(Run("return agent:ShowAD()").Truthy());
    Deliver();
    EXPECT_EQ(Heard(), Strings{"onAwardsVideoGetCallback|nil"});
  }
}

// The facade destroyed and made again: the new one's callback hears the
// reward, and a grant that came while there was none waits for it.
TEST_F(AdsTest, ARewardReachesAFacadeMadeAgain) {
  PlaceAds();
  log_.Expect("^--FireBase 成功$");
  Engine::SceneObject::Destroy(SDKAgent::Inst()->sceneObject(), 0);
  Frames(1);
  // Raised while no facade exists, so the grant has no callback to go to yet.
  Ads().Raise("RewardedVideoAdRewardedEvent");
  Ads().WaitIdle();
  // Reading Inst makes the new facade. Its callback fields start unset, so the script must listen
  // again before Deliver runs the frame that hands over the waiting grant.
  Run(R"(
    agent = Host.SDKAgent.Inst
    listen("onAwardsVideoGetCallback")
  )");
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onAwardsVideoGetCallback|nil"});  // the one that waited
  ASSERT_TRUE(Run("return agent:ShowAD()").Truthy());
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onAwardsVideoGetCallback|nil"});
}

TEST_F(AdsTest, TestModeOpensTheTestSuiteAndLogsTheAdvertisingId) {
  // Set before the component is placed, because its start step chooses the test suite and the
  // metadata by this flag.
  Drask::Main::IronSourceTest() = true;
  app_.device().advertisingId = "ad-1234";
  log_.Expect("^-------------------广告IDad-1234$");
  PlaceAds();
  Frames(1);  // the advertising id arrives on the main thread
  // The test suite opens when the SDK reports its start, on its own thread,
  // which may come before or after the metadata that the start step sets.
  Strings journal = Ads().Journal();
  // Must stop the test on a shorter journal, since begin() + 2 below would then point past the
  // end.
  ASSERT_EQ(journal.size(), 4u);
  // Only the last two entries may swap, so the first two keep their checked order.
  std::sort(journal.begin() + 2, journal.end());
  EXPECT_EQ(journal, (Strings{"validateIntegration", "init 8c3e2f4a1 REWARDED_VIDEO", "launchTestSuite",
                              "setMetaData is_test_suite=enable"}));
  EXPECT_TRUE(log_.Contains("广告IDad-1234"));
}

TEST_F(AdsTest, EveryEventHasItsHandler) {
  EXPECT_EQ(IronSourceSDK::LoggedEvents().size(), 60u);
  PlaceAds();
  Engine::Vendors::AdEvent shown;
  shown.impression = "rewarded 0.02 USD";
  shown.impressionData = R"({"revenue":0.02})";
  for (const char* name : IronSourceSDK::LoggedEvents()) Ads().Raise(name, shown);
  Deliver();
  for (const char* name : IronSourceSDK::LoggedEvents()) {
    if (std::string_view(name).starts_with("Impression")) {
      // Impression events write two lines, and this open-ended pattern matches both; the next
      // check finds the data in exactly one of them.
      EXPECT_EQ(log_.Count(std::string("^IronSource ") + name), 2) << name;
      EXPECT_EQ(log_.Count(std::string("^IronSource ") + name + R"(, impression data: \{"revenue":0.02\}$)"), 1);
    } else {
      // The closing $ keeps a name that is the beginning of a longer one from being counted for
      // it.
      EXPECT_EQ(log_.Count(std::string("^IronSource ") + name + "$"), 1) << name;
    }
  }
  // None of the logged events may reach a script, not even when it carries impression data.
  EXPECT_TRUE(Heard().empty());
}

using AnalyticsTest = Tests::SdkTest;

TEST_F(AnalyticsTest, AFailedCheckSendsNothingAndASecondSuccessSubscribesNothingNew) {
  // Set before the first frame, because that is when the facade starts the check.
  Analytics().SetDependencyStatus("UnavailableMissing");
  log_.Expect("^Could not resolve all Firebase dependencies: UnavailableMissing$");
  log_.Expect("^FireBase 初始化失败$");
  Frames(1);
  Deliver();
  EXPECT_FALSE(Run("return agent.firebase_initialized").Truthy());
  EXPECT_FALSE(FireBaseSDK::initialized());
  // Events are dropped both through the script facade and through the static call below, and the
  // drop leaves no success line in the log.
  Run(R"(agent:FireBaseLogEvent("stage_clear", "stage", "3") agent:FireBaseLogPurchase("USD", "t1", 0.99, false))");
  FireBaseSDK::LogEventString("stage_clear", "stage", "3");
  EXPECT_TRUE(Analytics().Journal().empty());
  EXPECT_FALSE(log_.Contains("上报了FA事件"));

  Analytics().SetDependencyStatus(Engine::Vendors::MobileAnalytics::kAvailable);
  // Two successful checks must still leave one token handler and one message handler, two in all
  // and not four.
  FireBaseSDK::sInit(SDKAgent::Inst()->Channel());
  FireBaseSDK::sInit(SDKAgent::Inst()->Channel());
  Analytics().WaitIdle();
  EXPECT_TRUE(Run("return agent.firebase_initialized").Truthy());
  EXPECT_EQ(Analytics().HandlerCount(), 2u);

  // The pattern ends right after the colon, so the token's value must be absent from the line.
  log_.Expect("^Received Registration Token: $");
  log_.Expect("^Firebase收到通知 Received a new message from: news$");
  Analytics().DeliverToken("secret-push-token");
  Analytics().DeliverMessage("news");
  Analytics().WaitIdle();
  EXPECT_FALSE(log_.Contains("secret-push-token"));
  EXPECT_TRUE(log_.Contains("Received a new message from: news"));
}

TEST_F(AnalyticsTest, ScriptEventsAndPurchasesCarryTheirParameters) {
  Start();
  log_.Expect("^上报了FA事件 evn_name:");
  // An empty parameter name sends the event without parameters, even if a value is given. The last
  // argument of a purchase picks the event name: true gives sandbox_purchase, false gives
  // purchase. The whole number 1 is still sent as 1.0.
  Run(R"(
    agent:FireBaseLogEvent("tutorial_done", "", "ignored")
    agent:FireBaseLogEvent("stage_clear", "stage", "3")
    agent:FireBaseLogPurchase("USD", "t-1", 4.5, true)
    agent:FireBaseLogPurchase("USD", "t-2", 1, false)
  )");
  FireBaseSDK::LogEvent("score", "points", 12.5f);
  EXPECT_EQ(
      Analytics().Journal(),
      (Strings{R"({"name":"tutorial_done","parameters":{}})", R"({"name":"stage_clear","parameters":{"stage":"3"}})",
               R"({"name":"sandbox_purchase","parameters":{"currency":"USD","transaction_id":"t-1","value":4.5}})",
               R"({"name":"purchase","parameters":{"currency":"USD","transaction_id":"t-2","value":1.0}})",
               R"({"name":"score","parameters":{"points":12.5}})"}));
}

}  // namespace

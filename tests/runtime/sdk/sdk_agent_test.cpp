/*
 * Tests the facade between the scripts, the publisher SDK and the analytics. Script calls go out
 * through the facade and appear in the publisher's journal; results come back on other threads,
 * wait in the facade's channel and run as script callbacks in a frame. The SDKs start in the
 * facade's first frame, so outcomes, language and versions must be set before it. The last tests
 * place the facade in a scene without scripts and follow the report of a finished update, which
 * may come before or after the SDKs have started.
 */
#include "runtime/sdk/sdk_agent.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/sdk/orvex_sdk_bridge.h"
#include "tests/runtime/sdk/sdk_fixture.h"

namespace {

using Outcome = Engine::Vendors::OrvexPlatformStandIn::Outcome;
using SDKAgentTest = Tests::SdkTest;
using Strings = std::vector<std::string>;

TEST_F(SDKAgentTest, AScriptLogsInListsProductsAndBuysOnADesktop) {
  Frames(1);  // the facade starts and initialises the SDKs
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onInitSuccess|nil"});
  EXPECT_TRUE(Run("return agent.initialized").Truthy());

  log_.Expect("^SDK拉取商品信息成功回调:第[01]个商品");
  Run(R"(
    agent:Login()
    agent:QuerySkuDetails({ "gems_100", "gems_500" })
    agent:Pay("gems_100", 7, "https://pay.example/notify", "x", "order-1")
  )");
  Deliver();
  const Strings heard = Heard();
  // Stops here on a missing result, as the checks below index the list. The results come in the
  // order of the three requests.
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], R"(onLoginSuccess|{"userId":"guest-0001","token":"stand-in-session"})");
  EXPECT_TRUE(heard[1].starts_with(R"(onIABQuerySkuDetailsSuccess|{"skuDetails":[{"productId":"gems_100",)"))
      << heard[1];
  // The raw strings need the x delimiter, because the title contains a bracket followed by a
  // quote, which would end a plain one. The price agrees in both forms: 990000 micros are 0.99.
  EXPECT_NE(heard[1].find(R"x("productId":"gems_500","title":"gems_500 (stand-in)","name":"gems_500",)x"
                          R"x("description":"A product of the SDK stand-in","formattedPrice":"US$0.99",)x"
                          R"x("priceAmountMicros":990000,"priceCurrencyCode":"USD","offerIdToken":"offer-gems_500"})x"),
            std::string::npos)
      << heard[1];
  EXPECT_LT(heard[1].find("gems_100"), heard[1].find("gems_500")) << "in list order";
  EXPECT_EQ(heard[2], R"(onIABPurchaseCallback|{"code":0,"sku":"gems_100","order_id":"order-1","server_id":7})");

  const Strings journal = Publisher().Journal();
  // Guards the indexes up to 5; further entries are allowed.
  ASSERT_GE(journal.size(), 6u);
  // The game_version is the one the fixture wrote to version.txt.
  EXPECT_EQ(journal[0],
            R"(init {"language":"en","app_publish_area":1,"isShowPrivacy":false,"quick_login_type":"guest",)"
            R"("isHiddenLoginBackBtn":true,"iap_pay_type":"google","game_version":"1.0.0",)"
            R"("loginParams":{"login_guest":2,"login_facebook":false,"login_twitter":false,"login_phone":false}})");
  EXPECT_EQ(journal[1], "CreateFBLogger");
  EXPECT_EQ(journal[2], "fbLogEvent fb_mobile_activate_app");
  EXPECT_EQ(journal[3], "login");
  EXPECT_EQ(
      journal[4],
      R"(querySkuDetails {"sku_list":[{"sku":"gems_100","consumable":true},{"sku":"gems_500","consumable":true}]})");
  EXPECT_EQ(journal[5], R"(queryPurchase {"sku":"gems_100","server_id":7,"notify_url":"https://pay.example/notify",)"
                        R"("extra":"x","order_id":"order-1"})");
  EXPECT_FALSE(log_.Contains("stand-in-session")) << "the user information stays out of the log";
}

TEST_F(SDKAgentTest, FailuresAndCancellationsReachTheirOwnCallbacks) {
  // A copy, so changes to it take effect only through SetOutcomes. That must happen before the
  // first frame, in which initialisation reads the outcome.
  auto outcomes = Publisher().GetOutcomes();
  outcomes.init = Outcome::Fail;
  outcomes.login = Outcome::Cancel;
  outcomes.products = Outcome::Fail;
  outcomes.purchase = Outcome::Cancel;
  Publisher().SetOutcomes(outcomes);
  Frames(1);
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onInitFail|nil"});
  EXPECT_FALSE(Run("return agent.initialized").Truthy());
  EXPECT_EQ(Sent(), Strings{R"(zv_sdk_fail {"value":1})"});
  Publisher().WaitIdle();  // the toast is shown on the activity's thread
  EXPECT_EQ(Publisher().Journal().back(), "toast 获取SDK初始化配置失败");

  // A failed initialisation does not block these calls: each still reaches the publisher and
  // brings its own result.
  Run(R"(agent:Login() agent:QuerySkuDetails({ "gems_100" }) agent:Pay("gems_100", 1, "", "", "o"))");
  Deliver();
  // A cancelled purchase uses the same callback as a successful one and differs by its code, 3
  // instead of 0. Failed products arrive as a plain bracketed list, not as JSON.
  EXPECT_EQ(Heard(), (Strings{"onLoginCancel|nil", R"(onIABQuerySkuDetailsFail|[gems_100])",
                              R"(onIABPurchaseCallback|{"code":3,"sku":"gems_100","order_id":"o","server_id":1})"}));

  outcomes.login = Outcome::Fail;
  outcomes.products = Outcome::Cancel;  // unavailable: only logged
  Publisher().SetOutcomes(outcomes);
  Run(R"(agent:Login() agent:QuerySkuDetails({ "gems_100" }))");
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onLoginFail|nil"});
  EXPECT_TRUE(log_.Contains("^callback skuFailAllList item:gems_100$"));

  // Not initialised, so a retry initialises again; the app-event calls stay silent.
  outcomes.init = Outcome::Succeed;
  Publisher().SetOutcomes(outcomes);
  Run(R"(agent:AFStatisticsUpdateVersion("1.0.0", "1.0.1") agent:FaceBookLogEvent("level_up"))");
  Run("agent:InitSDK()");
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onInitSuccess|nil"});
  // Checked after the retry has succeeded, so it also shows that the version report made too early
  // was dropped and not kept for later.
  for (const std::string& entry : Publisher().Journal()) EXPECT_EQ(entry.find("af_update"), std::string::npos);
}

TEST_F(SDKAgentTest, TheQueueUsesTheFieldAsItWasWhenTheResultArrived) {
  Start();
  // All of this runs before the next frame, so every result is queued first. Each entry keeps the
  // function its field held on arrival: "first" and "second" go to the old function, "third" to
  // the replacement, and the logout result to none.
  Run(R"(
    agent.onLogoutSuccess = nil
    agent:OnLogoutSuccess()                 -- unset when it arrives: nothing
    agent:OnIABPurchaseCallback("first")
    agent:OnIABPurchaseCallback("second")
    agent:OnLoginSuccess("")                -- empty text: called without an argument
    agent.onIABPurchaseCallback = function(text) heard[#heard + 1] = "replaced|" .. text end
    agent:OnIABPurchaseCallback("third")
    agent.onInitSuccess = function() error("broken callback") end
    agent:OnInitSuccess()
    agent.onLoginFail = function() heard[#heard + 1] = "onLoginFail" agent:OnLoginCancel() end
    agent:OnLoginFail()                     -- causes another result, run in the same frame
  )");
  // The error is logged and the queue goes on, so onLoginFail behind it is still called.
  log_.Expect("SDKAgent callback failed: .*broken callback");
  Frames(1);
  EXPECT_EQ(Heard(), (Strings{"onIABPurchaseCallback|first", "onIABPurchaseCallback|second", "onLoginSuccess|nil",
                              "replaced|third", "onLoginFail", "onLoginCancel|nil"}));
  Frames(1);
  EXPECT_TRUE(Heard().empty()) << "each entry runs once";
  EXPECT_EQ(log_.Count("broken callback"), 1);
}

TEST_F(SDKAgentTest, EntriesOfADisposedEnvironmentDoNothingAndTheQueueSurvivesAReEntry) {
  Start();
  // Queues an entry that holds a function of the environment disposed in the next step.
  Run("agent:OnLoginFail()");
  Drask::LuaModule::Inst()->LuaEnv()->Dispose();
  // The new scripts need their own heard table, as the old one went with its environment. The
  // channel outlives both.
  Launch(R"(
    heard = {}
    Host.SDKAgent.Inst.onLoginCancel = function() heard[#heard + 1] = "again" end
  )");
  SDKAgent::Inst()->OnLoginCancel();
  Frames(1);  // the first entry's function is dead: it does nothing, and fails nothing
  EXPECT_EQ(Heard(), Strings{"again"});
  // The dead entry must be removed as well, not left waiting for every later frame.
  EXPECT_EQ(SDKAgent::Inst()->Channel()->Pending(), 0u);
}

TEST_F(SDKAgentTest, AResultAfterTheFacadeIsGoneIsDropped) {
  Start();
  // This reference keeps the channel alive after its facade, as an SDK thread holding one would.
  Engine::Ref<SdkChannel> channel = SDKAgent::Inst()->Channel();
  Engine::SceneObject::Destroy(SDKAgent::Inst()->sceneObject(), 0);
  Frames(1);
  channel->Queue(SdkChannel::kOnLoginFail);
  // A closed channel must not collect results, because no facade would ever run them.
  EXPECT_EQ(channel->Pending(), 0u);
  EXPECT_FALSE(channel->Get(SdkChannel::kOnLoginFail)) << "the script functions were let go";
}

TEST_F(SDKAgentTest, AFacadeMadeAgainHearsTheSdk) {
  Start();
  Engine::SceneObject::Destroy(SDKAgent::Inst()->sceneObject(), 0);
  Frames(1);
  // Reading Inst makes the new facade, and listening must come before the frame that starts it, or
  // its onInitSuccess would find no function.
  Run(R"(agent = Host.SDKAgent.Inst listen("onInitSuccess") listen("onLoginSuccess"))");
  Frames(1);  // the new facade starts the SDK again
  Deliver();
  EXPECT_EQ(Heard(), Strings{"onInitSuccess|nil"});
  EXPECT_TRUE(Run("return agent.initialized").Truthy());
  Run("agent:Login()");
  Deliver();
  // Exactly one entry: the login result must not also come through the facade that is gone.
  EXPECT_EQ(Heard().size(), 1u);
}

TEST_F(SDKAgentTest, CallsByNameAndEventsCheckTheirJson) {
  Start();
  log_.Expect("^调用了OrvexSDK接口：");
  // The JSON is passed on with its types kept, so step stays the number 3.
  Run(R"(agent:CallSDK("logAnalyticsEvent", '{"def_event":"tutorial","step":3}'))");
  EXPECT_EQ(Publisher().Journal().back(), R"(logAnalyticsEvent {"def_event":"tutorial","step":3})");
  EXPECT_TRUE(log_.Contains("调用了OrvexSDK接口：logAnalyticsEvent  "));

  // Stays empty if nothing is thrown, and the check below then fails.
  const std::string unknown = [&] {
    try {
      Run(R"(agent:CallSDK("noSuchMethod", "{}"))");
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  }();
  EXPECT_NE(unknown.find("noSuchMethod"), std::string::npos) << unknown;
  EXPECT_THROW(Run(R"(agent:CallSDK("logEvent", "{not json"))"), Engine::ScriptError);

  log_.Expect("QuerySkuDetails: no product list");
  // A nil list is logged and sends nothing, while an empty table is a valid request with an empty
  // sku_list. The two calls together therefore add one entry.
  const size_t before = Publisher().Journal().size();
  Run("agent:QuerySkuDetails(nil)");
  Run("agent:QuerySkuDetails({})");
  EXPECT_EQ(Publisher().Journal().size(), before + 1);
  EXPECT_EQ(Publisher().Journal().back(), R"(querySkuDetails {"sku_list":[]})");

  Run(R"(agent:AFStatisticsUpdateVersion("1.0.0", "1.0.1"))");
  EXPECT_EQ(Publisher().Journal().back(),
            R"(logEvent {"def_event":"af_update","af_old_version":"1.0.0","af_new_version":"1.0.1"})");

  // EventJson puts def_event first and turns every value into text: 3 becomes "3" and true becomes
  // "true". Anything but a JSON object is refused, as the array below shows.
  EXPECT_EQ(OrvexSDKBridge::EventJson("level", R"({"n":3,"who":"me","ok":true})"),
            R"({"def_event":"level","n":"3","who":"me","ok":"true"})");
  EXPECT_THROW(OrvexSDKBridge::EventJson("level", "[1]"), Engine::ArgumentError);
}

TEST_F(SDKAgentTest, AppEventsCarryOnlyTheNamedPairs) {
  Start();
  log_.Expect("FB");
  // Arguments after the event name are read as name and value pairs. The pair with the empty name
  // is skipped together with its value, and gold behind it is still sent.
  Run(R"(agent:FaceBookLogEvent("level_up", "level", "3", "hero", "knight", "", "ignored", "gold", "9"))");
  EXPECT_EQ(Publisher().Journal().back(), R"(fbLogEvent level_up {"level":"3","hero":"knight","gold":"9"})");
  // An empty name in the first pair sends the event with no parameters at all, so b is left out
  // too.
  Run(R"(agent:FaceBookLogEvent("opened", "", "x", "b", "y"))");
  EXPECT_EQ(Publisher().Journal().back(), "fbLogEvent opened");
}

TEST_F(SDKAgentTest, MalformedProductsReachNoScriptAndNullListsNothing) {
  Start();
  log_.Expect("OrvexSDKCallback querySkuDetailsSuccess failed");
  auto cb = Publisher().Callback();
  ASSERT_TRUE(cb);
  using Engine::Vendors::OrvexPlatformStandIn;
  // This product has only its productId, so reading it fails; the failure is logged and no partial
  // list is passed on.
  cb->Call("querySkuDetailsSuccess", {OrvexPlatformStandIn::NewList({std::string(R"({"productId":"a"})")})});
  cb->Call("querySkuDetailsSuccess", {Engine::Vendors::JavaValue{}});
  cb->Call("onIabQuerySkuDetailsFail", {Engine::Vendors::JavaValue{}});
  cb->Call("onLoginSuccess", {Engine::Vendors::JavaValue{}});
  cb->Call("iabPurchaseCallback", {Engine::Vendors::JavaValue{}});
  // Even a call without any argument must be survived.
  cb->Call("purchaseCallback", {});
  Frames(1);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(SDKAgentTest, TheSdkSpeaksTheDevicesLanguage) {
  // Traditional Chinese has a code of its own, plain Chinese maps to zh_CN, and languages without
  // an entry, such as French, fall back to English.
  const std::pair<Engine::SystemLanguage, const char*> cases[] = {
      {Engine::SystemLanguage::ChineseTraditional, "zh_TW"},
      {Engine::SystemLanguage::Chinese, "zh_CN"},
      {Engine::SystemLanguage::Japanese, "ja"},
      {Engine::SystemLanguage::Thai, "th"},
      {Engine::SystemLanguage::Indonesian, "id"},
      {Engine::SystemLanguage::French, "en"},
      {Engine::SystemLanguage::Unknown, "en"},
  };
  for (const auto& [language, code] : cases) {
    app_.device().language = language;
    EXPECT_EQ(OrvexSDKBridge::LanguageForDevice(), code);
  }
  // Set before Start, because the language is sent once with the init call, the journal's first
  // entry.
  app_.device().language = Engine::SystemLanguage::ChineseTraditional;
  Start();
  EXPECT_NE(Publisher().Journal()[0].find(R"("language":"zh_TW")"), std::string::npos);
  OrvexSDKBridge::sLanguage();
  // The toast is shown on another thread, so the last two entries are settled only after this
  // wait.
  Publisher().WaitIdle();
  const Strings journal = Publisher().Journal();
  EXPECT_EQ(journal[journal.size() - 2], "changeAppLanguage ja");
  EXPECT_EQ(journal.back(), "toast 已设置当前语言为：ja");
}

TEST_F(SDKAgentTest, AFinishedUpdateIsReportedToBothSdks) {
  Start();
  Deliver();  // the analytics check has passed
  ASSERT_TRUE(Run("return agent.firebase_initialized").Truthy());
  ASSERT_TRUE(Drask::Main::Seams().reportUpdate);
  log_.Expect("上报了FA事件");
  log_.Expect("^调用了OrvexSDK接口：logEvent");
  Drask::Main::Seams().reportUpdate("1.0.0", "1.0.2");
  // The publisher is told both versions, the analytics only the new one.
  EXPECT_EQ(Publisher().Journal().back(),
            R"(logEvent {"def_event":"af_update","af_old_version":"1.0.0","af_new_version":"1.0.2"})");
  EXPECT_EQ(Analytics().Journal().back(), R"({"name":"app_update","parameters":{"target_version":"1.0.2"}})");
}

// The boot scene may hold the facade itself; the report of a finished update
// reaches that one, which has started the SDKs.
using SceneFacadeTest = Tests::RuntimeFixture;

TEST_F(SceneFacadeTest, AFinishedUpdateReachesTheFacadeThatTheSceneHolds) {
  log_.Expect("^--FireBase 成功$");
  log_.Expect("^FB上抛了事件fb_mobile_activate_app$");
  log_.Expect("^调用了OrvexSDK接口：logEvent");
  log_.Expect("^上报了FA事件");
  project_.Write("Assets/StreamingAssets/version.txt", "1.0.0");
  // Placed before anything reads Inst, which would otherwise make a facade of its own.
  auto* placed = Engine::SceneObject::Create("SDK")->AddComponent<SDKAgent>();
  Frames(1);  // it starts and initialises the SDKs
  Engine::Vendors::OrvexPlatformStandIn::Current().WaitIdle();
  Engine::Vendors::MobileAnalytics::Current().WaitIdle();
  ASSERT_TRUE(placed->initialized());
  ASSERT_TRUE(placed->firebase_initialized());

  Drask::Main::Seams().reportUpdate("1.0.0", "1.0.2");
  // The report must use the placed facade and not create a second one, whose SDKs would not have
  // started.
  EXPECT_EQ(SDKAgent::Inst(), placed);
  EXPECT_EQ(Engine::Vendors::OrvexPlatformStandIn::Current().Journal().back(),
            R"(logEvent {"def_event":"af_update","af_old_version":"1.0.0","af_new_version":"1.0.2"})");
  EXPECT_EQ(Engine::Vendors::MobileAnalytics::Current().Journal().back(),
            R"({"name":"app_update","parameters":{"target_version":"1.0.2"}})");
}

// Right after a content update the SDKs have not started yet: the report
// waits for each of them and is then sent once.
TEST_F(SceneFacadeTest, AnUpdateReportedBeforeTheSdksStartIsSentOnceEachHasStarted) {
  log_.Expect("^--FireBase 成功$");
  log_.Expect("^FB上抛了事件fb_mobile_activate_app$");
  log_.Expect("^调用了OrvexSDK接口：logEvent");
  log_.Expect("^上报了FA事件");
  project_.Write("Assets/StreamingAssets/version.txt", "1.0.2");
  auto& publisher = Engine::Vendors::OrvexPlatformStandIn::Current();
  auto& analytics = Engine::Vendors::MobileAnalytics::Current();
  // Counts the entries that contain the text, so it works for a fragment as well as for a whole
  // entry.
  auto count = [](const std::vector<std::string>& journal, const std::string& what) {
    return std::count_if(journal.begin(), journal.end(),
                         [&](const std::string& entry) { return entry.find(what) != std::string::npos; });
  };
  // No frame has run yet, so neither SDK can take the report; both counts below must stay at 0.
  Drask::Main::Seams().reportUpdate("1.0.0", "1.0.2");
  ASSERT_FALSE(SDKAgent::Inst()->initialized());
  EXPECT_EQ(count(publisher.Journal(), "af_update"), 0);
  EXPECT_EQ(count(analytics.Journal(), "app_update"), 0);
  Frames(1);  // the facade starts the SDKs
  publisher.WaitIdle();
  analytics.WaitIdle();
  // The extra frames would expose a report that is sent again in each frame.
  Frames(3);
  EXPECT_EQ(count(publisher.Journal(),
                  R"(logEvent {"def_event":"af_update","af_old_version":"1.0.0","af_new_version":"1.0.2"})"),
            1);
  EXPECT_EQ(count(analytics.Journal(), R"({"name":"app_update","parameters":{"target_version":"1.0.2"}})"), 1);
  EXPECT_EQ(log_.Count("上报了FA事件 evn_name:app_update"), 1);
}

}  // namespace

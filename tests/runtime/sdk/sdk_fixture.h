#pragma once
// A running runtime whose scripts talk to the SDK stand-ins through
// `Host.SDKAgent`. Script callbacks append "name|text" to the global list
// `heard`; `Deliver` lets the stand-ins answer and runs one frame, so that
// the queued results reach the scripts.

#include <string>
#include <vector>

#include "engine/vendors/ad_mediation.h"
#include "engine/vendors/event_analytics.h"
#include "engine/vendors/mobile_analytics.h"
#include "engine/vendors/orvex_platform.h"
#include "runtime/boot/main.h"
#include "runtime/sdk/sdk_agent.h"
#include "tests/support/runtime_fixture.h"

namespace Tests {

class SdkTest : public RuntimeFixture {
 protected:
  SdkTest() {
    // Every start logs the analytics check and the first app event.
    log_.Expect("^--FireBase 成功$");
    log_.Expect("^FB上抛了事件fb_mobile_activate_app$");
    // The publisher SDK is started with the installed version.
    project_.Write("Assets/StreamingAssets/version.txt", "1.0.0");
    // The event-analytics stand-in drops events of instances it never started.
    Drask::Main::thinkingappid() = "sdk-test-app";
    Engine::Vendors::EventAnalytics::StartInstance("sdk-test-app", "", Engine::Vendors::EventAnalytics::Mode::Normal,
                                                   "UTC");
    Launch(R"(
      heard = {}
      agent = Host.SDKAgent.Inst
      function listen(name)
        agent[name] = function(text) heard[#heard + 1] = name .. "|" .. tostring(text) end
      end
      for _, name in ipairs({ "onInitSuccess", "onInitFail", "onLoginFail", "onLoginCancel", "onLogoutSuccess",
                              "onBindAccountSuccess", "onLoginSuccess", "onIABQuerySkuDetailsSuccess",
                              "onIABQuerySkuDetailsFail", "onIABPurchaseCallback", "onAwardsVideoGetCallback",
                              "onAwardsVideosClick" }) do
        listen(name)
      end
    )");
  }

  Engine::Vendors::OrvexPlatformStandIn& Publisher() { return Engine::Vendors::OrvexPlatformStandIn::Current(); }
  Engine::Vendors::MobileAnalytics& Analytics() { return Engine::Vendors::MobileAnalytics::Current(); }
  Engine::Vendors::AdMediation& Ads() { return Engine::Vendors::AdMediation::Current(); }

  // Lets every stand-in answer, then runs a frame.
  void Deliver() {
    Publisher().WaitIdle();
    Analytics().WaitIdle();
    Ads().WaitIdle();
    Frames(1);
  }

  // What the scripts heard since the last call.
  std::vector<std::string> Heard() {
    std::vector<std::string> out;
    const int n = static_cast<int>(RunInt("return #heard"));
    for (int i = 1; i <= n; ++i) out.push_back(RunText("return heard[" + std::to_string(i) + "]"));
    Run("heard = {}");
    return out;
  }

  // Starts the SDKs (the facade's first frame) and hears the initialisation.
  void Start() {
    Frames(1);
    Deliver();
    Heard();
  }

  // The analytics events sent so far, as "name properties".
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& record : Engine::Vendors::EventAnalytics::Sent())
      if (record.appId == "sdk-test-app") out.push_back(record.name + " " + record.properties);
    return out;
  }
};

}  // namespace Tests

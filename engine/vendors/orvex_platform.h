#pragma once
// Stand-in for the publisher's Android SDK, behind the Java bridge, so that a
// desktop build can log in, list products, buy and log events. It registers
// the SDK's singleton class `OrvexPlatform`, its callback interface
// `OrvexSDKCallback`, the host activity's social-network logger
// (`MainActivity.CreateFBLogger`, `MainActivity.fbLogger`), and the few
// Android classes the bridge builds arguments with (a JSON object, a list, a
// bundle, a toast, a runnable). Nothing is charged and nothing is sent.
//
// Every call returns at once and answers later, on the stand-in's own
// thread, through the callback given to `init`. Calls and their exact JSON
// arguments go into a journal. Each outcome succeeds unless a test chooses
// failure or cancellation. User information and tokens never reach the log.

#include <string>
#include <string_view>
#include <vector>

#include "engine/vendors/java_bridge.h"

namespace Engine::Vendors {

class OrvexPlatformStandIn {
 public:
  static constexpr std::string_view kPlatformClass = "com.orvex.platform.OrvexPlatform";
  static constexpr std::string_view kCallbackInterface = "com.orvex.platform.OrvexSDKCallback";
  static constexpr std::string_view kJsonObjectClass = "org.json.JSONObject";
  static constexpr std::string_view kListClass = "java.util.ArrayList";
  static constexpr std::string_view kBundleClass = "android.os.Bundle";
  static constexpr std::string_view kToastClass = "android.widget.Toast";
  static constexpr std::string_view kRunnableInterface = "java.lang.Runnable";
  static constexpr std::string_view kLoggerClass = "com.orvex.platform.AppEventLogger";

  enum class Outcome { Succeed, Fail, Cancel };
  struct Outcomes {
    Outcome init = Outcome::Succeed;
    Outcome login = Outcome::Succeed;     // Fail: onLoginFail, Cancel: onLoginCancel
    Outcome products = Outcome::Succeed;  // Fail: onIabQuerySkuDetailsFail, Cancel: unavailable
    Outcome purchase = Outcome::Succeed;  // Cancel: a purchase result with the cancelled code
    std::string userInfo = R"({"userId":"guest-0001","token":"stand-in-session"})";
  };

  // Registers the classes in the running Application's Java bridge; again is
  // harmless. The stand-in lives in the Application's statics.
  static void Install();
  // The installed stand-in (installing it when needed). Main thread.
  static OrvexPlatformStandIn& Current();

  // Any thread.
  void SetOutcomes(Outcomes outcomes);
  Outcomes GetOutcomes() const;
  // "method" or "method {json}" per call, in call order; toasts as "toast TEXT".
  std::vector<std::string> Journal() const;
  // The callback proxy that `init` received; none before.
  Ref<JavaObject> Callback() const;
  // Waits until every answer posted so far has been delivered.
  void WaitIdle();

  // A JSON object of the bridge's JSON class from its text; ArgumentError
  // (as the platform's JSON exception) for text that is not one object.
  static Ref<JavaObject> NewJsonObject(std::string_view text);
  // A list of the given items, as the SDK hands them to callbacks.
  static Ref<JavaObject> NewList(JavaArgs items);

  struct State;
  explicit OrvexPlatformStandIn(State* state) : state_(state) {}

 private:
  State* state_;
};

}  // namespace Engine::Vendors

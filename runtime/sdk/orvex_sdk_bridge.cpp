/*
 * Translates plain C++ calls into Java calls on the publisher SDK's singleton, most of them with
 * one JSON object as the argument. GetState builds the bridge's state on first use, and sInit adds
 * the singleton and the callback proxy; until then the platform calls return without effect. State
 * belongs to the main thread, while its Shared part holds what the logger and toast steps need on
 * other threads. Two mutexes guard the members of Shared that change later, the logger and the
 * channel.
 */
#include "runtime/sdk/orvex_sdk_bridge.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "engine/vendors/orvex_platform.h"
#include "runtime/sdk/orvex_sdk_callback.h"
#include "runtime/sdk/orvex_sdk_puc_const.h"

namespace {

using Engine::Vendors::JavaArgs;
using Engine::Vendors::JavaObject;
using Engine::Vendors::JavaValue;
using Json = nlohmann::ordered_json;
using Stand = Engine::Vendors::OrvexPlatformStandIn;

// Builds the Java JSON object from text, using the class that GetState resolved.
Engine::Ref<JavaObject> JsonObject(OrvexSDKBridge::State& s, const std::string& text) {
  return s.shared->jsonClass->New({text});
}

// Calls `method` on the singleton when there is one.
void CallPlatform(const char* method, const JavaArgs& args = {}) {
  auto s = OrvexSDKBridge::GetState();
  if (!s->sPlatInst) return;
  s->sPlatInst->Call(method, args);
}

void CallWithJson(const char* method, const std::string& json) {
  auto s = OrvexSDKBridge::GetState();
  // Returning here also skips building the JSON object, so before sInit the text is not even
  // looked at.
  if (!s->sPlatInst) return;
  s->sPlatInst->Call(method, {JsonObject(*s, json)});
}

}  // namespace

Engine::Ref<OrvexSDKBridge::State> OrvexSDKBridge::GetState() {
  // The stand-in's classes first: its thread is joined before they go.
  Stand::Install();
  // The slot starts out null and is filled on the first call. Callers get a reference of their
  // own, which keeps the state alive while they use it.
  auto& state = Engine::Statics::Get<Engine::Ref<State>>();
  if (!state) {
    using Engine::Vendors::JavaBridge;
    state = Engine::MakeRef<State>();
    state->shared = Engine::MakeRef<Shared>();
    Shared& shared = *state->shared;
    // The classes and the activity are resolved here, once, so that steps on other threads can use
    // them through Shared without a lookup.
    shared.activityClass = &JavaBridge::Class(JavaBridge::kActivityClass);
    shared.toastClass = &JavaBridge::Class(Stand::kToastClass);
    shared.bundleClass = &JavaBridge::Class(Stand::kBundleClass);
    shared.jsonClass = &JavaBridge::Class(Stand::kJsonObjectClass);
    shared.runnableClass = &JavaBridge::Class(Stand::kRunnableInterface);
    shared.activity = JavaBridge::Activity();
  }
  return state;
}

std::string OrvexSDKBridge::LanguageForDevice() {
  using Engine::SystemLanguage;
  // Chinese without a stated script counts as simplified, and a language with no case of its own,
  // such as French, falls to English.
  switch (Engine::Application::Current().device().language) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
      return OrvexSDKPucConst::SIMPLIFIED_CHINESE;
    case SystemLanguage::ChineseTraditional:
      return OrvexSDKPucConst::TRADITIONAL_CHINESE;
    case SystemLanguage::Japanese:
      return OrvexSDKPucConst::Japanese;
    case SystemLanguage::Thai:
      return OrvexSDKPucConst::Thai;
    case SystemLanguage::Indonesian:
      return OrvexSDKPucConst::Indonesian;
    default:
      return OrvexSDKPucConst::ENGLISH;
  }
}

void OrvexSDKBridge::sInit(const Engine::Ref<SdkChannel>& channel, const std::string& gameVersion) {
  auto s = GetState();
  // The singleton and the callback proxy are made once. A later sInit reuses both and changes only
  // the channel, the language and the configuration it sends.
  if (!s->sPlatInst) {
    JavaValue instance = Engine::Vendors::JavaBridge::Class(Stand::kPlatformClass).CallStatic("getInstance");
    // std::get throws if the Java call gave anything but an object, so sPlatInst is not set from a
    // wrong result.
    s->sPlatInst = std::get<Engine::Ref<JavaObject>>(instance);
    s->cb = OrvexSDKCallback::Create(s->shared);
  }
  // Swapping instead of assigning carries the old channel out of the locked block, so whatever its
  // release sets off does not run under channelMutex. The swap also comes before the "init" call,
  // so results of this start find the new channel.
  Engine::Ref<SdkChannel> previous = channel;
  {
    std::lock_guard lock(s->shared->channelMutex);
    std::swap(s->shared->channel, previous);
  }
  previous = nullptr;  // a facade's channel is let go on the main thread
  // Taken from the device at every sInit, which replaces a choice made through sLanguage.
  s->language = LanguageForDevice();
  Json config = {{"language", s->language},
                 {"app_publish_area", 1},
                 {"isShowPrivacy", false},
                 {"quick_login_type", "guest"},
                 {"isHiddenLoginBackBtn", true},
                 {"iap_pay_type", "google"},
                 {"game_version", gameVersion},
                 {"loginParams",
                  {{"login_guest", 2}, {"login_facebook", false}, {"login_twitter", false}, {"login_phone", false}}}};
  s->sPlatInst->Call("init", {s->shared->activity, JsonObject(*s, config.dump()), s->cb});
}

void OrvexSDKBridge::sLogin() { CallPlatform("login"); }
void OrvexSDKBridge::sLogout() { CallPlatform("logout"); }
void OrvexSDKBridge::sBindAccount() { CallPlatform("bindAccount"); }
void OrvexSDKBridge::sShowUserCenter() { CallPlatform("showUserCenter"); }
void OrvexSDKBridge::sIabPurchaseUpdate() { CallPlatform("iabPurchaseUpdate"); }
void OrvexSDKBridge::sJoinLineGroup() { CallPlatform("joinLineGroup"); }
void OrvexSDKBridge::sOpenCSChat(const std::string& serviceType) { CallPlatform("openServiceChat", {serviceType}); }
void OrvexSDKBridge::sFbShareLinkCallback() { CallPlatform("fbShareLink", {std::string("test")}); }

void OrvexSDKBridge::sQuerySkuDetails(const std::vector<std::string>& list) {
  Json skus = Json::array();
  for (const std::string& id : list) {
    Engine::Log::Info("请求商品:" + id);
    skus.push_back({{OrvexSDKPucConst::KeyName_SKU, id}, {"consumable", true}});
  }
  // The list is wrapped in an object because CallWithJson takes one JSON object, not an array. An
  // empty `list` still sends the call, with an empty array.
  CallWithJson("querySkuDetails", Json{{OrvexSDKPucConst::KeyName_SKUs, skus}}.dump());
}

void OrvexSDKBridge::sPay(const std::string& sku, int server_id, const std::string& notify_url,
                          const std::string& extra, const std::string& order_id) {
  // The order goes to the SDK method named "queryPurchase"; the keys are fixed here and match the
  // parameter names.
  const Json order = {
      {"sku", sku}, {"server_id", server_id}, {"notify_url", notify_url}, {"extra", extra}, {"order_id", order_id}};
  CallWithJson("queryPurchase", order.dump());
}

void OrvexSDKBridge::sCallSDK(const std::string& func, const std::string& jsonstr) {
  Engine::Log::Warning("调用了OrvexSDK接口：" + func + "  " + jsonstr);
  // CallWithJson finishes with the name before it returns, so the pointer into `func` stays valid
  // for as long as it is needed.
  CallWithJson(func.c_str(), jsonstr);
}

void OrvexSDKBridge::sAFPurchaseEvent(const std::string& product_ID) {
  CallWithJson("purchaseEvent", Json{{OrvexSDKPucConst::KeyProductId, product_ID}}.dump());
}

std::string OrvexSDKBridge::EventJson(const std::string& EventName, const std::string& eventJson) {
  // With exceptions turned off, parse returns a discarded value for malformed text. Broken JSON
  // and valid JSON of another kind, such as [1], thus end in the same ArgumentError.
  Json properties = Json::parse(eventJson, nullptr, false);
  if (properties.is_discarded() || !properties.is_object())
    throw Engine::ArgumentError("event properties are not one JSON object: " + eventJson);
  Json out = {{OrvexSDKPucConst::KeyDefEvent, EventName}};
  // Every value becomes text. Strings are taken as they are, since dump() would put quotes around
  // them; the rest is dumped. Event "buy" with {"n":3,"s":"a","ok":true} gives
  // {"def_event":"buy","n":"3","s":"a","ok":"true"}.
  for (const auto& [key, value] : properties.items())
    out[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return out.dump();
}

void OrvexSDKBridge::sAFLogevent(const std::string& EventName, const std::string& eventJson) {
  // EventJson runs before CallWithJson tests for the singleton, so bad properties throw even
  // before sInit. The two analytics events below behave the same way.
  CallWithJson("logEvent", EventJson(EventName, eventJson));
}

void OrvexSDKBridge::LogAnalyticsEvent(const std::string& EventName, const std::string& eventJson) {
  CallWithJson("logAnalyticsEvent", EventJson(EventName, eventJson));
}

void OrvexSDKBridge::CustomAnalyticsEvent(const std::string& EventName, const std::string& eventJson) {
  CallWithJson("customAnalyticsEvent", EventJson(EventName, eventJson));
}

std::string OrvexSDKBridge::sGetUserInfo() {
  auto s = GetState();
  if (!s->sPlatInst) return {};
  JavaValue info = s->sPlatInst->Call("getUserInfo");
  // get_if gives null when the result is not an object, and the second test catches an object
  // reference that is itself null. Both cases return an empty string, as does a missing singleton.
  const auto* object = std::get_if<Engine::Ref<JavaObject>>(&info);
  if (!object || !*object) return {};
  return std::get<std::string>((*object)->Call("toString"));
}

void OrvexSDKBridge::sLanguage() {
  static constexpr const char* kCycle[] = {"en", "zh_CN", "zh_TW", "ja", "th", "id"};
  auto s = GetState();
  // From "ja" at index 3 the step is (3 + 1) % 6 = 4, "th"; from "id" at index 5 it is 0, "en". A
  // language outside the list stays as it is.
  for (size_t i = 0; i < std::size(kCycle); ++i) {
    if (s->language == kCycle[i]) {
      s->language = kCycle[(i + 1) % std::size(kCycle)];
      // Without the break the new value would match the next entry and step on again; starting
      // from "en", the loop would run all the way round to "en".
      break;
    }
  }
  // Only this call needs the singleton: before sInit the stored language still moves and the toast
  // still shows.
  if (s->sPlatInst) s->sPlatInst->Call("changeAppLanguage", {s->language});
  toastText(*s->shared, "已设置当前语言为：" + s->language);
}

void OrvexSDKBridge::InitFBLogger(Shared& state) {
  // This must come before the read of `fbLogger`, which fetches the logger it creates.
  state.activityClass->CallStatic("CreateFBLogger");
  JavaValue logger = state.activityClass->GetStatic("fbLogger");
  // The Java calls above run without the lock, which covers only the store. A result that is not
  // an object leaves the earlier logger in place.
  std::lock_guard lock(state.loggerMutex);
  if (auto* object = std::get_if<Engine::Ref<JavaObject>>(&logger)) state.fbEvtLogger = *object;
}

void OrvexSDKBridge::sFBLogEvent(Shared& state, const std::string& evn, const std::string& name_1,
                                 const std::string& arg_1, const std::string& name_2, const std::string& arg_2,
                                 const std::string& name_3, const std::string& arg_3, const std::string& name_4,
                                 const std::string& arg_4) {
  // The reference is copied under the lock and used after it, so the logger stays alive and no
  // Java call runs while loggerMutex is held.
  Engine::Ref<JavaObject> logger;
  {
    std::lock_guard lock(state.loggerMutex);
    logger = state.fbEvtLogger;
  }
  if (!logger) {
    Engine::Log::Warning("fbEvnLogger null");
    return;
  }
  // An empty first name means an event without parameters: it is sent alone, even if later names
  // are filled.
  if (name_1.empty()) {
    Engine::Log::Warning(fmt::format("FB上抛了事件{}", evn));
    logger->Call("logEvent", {evn});
    return;
  }
  Engine::Ref<JavaObject> bundle = state.bundleClass->New();
  bundle->Call("putString", {name_1, arg_1});
  // Pointers avoid copying the strings. Each pair is judged by its own name, so a gap does no
  // harm: with name_2 empty and name_3 set, the bundle holds the first and third pairs.
  const std::pair<const std::string*, const std::string*> rest[] = {
      {&name_2, &arg_2}, {&name_3, &arg_3}, {&name_4, &arg_4}};
  for (const auto& [name, arg] : rest)
    if (!name->empty()) bundle->Call("putString", {*name, *arg});
  Engine::Log::Warning(fmt::format("FB事件上报参数：{}:{}   {}:{}   {}:{}  {}:{}", name_1, arg_1, name_2, arg_2, name_3,
                                   arg_3, name_4, arg_4));
  logger->Call("logEvent", {evn, bundle});
}

void OrvexSDKBridge::toastText(Shared& state, const std::string& str) {
  Engine::Ref<JavaObject> activity = state.activity;
  if (!activity) return;
  // The context and the duration are fetched on the calling thread; only making and showing the
  // toast is left to the UI thread.
  JavaValue context = activity->Call("getApplicationContext");
  Engine::Vendors::JavaClass* toastClass = state.toastClass;
  const JavaValue duration = toastClass->GetStatic("LENGTH_SHORT");
  // The proxy is made from the interface resolved here; it runs on the UI thread.
  Engine::Ref<JavaObject> step = Engine::MakeRef<Engine::Vendors::JavaProxy>(
      *state.runnableClass, [toastClass, context, str, duration](std::string_view, const JavaArgs&) -> JavaValue {
        JavaValue toast = toastClass->CallStatic("makeText", {context, str, duration});
        std::get<Engine::Ref<JavaObject>>(toast)->Call("show");
        return {};
      });
  activity->Call("runOnUiThread", {step});
}

void OrvexSDKBridge::reCallBack(int request, const std::string& jsonParams) {
  Engine::Log::Info(fmt::format("Orvex callback, Request:{} JsonParams:{}", request, jsonParams));
}

nlohmann::ordered_json OrvexSDKBridge::GetJson() { return Json::object(); }

nlohmann::ordered_json OrvexSDKBridge::GetJsonArray() { return Json::array(); }

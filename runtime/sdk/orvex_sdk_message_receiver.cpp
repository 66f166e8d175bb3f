/*
 * Takes string messages from the SDK's Java side, one method per message name, and writes what
 * they say to the log. Describe binds each name to its method. Messages read as JSON go through
 * Parse, which reports bad text without throwing, and their fields are read with Text, which
 * tolerates missing keys. Only callback goes further: it hands a request number and a parameter
 * text to OrvexSDKBridge::reCallBack.
 */
#include "runtime/sdk/orvex_sdk_message_receiver.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "runtime/sdk/orvex_sdk_bridge.h"

namespace {

using Json = nlohmann::json;

// The message as JSON, or none after an error line naming the method.
std::optional<Json> Parse(const char* method, const std::string& msg) {
  // The false turns exceptions off: bad text, the empty string included, gives a discarded value
  // instead of a throw, and that is what the next test looks for.
  Json json = Json::parse(msg, nullptr, false);
  if (json.is_discarded()) {
    Engine::Log::Error(fmt::format("OrvexSDKMessageReceiver {}: the message is not JSON", method));
    return std::nullopt;
  }
  // Any valid JSON passes, also a bare number or null, so callers cannot assume an object.
  return json;
}

// Reads one field as text and never fails on its absence: a missing key or a non-object gives an
// empty string. A string comes back without quotes, any other value as its JSON text, so 5 gives
// "5" and null gives "null".
std::string Text(const Json& json, const char* key) {
  // The check must come before the lookup: operator[] on a const JSON value requires that the key
  // exists.
  if (!json.is_object() || !json.contains(key)) return {};
  const Json& v = json[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// Logs the message unparsed, so a share result needs no particular format.
void Share(const char* method, const std::string& msg) {
  Engine::Log::Info(method);
  Engine::Log::Info(msg);
}

}  // namespace

// The strings are the names by which messages are addressed. Renaming a method in C++ is harmless,
// but changing its string cuts it off from its message.
void OrvexSDKMessageReceiver::Describe(Engine::Class<OrvexSDKMessageReceiver, Engine::Component>& type) {
  type.Method<&OrvexSDKMessageReceiver::callback>("callback");
  type.Method<&OrvexSDKMessageReceiver::checkPrivacySuccess>("checkPrivacySuccess");
  type.Method<&OrvexSDKMessageReceiver::initSuccess>("initSuccess");
  type.Method<&OrvexSDKMessageReceiver::onLogoutSuccess>("onLogoutSuccess");
  type.Method<&OrvexSDKMessageReceiver::onBindAccountSuccess>("onBindAccountSuccess");
  type.Method<&OrvexSDKMessageReceiver::onLoginSuccess>("onLoginSuccess");
  type.Method<&OrvexSDKMessageReceiver::iabPurchaseCallback>("iabPurchaseCallback");
  type.Method<&OrvexSDKMessageReceiver::onIabQuerySkuDetailsSuccess>("onIabQuerySkuDetailsSuccess");
  type.Method<&OrvexSDKMessageReceiver::onCSMsgCountChange>("onCSMsgCountChange");
  type.Method<&OrvexSDKMessageReceiver::fbShareLinkCallback>("fbShareLinkCallback");
  type.Method<&OrvexSDKMessageReceiver::fbSharePhotoCallback>("fbSharePhotoCallback");
  type.Method<&OrvexSDKMessageReceiver::fbShareVideoCallback>("fbShareVideoCallback");
  type.Method<&OrvexSDKMessageReceiver::fbShareMediaCallback>("fbShareMediaCallback");
  type.Method<&OrvexSDKMessageReceiver::instagramShareCallback>("instagramShareCallback");
  type.Method<&OrvexSDKMessageReceiver::twShareLinkCallback>("twShareLinkCallback");
  type.Method<&OrvexSDKMessageReceiver::tiktokShareCallback>("tiktokShareCallback");
  type.Method<&OrvexSDKMessageReceiver::lineShareCallback>("lineShareCallback");
  type.Method<&OrvexSDKMessageReceiver::sendShareCallback>("sendShareCallback");
}

void OrvexSDKMessageReceiver::callback(const std::string& jsonParams) {
  Engine::Log::Info("callback jsonParams:" + jsonParams);
  // A message that is valid JSON but not an object is dropped without an error line; Parse reports
  // only text it cannot read.
  const auto json = Parse("callback", jsonParams);
  if (!json || !json->is_object()) return;
  // A missing "state" becomes a JSON null, which matches neither branch below and leaves the
  // request at 0.
  const Json state = json->value("state", Json());
  int request = 0;
  if (state.is_number_integer()) {
    request = state.get<int>();
  } else if (state.is_string()) {
    // The number may also arrive as text: both 12 and "12" give request 12. Text that does not
    // start with a number gives 0.
    request = std::atoi(state.get<std::string>().c_str());
  }
  // dump() writes JSON text, so a string value keeps its quotes: ok is passed on as "ok" with
  // them. A missing key and an explicit null both arrive as the text null.
  OrvexSDKBridge::reCallBack(request, json->contains("paramString") ? (*json)["paramString"].dump() : "null");
}

// This and the next three ignore their message; the log line records only that the call came.
void OrvexSDKMessageReceiver::checkPrivacySuccess(const std::string&) { Engine::Log::Info("checkPrivacySuccess"); }
void OrvexSDKMessageReceiver::initSuccess(const std::string&) { Engine::Log::Info("initSuccess"); }
void OrvexSDKMessageReceiver::onLogoutSuccess(const std::string&) { Engine::Log::Info("onLogoutSuccess"); }
void OrvexSDKMessageReceiver::onBindAccountSuccess(const std::string&) { Engine::Log::Info("onBindAccountSuccess"); }

void OrvexSDKMessageReceiver::onLoginSuccess(const std::string& msg) {
  const auto json = Parse("onLoginSuccess", msg);
  if (!json) return;
  // Only this one field is logged, not the whole message.
  Engine::Log::Info("onLoginSuccess userId:" + Text(*json, "userId"));
}

void OrvexSDKMessageReceiver::iabPurchaseCallback(const std::string& msg) {
  const auto json = Parse("iabPurchaseCallback", msg);
  if (!json) return;
  // Text accepts the state as a number or a string before atoi reads it, and a missing state is
  // logged as 0. For example {"state":1,"sku":"a"} logs "state = 1, channel = , sku = a".
  Engine::Log::Info(fmt::format("state = {}, channel = {}, sku = {}", std::atoi(Text(*json, "state").c_str()),
                                Text(*json, "channel"), Text(*json, "sku")));
}

void OrvexSDKMessageReceiver::onIabQuerySkuDetailsSuccess(const std::string& msg) {
  const auto json = Parse("onIabQuerySkuDetailsSuccess", msg);
  if (!json) return;
  // Logs just the shape of the answer; the product details are not used here.
  Engine::Log::Info(fmt::format("onIabQuerySkuDetailsSuccess is array: {}", json->is_array()));
}

void OrvexSDKMessageReceiver::onCSMsgCountChange(const std::string& msg) {
  // The message is a bare number, not JSON: "3" logs 3, and text without a leading number logs 0.
  Engine::Log::Info(fmt::format("Customer service msg count = {}", std::atoi(msg.c_str())));
}

void OrvexSDKMessageReceiver::fbShareLinkCallback(const std::string& msg) { Share("fbShareLinkCallback", msg); }
void OrvexSDKMessageReceiver::fbSharePhotoCallback(const std::string& msg) { Share("fbSharePhotoCallback", msg); }
void OrvexSDKMessageReceiver::fbShareVideoCallback(const std::string& msg) { Share("fbShareVideoCallback", msg); }
void OrvexSDKMessageReceiver::fbShareMediaCallback(const std::string& msg) { Share("fbShareMediaCallback", msg); }
void OrvexSDKMessageReceiver::instagramShareCallback(const std::string& msg) { Share("instagramShareCallback", msg); }
void OrvexSDKMessageReceiver::twShareLinkCallback(const std::string& msg) { Share("twShareLinkCallback", msg); }
void OrvexSDKMessageReceiver::tiktokShareCallback(const std::string& msg) { Share("tiktokShareCallback", msg); }
void OrvexSDKMessageReceiver::lineShareCallback(const std::string& msg) { Share("lineShareCallback", msg); }
void OrvexSDKMessageReceiver::sendShareCallback(const std::string& msg) { Share("sendShareCallback", msg); }

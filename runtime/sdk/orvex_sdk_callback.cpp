/*
 * Turns the calls of a Java proxy into entries of the SDK channel. Create builds the proxy; on
 * each call it looks up the current channel and passes method name and arguments to Handle, which
 * picks a callback by name and queues the argument's text. Products are first rebuilt as a smaller
 * JSON document by ReshapeProducts. Exceptions from the Java calls or the JSON parsing travel up
 * to the proxy, which logs them, so a call that throws before queueing delivers nothing to the
 * scripts.
 */
#include "runtime/sdk/orvex_sdk_callback.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <mutex>

#include "engine/base/log.h"
#include "engine/vendors/orvex_platform.h"

namespace {

using Engine::Vendors::JavaArgs;
using Engine::Vendors::JavaObject;
using Engine::Vendors::JavaValue;
using Json = nlohmann::ordered_json;

// The argument's object, or none for null.
JavaObject* ObjectArg(const JavaArgs& args) {
  if (args.empty()) return nullptr;
  // get_if gives null when the first argument holds another type, so a plain string counts as no
  // object here.
  const auto* object = std::get_if<Engine::Ref<JavaObject>>(&args[0]);
  return object ? object->Get() : nullptr;
}

// A string is returned as it is and a non-null object goes through its Java toString. Anything
// else, a number or a null reference included, becomes the text "null".
std::string TextOf(const JavaValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* o = std::get_if<Engine::Ref<JavaObject>>(&value); o && *o)
    return std::get<std::string>((*o)->Call("toString"));
  return "null";
}

// std::get throws if toString did not hand back a string; the proxy's catch then logs it.
std::string TextOf(JavaObject& object) { return std::get<std::string>(object.Call("toString")); }

}  // namespace

Engine::Ref<JavaObject> OrvexSDKCallback::Create(const Engine::Ref<OrvexSDKBridge::Shared>& bridge) {
  return Engine::Vendors::JavaBridge::Proxy(
      Engine::Vendors::OrvexPlatformStandIn::kCallbackInterface,
      [bridge](std::string_view method, const JavaArgs& args) -> JavaValue {
        // The channel is copied under the lock and used after it is released. The copied reference
        // keeps the channel alive for this call, and Handle can run Java calls without blocking
        // whoever needs channelMutex.
        Engine::Ref<SdkChannel> channel;
        {
          std::lock_guard lock(bridge->channelMutex);
          channel = bridge->channel;
        }
        // With no channel set, the call is dropped without a log line.
        if (!channel) return {};
        try {
          Handle(*channel, *bridge, method, args);
        } catch (const std::exception& e) {
          Engine::Log::Error(fmt::format("OrvexSDKCallback {} failed: {}", method, e.what()));
        }
        // Java gets an empty value for every method, handled or not.
        return {};
      });
}

// Needs a non-null list reference, which Handle checks before the call. Each item's toString must
// be JSON text; at() throws on a missing key, so one malformed item discards the whole list rather
// than giving the scripts a partial one.
std::string OrvexSDKCallback::ReshapeProducts(const JavaValue& listValue) {
  JavaObject& list = *std::get<Engine::Ref<JavaObject>>(listValue);
  Engine::Log::Info("callback skuDetails:" + TextOf(list));
  const int32_t size = std::get<int32_t>(list.Call("size"));
  Engine::Log::Info(fmt::format("callback skuDetails size:{}", size));
  Json entries = Json::array();
  for (int32_t i = 0; i < size; ++i) {
    const std::string text = TextOf(list.Call("get", {i}));
    Engine::Log::Info("callback skuDetails item:" + text);
    const Json item = Json::parse(text);
    // The price fields sit one level down in the item and are lifted to the top of the entry:
    // {"productId":"p1", ..., "oneTimePurchaseOfferDetails":{"formattedPrice":"$0.99", ...}}
    // becomes {"productId":"p1", ..., "formattedPrice":"$0.99", ...}.
    const Json& offer = item.at("oneTimePurchaseOfferDetails");
    entries.push_back({{"productId", item.at("productId").get<std::string>()},
                       {"title", item.at("title").get<std::string>()},
                       {"name", item.at("name").get<std::string>()},
                       {"description", item.at("description").get<std::string>()},
                       {"formattedPrice", offer.at("formattedPrice").get<std::string>()},
                       {"priceAmountMicros", offer.at("priceAmountMicros").get<int64_t>()},
                       {"priceCurrencyCode", offer.at("priceCurrencyCode").get<std::string>()},
                       {"offerIdToken", offer.at("offerIdToken").get<std::string>()}});
    Engine::Log::Warning(fmt::format("SDK拉取商品信息成功回调:第{}个商品,信息:{}", i, text));
  }
  // An empty list still yields a document, {"skuDetails":[]}.
  return Json{{"skuDetails", entries}}.dump();
}

// Compares the name with each known method in turn; an unknown name falls through and has no
// effect.
void OrvexSDKCallback::Handle(SdkChannel& channel, OrvexSDKBridge::Shared& bridge, std::string_view method,
                              const JavaArgs& args) {
  if (method == "initSuccess") {
    // Not a plain Queue: the channel also sets its initialized flag and runs the after-init
    // action, on this same thread.
    channel.OnInitSuccess();
  } else if (method == "initFail") {
    OrvexSDKBridge::toastText(bridge, "获取SDK初始化配置失败");
    channel.OnInitFail();
  } else if (method == "onLoginSuccess") {
    JavaObject* userInfo = ObjectArg(args);
    if (!userInfo) return;
    std::string text = TextOf(*userInfo);
    Engine::Log::Info("SDK登录成功回调:");  // the user information stays out of the log
    channel.Queue(SdkChannel::kOnLoginSuccess, std::move(text));
  } else if (method == "onLoginFail") {
    channel.Queue(SdkChannel::kOnLoginFail);
  } else if (method == "onLoginCancel") {
    channel.Queue(SdkChannel::kOnLoginCancel);
  } else if (method == "onLogoutSuccess") {
    channel.Queue(SdkChannel::kOnLogoutSuccess);
  } else if (method == "onBindAccountSuccess") {
    channel.Queue(SdkChannel::kOnBindAccountSuccess);
  } else if (method == "iabPurchaseCallback" || method == "purchaseCallback") {
    // Tested here instead of with ObjectArg because the result may also be a plain string, which
    // ObjectArg would turn away.
    if (args.empty() || std::holds_alternative<std::monostate>(args[0])) return;  // no purchase to pass on
    std::string text = TextOf(args[0]);
    // A purchase result may carry the store's purchase token: the text stays out of the log.
    Engine::Log::Info("SDK支付成功回调:");
    channel.Queue(SdkChannel::kOnIABPurchaseCallback, std::move(text));
  } else if (method == "querySkuDetailsSuccess") {
    Engine::Log::Info("querySkuDetailsSuccess,拉取商品信息成功回调");
    // ReshapeProducts dereferences the list unchecked, so a null must stop here.
    if (!ObjectArg(args)) return;
    channel.Queue(SdkChannel::kOnIABQuerySkuDetailsSuccess, ReshapeProducts(args[0]));
  } else if (method == "onIabQuerySkuDetailsFail") {
    JavaObject* list = ObjectArg(args);
    if (!list) return;
    std::string text = TextOf(*list);
    Engine::Log::Info("SDK拉取商品信息失败回调:" + text);
    // The scripts get the list's toString text as it is, not the {"skuDetails": ...} form of the
    // success case.
    channel.Queue(SdkChannel::kOnIABQuerySkuDetailsFail, std::move(text));
  } else if (method == "querySkuDetailsUnavailable") {
    Engine::Log::Info("querySkuDetailsUnavailable,拉取商品信息失败回调");
    JavaObject* list = ObjectArg(args);
    if (!list) return;
    // This result is only logged, item by item; no callback is queued for it.
    Engine::Log::Info("callback skuFailAllList:" + TextOf(*list));
    const int32_t size = std::get<int32_t>(list->Call("size"));
    for (int32_t i = 0; i < size; ++i)
      Engine::Log::Info("callback skuFailAllList item:" + TextOf(list->Call("get", {i})));
  }
  // Privacy, review, unread-count and share results reach nobody.
}

#pragma once
// The publisher SDK bridge: builds the JSON arguments and calls the SDK's
// Java singleton through the Java bridge; also the host activity's
// social-network app-event logger and a short toast. Only `SDKAgent` calls
// it, on the main thread, except the logger steps, which the facade runs on
// the SDK's thread when initialisation succeeds: those take the state that
// `sInit` captured and never look anything up in the Application.
//
// Every SDK call needs the singleton; a call before `sInit` does nothing.

#include <nlohmann/json_fwd.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/vendors/java_bridge.h"
#include "runtime/sdk/sdk_channel.h"

class OrvexSDKBridge {
 public:
  // What the SDK's threads may use: the Java classes and the activity,
  // resolved on the main thread, and the app-event logger under its lock.
  // The facade's channel that it holds keeps it in turn (the channel's
  // actions) only until the facade is destroyed and closes the channel.
  struct Shared : Engine::RefCounted {
    Engine::Ref<Engine::Vendors::JavaObject> activity;
    Engine::Vendors::JavaClass* activityClass = nullptr;
    Engine::Vendors::JavaClass* toastClass = nullptr;
    Engine::Vendors::JavaClass* bundleClass = nullptr;
    Engine::Vendors::JavaClass* jsonClass = nullptr;
    Engine::Vendors::JavaClass* runnableClass = nullptr;

    std::mutex loggerMutex;
    Engine::Ref<Engine::Vendors::JavaObject> fbEvtLogger;  // under loggerMutex

    // The channel of the facade that started the SDK last: the callback
    // proxy outlives a facade, and its results go to the one that is there.
    std::mutex channelMutex;
    Engine::Ref<SdkChannel> channel;  // under channelMutex
  };
  // The main thread's part.
  struct State : Engine::RefCounted {
    Engine::Ref<Engine::Vendors::JavaObject> sPlatInst;
    Engine::Ref<Engine::Vendors::JavaObject> cb;
    std::string language = "zh_CN";
    Engine::Ref<Shared> shared;
  };
  // The scene object to which the SDK's Java side addresses string messages.
  static constexpr const char* sCBObjName = "OrvexSDKCallbackReceiver";

  // The running Application's bridge state.
  static Engine::Ref<State> GetState();

  // Gets the singleton once, then initialises the SDK with results going to
  // `channel` from now on.
  static void sInit(const Engine::Ref<SdkChannel>& channel, const std::string& gameVersion);
  static void sLogin();
  static void sLogout();
  static void sBindAccount();
  static void sShowUserCenter();
  static void sQuerySkuDetails(const std::vector<std::string>& list);
  static void sPay(const std::string& sku, int server_id, const std::string& notify_url, const std::string& extra,
                   const std::string& order_id);
  static void sIabPurchaseUpdate();
  // Any SDK method by name with one JSON object; an unknown name is a
  // KeyNotFoundError and text that is not one JSON object an ArgumentError.
  static void sCallSDK(const std::string& func, const std::string& jsonstr);
  static void sAFPurchaseEvent(const std::string& product_ID);
  // {"def_event": name, then each key of the object `eventJson` as text}.
  static void sAFLogevent(const std::string& EventName, const std::string& eventJson);
  static void LogAnalyticsEvent(const std::string& EventName, const std::string& eventJson);
  static void CustomAnalyticsEvent(const std::string& EventName, const std::string& eventJson);
  static std::string sGetUserInfo();
  static void sOpenCSChat(const std::string& serviceType);
  static void sJoinLineGroup();
  // One step along en, zh_CN, zh_TW, ja, th, id and back to en.
  static void sLanguage();
  static void sFbShareLinkCallback();

  // The host activity's app-event logger; any thread, with a captured state.
  static void InitFBLogger(Shared& state);
  static void sFBLogEvent(Shared& state, const std::string& evn, const std::string& name_1, const std::string& arg_1,
                          const std::string& name_2, const std::string& arg_2, const std::string& name_3,
                          const std::string& arg_3, const std::string& name_4, const std::string& arg_4);
  // A short toast on the activity's UI thread; any thread, with a captured state.
  static void toastText(Shared& state, const std::string& str);

  static void reCallBack(int request, const std::string& jsonParams);
  // A new empty JSON object / array, keys kept in insertion order.
  static nlohmann::ordered_json GetJson();
  static nlohmann::ordered_json GetJsonArray();

  // The SDK language for the device's system language.
  static std::string LanguageForDevice();
  // The {"def_event": ...} text of an event and its properties.
  static std::string EventJson(const std::string& EventName, const std::string& eventJson);
};

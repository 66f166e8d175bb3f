#include "engine/vendors/orvex_platform.h"

#include <nlohmann/json.hpp>

#include <mutex>

#include "engine/base/statics.h"
#include "engine/vendors/sdk_worker.h"

namespace Engine::Vendors {

using Json = nlohmann::ordered_json;

// Shared by the registered closures through a raw pointer, so it must not move. The mutex guards
// the outcomes, journal, platform and callback.
struct OrvexPlatformStandIn::State {
  mutable std::mutex mutex;
  Outcomes outcomes;
  std::vector<std::string> journal;
  Ref<JavaObject> platform;  // the singleton
  Ref<JavaObject> callback;  // given to init
  OrvexPlatformStandIn handle{this};
  SdkWorker worker;  // last: joined before anything above goes

  void Note(std::string entry) {
    std::lock_guard lock(mutex);
    journal.push_back(std::move(entry));
  }
  // Returns a copy, so callers can use the outcomes without the lock. Calling this while holding
  // the mutex would block.
  Outcomes Current() const {
    std::lock_guard lock(mutex);
    return outcomes;
  }
  // Delivers `method(args)` to the callback later, on the SDK's thread.
  void Answer(std::string method, JavaArgs args = {}) {
    // The callback is fixed when the answer is queued; a later init does not redirect answers
    // already waiting. Before any init there is none, and the answer is dropped.
    Ref<JavaObject> cb;
    {
      std::lock_guard lock(mutex);
      cb = callback;
    }
    if (!cb) return;
    // The task keeps its own reference to the callback and runs without the mutex, so the callback
    // may call the platform again.
    worker.Post([cb, method = std::move(method), args = std::move(args)] { cb->Call(method, args); });
  }
};

namespace {

struct Holder {
  std::unique_ptr<OrvexPlatformStandIn::State> state;
};

// Strings pass through and objects answer through their own toString, which must return a String.
// Null and all other kinds, numbers and booleans included, give "null".
std::string TextOf(const JavaValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* o = std::get_if<Ref<JavaObject>>(&v); o && *o) return std::get<std::string>((*o)->Call("toString"));
  return "null";
}

Json ParseObject(std::string_view text) {
  // The last argument turns off parse exceptions, so bad text comes back as a discarded value and
  // is reported together with valid JSON that is no object, such as "[1]".
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object())
    throw ArgumentError("JSONException: not a JSON object: " + std::string(text.substr(0, 64)));
  return json;
}

// The JSON text of a {…} argument.
std::string JsonArg(const JavaArgs& args, size_t index, std::string_view method) {
  const Ref<JavaObject>& object = JavaArg<Ref<JavaObject>>(args, index, method);
  // The null test must come first, since the class name is read through the object.
  if (!object || object->Class().Name() != OrvexPlatformStandIn::kJsonObjectClass)
    throw ArgumentError(std::string(method) + ": argument " + std::to_string(index + 1) + " expects a JSONObject");
  return TextOf(object);
}

Json Product(const std::string& sku) {
  Json offer = {{"formattedPrice", "US$0.99"},
                {"priceAmountMicros", 990000},
                {"priceCurrencyCode", "USD"},
                {"offerIdToken", "offer-" + sku}};
  return Json{{"productId", sku},
              {"title", sku + " (stand-in)"},
              {"name", sku},
              {"description", "A product of the SDK stand-in"},
              {"oneTimePurchaseOfferDetails", offer}};
}

void RegisterAndroidClasses(OrvexPlatformStandIn::State* s) {
  JavaBridge::Register(OrvexPlatformStandIn::kJsonObjectClass)
      .Construct([](JavaObject& self, const JavaArgs& args) {
        const std::string& text = JavaArg<std::string>(args, 0, "JSONObject");
        // Parsing only validates. The text is stored as it was given, so toString returns the same
        // spacing and key order.
        ParseObject(text);
        self.Set("text", text);
      })
      .Instance("toString", [](JavaObject& self, const JavaArgs&) { return self.Get("text"); });

  // A list keeps its length in the field "size" and its elements in "item0", "item1" and so on.
  // NewList fills them; the methods here need "size" to be an int.
  JavaBridge::Register(OrvexPlatformStandIn::kListClass)
      .Instance("size",
                [](JavaObject& self, const JavaArgs&) -> JavaValue { return std::get<int32_t>(self.Get("size")); })
      .Instance("get",
                [](JavaObject& self, const JavaArgs& args) {
                  const int32_t i = JavaArg<int32_t>(args, 0, "get");
                  const int32_t n = std::get<int32_t>(self.Get("size"));
                  // With two elements, indices 0 and 1 are accepted while -1 and 2 throw.
                  if (i < 0 || i >= n) throw ArgumentError("IndexOutOfBoundsException: " + std::to_string(i));
                  return self.Get("item" + std::to_string(i));
                })
      .Instance("toString", [](JavaObject& self, const JavaArgs&) -> JavaValue {
        const int32_t n = std::get<int32_t>(self.Get("size"));
        std::string out = "[";
        // The strings "a" and "b" print as [a, b]; a null element prints as null.
        for (int32_t i = 0; i < n; ++i) out += (i ? ", " : "") + TextOf(self.Get("item" + std::to_string(i)));
        return out + "]";
      });

  JavaBridge::Register(OrvexPlatformStandIn::kBundleClass)
      .Construct([](JavaObject& self, const JavaArgs&) { self.Set("json", std::string("{}")); })
      .Instance("putString",
                [](JavaObject& self, const JavaArgs& args) {
                  // The bundle holds its content as JSON text, so each put parses it, sets one key
                  // and writes it back. A repeated key replaces the value, and every value is
                  // stored as a string. A missing second argument is stored as the text "null".
                  Json json = Json::parse(std::get<std::string>(self.Get("json")));
                  json[JavaArg<std::string>(args, 0, "putString")] = TextOf(args.size() > 1 ? args[1] : JavaValue{});
                  self.Set("json", json.dump());
                  return JavaValue{};
                })
      .Instance("toString", [](JavaObject& self, const JavaArgs&) { return self.Get("json"); });

  // Registered as an interface, so callers supply a runnable as a proxy and "run" is the one
  // method it accepts.
  JavaBridge::Register(OrvexPlatformStandIn::kRunnableInterface, true).Declare("run");

  // Answers run on the stand-in's thread, where the bridge's registry is not
  // looked up: classes are captured here.
  JavaClass& toastClass = JavaBridge::Register(OrvexPlatformStandIn::kToastClass);
  toastClass
      .Static("makeText",
              [&toastClass](const JavaArgs& args) -> JavaValue {
                Ref<JavaObject> toast = toastClass.New();
                // Only the second argument, the text, is used; the context before it and the
                // duration after it are not looked at.
                toast->Set("text", JavaArg<std::string>(args, 1, "makeText"));
                return toast;
              })
      .StaticField("LENGTH_SHORT", int32_t{0})
      .Instance("show", [s](JavaObject& self, const JavaArgs&) {
        // Showing a toast is a journal entry, so a test can check its text.
        s->Note("toast " + std::get<std::string>(self.Get("text")));
        return JavaValue{};
      });

  // Registered before the activity because CreateFBLogger captures it. Its logEvent can be added
  // further down, since methods are looked up at call time.
  JavaClass& loggerClass = JavaBridge::Register(OrvexPlatformStandIn::kLoggerClass);
  // The host activity: its UI thread is the stand-in's thread.
  JavaClass& activityClass = JavaBridge::Register(JavaBridge::kActivityClass);
  activityClass
      .Instance("getApplicationContext", [](JavaObject& self, const JavaArgs&) -> JavaValue { return Ref(&self); })
      .Instance("runOnUiThread",
                [s](JavaObject&, const JavaArgs& args) {
                  // The argument is checked on the caller's thread, so a wrong kind throws there.
                  // A null reference is ignored, and anything else runs later on the worker.
                  Ref<JavaObject> runnable = JavaArg<Ref<JavaObject>>(args, 0, "runOnUiThread");
                  if (runnable) s->worker.Post([runnable] { runnable->Call("run"); });
                  return JavaValue{};
                })
      .StaticField("fbLogger")
      .Static("CreateFBLogger", [s, &activityClass, &loggerClass](const JavaArgs&) {
        // The logger is created only while the field is null. Later calls keep the same object but
        // are still journaled.
        if (std::holds_alternative<std::monostate>(activityClass.GetStatic("fbLogger")))
          activityClass.SetStatic("fbLogger", loggerClass.New());
        s->Note("CreateFBLogger");
        return JavaValue{};
      });

  loggerClass.Instance("logEvent", [s](JavaObject&, const JavaArgs& args) {
    // The entry for event "buy" with a bundle holding id "7" reads: fbLogEvent buy {"id":"7"}.
    // Without a second argument it ends after the name.
    std::string entry = "fbLogEvent " + JavaArg<std::string>(args, 0, "logEvent");
    if (args.size() > 1) entry += " " + TextOf(args[1]);
    s->Note(std::move(entry));
    return JavaValue{};
  });
}

void RegisterCallbackInterface() {
  // A proxy rejects names that are not declared here. Any method name passed to Answer must
  // therefore be in this list, or the call throws on the worker thread. The list also holds names
  // that the platform below never answers with.
  JavaClass& cb = JavaBridge::Register(OrvexPlatformStandIn::kCallbackInterface, true);
  for (const char* method : {"initSuccess",
                             "initFail",
                             "onLoginSuccess",
                             "onLoginFail",
                             "onLoginCancel",
                             "onLogoutSuccess",
                             "onBindAccountSuccess",
                             "iabPurchaseCallback",
                             "purchaseCallback",
                             "querySkuDetailsSuccess",
                             "onIabQuerySkuDetailsFail",
                             "querySkuDetailsUnavailable",
                             "checkPrivacySuccess",
                             "checkPrivacyFail",
                             "onIapQuerySkuDetailsSuccess",
                             "onIapQuerySkuDetailsFail",
                             "onServiceMsgUnreadCountChanged",
                             "onReviewFlowResult",
                             "fbShareLinkCallback",
                             "fbSharePhotoCallback",
                             "fbShareVideoCallback",
                             "fbShareMediaCallback",
                             "instagramShareCallback",
                             "twShareLinkCallback",
                             "tiktokShareCallback",
                             "lineShareCallback",
                             "sendShareCallback"})
    cb.Declare(method);
}

// Registers the platform's methods. Arguments are checked before anything is journaled, so a call
// with bad arguments throws to its caller and leaves no entry.
void RegisterPlatform(OrvexPlatformStandIn::State* s) {
  JavaClass& platform = JavaBridge::Register(OrvexPlatformStandIn::kPlatformClass);
  platform.Static("getInstance", [s](const JavaArgs&) -> JavaValue {
    std::lock_guard lock(s->mutex);
    // Created under the state's mutex so that all callers share one object. A constructor
    // registered for this class must not use Note or Current, which lock the same mutex.
    if (!s->platform) s->platform = JavaBridge::New(OrvexPlatformStandIn::kPlatformClass);
    return s->platform;
  });
  platform.Instance("init", [s](JavaObject&, const JavaArgs& args) {
    // The value is not used; the call only makes sure that an object was passed.
    JavaArg<Ref<JavaObject>>(args, 0, "init");
    const std::string config = JsonArg(args, 1, "init");
    {
      std::lock_guard lock(s->mutex);
      // Stored before the answer is queued, so this init reports to its own callback. A wrong
      // third argument throws before the assignment and keeps the earlier callback.
      s->callback = JavaArg<Ref<JavaObject>>(args, 2, "init");
    }
    s->Note("init " + config);
    // Init has only two answers, so Cancel is reported as a failure too.
    s->Answer(s->Current().init == OrvexPlatformStandIn::Outcome::Succeed ? "initSuccess" : "initFail");
    return JavaValue{};
  });
  platform.Instance("login", [s](JavaObject&, const JavaArgs&) {
    s->Note("login");
    // One copy serves both the result and the user info, so they belong to the same setting. The
    // user info must be the text of a JSON object, or the login call itself throws.
    const auto o = s->Current();
    if (o.login == OrvexPlatformStandIn::Outcome::Succeed)
      s->Answer("onLoginSuccess", {OrvexPlatformStandIn::NewJsonObject(o.userInfo)});
    else
      s->Answer(o.login == OrvexPlatformStandIn::Outcome::Fail ? "onLoginFail" : "onLoginCancel");
    return JavaValue{};
  });
  platform.Instance("logout", [s](JavaObject&, const JavaArgs&) {
    s->Note("logout");
    // Logout does not depend on the outcomes, and its argument is a plain string rather than a
    // JSON object.
    s->Answer("onLogoutSuccess", {std::string("logout")});
    return JavaValue{};
  });
  platform.Instance("bindAccount", [s](JavaObject&, const JavaArgs&) {
    s->Note("bindAccount");
    s->Answer("onBindAccountSuccess", {OrvexPlatformStandIn::NewJsonObject(R"({"bound":true})")});
    return JavaValue{};
  });
  platform.Instance("querySkuDetails", [s](JavaObject&, const JavaArgs& args) {
    const std::string text = JsonArg(args, 0, "querySkuDetails");
    s->Note("querySkuDetails " + text);
    JavaArgs items;
    // A request without "sku_list" gives an empty list, which is still answered.
    for (const Json& entry : Json::parse(text).value("sku_list", Json::array())) {
      const std::string sku = entry.value("sku", "");
      // The list's content depends on the outcome. For skus "a" and "b", success sends two product
      // objects, while the other outcomes send just the strings "a" and "b".
      if (s->Current().products == OrvexPlatformStandIn::Outcome::Succeed)
        items.emplace_back(OrvexPlatformStandIn::NewJsonObject(Product(sku).dump()));
      else
        items.emplace_back(sku);
    }
    switch (s->Current().products) {
      case OrvexPlatformStandIn::Outcome::Succeed:
        s->Answer("querySkuDetailsSuccess", {OrvexPlatformStandIn::NewList(std::move(items))});
        break;
      case OrvexPlatformStandIn::Outcome::Fail:
        s->Answer("onIabQuerySkuDetailsFail", {OrvexPlatformStandIn::NewList(std::move(items))});
        break;
      // For a product query, Cancel selects the "unavailable" answer, since a query has no
      // cancelled result of its own.
      case OrvexPlatformStandIn::Outcome::Cancel:
        s->Answer("querySkuDetailsUnavailable", {OrvexPlatformStandIn::NewList(std::move(items))});
        break;
    }
    return JavaValue{};
  });
  platform.Instance("queryPurchase", [s](JavaObject&, const JavaArgs& args) {
    const std::string text = JsonArg(args, 0, "queryPurchase");
    s->Note("queryPurchase " + text);
    const Json request = Json::parse(text);
    const bool ok = s->Current().purchase == OrvexPlatformStandIn::Outcome::Succeed;
    // Fail and Cancel both give code 3. The other fields echo the request, with defaults for
    // missing ones: on success, {"sku":"a"} is answered by code 0, sku "a", an empty order_id and
    // server_id 0.
    Json result = {{"code", ok ? 0 : 3},
                   {"sku", request.value("sku", "")},
                   {"order_id", request.value("order_id", "")},
                   {"server_id", request.value("server_id", 0)}};
    s->Answer("iabPurchaseCallback", {OrvexPlatformStandIn::NewJsonObject(result.dump())});
    return JavaValue{};
  });
  // Calls that only go into the journal: the stand-in has nothing to answer.
  for (const char* method : {"showUserCenter", "iabPurchaseUpdate", "joinLineGroup"})
    platform.Instance(method, [s, name = std::string(method)](JavaObject&, const JavaArgs&) {
      // The name is captured as its own string, and the arguments are neither checked nor
      // recorded.
      s->Note(name);
      return JavaValue{};
    });
  for (const char* method : {"logEvent", "purchaseEvent", "logAnalyticsEvent", "customAnalyticsEvent"})
    platform.Instance(method, [s, name = std::string(method)](JavaObject&, const JavaArgs& args) {
      // The argument must be a JSONObject and is journaled with its original text, as in: logEvent
      // {"a":1}.
      s->Note(name + " " + JsonArg(args, 0, name));
      return JavaValue{};
    });
  for (const char* method : {"openServiceChat", "changeAppLanguage", "fbShareLink"})
    platform.Instance(method, [s, name = std::string(method)](JavaObject&, const JavaArgs& args) {
      s->Note(name + " " + JavaArg<std::string>(args, 0, name));
      return JavaValue{};
    });
  platform.Instance("getUserInfo", [s](JavaObject&, const JavaArgs&) -> JavaValue {
    s->Note("getUserInfo");
    // Returned directly to the caller, so this works without a callback and whatever the login
    // outcome is.
    return OrvexPlatformStandIn::NewJsonObject(s->Current().userInfo);
  });
}

}  // namespace

void OrvexPlatformStandIn::Install() { Current(); }

OrvexPlatformStandIn& OrvexPlatformStandIn::Current() {
  // The bridge's registry comes first, so the stand-in's thread is joined
  // before the classes its answers use are gone.
  JavaBridge::Register(kPlatformClass);
  Holder& holder = Statics::Get<Holder>();
  if (!holder.state) {
    // The state is placed in the holder before registration, because the closures keep its
    // address.
    holder.state = std::make_unique<State>();
    RegisterAndroidClasses(holder.state.get());
    RegisterCallbackInterface();
    RegisterPlatform(holder.state.get());
  }
  return holder.state->handle;
}

void OrvexPlatformStandIn::SetOutcomes(Outcomes outcomes) {
  std::lock_guard lock(state_->mutex);
  // Applies to calls made afterwards; an answer already queued keeps the method and arguments
  // chosen for it.
  state_->outcomes = std::move(outcomes);
}

OrvexPlatformStandIn::Outcomes OrvexPlatformStandIn::GetOutcomes() const { return state_->Current(); }

std::vector<std::string> OrvexPlatformStandIn::Journal() const {
  std::lock_guard lock(state_->mutex);
  return state_->journal;
}

Ref<JavaObject> OrvexPlatformStandIn::Callback() const {
  std::lock_guard lock(state_->mutex);
  return state_->callback;
}

void OrvexPlatformStandIn::WaitIdle() { state_->worker.WaitIdle(); }

Ref<JavaObject> OrvexPlatformStandIn::NewJsonObject(std::string_view text) {
  return JavaBridge::New(kJsonObjectClass, {std::string(text)});
}

Ref<JavaObject> OrvexPlatformStandIn::NewList(JavaArgs items) {
  Ref<JavaObject> list = JavaBridge::New(kListClass);
  // Stored as an int32_t because the list methods read exactly that kind. Two items give size 2,
  // "item0" and "item1".
  list->Set("size", static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) list->Set("item" + std::to_string(i), std::move(items[i]));
  return list;
}

}  // namespace Engine::Vendors

/*
 * Forwards script calls to the publisher SDK, Firebase and ad mediation, and once a frame delivers
 * their results. Start calls InitSDK, which gives the channel its actions and then starts both
 * SDKs with that same channel. Results collect in the channel from other threads until Update runs
 * the queue. The channel's two flags gate the analytics calls: before its SDK is up an event is
 * dropped, except for the content update report, which is held until the flag is set.
 */
#include "runtime/sdk/sdk_agent.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/vendors/ad_mediation.h"
#include "runtime/boot/main.h"
#include "runtime/core/event_analytics_sender.h"
#include "runtime/resource/resource_manager.h"
#include "runtime/sdk/ad_reward_road.h"
#include "runtime/sdk/fire_base_sdk.h"
#include "runtime/sdk/orvex_sdk_bridge.h"

namespace {

template <size_t... I>
void DescribeCallbacks(Engine::Class<SDKAgent, SingletonComponent<SDKAgent>>& type, std::index_sequence<I...>) {
  (type.Property<&SDKAgent::GetCallback<I>, &SDKAgent::SetCallback<I>>(SdkChannel::kNames[I]), ...);
}

}  // namespace

void SDKAgent::Describe(Engine::Class<SDKAgent, SingletonComponent<SDKAgent>>& type) {
  type.Property<&SDKAgent::Inst>("Inst");
  type.Property<&SDKAgent::initialized, &SDKAgent::set_initialized>("initialized");
  type.Property<&SDKAgent::firebase_initialized, &SDKAgent::set_firebase_initialized>("firebase_initialized");
  DescribeCallbacks(type, std::make_index_sequence<SdkChannel::kCallbackCount>());
  type.Method<&SDKAgent::InitSDK>("InitSDK");
  type.Method<&SDKAgent::Login>("Login");
  type.Method<&SDKAgent::Logout>("Logout");
  type.Method<&SDKAgent::BindAccount>("BindAccount");
  type.Method<&SDKAgent::ShowUserCenter>("ShowUserCenter");
  type.Method<&SDKAgent::QuerySkuDetails>("QuerySkuDetails");
  type.Method<&SDKAgent::Pay>("Pay");
  type.Method<&SDKAgent::IabPurchaseUpdate>("IabPurchaseUpdate");
  type.Method<&SDKAgent::CallSDK>("CallSDK");
  type.Method<&SDKAgent::SetSDKLanguage>("SetSDKLanguage");
  type.Method<&SDKAgent::CheckAdAvailable>("CheckAdAvailable");
  type.Method<&SDKAgent::ShowAD>("ShowAD");
  type.Method<&SDKAgent::FireBaseLogEvent>("FireBaseLogEvent");
  type.Method<&SDKAgent::FireBaseLogPurchase>("FireBaseLogPurchase");
  type.Method<&SDKAgent::AFStatisticsUpdateVersion>("AFStatisticsUpdateVersion");
  // The eight defaults cover the four name and argument pairs; a script has to pass only the event
  // name.
  type.Method<&SDKAgent::FaceBookLogEvent>("FaceBookLogEvent")
      .Defaults(std::string(), std::string(), std::string(), std::string(), std::string(), std::string(), std::string(),
                std::string());
  type.Method<&SDKAgent::OnInitSuccess>("OnInitSuccess");
  type.Method<&SDKAgent::OnInitFail>("OnInitFail");
  type.Method<&SDKAgent::OnLoginSuccess>("OnLoginSuccess");
  type.Method<&SDKAgent::OnLoginFail>("OnLoginFail");
  type.Method<&SDKAgent::OnLoginCancel>("OnLoginCancel");
  type.Method<&SDKAgent::OnLogoutSuccess>("OnLogoutSuccess");
  type.Method<&SDKAgent::OnBindAccountSuccess>("OnBindAccountSuccess");
  type.Method<&SDKAgent::OnIABQuerySkuDetailsSuccess>("OnIABQuerySkuDetailsSuccess");
  type.Method<&SDKAgent::OnIABQuerySkuDetailsFail>("OnIABQuerySkuDetailsFail");
  type.Method<&SDKAgent::OnIABPurchaseCallback>("OnIABPurchaseCallback");
  type.Method<&SDKAgent::OnAwardsVideoGet>("OnAwardsVideoGet");
  type.Method<&SDKAgent::OnAwardsVideosClick>("OnAwardsVideosClick");
}

// The channel is made here rather than in Awake, so every method can use it without a null check.
// It stays the same object for the facade's whole life.
SDKAgent::SDKAgent() : channel_(Engine::MakeRef<SdkChannel>()) {}

// The ad rewards that arrive from now on are this facade's.
void SDKAgent::Awake() { AdRewardRoad::Attach(channel_); }

void SDKAgent::Start() { InitSDK(); }

// The queue runs last, so whatever the two steps before it put into the channel is delivered in
// the same frame.
void SDKAgent::Update() {
  SendHeldReports();
  AdRewardRoad::HandWaiting();
  channel_->RunQueue();
}

void SDKAgent::ReportContentUpdate(const std::string& oldVersion, const std::string& newVersion) {
  // The report is stored twice because its halves wait for different SDKs and may leave in
  // different frames. Overwriting drops an older report that is still held.
  heldPublisherReport_ = HeldReport{oldVersion, newVersion};
  heldAnalyticsReport_ = HeldReport{oldVersion, newVersion};
  SendHeldReports();
}

void SDKAgent::SendHeldReports() {
  // Each is taken before it is sent: a send that fails is not repeated.
  if (heldPublisherReport_ && channel_->initialized) {
    const HeldReport r = *std::exchange(heldPublisherReport_, std::nullopt);
    AFStatisticsUpdateVersion(r.oldVersion, r.newVersion);
  }
  if (heldAnalyticsReport_ && channel_->firebase_initialized) {
    const HeldReport r = *std::exchange(heldAnalyticsReport_, std::nullopt);
    // This half carries only the new version; the old one goes to the publisher SDK alone.
    FireBaseLogEvent("app_update", "target_version", r.newVersion);
  }
}

void SDKAgent::OnDestroy() {
  // Ad rewards are detached first, so that none is directed to a channel about to close. Close
  // then drops the waiting results and the script functions, and the base class finishes last.
  AdRewardRoad::Detach(channel_.Get());
  channel_->Close();
  SingletonComponent<SDKAgent>::OnDestroy();
}

void SDKAgent::InitSDK() {
  // The flag is set on success, so after a failed start the scripts can call this again.
  if (channel_->initialized) return;
  Engine::Ref<OrvexSDKBridge::Shared> bridge = OrvexSDKBridge::GetState()->shared;
  // Both run on the SDK's thread: they use only what is captured here.
  SdkChannel* channel = channel_.Get();
  SdkChannel::Actions actions;
  // The channel is captured as a plain pointer because it stores this action itself: a counted
  // reference would make it hold itself alive until Close clears the actions.
  actions.afterInitSuccess = [bridge, channel] {
    OrvexSDKBridge::InitFBLogger(*bridge);
    // OnInitSuccess sets the flag before it runs this action, so the event is skipped only if the
    // flag was cleared in between.
    if (channel->initialized)
      OrvexSDKBridge::sFBLogEvent(*bridge, "fb_mobile_activate_app", "", "", "", "", "", "", "", "");
  };
  // The app id is read here, on the main thread: the SDK's thread must not
  // reach the Application's statics.
  actions.sendEvent = [appId = Drask::Main::thinkingappid()](const std::string& name, const std::string& properties) {
    Drask::Utils::EventAnalyticsSender::Send(name, properties, appId);
  };
  // Must come before sInit: an SDK may answer from its own thread at once, and the channel looks
  // up its actions at that moment. Set later, they would be missed.
  channel_->SetActions(std::move(actions));
  OrvexSDKBridge::sInit(channel_, Drask::Resource::ResourceManager::GetLocalVersion());
  FireBaseSDK::sInit(channel_);
}

void SDKAgent::Login() { OrvexSDKBridge::sLogin(); }
void SDKAgent::Logout() { OrvexSDKBridge::sLogout(); }
void SDKAgent::BindAccount() { OrvexSDKBridge::sBindAccount(); }
void SDKAgent::ShowUserCenter() { OrvexSDKBridge::sShowUserCenter(); }
void SDKAgent::IabPurchaseUpdate() { OrvexSDKBridge::sIabPurchaseUpdate(); }
void SDKAgent::CallSDK(const std::string& func, const std::string& jsonstr) { OrvexSDKBridge::sCallSDK(func, jsonstr); }
void SDKAgent::SetSDKLanguage(const std::string&) {}

void SDKAgent::QuerySkuDetails(const std::optional<std::vector<std::string>>& product_ids) {
  // Only a missing list is refused; an empty one is passed on to the bridge.
  if (!product_ids) {
    Engine::Log::Error("SDKAgent.QuerySkuDetails: no product list");
    return;
  }
  OrvexSDKBridge::sQuerySkuDetails(*product_ids);
}

void SDKAgent::Pay(const std::string& productId, int server_id, const std::string& notify_url, const std::string& extra,
                   const std::string& order_id) {
  OrvexSDKBridge::sPay(productId, server_id, notify_url, extra, order_id);
}

bool SDKAgent::CheckAdAvailable() { return Engine::Vendors::AdMediation::Current().IsRewardedVideoAvailable(); }

// True means that a video was available and its showing was requested, not that it was watched or
// a reward earned.
bool SDKAgent::ShowAD() {
  Engine::Vendors::AdMediation& ads = Engine::Vendors::AdMediation::Current();
  if (!ads.IsRewardedVideoAvailable()) return false;
  ads.ShowRewardedVideo();
  return true;
}

void SDKAgent::FireBaseLogEvent(const std::string& evn, const std::string& name, const std::string& arg) {
  // Events sent before Firebase is up are dropped, not kept for later.
  if (!channel_->firebase_initialized) return;
  // An empty parameter name selects the event without parameters, and arg is then ignored.
  if (name.empty())
    FireBaseSDK::LogEventZero(evn);
  else
    FireBaseSDK::LogEventString(evn, name, arg);
}

void SDKAgent::FireBaseLogPurchase(const std::string& currency, const std::string& trans_id, float value,
                                   bool sandbox) {
  if (!channel_->firebase_initialized) return;
  FireBaseSDK::LogPurchase(currency, trans_id, value, sandbox);
}

// Sends a "logEvent" call whose JSON, for an update from 1.0 to 1.1, is
// {"def_event":"af_update","af_old_version":"1.0","af_new_version":"1.1"}. Does nothing until the
// publisher SDK is up.
void SDKAgent::AFStatisticsUpdateVersion(const std::string& old_version, const std::string& new_version) {
  if (!channel_->initialized) return;
  const nlohmann::ordered_json event = {
      {"def_event", "af_update"}, {"af_old_version", old_version}, {"af_new_version", new_version}};
  CallSDK("logEvent", event.dump());
}

void SDKAgent::FaceBookLogEvent(const std::string& evn, const std::string& name_1, const std::string& arg_1,
                                const std::string& name_2, const std::string& arg_2, const std::string& name_3,
                                const std::string& arg_3, const std::string& name_4, const std::string& arg_4) {
  // As with Firebase, events before a successful start are dropped.
  if (!channel_->initialized) return;
  OrvexSDKBridge::sFBLogEvent(*OrvexSDKBridge::GetState()->shared, evn, name_1, arg_1, name_2, arg_2, name_3, arg_3,
                              name_4, arg_4);
}

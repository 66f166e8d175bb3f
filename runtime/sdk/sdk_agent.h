#pragma once
// The one object through which scripts reach the SDKs, and the one place
// where SDK results come back: each result is queued in the SDK channel with
// the callback field it names, and the queue runs once a frame on the main
// thread. Made on first use, kept across scene loads; it starts the SDKs when
// it first starts.
//
// Scripts set the twelve callback fields (`onLoginSuccess`, ...) and may call
// the entry points themselves to stand in for an SDK. The entry points and
// the two flags may be used from any thread; everything else is main thread.

#include <optional>
#include <string>
#include <vector>

#include "runtime/core/singleton.h"
#include "runtime/sdk/sdk_channel.h"

class SDKAgent : public SingletonComponent<SDKAgent> {
 public:
  static void Describe(Engine::Class<SDKAgent, SingletonComponent<SDKAgent>>& type);
  SDKAgent();

  // ---- facade, main thread
  void InitSDK();
  void Login();
  void Logout();
  void BindAccount();
  void ShowUserCenter();
  // A nil list is an error line and asks nothing.
  void QuerySkuDetails(const std::optional<std::vector<std::string>>& product_ids);
  void Pay(const std::string& productId, int server_id, const std::string& notify_url, const std::string& extra,
           const std::string& order_id);
  void IabPurchaseUpdate();
  void CallSDK(const std::string& func, const std::string& jsonstr);
  void SetSDKLanguage(const std::string& language);
  bool CheckAdAvailable();
  bool ShowAD();
  void FireBaseLogEvent(const std::string& evn, const std::string& name, const std::string& arg);
  void FireBaseLogPurchase(const std::string& currency, const std::string& trans_id, float value, bool sandbox);
  void AFStatisticsUpdateVersion(const std::string& old_version, const std::string& new_version);
  void FaceBookLogEvent(const std::string& evn, const std::string& name_1, const std::string& arg_1,
                        const std::string& name_2, const std::string& arg_2, const std::string& name_3,
                        const std::string& arg_3, const std::string& name_4, const std::string& arg_4);

  // The report of a finished content update: `AFStatisticsUpdateVersion` and
  // the "app_update" event of `FireBaseLogEvent`. It comes right after the
  // update, before the SDKs have started, so each half waits for its SDK and
  // is then sent once, from the frame step. A later report replaces one that
  // is still waiting.
  void ReportContentUpdate(const std::string& oldVersion, const std::string& newVersion);

  // ---- entry points, any thread
  void OnInitSuccess() { channel_->OnInitSuccess(); }
  void OnInitFail() { channel_->OnInitFail(); }
  void OnLoginSuccess(const std::string& json) { channel_->Queue(SdkChannel::kOnLoginSuccess, json); }
  void OnLoginFail() { channel_->Queue(SdkChannel::kOnLoginFail); }
  void OnLoginCancel() { channel_->Queue(SdkChannel::kOnLoginCancel); }
  void OnLogoutSuccess() { channel_->Queue(SdkChannel::kOnLogoutSuccess); }
  void OnBindAccountSuccess(const std::string&) { channel_->Queue(SdkChannel::kOnBindAccountSuccess); }
  void OnIABQuerySkuDetailsSuccess(const std::string& json) {
    channel_->Queue(SdkChannel::kOnIABQuerySkuDetailsSuccess, json);
  }
  void OnIABQuerySkuDetailsFail(const std::string& text) {
    channel_->Queue(SdkChannel::kOnIABQuerySkuDetailsFail, text);
  }
  void OnIABPurchaseCallback(const std::string& json) { channel_->Queue(SdkChannel::kOnIABPurchaseCallback, json); }
  void OnAwardsVideoGet() { channel_->Queue(SdkChannel::kOnAwardsVideoGetCallback); }
  void OnAwardsVideosClick() { channel_->Queue(SdkChannel::kOnAwardsVideosClick); }

  bool initialized() const { return channel_->initialized; }
  void set_initialized(bool v) { channel_->initialized = v; }
  bool firebase_initialized() const { return channel_->firebase_initialized; }
  void set_firebase_initialized(bool v) { channel_->firebase_initialized = v; }

  // Shared with the SDKs' threads.
  const Engine::Ref<SdkChannel>& Channel() const { return channel_; }

  template <size_t Which>
  Engine::Ref<Engine::ScriptFunction> GetCallback() const {
    return channel_->Get(static_cast<SdkChannel::Callback>(Which));
  }
  template <size_t Which>
  void SetCallback(Engine::Ref<Engine::ScriptFunction> function) {
    channel_->Set(static_cast<SdkChannel::Callback>(Which), std::move(function));
  }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SendHeldReports();

  const Engine::Ref<SdkChannel> channel_;
  struct HeldReport {
    std::string oldVersion, newVersion;
  };
  std::optional<HeldReport> heldPublisherReport_, heldAnalyticsReport_;
};

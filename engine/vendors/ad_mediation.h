#pragma once
// Stand-in for the rewarded-video ad-mediation SDK, behind the narrow
// interface a device build implements. Calls return at once; events arrive
// later on the stand-in's own thread, to the handlers subscribed by event
// name. A video is ready once the SDK is initialised, unless a test says
// otherwise; showing one plays it to its reward at once. Nothing is shown and
// nothing is paid.
//
// Any thread may call. Once `Unsubscribe` returns, its handler is neither
// running nor called again, so a handler may use what its subscriber owns.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Vendors {

struct AdPlacement {
  std::string name;
  std::string rewardName;
  int rewardAmount = 0;
};

// What an event carries; each event fills what it has.
struct AdEvent {
  std::string adInfo;
  std::optional<int> errorCode;
  std::string errorDescription;
  std::optional<AdPlacement> placement;
  std::string instanceId;
  std::optional<bool> available;
  std::optional<int> credits;
  std::optional<int> totalCredits;
  std::string impression;      // text form of an impression
  std::string impressionData;  // its full data
};

class AdMediation {
 public:
  using Handler = std::function<void(const AdEvent&)>;
  static constexpr std::string_view kRewardedVideo = "REWARDED_VIDEO";

  // The running Application's stand-in, made on first use. Main thread.
  static AdMediation& Current();

  // The SDK's calls.
  void ValidateIntegration();
  void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
  void SetMetaData(const std::string& key, const std::string& value);
  void OnApplicationPause(bool paused);
  void LaunchTestSuite();
  bool IsRewardedVideoAvailable() const;
  void ShowRewardedVideo();

  uint64_t Subscribe(std::string event, Handler handler);
  void Unsubscribe(uint64_t token);

  // For tests and tools.
  void SetVideoReady(bool ready);
  // Raises `event` later on the stand-in's thread.
  void Raise(std::string event, AdEvent args = {});
  size_t HandlerCount() const;
  std::vector<std::string> Journal() const;
  void WaitIdle();

  struct State;
  explicit AdMediation(State* state) : state_(state) {}

 private:
  State* state_;
};

}  // namespace Engine::Vendors

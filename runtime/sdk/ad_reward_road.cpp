/*
 * Carries reward and click events from the ad SDK's threads to the attached channel, or counts
 * them until there is one. The subscribed handlers and the main-thread functions meet in one
 * State, under its mutex. Open starts the flow; Attach sets the receiver, HandWaiting empties the
 * counts into it, and Detach clears it.
 */
#include "runtime/sdk/ad_reward_road.h"

#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/vendors/ad_mediation.h"
#include "runtime/sdk/sdk_channel.h"

namespace AdRewardRoad {

namespace {

using Engine::Vendors::AdEvent;

// Shared with the SDK's handlers, which outlive nothing they do not hold.
struct State {
  std::mutex mutex;
  Engine::Ref<SdkChannel> channel;
  int waitingRewards = 0;
  int waitingClicks = 0;

  // The channel test and the queuing or counting share one lock, so an event cannot fall between
  // the test and a concurrent Attach or Detach.
  void Hand(SdkChannel::Callback which, int& waiting) {
    std::lock_guard lock(mutex);
    if (channel)
      channel->Queue(which);
    else
      ++waiting;
  }
};

struct Slot {
  std::shared_ptr<State> state = std::make_shared<State>();
  bool open = false;
};

}  // namespace

void Open() {
  Slot& slot = Engine::Statics::Get<Slot>();
  if (slot.open) return;
  slot.open = true;
  Engine::Vendors::AdMediation& ads = Engine::Vendors::AdMediation::Current();
  std::shared_ptr<State> state = slot.state;
  // The subscriptions end with the SDK itself, at the end of the Application.
  ads.Subscribe("RewardedVideoAdRewardedEvent", [state](const AdEvent& e) {
    Engine::Log::Info(fmt::format("IronSource reward amount: {}", e.placement ? e.placement->rewardAmount : 0));
    Engine::Log::Info("IronSource 播放奖励广告完成获取奖励事件");
    state->Hand(SdkChannel::kOnAwardsVideoGetCallback, state->waitingRewards);
  });
  ads.Subscribe("RewardedVideoAdClickedEvent", [state](const AdEvent& e) {
    Engine::Log::Info("IronSource rewarded video clicked: " + (e.placement ? e.placement->rewardName : std::string()));
    state->Hand(SdkChannel::kOnAwardsVideosClick, state->waitingClicks);
  });
}

bool IsOpen() { return Engine::Statics::Get<Slot>().open; }

void Attach(const Engine::Ref<SdkChannel>& channel) {
  State& s = *Engine::Statics::Get<Slot>().state;
  std::lock_guard lock(s.mutex);
  s.channel = channel;
}

void HandWaiting() {
  State& s = *Engine::Statics::Get<Slot>().state;
  std::lock_guard lock(s.mutex);
  // Without a channel the counts stay as they are for a later call.
  if (!s.channel) return;
  // Only counts are kept, not the order between the two kinds: a waiting click, reward, click is
  // queued as reward, click, click.
  for (; s.waitingRewards > 0; --s.waitingRewards) s.channel->Queue(SdkChannel::kOnAwardsVideoGetCallback);
  for (; s.waitingClicks > 0; --s.waitingClicks) s.channel->Queue(SdkChannel::kOnAwardsVideosClick);
}

void Detach(const SdkChannel* channel) {
  if (!Engine::Statics::Current()) return;
  State& s = *Engine::Statics::Get<Slot>().state;
  std::lock_guard lock(s.mutex);
  // A newer facade may have attached already; the comparison keeps an older one's late Detach from
  // cutting it off.
  if (s.channel.Get() == channel) s.channel = nullptr;
}

}  // namespace AdRewardRoad

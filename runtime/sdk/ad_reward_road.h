#pragma once
// The one road of rewarded-video grants and clicks from the ad SDK to the SDK
// facade, for the whole process. The ad component opens it when it first
// starts; from then on it listens to the SDK's reward and click events, once
// however many ad components there are, and hands each to the facade that
// exists when it arrives. A grant that finds no facade waits for the next one.
// So a reward reaches the scripts exactly once, whatever ad components or
// facades come and go.
//
// Threads: the functions below on the main thread; the SDK's handlers on the
// SDK's own, under the road's lock.

#include "engine/base/ref.h"

class SdkChannel;

namespace AdRewardRoad {

// Subscribes the reward and click handlers to the running Application's ad
// SDK; a second call does nothing.
void Open();
bool IsOpen();
// The facade's channel receives the grants from now on.
void Attach(const Engine::Ref<SdkChannel>& channel);
// Queues in the attached channel the grants that arrived while no facade
// existed; the facade calls it each frame before it runs its queue, so the
// callback fields that the scripts set meanwhile hear them.
void HandWaiting();
// The channel receives nothing more (a facade that ends).
void Detach(const SdkChannel* channel);

}  // namespace AdRewardRoad

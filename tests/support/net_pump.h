#pragma once
// Runs main-thread completions of a NetContext until a condition holds. Each
// round runs what has arrived, then waits for the pool threads to post more.
// Bounded by rounds, never by asserting a time: a failing condition ends the
// loop after `rounds` rounds of at most `wait` each.

#include <chrono>
#include <functional>

#include "engine/base/dispatch.h"
#include "engine/net/net_context.h"

namespace Tests {

inline bool PumpUntil(Engine::NetContext& net, const std::function<bool()>& done, int rounds = 20000,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(5)) {
  for (int i = 0; i < rounds; ++i) {
    net.MainQueue().RunPending();
    if (done()) return true;
    net.WaitForMainWork(wait);
  }
  net.MainQueue().RunPending();
  return done();
}

// Runs whatever is pending, then a few more rounds, so late completions land.
inline void Drain(Engine::NetContext& net, int rounds = 20) {
  for (int i = 0; i < rounds; ++i) {
    net.MainQueue().RunPending();
    net.WaitForMainWork(std::chrono::milliseconds(2));
  }
  net.MainQueue().RunPending();
}

}  // namespace Tests

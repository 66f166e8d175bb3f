#pragma once
// Game and real time of one Application. The clock is injected: the player
// feeds it the wall clock or a fixed frame time, tests step it by hand.

#include <cstdint>

namespace Engine {

struct Clock {
  double time = 0;  // game time: scaled, stops at time scale 0
  double deltaTime = 0;
  double unscaledTime = 0;
  double unscaledDeltaTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double fixedDeltaTime = 0.02;
  double timeScale = 1;
  int64_t frameCount = 0;
  double fixedAccumulator = 0;
};

}  // namespace Engine

#pragma once
// A frame-rate sampler: every half second of game time it folds the real
// frame rate of the frames since the last sample into a running average and
// keeps a minimum and a maximum that ignore outliers (a sample outside half
// to one and a half times the average). Frames while the game is paused
// (time scale 0) are not counted.

#include "engine/scene/routine.h"
#include "runtime/core/singleton.h"

namespace Drask::Utils {

class FPS : public SingletonComponent<FPS> {
 public:
  static void Describe(Engine::Class<FPS, SingletonComponent<FPS>>& type);

  // Back to the starting figures; the running accumulation goes on.
  void Clear();

  float avg = 50;
  int minimum = 60;
  int maximum = 0;

 protected:
  void Start() override;
  void Update() override;

 private:
  static Engine::Routine Sample(Engine::Handle<FPS> self);
  void Fold();

  float accum_ = 0;
  int frames_ = 0;
};

}  // namespace Drask::Utils

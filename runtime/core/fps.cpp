/*
 * Measures the frame rate in two stages that share a sum and a frame count: Update adds each
 * frame's rate, and the routine begun by Start has Fold turn them into one sample and reset both.
 */
#include "runtime/core/fps.h"

#include <cmath>

#include "engine/scene/application.h"

namespace Drask::Utils {

void FPS::Describe(Engine::Class<FPS, SingletonComponent<FPS>>& type) {
  type.Field<&FPS::avg>("avg");
  type.Field<&FPS::minimum>("minimum");
  type.Field<&FPS::maximum>("maximum");
  type.Method<&FPS::Clear>("Clear");
  type.Property<&SingletonComponent<FPS>::Inst>("Inst");
}

void FPS::Clear() {
  avg = 50;
  minimum = 60;
  maximum = 0;
}

void FPS::Start() {
  Clear();
  StartRoutine(Sample(Engine::Handle<FPS>(this)));
}

void FPS::Update() {
  const Engine::Clock& clock = Engine::Application::Current().clock();
  if (clock.deltaTime <= 0) return;
  // Dividing the scale by the scaled step gives the real rate: scale 2 and step 0.04 give 50.
  accum_ += static_cast<float>(clock.timeScale / clock.deltaTime);
  frames_ += 1;
}

void FPS::Fold() {
  if (frames_ == 0) return;
  const float fps = accum_ / static_cast<float>(frames_);
  accum_ = 0;
  frames_ = 0;
  // Both limits use the average from before this sample, so avg must change last. After Clear, a
  // sample of 40 sets minimum and maximum to 40 and avg to 45.
  if (fps > avg * 0.5f && fps < static_cast<float>(minimum)) minimum = static_cast<int>(std::floor(fps + 0.5f));
  if (fps < avg * 1.5f && fps > static_cast<float>(maximum)) maximum = static_cast<int>(std::floor(fps + 0.5f));
  avg = (fps + avg) / 2;
}

Engine::Routine FPS::Sample(Engine::Handle<FPS> self) {
  const Engine::WaitForSeconds halfSecond(0.5f);
  while (FPS* fps = self.Get()) {
    fps->Fold();
    co_yield halfSecond;
  }
}

}  // namespace Drask::Utils

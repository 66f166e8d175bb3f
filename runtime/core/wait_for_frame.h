#pragma once
// A wait of a number of frames, handed to the loop as a nested routine.
// Yielded in frame F, `WaitForFrame(3)` lets the routine go on in frame F + 3;
// the same object can be yielded again.

#include "engine/scene/routine.h"

namespace Fenwrit {

class WaitForFrame : public Engine::Enumerator {
 public:
  explicit WaitForFrame(int frameCount = 0) : waitFrameCount_(frameCount) {}
  static void Describe(Engine::Class<WaitForFrame, Engine::Enumerator>& type);

  bool MoveNext() override;
  Engine::Wait Current() const override { return {}; }
  void Reset() override { stopFrameCount_ = -1; }

 private:
  int waitFrameCount_;
  int stopFrameCount_ = -1;
};

}  // namespace Fenwrit

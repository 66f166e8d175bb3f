/*
 * Counts frames by comparing the clock with a stop frame fixed at the first step.
 */
#include "runtime/core/wait_for_frame.h"

#include "engine/scene/application.h"

namespace Fenwrit {

void WaitForFrame::Describe(Engine::Class<WaitForFrame, Engine::Enumerator>& type) { type.Constructor<int>(); }

bool WaitForFrame::MoveNext() {
  const auto frame = static_cast<int>(Engine::Application::Current().clock().frameCount);
  // Stepped first in frame 10 with 3, it stops at 13; -1 then rearms it.
  if (stopFrameCount_ < 0) stopFrameCount_ = frame + waitFrameCount_;
  const int stop = stopFrameCount_;
  if (frame >= stop) stopFrameCount_ = -1;
  return frame < stop;
}

}  // namespace Fenwrit

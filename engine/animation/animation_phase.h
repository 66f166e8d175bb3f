#pragma once
// The frame's animation phase: every player of this folder that is active
// and enabled takes one step there, after the routines and beside the tweens.

#include "engine/scene/component.h"

namespace Engine {

class Animated {
 public:
  virtual ~Animated() = default;
  // Scaled and unscaled seconds since the last frame; each player picks its clock.
  virtual void AnimationStep(float deltaTime, float unscaledDeltaTime) = 0;
};

// Adds a player to the phase of the current Application; it leaves when destroyed.
void JoinAnimationPhase(Component* player);

}  // namespace Engine

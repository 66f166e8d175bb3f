#pragma once
// The animation-state player: one state a clip, played by name or by clip
// with no fade, one playing at a time, each with an end callback.
//
// A state's `OnEnd` runs when its time reaches the clip's end, once per
// play for a clip that does not loop (the state then holds the end pose and
// stays playing) and at every lap for one that loops. Playing a state starts
// it from its beginning and clears its `OnEnd`; callers set it afterwards.

#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_phase.h"
#include "engine/reflect/class.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"

namespace Engine {

class ClipStatePlayer;

class ClipState : public Object {
 public:
  static void Describe(Class<ClipState, Object>& type);
  const std::string& name() const { return name_; }
  AnimationClip* clip() const { return sampler_.clip(); }
  float length() const { return clip() ? clip()->length() : 0; }
  bool isPlaying() const { return playing_; }
  float normalizedTime() const;
  void SetNormalizedTime(float t) { time = t * length(); }

  float time = 0;
  float speed = 1;
  Delegate<void()> OnEnd;

 private:
  friend class ClipStatePlayer;
  std::string name_;
  ClipSampler sampler_;
  bool playing_ = false;
  bool ended_ = false;
};

class ClipStatePlayer : public Component, public Animated {
 public:
  static void Describe(Class<ClipStatePlayer, Component>& type);

  // The clip's state, registered on first use under the clip's name.
  ClipState* GetOrCreateState(AnimationClip* clip);
  ClipState* TryGetState(const std::string& name) const;
  ClipState* PlayClip(AnimationClip* clip);
  // A missing name is a KeyNotFoundError.
  ClipState* Play(const std::string& name);
  void Stop();
  bool isPlaying() const;
  ClipState* current() const { return current_.Get(); }
  int stateCount() const { return static_cast<int>(states_.size()); }

  void AnimationStep(float deltaTime, float unscaledDeltaTime) override;

  std::vector<Ref<AnimationClip>> clips;  // registered when the player wakes
  bool unscaledTime = false;

 protected:
  void Awake() override;

 private:
  ClipState* Begin(ClipState* s);
  std::vector<Ref<ClipState>> states_;
  Ref<ClipState> current_;
};

}  // namespace Engine

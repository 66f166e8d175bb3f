#pragma once
// The legacy animation player: named states over clips, each with its own
// time, speed and wrap mode; playing one stops the others. States advance by
// the scaled frame time in the animation phase and write their clip's pose
// to the object; `Sample` writes the pose of the states' current times now,
// which is how a caller with a clock of its own drives the player.
//
// Wrap modes: Default and Once stop the state at its end (the end pose is
// written, then its time goes back to 0); Loop repeats; PingPong bounces;
// ClampForever holds the end pose and keeps playing.

#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_phase.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

class Animation;

class AnimationState : public Object {
 public:
  static void Describe(Class<AnimationState, Object>& type);
  const std::string& name() const { return name_; }
  AnimationClip* clip() const { return sampler_.clip(); }
  float length() const { return clip() ? clip()->length() : 0; }
  float time = 0;
  float speed = 1;
  float weight = 1;
  bool enabled = false;  // playing
  int wrapMode = static_cast<int>(WrapMode::Default);
  float normalizedTime() const;
  void SetNormalizedTime(float t) { time = t * length(); }

 private:
  friend class Animation;
  std::string name_;
  ClipSampler sampler_;
};

class Animation : public Component, public Animated {
 public:
  static void Describe(Class<Animation, Component>& type);

  // Plays the default clip, or the named state; false when there is none.
  bool Play();
  bool PlayNamed(const std::string& name);
  void Stop();
  void StopNamed(const std::string& name);
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  void Rewind();
  void Sample();
  void AddClip(AnimationClip* clip, const std::string& name);
  void RemoveClip(const std::string& name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  // The state of that name, or none.
  AnimationState* GetState(const std::string& name) const;
  const std::vector<Ref<AnimationState>>& states() const { return states_; }

  void AnimationStep(float deltaTime, float unscaledDeltaTime) override;

  Ref<AnimationClip> clip;  // the default clip
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = true;
  int wrapMode = static_cast<int>(WrapMode::Default);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void BuildStates();
  bool Advance(AnimationState& s, float dt);
  std::vector<Ref<AnimationState>> states_;
  bool built_ = false;
};

}  // namespace Engine

#pragma once
// Players over the engine's animation components.
//
// `SkeletonAnimManager` wraps the skeleton of a world character: plays by
// name (track 0 through the skeleton, or a given track of its animation
// state), stops a track by mixing to the empty animation, reads the setup
// pose's bounds when created, and drives the outline that a `MeshRedraw`
// child draws ("_OutlineColor", "_OutlineWidth" through a property block).
// `Drask::SkeletonPlayer` is the smaller wrapper that plays on track 0.
//
// A play with a callback subscribes a one-shot handler to the state's
// completion event: it fires at the first completion after the play (with a
// looping animation, the end of the first lap), unsubscribes itself and calls
// the callback with the track entry. A later play with a callback takes the
// handler field over, but an earlier handler still fires once and leaves.
//
// `AnimationRealPlay` and `ParticleSystemRealPlay` run a legacy animation
// player and a particle system on their own clock, by default the unscaled
// one, so they keep moving while the game's time scale is 0.

#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/animation/skeleton.h"
#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/graphics/material.h"
#include "engine/graphics/particle_system.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"

// A callback for the completion of one play, and its subscription.
struct SkeletonCompletion {
  using Callback = Engine::Delegate<void(Engine::SkeletonTrack*)>;
  Callback callback;
  Engine::Connection connection;

  // Subscribes a new one-shot handler; `slot` holds it until it fires or a later play replaces it.
  static void Subscribe(Engine::SkeletonAnimationState& state, const Callback& callback,
                        std::shared_ptr<SkeletonCompletion>& slot, Engine::Handle<Engine::Component> owner);
};

class SkeletonAnimManager : public Engine::Component {
 public:
  static void Describe(Engine::Class<SkeletonAnimManager, Engine::Component>& type);
  using Callback = SkeletonCompletion::Callback;

  Engine::Color strokeColor() const { return _strokeColor; }
  void SetStrokeColorProperty(const Engine::Color& color);
  float strokeSize() const { return _strokeSize; }
  void SetStrokeSizeProperty(float size);
  void SetStrokeColor(const Engine::Color& color);
  void SetStrokeSize(float width);
  std::string AnimationName() const;
  void SetAnimationName(const std::string& name);
  bool AnimationLoop() const;
  void SetAnimationLoop(bool loop);

  void PlayAnim(const std::string& animName, bool loop);
  void PlayAnimCall(const std::string& animName, bool loop, const Callback& func);
  void PlayAnimLoopCall(const std::string& animName, const Callback& func) { PlayAnimCall(animName, true, func); }
  void PlayAnimOnTrack(int trackIndex, const std::string& animName, bool loop);
  void PlayAnimOnTrackCall(int trackIndex, const std::string& animName, bool loop, const Callback& func);
  void StopAnim(int trackIndex, float mixDuration);

  Engine::Handle<Engine::Skeleton> skeletonAnimation;
  Engine::Handle<Engine::MeshRedraw> renderExistingMesh;
  Engine::Vector2 skeletonAnchor{0, 0};
  Engine::Vector3 skeletonScale{1, 1, 1};
  Engine::Rect skeletonBoneRect{0, 0, 0, 0};  // whole numbers

 protected:
  void Awake() override;

 private:
  void Subscribe(const Callback& func);

  Engine::Color _strokeColor{0, 0, 0, 1};
  float _strokeSize = 3;
  std::shared_ptr<SkeletonCompletion> AnimationStateComplete;
  Engine::Handle<Engine::Renderer> _outLineMeshRenderer;
  Engine::Ref<Engine::MaterialPropertyBlock> _materialPropertyBlock;
};

namespace Drask {

class SkeletonPlayer : public Engine::Component {
 public:
  static void Describe(Engine::Class<SkeletonPlayer, Engine::Component>& type);
  using Callback = SkeletonCompletion::Callback;

  void PlayAnim(const std::string& animationName, bool loop);
  void PlayAnimCall(const std::string& animName, bool loop, const Callback& func);
  void PlayAnimOnceCall(const std::string& animName, const Callback& func) { PlayAnimCall(animName, false, func); }

  Engine::Handle<Engine::Skeleton> Target;

 protected:
  void Awake() override;

 private:
  std::shared_ptr<SkeletonCompletion> _animationStateComplete;
  Engine::Ref<Engine::SkeletonAnimationState> _animationState;
};

}  // namespace Drask

class AnimationRealPlay : public Engine::Component {
 public:
  static void Describe(Engine::Class<AnimationRealPlay, Engine::Component>& type);
  void Play();
  void PlayNamed(const std::string& animationName);

  bool unScaledTime = true;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Handle<Engine::Animation> _animation;
  float _time = 0;  // seconds, shared by every playing state
};

class ParticleSystemRealPlay : public Engine::Component {
 public:
  static void Describe(Engine::Class<ParticleSystemRealPlay, Engine::Component>& type);
  bool unScaledTime = true;
  bool withChildren = true;
  bool restart = false;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Handle<Engine::ParticleSystem> _particleSystem;
};

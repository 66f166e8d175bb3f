#pragma once
// The animator: named states on layers, each state playing one clip, as a
// controller describes them. Every layer plays its current state; later
// layers write over earlier ones. `Play` starts a state by name on a layer
// (-1: the first layer that has it); an unknown name logs a warning and
// changes nothing.
//
// A controller file (".controller") is JSON:
//   {"clips": {"Idle": {...clip...}, "Run": {"asset": "Anims/Run.anim"}},
//    "layers": [{"name": "Base", "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "Idle", "speed": 1}]}]}
// Clips are written inline or named as assets. An override controller plays
// its base controller's states with some clips replaced by name.

#include <map>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_phase.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

struct AnimatorStateSetup {
  std::string name;
  Ref<AnimationClip> clip;
  float speed = 1;
};

struct AnimatorLayerSetup {
  std::string name;
  std::string defaultState;
  std::vector<AnimatorStateSetup> states;
};

class RuntimeAnimatorController : public Asset {
 public:
  static void Describe(Class<RuntimeAnimatorController, Asset>& type);
  static Ref<RuntimeAnimatorController> Parse(const std::string& json, const std::string& fileName);

  virtual const std::vector<AnimatorLayerSetup>& layers() const { return layers_; }
  // The clip a state plays: its own, unless an override replaces it.
  virtual AnimationClip* ClipFor(const AnimatorStateSetup& state) const { return state.clip.Get(); }
  std::vector<Ref<AnimationClip>> animationClips() const;
  // Adds a state (and its layer when new); for scripts and tests that build controllers.
  void AddState(const std::string& layer, const std::string& state, AnimationClip* clip);

 protected:
  std::vector<AnimatorLayerSetup> layers_;
};

class AnimatorOverrideController : public RuntimeAnimatorController {
 public:
  static void Describe(Class<AnimatorOverrideController, RuntimeAnimatorController>& type);
  static Ref<AnimatorOverrideController> Make(RuntimeAnimatorController* base);

  RuntimeAnimatorController* runtimeAnimatorController() const { return base_.Get(); }
  void SetRuntimeAnimatorController(RuntimeAnimatorController* base) { base_ = Ref<RuntimeAnimatorController>(base); }
  // Replaces the clip of that name (the original clip's name) wherever the base plays it; none removes it.
  void SetOverride(const std::string& clipName, AnimationClip* clip);
  AnimationClip* GetOverride(const std::string& clipName) const;
  int overridesCount() const { return static_cast<int>(overrides_.size()); }

  const std::vector<AnimatorLayerSetup>& layers() const override;
  AnimationClip* ClipFor(const AnimatorStateSetup& state) const override;

 private:
  Ref<RuntimeAnimatorController> base_;
  std::map<std::string, Ref<AnimationClip>> overrides_;
};

class AnimatorStateInfo : public Object {
 public:
  static void Describe(Class<AnimatorStateInfo, Object>& type);
  bool IsName(const std::string& n) const { return n == name; }
  std::string name;
  float normalizedTime = 0;
  float length = 0;
  float speed = 1;
  bool loop = false;
};

class Animator : public Component, public Animated {
 public:
  static void Describe(Class<Animator, Component>& type);

  RuntimeAnimatorController* runtimeAnimatorController() const { return controller_.Get(); }
  void SetRuntimeAnimatorController(RuntimeAnimatorController* c);

  void Play(const std::string& state, int layer = -1, float normalizedTime = 0);
  bool HasState(int layer, const std::string& state) const;
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  // The layer's current state, or an info with an empty name.
  Ref<AnimatorStateInfo> GetCurrentAnimatorStateInfo(int layer) const;
  // Advances every layer by `seconds` now and writes the pose.
  void StepBy(float seconds);
  void Rebind();

  void AnimationStep(float deltaTime, float unscaledDeltaTime) override;

  float speed = 1;
  int updateMode = 0;  // 0 scaled time, 2 unscaled time

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  // A layer's current state goes by number: the controller may grow meanwhile.
  struct LayerPlay {
    int state = -1;
    ClipSampler sampler;
    float time = 0;
  };
  const AnimatorStateSetup* StateOf(size_t layer) const;
  void Begin(size_t layer, size_t state, float normalizedTime);
  Ref<RuntimeAnimatorController> controller_;
  std::vector<LayerPlay> plays_;
};

}  // namespace Engine

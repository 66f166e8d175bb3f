/*
 * Reads animator controllers and plays their states on a scene object. A controller is layers of
 * named states; an override controller passes its base's layers through and swaps clips in
 * ClipFor, so the Animator asks ClipFor for a clip and does not read it from the state. Begin puts
 * a layer into a state and binds its sampler. StepBy then moves each layer's time on, writes the
 * pose and raises events, either from the animation phase or when called directly.
 */
#include "engine/animation/animator.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/animation/asset_json.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_object.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

using AnimationAssets::Bad;

}  // namespace

// ---- controllers

void RuntimeAnimatorController::Describe(Class<RuntimeAnimatorController, Asset>& type) {
  type.Property<&RuntimeAnimatorController::animationClips>("animationClips");
  type.Method<&RuntimeAnimatorController::AddState>("AddState");
  type.Factory<&MakeForScripts<RuntimeAnimatorController>>();
}

// Asks the virtual ClipFor, so an override controller lists its replacements. States without a
// clip are left out, and a clip played by two states is listed twice.
std::vector<Ref<AnimationClip>> RuntimeAnimatorController::animationClips() const {
  std::vector<Ref<AnimationClip>> out;
  for (const AnimatorLayerSetup& l : layers())
    for (const AnimatorStateSetup& s : l.states)
      if (AnimationClip* c = ClipFor(s)) out.emplace_back(c);
  return out;
}

void RuntimeAnimatorController::AddState(const std::string& layer, const std::string& state, AnimationClip* clip) {
  AnimatorLayerSetup* target = nullptr;
  for (AnimatorLayerSetup& l : layers_)
    if (l.name == layer) target = &l;
  if (!target) {
    // The state that creates a layer also becomes its default.
    layers_.push_back(AnimatorLayerSetup{layer, state, {}});
    // Taken after push_back, which may have moved the layers.
    target = &layers_.back();
  }
  target->states.push_back(AnimatorStateSetup{state, Ref<AnimationClip>(clip), 1});
}

// Clips are read first, into a map by name, so that states can refer to them; states naming the
// same clip share one object.
Ref<RuntimeAnimatorController> RuntimeAnimatorController::Parse(const std::string& text, const std::string& file) {
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) Bad(file, "controller", "expected a JSON object");
  std::map<std::string, Ref<AnimationClip>> clips;
  if (doc.contains("clips")) {
    if (!doc["clips"].is_object()) Bad(file, "clips", "expected an object of clips by name");
    for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) {
      const std::string place = "clips." + it.key();
      Ref<AnimationClip> clip;
      // An object with an "asset" key refers to a clip kept elsewhere; anything else is read as a
      // clip written inline.
      if (it.value().is_object() && it.value().contains("asset")) {
        if (!SceneLoader::Assets()) Bad(file, place, "assets cannot be referenced here");
        const Value v = SceneLoader::Assets()(it.value()["asset"].get<std::string>(), &TypeOf<AnimationClip>());
        // The cast gives null both for no object and for an asset of another type, so the one
        // check below covers both.
        clip = Ref<AnimationClip>(dynamic_cast<AnimationClip*>(v.AsObject()));
        if (!clip) Bad(file, place, "the asset is no animation clip");
      } else {
        // The inline clip goes back to text so the clip parser can be reused. Its errors then
        // carry a name such as "hero.controller: clips.Idle".
        clip = AnimationClip::Parse(it.value().dump(), file + ": " + place);
        // An inline clip has no file to be named after, and overrides find clips by name.
        clip->SetName(it.key());
      }
      clips[it.key()] = clip;
    }
  }
  Ref<RuntimeAnimatorController> c = New<RuntimeAnimatorController>();
  if (!doc.contains("layers") || !doc["layers"].is_array()) Bad(file, "layers", "expected a list of layers");
  const Json& layers = doc["layers"];
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string place = "layers[" + std::to_string(i) + "]";
    const Json& l = layers[i];
    if (!l.is_object() || !l.value("states", Json()).is_array()) Bad(file, place, "expected \"states\"");
    // A layer without a name is called after its index, so the first is "Layer 0".
    AnimatorLayerSetup layer{l.value("name", "Layer " + std::to_string(i)), l.value("defaultState", std::string()), {}};
    for (size_t k = 0; k < l["states"].size(); ++k) {
      const Json& s = l["states"][k];
      const std::string sp = place + ".states[" + std::to_string(k) + "]";
      if (!s.is_object() || !s.value("name", Json()).is_string()) Bad(file, sp, "expected \"name\"");
      AnimatorStateSetup state{s["name"].get<std::string>(), nullptr, s.value("speed", 1.0f)};
      const std::string clipName = s.value("clip", std::string());
      // A state may leave out its clip and then plays nothing, but a name that is not among the
      // clips is an error.
      if (!clipName.empty()) {
        auto found = clips.find(clipName);
        if (found == clips.end()) Bad(file, sp, "no clip named " + clipName);
        state.clip = found->second;
      }
      layer.states.push_back(std::move(state));
    }
    // Without a given default the first state is used. A given name is not checked here; if no
    // state has it, Rebind leaves the layer without a current state.
    if (layer.defaultState.empty() && !layer.states.empty()) layer.defaultState = layer.states.front().name;
    c->layers_.push_back(std::move(layer));
  }
  return c;
}

void AnimatorOverrideController::Describe(Class<AnimatorOverrideController, RuntimeAnimatorController>& type) {
  // The base defaults to null, so a script may create the controller first and set its base later.
  type.Factory<&AnimatorOverrideController::Make>().Defaults(static_cast<RuntimeAnimatorController*>(nullptr));
  type.Property<&AnimatorOverrideController::runtimeAnimatorController,
                &AnimatorOverrideController::SetRuntimeAnimatorController>("runtimeAnimatorController",
                                                                           kScripted | kStored);
  type.Method<&AnimatorOverrideController::SetOverride>("SetOverride");
  type.Method<&AnimatorOverrideController::GetOverride>("GetOverride");
  type.Property<&AnimatorOverrideController::overridesCount>("overridesCount");
}

Ref<AnimatorOverrideController> AnimatorOverrideController::Make(RuntimeAnimatorController* base) {
  Ref<AnimatorOverrideController> c = MakeForScripts<AnimatorOverrideController>();
  c->base_ = Ref<RuntimeAnimatorController>(base);
  return c;
}

void AnimatorOverrideController::SetOverride(const std::string& clipName, AnimationClip* clip) {
  if (clip)
    overrides_[clipName] = Ref<AnimationClip>(clip);
  else
    overrides_.erase(clipName);
}

AnimationClip* AnimatorOverrideController::GetOverride(const std::string& clipName) const {
  auto it = overrides_.find(clipName);
  return it == overrides_.end() ? nullptr : it->second.Get();
}

// With a base, this controller's own layers_ are not consulted; they serve only while there is no
// base.
const std::vector<AnimatorLayerSetup>& AnimatorOverrideController::layers() const {
  return base_ ? base_->layers() : layers_;
}

// The base is asked first and may itself be an override controller, so replacements chain. If the
// base turns "Run" into "Jog", an override here has to be keyed "Jog" to take effect. Without a
// match the base's clip is kept.
AnimationClip* AnimatorOverrideController::ClipFor(const AnimatorStateSetup& state) const {
  AnimationClip* original = base_ ? base_->ClipFor(state) : state.clip.Get();
  if (original)
    if (AnimationClip* replaced = GetOverride(original->clipName())) return replaced;
  return original;
}

// ---- the animator

void AnimatorStateInfo::Describe(Class<AnimatorStateInfo, Object>& type) {
  // The fields are read-only to scripts because the info is a snapshot: changing it would not
  // reach the animator.
  type.Method<&AnimatorStateInfo::IsName>("IsName");
  type.Field<&AnimatorStateInfo::name>("name", kScripted | kReadOnly);
  type.Field<&AnimatorStateInfo::normalizedTime>("normalizedTime", kScripted | kReadOnly);
  type.Field<&AnimatorStateInfo::length>("length", kScripted | kReadOnly);
  type.Field<&AnimatorStateInfo::speed>("speed", kScripted | kReadOnly);
  type.Field<&AnimatorStateInfo::loop>("loop", kScripted | kReadOnly);
}

void Animator::Describe(Class<Animator, Component>& type) {
  type.Property<&Animator::runtimeAnimatorController, &Animator::SetRuntimeAnimatorController>(
      "runtimeAnimatorController", kScripted | kStored);
  type.Field<&Animator::speed>("speed");
  type.Field<&Animator::updateMode>("updateMode");
  type.Method<&Animator::Play>("Play").Defaults(-1, 0.0f);
  type.Method<&Animator::HasState>("HasState");
  type.Property<&Animator::layerCount>("layerCount");
  type.Method<&Animator::GetLayerName>("GetLayerName");
  type.Method<&Animator::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo");
  // Scripts see StepBy under the name "Update".
  type.Method<&Animator::StepBy>("Update");
  type.Method<&Animator::Rebind>("Rebind");
}

// Joins the phase once. Being disabled needs no leaving, as the phase skips inactive players.
void Animator::Awake() { JoinAnimationPhase(this); }

void Animator::OnEnable() {
  // Only when nothing has been started: an animator that is disabled and enabled again goes on
  // from where it stopped.
  if (plays_.empty()) Rebind();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* c) {
  controller_ = Ref<RuntimeAnimatorController>(c);
  // The stored state numbers belong to the old controller. If the animator is not active now, the
  // empty list makes OnEnable call Rebind later.
  plays_.clear();
  if (sceneObject() && IsActiveAndEnabled()) Rebind();
}

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers().size()) : 0; }

std::string Animator::GetLayerName(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return controller_->layers()[static_cast<size_t>(layer)].name;
}

bool Animator::HasState(int layer, const std::string& state) const {
  if (layer < 0 || layer >= layerCount()) return false;
  for (const AnimatorStateSetup& s : controller_->layers()[static_cast<size_t>(layer)].states)
    if (s.name == state) return true;
  return false;
}

// Every layer back to its default state, from its start.
void Animator::Rebind() {
  plays_.clear();
  if (!controller_) return;
  const auto& layers = controller_->layers();
  // Each layer starts afresh with state -1, which StateOf reports as no state, until Begin is
  // called for it.
  plays_.resize(layers.size());
  for (size_t i = 0; i < layers.size(); ++i)
    for (size_t k = 0; k < layers[i].states.size(); ++k)
      if (layers[i].states[k].name == layers[i].defaultState) {
        Begin(i, k, 0);
        // Among states with the same name the first one is taken, as in Play.
        break;
      }
}

// Checks the stored numbers against the controller's present layers on each call, since those may
// have changed since Begin. Null means the layer has nothing to play.
const AnimatorStateSetup* Animator::StateOf(size_t layer) const {
  if (!controller_ || layer >= plays_.size() || plays_[layer].state < 0) return nullptr;
  const auto& layers = controller_->layers();
  if (layer >= layers.size() || static_cast<size_t>(plays_[layer].state) >= layers[layer].states.size()) return nullptr;
  return &layers[layer].states[static_cast<size_t>(plays_[layer].state)];
}

// Starts a state and writes its first pose at once, without waiting for a step. No events are
// raised here; one at time 0 is left to the next StepBy. The caller must pass a valid layer and
// state.
void Animator::Begin(size_t layer, size_t state, float normalizedTime) {
  LayerPlay& p = plays_[layer];
  p.state = static_cast<int>(state);
  // May be null: the sampler is then bound to nothing and Apply has no effect.
  AnimationClip* clip = controller_->ClipFor(controller_->layers()[layer].states[state]);
  p.sampler.Bind(clip, sceneObject());
  const float length = clip ? clip->length() : 0;
  // Turns a fraction of the clip into seconds: 0.25 of a 2 second clip starts at 0.5. A value that
  // is not finite starts at 0.
  p.time = std::isfinite(normalizedTime) ? normalizedTime * length : 0;
  p.sampler.Apply(WrapTime(p.time, length, clip ? clip->wrapMode : 0));
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  if (!controller_) {
    Log::Warningf("Animator.Play: {} has no controller", sceneObject()->name());
    return;
  }
  // The counts differ when nothing has been started yet or when layers were added since. Rebind
  // puts all layers back to their defaults before the wanted state begins.
  if (plays_.size() != controller_->layers().size()) Rebind();
  const auto& layers = controller_->layers();
  for (size_t i = 0; i < layers.size(); ++i) {
    // Any negative layer searches all of them in order, and the first match ends the search,
    // leaving the other layers as they are.
    if (layer >= 0 && static_cast<size_t>(layer) != i) continue;
    for (size_t k = 0; k < layers[i].states.size(); ++k) {
      if (layers[i].states[k].name != state) continue;
      Begin(i, k, normalizedTime);
      return;
    }
  }
  Log::Warningf("Animator.Play: {} has no state named {} on layer {}", sceneObject()->name(), state, layer);
}

Ref<AnimatorStateInfo> Animator::GetCurrentAnimatorStateInfo(int layer) const {
  Ref<AnimatorStateInfo> info = New<AnimatorStateInfo>();
  const AnimatorStateSetup* state = layer < 0 ? nullptr : StateOf(static_cast<size_t>(layer));
  if (!state) return info;
  const LayerPlay& p = plays_[static_cast<size_t>(layer)];
  const AnimationClip* clip = p.sampler.clip();
  info->name = state->name;
  info->length = clip ? clip->length() : 0;
  // Playing time is not wrapped, so this passes 1: a looping 2 second clip at time 5 gives 2.5,
  // two full rounds and a half. A clip of length 0 gives 0.
  info->normalizedTime = info->length > 0 ? p.time / info->length : 0;
  info->speed = state->speed;
  info->loop = clip && clip->isLooping();
  return info;
}

// Handles the layers in order, each one writing its pose before raising its events, so receivers
// see the object already posed for this step.
void Animator::StepBy(float seconds) {
  if (!std::isfinite(seconds)) return;
  // An event receiver may destroy this animator, so its life is tracked from outside the members.
  Handle<Component> self(this);
  for (size_t i = 0; i < plays_.size(); ++i) {
    const AnimatorStateSetup* state = StateOf(i);
    LayerPlay& p = plays_[i];
    AnimationClip* clip = p.sampler.clip();
    if (!state || !clip) continue;
    const float length = clip->length();
    const float before = p.time;
    // Both speeds multiply: a 0.1 second step at animator speed 2 and state speed 1.5 adds 0.3.
    p.time += seconds * speed * state->speed;
    p.sampler.Apply(WrapTime(p.time, length, clip->wrapMode));
    if (length > 0 && clip->isLooping()) {
      // `a` is the old time within the current round, and `b` is the new time counted from the
      // start of that round, so b > length means the end was crossed. With length 1, going from
      // 2.9 to 3.2 gives a = 0.9 and b = 1.2: events in (0.9, 1] are raised, then those from the
      // start up to 0.2.
      const float a = std::fmod(before, length), b = a + (p.time - before);
      if (b <= length) {
        // The range leaves out its start, so a state at time 0 passes -1 to include an event at 0.
        if (!p.sampler.RaiseEvents(before == 0 ? -1 : a, b)) return;
      } else if (!p.sampler.RaiseEvents(a, length) || !p.sampler.RaiseEvents(-1, std::fmod(b, length))) {
        // False means the animated object is gone, so no further layer is touched.
        return;
      }
    } else if (!p.sampler.RaiseEvents(before == 0 ? -1 : before, std::min(p.time, length))) {
      // Outside the loop case the range is cut at the clip's end. Once the old time is past it the
      // range is empty: with length 1, going from 1.2 to 1.4 asks for (1.2, 1], so nothing is
      // raised twice.
      return;
    }
    // The object can outlive this component, so the handle is checked first, before plays_ is
    // read. A receiver may also have changed the controller and left fewer layers.
    if (!self || plays_.size() <= i) return;
  }
}

void Animator::AnimationStep(float deltaTime, float unscaledDeltaTime) {
  // Every updateMode other than 2 follows scaled time.
  StepBy(updateMode == 2 ? unscaledDeltaTime : deltaTime);
}

}  // namespace Engine

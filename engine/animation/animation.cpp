/*
 * Plays clips on a scene object through named states. The states are built once from the clip
 * fields, in Awake or at the first Play, and adding a name replaces its old state, so names stay
 * unique. Playing and stopping only change flags and times; the pose is written later by
 * AnimationStep, which moves each enabled state through Advance and raises its events, or by
 * Sample, which does neither. An event may change the states or destroy the player, so stepping
 * works on a copy of the list.
 */
#include "engine/animation/animation.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace Engine {

void AnimationState::Describe(Class<AnimationState, Object>& type) {
  type.Property<&AnimationState::name>("name");
  type.Property<&AnimationState::clip>("clip");
  type.Property<&AnimationState::length>("length");
  type.Field<&AnimationState::time>("time");
  type.Field<&AnimationState::speed>("speed");
  type.Field<&AnimationState::weight>("weight");
  type.Field<&AnimationState::enabled>("enabled");
  type.Field<&AnimationState::wrapMode>("wrapMode");
  type.Property<&AnimationState::normalizedTime, &AnimationState::SetNormalizedTime>("normalizedTime");
}

// Not wrapped: a looping 2 s clip at time 5 gives 2.5. A state without length gives 0.
float AnimationState::normalizedTime() const {
  const float l = length();
  return l > 0 ? time / l : 0;
}

void Animation::Describe(Class<Animation, Component>& type) {
  type.Field<&Animation::clip>("clip");
  type.Field<&Animation::clips>("clips", kStored);
  type.Field<&Animation::playAutomatically>("playAutomatically");
  type.Field<&Animation::wrapMode>("wrapMode");
  type.Method<&Animation::Play, &Animation::PlayNamed>("Play");
  type.Method<&Animation::Stop, &Animation::StopNamed>("Stop");
  type.Property<&Animation::isPlaying>("isPlaying");
  type.Method<&Animation::IsPlaying>("IsPlaying");
  type.Method<&Animation::Rewind>("Rewind");
  type.Method<&Animation::Sample>("Sample");
  type.Method<&Animation::AddClip>("AddClip");
  type.Method<&Animation::RemoveClip>("RemoveClip");
  type.Method<&Animation::GetClipCount>("GetClipCount");
  type.Method<&Animation::GetState>("GetState");
}

void Animation::BuildStates() {
  if (built_) return;
  built_ = true;
  std::vector<Ref<AnimationClip>> all = clips;
  // The default clip goes first, so it wins when another clip shares its name. The GetState test
  // below also keeps states added by hand before the build.
  if (clip) all.insert(all.begin(), clip);
  for (const auto& c : all)
    if (c && !GetState(c->clipName())) AddClip(c.Get(), c->clipName());
}

void Animation::Awake() {
  BuildStates();
  JoinAnimationPhase(this);
}

void Animation::OnEnable() {
  // A state still enabled from before goes on from its time, as PlayNamed does not rewind it.
  if (playAutomatically && clip) Play();
}

void Animation::AddClip(AnimationClip* c, const std::string& name) {
  if (!c) throw ArgumentError("Animation.AddClip: the clip is none");
  RemoveClip(name);
  Ref<AnimationState> s = New<AnimationState>();
  s->name_ = name;
  // The clip's own mode wins unless it is Default. The value is copied, so changing the player's
  // `wrapMode` later does not reach existing states.
  s->wrapMode = c->wrapMode != static_cast<int>(WrapMode::Default) ? c->wrapMode : wrapMode;
  s->sampler_.Bind(c, sceneObject());
  states_.push_back(s);
}

void Animation::RemoveClip(const std::string& name) {
  std::erase_if(states_, [&](const Ref<AnimationState>& s) { return s->name_ == name; });
}

AnimationState* Animation::GetState(const std::string& name) const {
  for (const auto& s : states_)
    if (s->name_ == name) return s.Get();
  return nullptr;
}

bool Animation::Play() {
  BuildStates();
  if (!clip) return false;
  return PlayNamed(clip->clipName());
}

bool Animation::PlayNamed(const std::string& name) {
  BuildStates();
  AnimationState* target = GetState(name);
  if (!target) {
    Log::Warningf("Animation.Play: {} has no state named {}", sceneObject()->name(), name);
    return false;
  }
  for (const auto& s : states_)
    if (s.Get() != target) s->enabled = false;
  // Playing a state that already runs leaves its time alone; only a stopped one starts from 0.
  if (!target->enabled) target->time = 0;
  target->enabled = true;
  return true;
}

void Animation::Stop() {
  for (const auto& s : states_) {
    s->enabled = false;
    s->time = 0;
  }
}

void Animation::StopNamed(const std::string& name) {
  if (AnimationState* s = GetState(name)) {
    s->enabled = false;
    s->time = 0;
  }
}

bool Animation::isPlaying() const {
  for (const auto& s : states_)
    if (s->enabled) return true;
  return false;
}

bool Animation::IsPlaying(const std::string& name) const {
  const AnimationState* s = GetState(name);
  return s && s->enabled;
}

void Animation::Rewind() {
  for (const auto& s : states_) s->time = 0;
}

void Animation::Sample() {
  for (const auto& s : states_)
    if (s->enabled) s->sampler_.Apply(WrapTime(s->time, s->length(), s->wrapMode));
}

// One state's step; false when the player went away during an event.
bool Animation::Advance(AnimationState& s, float dt) {
  const float length = s.length();
  const float before = s.time;
  s.time += dt * s.speed;
  // Without a length there is nothing to wrap: pose 0 is written, and only Loop and ClampForever
  // stay enabled.
  if (!(length > 0)) {
    s.sampler_.Apply(0);
    if (s.wrapMode != static_cast<int>(WrapMode::Loop) && s.wrapMode != static_cast<int>(WrapMode::ClampForever))
      s.enabled = false;
    return s.sampler_.RaiseEvents(-1, 0);
  }
  const bool once = s.wrapMode == static_cast<int>(WrapMode::Default) || s.wrapMode == static_cast<int>(WrapMode::Once);
  if (once && s.time >= length) {
    s.sampler_.Apply(length);
    // Disabled before its events are raised, so a handler that plays this state again leaves it
    // enabled, starting at 0.
    s.enabled = false;
    const bool alive = s.sampler_.RaiseEvents(before == 0 ? -1 : before, length);
    s.time = 0;
    return alive;
  }
  s.sampler_.Apply(WrapTime(s.time, length, s.wrapMode));
  if (s.wrapMode == static_cast<int>(WrapMode::Loop)) {
    // Events of every lap crossed in this step, in order.
    float from = before == 0 ? -1 : std::fmod(before, length);
    // With length 1, a step from 0.9 to 2.2 has 1.3 left and raises 0.9 to 1, then a full lap from
    // -1 to 1, then -1 to 0.2. Starting at -1 takes in events at time 0.
    float left = s.time - before;
    while (left > 0) {
      const float lapStart = from < 0 ? 0 : from;
      const float to = std::min(length, lapStart + left);
      if (!s.sampler_.RaiseEvents(from, to)) return false;
      left -= to - lapStart;
      from = left > 0 ? -1 : to;
    }
    return true;
  }
  return s.sampler_.RaiseEvents(before == 0 ? -1 : before, std::min(s.time, length));
}

void Animation::AnimationStep(float deltaTime, float) {
  // The copied references also keep a state alive when its own event removes it, since Advance
  // still writes to it afterwards. States added by an event wait for the next step.
  const std::vector<Ref<AnimationState>> now = states_;  // an event may change the states
  Handle<Component> self(this);
  for (const auto& s : now) {
    if (!s->enabled) continue;
    // Once the player is gone, return without touching any member.
    if (!Advance(*s, deltaTime) || !self) return;
  }
}

}  // namespace Engine

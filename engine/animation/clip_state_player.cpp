/*
 * Plays one clip at a time through per-clip states, each pairing a sampler with its own clock.
 * Awake registers the listed clips and joins the animation phase; after that AnimationStep moves
 * only the current state, poses the object, raises clip events and then runs end callbacks. Both
 * ways of playing go through Begin, the one place that changes current_ to another state. Events
 * and callbacks may run code that switches states or destroys the player, so the step rechecks
 * both.
 */
#include "engine/animation/clip_state_player.h"

#include <cmath>

#include "engine/base/error.h"
#include "engine/scene/scene_object.h"

namespace Engine {

void ClipState::Describe(Class<ClipState, Object>& type) {
  type.Property<&ClipState::name>("name");
  type.Property<&ClipState::clip>("clip");
  type.Property<&ClipState::length>("length");
  type.Property<&ClipState::isPlaying>("isPlaying");
  type.Field<&ClipState::time>("time");
  type.Field<&ClipState::speed>("speed");
  type.Property<&ClipState::normalizedTime, &ClipState::SetNormalizedTime>("normalizedTime");
  type.Field<&ClipState::OnEnd>("OnEnd", kScripted);
}

// Not wrapped: a looping clip of length 2 at time 5 gives 2.5. A state without length reads 1, as
// if finished.
float ClipState::normalizedTime() const {
  const float l = length();
  return l > 0 ? time / l : 1;
}

void ClipStatePlayer::Describe(Class<ClipStatePlayer, Component>& type) {
  type.Field<&ClipStatePlayer::clips>("clips");
  type.Field<&ClipStatePlayer::unscaledTime>("unscaledTime");
  type.Method<&ClipStatePlayer::GetOrCreateState>("GetOrCreateState");
  type.Method<&ClipStatePlayer::TryGetState>("TryGetState");
  type.Method<&ClipStatePlayer::Play, &ClipStatePlayer::PlayClip>("Play");
  type.Method<&ClipStatePlayer::Stop>("Stop");
  type.Property<&ClipStatePlayer::isPlaying>("isPlaying");
  type.Property<&ClipStatePlayer::current>("current");
  type.Property<&ClipStatePlayer::stateCount>("stateCount");
}

void ClipStatePlayer::Awake() {
  // Empty entries are skipped because GetOrCreateState throws on none.
  for (const auto& c : clips)
    if (c) GetOrCreateState(c.Get());
  JoinAnimationPhase(this);
}

ClipState* ClipStatePlayer::GetOrCreateState(AnimationClip* clip) {
  if (!clip) throw ArgumentError("ClipStatePlayer.GetOrCreateState: the clip is none");
  // Matches the clip object, not its name; of two clips sharing a name, TryGetState finds the one
  // registered first.
  for (const auto& s : states_)
    if (s->clip() == clip) return s.Get();
  Ref<ClipState> s = New<ClipState>();
  s->name_ = clip->clipName();
  s->sampler_.Bind(clip, sceneObject());
  states_.push_back(std::move(s));
  return states_.back().Get();
}

ClipState* ClipStatePlayer::TryGetState(const std::string& name) const {
  for (const auto& s : states_)
    if (s->name_ == name) return s.Get();
  return nullptr;
}

ClipState* ClipStatePlayer::Begin(ClipState* s) {
  if (current_ && current_.Get() != s) current_->playing_ = false;
  current_ = Ref<ClipState>(s);
  s->time = 0;
  s->ended_ = false;
  s->playing_ = true;
  s->OnEnd = nullptr;
  // Shows the first pose at once instead of waiting for the next step.
  s->sampler_.Apply(0);
  return s;
}

ClipState* ClipStatePlayer::PlayClip(AnimationClip* clip) { return Begin(GetOrCreateState(clip)); }

ClipState* ClipStatePlayer::Play(const std::string& name) {
  ClipState* s = TryGetState(name);
  if (!s) throw KeyNotFoundError("ClipStatePlayer.Play: " + sceneObject()->name() + " has no state named " + name);
  return Begin(s);
}

// Leaves the object in its last sampled pose and calls no OnEnd.
void ClipStatePlayer::Stop() {
  for (const auto& s : states_) {
    s->playing_ = false;
    s->time = 0;
  }
  current_ = nullptr;
}

bool ClipStatePlayer::isPlaying() const { return current_ && current_->playing_; }

void ClipStatePlayer::AnimationStep(float deltaTime, float unscaledDeltaTime) {
  // This reference keeps the state alive if a callback replaces current_.
  Ref<ClipState> s = current_;
  if (!s || !s->playing_) return;
  const float dt = unscaledTime ? unscaledDeltaTime : deltaTime;
  const float length = s->length();
  const float before = s->time;
  s->time += dt * s->speed;
  AnimationClip* clip = s->clip();
  const bool loops = clip && clip->isLooping() && length > 0;
  s->sampler_.Apply(loops ? WrapTime(s->time, length, clip->wrapMode) : std::min(std::max(s->time, 0.0f), length));
  Handle<Component> self(this);
  // Starting from -1 puts time 0 strictly inside the first step's range.
  if (!s->sampler_.RaiseEvents(before == 0 ? -1 : before, std::min(s->time, length))) return;
  if (!self) return;
  // End callbacks: once for a clip that holds, at each lap for one that loops.
  int ends = 0;
  if (loops) {
    // Counts lap boundaries crossed: length 2, from 1.5 to 4.5, gives 2 - 0 = 2 calls.
    ends = static_cast<int>(std::floor(s->time / length)) - static_cast<int>(std::floor(before / length));
  } else if (!s->ended_ && s->time >= length) {
    s->ended_ = true;
    ends = 1;
  }
  // self is tested before current_, which must not be read once the player is gone.
  for (int i = 0; i < ends && self && current_ == s; ++i) {
    const Delegate<void()> end = s->OnEnd;  // the callback may replace itself
    if (end) end();
  }
}

}  // namespace Engine

/*
 * Runs tweens: each step of the frame turns elapsed time into a position, the position into a loop
 * index and a fraction, and the eased fraction into a value handed to a setter. The tweens sit in
 * one shared list that holds a reference to each, and Tweens::Step walks it once for each kind of
 * update. Callbacks may create, kill or step tweens in the middle of that walk, so additions are
 * parked and removals only marked until the outermost step ends. A start value is read when a
 * tween first runs, after its delay, so most settings that shape the run are ignored from then on.
 * A sequence takes its children off the list and drives them by position from its own time.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/scene/application.h"

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas that each reach 1 where the next takes over, with lows at 0, 0.75, 0.9375 and
// 0.984375. At t = 2 / 2.75 the second arc gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1, so the curve
// has no jump there. A changed constant has to keep these joins.
float Bounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// Being in the list and being alive are separate: an entry whose listed_ flag is false is dead
// weight waiting to be erased, and `holes` says that such entries may exist. `stepping` is a depth
// and not a flag, because a callback can start another step inside the running one.
struct TweenList {
  std::vector<Ref<Tween>> active;
  std::vector<Ref<Tween>> added;  // made while the list was being stepped
  int stepping = 0;
  bool holes = false;
  float globalTimeScale = 1;
};

TweenList& List() { return Statics::Get<TweenList>(); }

}  // namespace

// Maps a fraction to an eased fraction. The input is clamped, which also keeps the square roots of
// the circular eases off negative numbers, but the result may leave 0 to 1: InBack at 0.5 gives
// 0.25 * (2.70158 * 0.5 - 1.70158), about -0.088.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float s = 1.70158f, s2 = 1.70158f * 1.525f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad:
      return t * t;
    // A tween whose ease was never chosen runs as OutQuad.
    case Ease::Unset:
    case Ease::OutQuad:
      return -t * (t - 2);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      const float u = t - 1;
      return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8 * t * t * t * t;
      const float u = t - 1;
      return 1 - 8 * u * u * u * u;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1;
      return 1 + u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16 * t * t * t * t * t;
      const float u = t - 1;
      return 1 + 16 * u * u * u * u * u;
    }
    case Ease::InExpo:
      // The end is special-cased because the power never reaches zero: 2^-10 is about 0.001, which
      // would make the value jump at the start.
      return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
      return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t)) : 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1.075f) * 2 * kPi / 0.3f);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * 2 * kPi / 0.3f) + 1;
    case Ease::InOutElastic: {
      if (t == 0 || t == 1) return t;
      const float u = 2 * t - 1;
      if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - 0.1125f) * 2 * kPi / 0.45f);
      return 0.5f * std::pow(2.0f, -10 * u) * std::sin((u - 0.1125f) * 2 * kPi / 0.45f) + 1;
    }
    case Ease::InBack:
      return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
      const float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
      u -= 2;
      return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
    }
    case Ease::InBounce:
      // The bounce is written once, for the end of the motion. The In form runs it backwards and
      // upside down, and InOut squeezes one of each into the halves: at 0.25 it gives (1 -
      // Bounce(0.5)) * 0.5 = (1 - 0.765625) * 0.5, about 0.117.
      return 1 - Bounce(1 - t);
    case Ease::OutBounce:
      return Bounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - Bounce(1 - 2 * t)) * 0.5f : Bounce(2 * t - 1) * 0.5f + 0.5f;
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash:
      return t;
  }
  return t;
}

// ---------------------------------------------------------------------------

void Tween::Describe(Class<Tween, Object>& type) {
  // Where two functions share a script name, the arguments choose: a number selects a built-in
  // ease, a function a custom one.
  type.Method<&Tween::SetEase, &Tween::SetCustomEase>("SetEase");
  type.Method<&Tween::SetLoops>("SetLoops").Defaults(0);
  type.Method<&Tween::SetDelay>("SetDelay");
  type.Method<&Tween::SetIgnoreTimeScale, &Tween::SetUpdate>("SetUpdate");
  type.Method<&Tween::SetSpeedBased>("SetSpeedBased").Defaults(true);
  type.Method<&Tween::SetAutoKill>("SetAutoKill").Defaults(true);
  type.Method<&Tween::SetRelative>("SetRelative").Defaults(true);
  type.Method<&Tween::SetId>("SetId");
  type.Method<&Tween::From>("From");
  type.Method<&Tween::OnStart>("OnStart");
  type.Method<&Tween::OnUpdate>("OnUpdate");
  type.Method<&Tween::OnStepComplete>("OnStepComplete");
  type.Method<&Tween::OnComplete>("OnComplete");
  type.Method<&Tween::OnKill>("OnKill");
  type.Method<&Tween::OnWaypointChange>("OnWaypointChange");
  type.Method<&Tween::Play>("Play");
  type.Method<&Tween::Pause>("Pause");
  type.Method<&Tween::TogglePause>("TogglePause");
  type.Method<&Tween::Restart>("Restart");
  type.Method<&Tween::Rewind>("Rewind");
  type.Method<&Tween::Complete>("Complete");
  type.Method<&Tween::Kill>("Kill").Defaults(false);
  type.Method<&Tween::Goto>("Goto").Defaults(false);
  type.Method<&Tween::IsActive>("IsActive");
  type.Method<&Tween::IsPlaying>("IsPlaying");
  type.Method<&Tween::IsComplete>("IsComplete");
  type.Method<&Tween::Duration>("Duration");
  type.Method<&Tween::Elapsed>("Elapsed");
  type.Method<&Tween::ElapsedPercentage>("ElapsedPercentage");
  type.Method<&Tween::CompletedLoops>("CompletedLoops");
  type.Property<&Tween::timeScale, &Tween::SetTimeScale>("timeScale");
  type.Property<&Tween::id>("id");
}

// An empty function is refused before anything is stored, so a failed call leaves the earlier ease
// in force.
Tween* Tween::SetCustomEase(EaseFunction ease) {
  if (!ease) throw ArgumentMismatch(1, "function", "nil");
  MakeExtras().customEase = std::move(ease);
  customEase_ = true;
  return this;
}

// The custom function receives elapsed time and duration instead of a fraction: t = 0.25 of a 2
// second loop is passed as 0.5 and 2. A result that is infinite or not a number falls back to the
// linear t, so it never reaches the setter. Needs extras_, which SetCustomEase creates before it
// raises customEase_.
float Tween::CustomEased(float t) {
  // The library's defaults for the two shape parameters of its own eases.
  constexpr float kOvershoot = 1.70158f, kPeriod = 0;
  const float eased = extras_->customEase(t * duration_, duration_, kOvershoot, kPeriod);
  return std::isfinite(eased) ? eased : t;
}

Tween* Tween::OnWaypointChange(Delegate<void(int)> f) {
  MakeExtras().onWaypointChange = std::move(f);
  return this;
}

// Reports an index only when it changes. The index is stored before the callback runs, so a
// callback that leads back here with the same index ends at once.
void Tween::ReachWaypoint(int index) {
  if (!extras_ || extras_->waypoint == index) return;
  extras_->waypoint = index;
  if (extras_->onWaypointChange) extras_->onWaypointChange(index);
}

// The last ease call wins: this clears the flag that SetCustomEase raised. Numbers outside the
// enum are pulled to its nearest end.
Tween* Tween::SetEase(int ease) {
  customEase_ = false;
  ease_ = static_cast<Ease>(std::clamp(ease, 0, static_cast<int>(Ease::InOutFlash)));
  return this;
}
// Zero loops means one and any negative count means endless, stored as -1. Ignored once the tween
// has started.
Tween* Tween::SetLoops(int loops, int loopType) {
  if (started_) return this;
  loops_ = loops == 0 ? 1 : loops < 0 ? -1 : loops;
  loopType_ = static_cast<LoopType>(std::clamp(loopType, 0, 2));
  return this;
}
Tween* Tween::SetDelay(float seconds) {
  if (started_) return this;
  // delay_ keeps the full delay for Restart while delayLeft_ is counted down. Negative and
  // non-finite delays become zero.
  delay_ = delayLeft_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  return this;
}
Tween* Tween::SetIgnoreTimeScale(bool ignoreTimeScale) {
  unscaled_ = ignoreTimeScale;
  return this;
}
Tween* Tween::SetUpdate(int updateType, bool ignoreTimeScale) {
  updateType_ = static_cast<UpdateType>(std::clamp(updateType, 0, 3));
  unscaled_ = ignoreTimeScale;
  return this;
}
// Must come before the start, because Start converts duration_ from a speed into seconds exactly
// once.
Tween* Tween::SetSpeedBased(bool speedBased) {
  if (!started_) speedBased_ = speedBased;
  return this;
}
Tween* Tween::SetAutoKill(bool autoKill) {
  autoKill_ = autoKill;
  return this;
}
Tween* Tween::SetRelative(bool relative) {
  if (!started_) relative_ = relative;
  return this;
}
Tween* Tween::SetId(const std::string& id) {
  MakeExtras().id = id;
  return this;
}

// Callbacks, the id and the custom ease live in a block allocated on first use. Code that only
// reads must check extras_ for null instead of calling this, or every tween would get a block.
Tween::Extras& Tween::MakeExtras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

const std::string& Tween::id() const {
  static const std::string kNone;
  return extras_ ? extras_->id : kNone;
}
Tween* Tween::From() {
  if (!started_) from_ = true;
  return this;
}
Tween* Tween::OnStart(Delegate<void()> f) {
  MakeExtras().onStart = std::move(f);
  return this;
}
Tween* Tween::OnUpdate(Delegate<void()> f) {
  MakeExtras().onUpdate = std::move(f);
  return this;
}
Tween* Tween::OnStepComplete(Delegate<void()> f) {
  MakeExtras().onStepComplete = std::move(f);
  return this;
}
Tween* Tween::OnComplete(Delegate<void()> f) {
  MakeExtras().onComplete = std::move(f);
  return this;
}
Tween* Tween::OnKill(Delegate<void()> f) {
  MakeExtras().onKill = std::move(f);
  return this;
}

// A tracked target is remembered by slot and generation without being kept alive, so a tween does
// not prolong its life. An untracked one cannot be checked later, so a reference holds it instead.
void Tween::SetTarget(Object* target) {
  target_ = target;
  keptTarget_ = nullptr;
  targetSlot_ = targetGeneration_ = 0;
  if (!target) return;
  if (target->IsTracked()) {
    targetSlot_ = target->Slot();
    targetGeneration_ = target->Generation();
  } else {
    keptTarget_ = Ref<Object>(target);
  }
}

bool Tween::TargetAlive() const {
  if (!target_ || !targetSlot_) return true;
  // The generation tells the original object from a newer one that has taken over the same slot.
  return ObjectTable::Current().Resolve(targetSlot_, targetGeneration_) == target_;
}

// Measures the current loop, not the whole run: at position 5 with a duration of 2 the remainder
// is 1, which gives 0.5.
float Tween::ElapsedPercentage() const {
  if (duration_ <= 0) return complete_ ? 1 : 0;
  const float loop = std::fmod(position_, duration_);
  return complete_ ? 1 : loop / duration_;
}

// The order matters. started_ goes up first, so setters called from OnStart no longer apply; Begin
// then works out the change that Distance needs; and OnStart runs last, with the duration final.
// In a speed-based tween duration_ holds the speed until here: a distance of 10 at speed 5 becomes
// 2 seconds, and a speed of zero or less becomes an instant tween.
void Tween::Start() {
  started_ = true;
  Begin();
  if (speedBased_) SetDuration(duration_ > 0 ? Distance() / duration_ : 0);
  if (extras_ && extras_->onStart) extras_->onStart();
}

// Whoever calls holds a reference for the duration: the list while it
// steps, a sequence through its items, a script through its proxy.
void Tween::Evaluate(float position) {
  if (!TargetAlive()) {
    killed_ = true;  // quietly: the target is gone
    Tweens::Remove(this);
    return;
  }
  EvaluateAlive(position);
}

// Inlined into the list's step through Advance: a call level less for each of
// thousands of running tweens a frame is a fifth of the step's time.
[[gnu::always_inline]] inline void Tween::EvaluateAlive(float position) {
  const bool infinite = loops_ < 0;
  if (duration_ <= 0) {
    // Without a length there is nothing to divide by, so the final value is applied directly. A
    // yoyo of two loops ends on a backward loop and so lands on its start value. Endless loops of
    // no length finish at once.
    const int last = infinite ? 0 : loops_ - 1;
    const bool backwards = loopType_ == LoopType::Yoyo && last % 2 == 1;
    Apply(backwards ? 0.0f : 1.0f, loopType_ == LoopType::Incremental ? last : 0);
    if (extras_ && extras_->onUpdate) extras_->onUpdate();
    Finish(true);
    return;
  }
  const float total = infinite ? std::numeric_limits<float>::infinity() : duration_ * static_cast<float>(loops_);
  const bool done = position >= total;
  position_ = done ? total : std::max(position, 0.0f);
  int loop = 0;
  float t = 1;
  if (done) {
    // The end belongs to the last loop at t = 1. Dividing would give 6 / 2 = 3, the start of a
    // fourth loop that does not exist.
    loop = loops_ - 1;
  } else if (position_ < duration_) {
    t = position_ / duration_;  // the first loop, where most tweens spend their life
  } else {
    loop = static_cast<int>(std::floor(position_ / duration_));
    t = (position_ - static_cast<float>(loop) * duration_) / duration_;
  }
  const int passed = done ? loops_ : loop;
  // A long frame can pass several loops, and each gets its callback: going from position 1 to 5
  // with a duration of 2 fires twice. The callbacks run before the new value is applied, and one
  // that kills the tween stops everything after it.
  while (completedLoops_ < passed) {
    ++completedLoops_;
    if (extras_ && extras_->onStepComplete) extras_->onStepComplete();
    if (killed_) return;
  }
  // Turning t around before easing makes the way back retrace the same curve.
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) t = 1 - t;
  Apply(customEase_ ? CustomEased(t) : Engine::Evaluate(ease_, t), loopType_ == LoopType::Incremental ? loop : 0);
  if (extras_ && extras_->onUpdate) extras_->onUpdate();
  if (done && !killed_) Finish(true);
}

void Tween::Advance(float dt) { Tick(dt); }

// Counts down the delay, starts the tween on its first real step, then moves it on. The tween's
// own time scale is applied first, so it stretches the delay too.
[[gnu::always_inline]] inline void Tween::Tick(float dt) {
  if (killed_ || complete_ || !playing_) return;
  if (!TargetAlive()) {
    killed_ = true;  // quietly: the target is gone
    Tweens::Remove(this);
    return;
  }
  dt *= timeScale_;
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    // Time left over from the delay goes into the motion: 0.1 left and a step of 0.25 moves the
    // tween by 0.15, so it does not lag by part of a frame.
    dt = -delayLeft_;
    delayLeft_ = 0;
  }
  if (!started_) Start();
  // OnStart may have killed the tween.
  if (killed_) return;
  EvaluateAlive(position_ + dt);
}

void Tween::Finish(bool callComplete) {
  complete_ = true;
  if (callComplete && extras_ && extras_->onComplete) extras_->onComplete();
  // Read after OnComplete, so that callback can still switch auto-kill off. A finished tween that
  // is not killed stays in the list, where Tick passes over it until it is restarted.
  if (autoKill_ && !killed_) Kill(false);
}

void Tween::Complete() {
  if (killed_ || complete_) return;
  if (!TargetAlive()) {
    killed_ = true;
    return;
  }
  if (!started_) Start();
  // An endless tween is made finite so that it can end, at the close of its current loop: after 3
  // completed loops the count becomes 4.
  if (loops_ < 0) loops_ = completedLoops_ + 1;
  delayLeft_ = 0;
  Evaluate(duration_ * static_cast<float>(loops_));
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) Complete();
  // Completing an auto-kill tween has already killed it through Finish, and going on would run
  // OnKill a second time.
  if (killed_) return;
  killed_ = true;
  // The list may hold the last reference, and Remove can drop it while this method is still
  // running.
  Ref<Tween> keep(this);
  if (extras_ && extras_->onKill) extras_->onKill();
  Tweens::Remove(this);
}

// Replays from the start values read on the first run, since Begin is not called again, and waits
// out the full delay once more.
void Tween::Restart() {
  if (killed_) return;
  complete_ = false;
  completedLoops_ = 0;
  delayLeft_ = delay_;
  playing_ = true;
  if (started_) Evaluate(0);
  position_ = 0;
}

// Puts the start value back and leaves the tween paused. Unlike Restart it does not set the delay
// again.
void Tween::Rewind() {
  if (killed_) return;
  if (started_) Evaluate(0);
  position_ = 0;
  completedLoops_ = 0;
  complete_ = false;
  playing_ = false;
}

// Jumps to a position counted over all loops, skipping any wait for the start. The loop count
// begins again at zero, so going to 2.5 with a duration of 1 reports two completed loops on the
// way.
void Tween::Goto(float position, bool andPlay) {
  if (killed_) return;
  if (!started_) Start();
  complete_ = false;
  completedLoops_ = 0;
  Evaluate(std::isfinite(position) ? position : 0);
  playing_ = andPlay;
}

// ---------------------------------------------------------------------------

void Tweener::Describe(Class<Tweener, Tween>&) {}

Tweener::Tweener(int dims, Getter get, Setter set, const Values& end, float duration)
    : set_(std::move(set)), dims_(std::clamp(dims, 1, 4)), get_(std::move(get)), end_(end) {
  SetDuration(duration);
}

// Reads the start value now and not at creation, so changes made during the delay count. A
// relative end is resolved before the swap for From: standing at 3 with a relative 2, a From tween
// runs from 5 back to 3.
void Tweener::Begin() {
  start_ = get_ ? get_() : Values{};
  Values end = end_;
  if (relative_)
    for (int i = 0; i < dims_; ++i) end[i] = start_[i] + end_[i];
  // "From" runs from the given value back to where the value stands.
  if (from_) std::swap(start_, end);
  for (int i = 0; i < dims_; ++i) change_[i] = end[i] - start_[i];
  end_ = end;
  // Moves the value to its new start before OnStart runs, so that callback sees it there.
  if (from_ && set_) set_(start_);
}

void Tweener::Apply(float eased, int loop) {
  if (!set_) return;
  Values v{};
  // Rotations follow the arc between the two quaternions, because blending the four components
  // separately would not keep unit length. The lanes are in the order w, x, y, z, both in and out.
  if (slerp && dims_ == 4) {
    const Quaternion a(start_[0], start_[1], start_[2], start_[3]);
    const Quaternion b(end_[0], end_[1], end_[2], end_[3]);
    const Quaternion q = glm::slerp(a, b, eased);
    v = {q.w, q.x, q.y, q.z};
  } else {
    // All four lanes at once, the unused ones cleared: one vector operation
    // in place of a loop over the dimensions.
    const float f = static_cast<float>(loop) + eased;
    for (int i = 0; i < 4; ++i) v[i] = i < dims_ ? start_[i] + change_[i] * f : 0.0f;
  }
  set_(v);
}

// Straight-line length of the change, so it is valid only after Begin: changes of 3 and 4 give 5.
float Tweener::Distance() const {
  float d = 0;
  for (int i = 0; i < dims_; ++i) d += change_[i] * change_[i];
  return std::sqrt(d);
}

void FunctionTween::Describe(Class<FunctionTween, Tween>&) {}

FunctionTween::FunctionTween(std::function<void()> begin, std::function<void(float)> apply, float duration)
    : begin_(std::move(begin)), apply_(std::move(apply)) {
  SetDuration(duration);
}

// ---------------------------------------------------------------------------

void Sequence::Describe(Class<Sequence, Tween>& type) {
  type.Method<&Sequence::Append>("Append");
  type.Method<&Sequence::Prepend>("Prepend");
  type.Method<&Sequence::Join>("Join");
  type.Method<&Sequence::Insert>("Insert");
  type.Method<&Sequence::AppendInterval>("AppendInterval");
  type.Method<&Sequence::PrependInterval>("PrependInterval");
  type.Method<&Sequence::AppendCallback>("AppendCallback");
  type.Method<&Sequence::InsertCallback>("InsertCallback");
}

// Refuses null, the sequence itself and any addition after the start. Auto-kill is turned off
// because a child that reaches its end may be needed again when the sequence loops or rewinds. An
// endless child counts as one loop. A child at 1 with delay 0.5 and two loops of 1 second extends
// the sequence to 3.5.
void Sequence::Add(float at, Tween* t) {
  if (!t || t == this || started_) return;
  Tweens::Remove(t);  // the sequence plays it from now on
  t->inSequence_ = true;
  t->autoKill_ = false;
  t->Pause();
  items_.push_back(Item{at, Ref<Tween>(t), {}});
  const float total = t->loops_ < 0 ? t->duration_ : t->duration_ * static_cast<float>(t->loops_);
  duration_ = std::max(duration_, at + t->delay_ + total);
}

Sequence* Sequence::Append(Tween* t) {
  // Noted before Add lengthens the sequence, so Join lines up with the start of this tween and not
  // its end.
  lastAppendAt_ = duration_;
  Add(duration_, t);
  return this;
}

Sequence* Sequence::Join(Tween* t) {
  Add(lastAppendAt_, t);
  return this;
}

Sequence* Sequence::Insert(float at, Tween* t) {
  Add(std::max(at, 0.0f), t);
  return this;
}

Sequence* Sequence::Prepend(Tween* t) {
  if (!t) return this;
  // Counts the delay and treats an endless tween as one loop, as Add does, so the existing items
  // move by exactly the room the new one takes.
  const float total = t->duration_ * static_cast<float>(std::max(t->loops_, 1)) + t->delay_;
  for (Item& i : items_) i.at += total;
  duration_ += total;
  Add(0, t);
  return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
  // A gap needs no item: with a longer duration_ the next Append simply begins later.
  if (std::isfinite(seconds) && seconds > 0 && !started_) duration_ += seconds;
  return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0 || started_) return this;
  for (Item& i : items_) i.at += seconds;
  duration_ += seconds;
  return this;
}

Sequence* Sequence::AppendCallback(Delegate<void()> f) { return InsertCallback(duration_, std::move(f)); }

// A callback takes no time and does not lengthen the sequence.
Sequence* Sequence::InsertCallback(float at, Delegate<void()> f) {
  if (!started_) items_.push_back(Item{std::max(at, 0.0f), nullptr, std::move(f)});
  return this;
}

void Sequence::Apply(float eased, int) {
  // A callback or a child may release the last outside reference to this sequence while the loop
  // below is running.
  Ref<Tween> keep(this);
  const float time = eased * duration_;
  const float from = lastTime_;
  lastTime_ = time;
  // Copy: a callback may change the sequence.
  std::vector<Item> items = items_;
  for (const Item& i : items) {
    if (killed_) return;
    if (!i.tween) {
      // Open at the old time and closed at the new one, so a callback at 1 fires on the step from
      // 0.9 to 1.1 and not on the next. When time runs backwards the test fails and nothing fires.
      if ((from < i.at && i.at <= time) || (i.at == 0 && from < 0 && time >= 0))
        if (i.callback) i.callback();
      continue;
    }
    Tween& t = *i.tween;
    if (t.killed_ || !t.TargetAlive()) continue;
    const float local = time - i.at - t.delay_;
    // A child whose turn has not come is left unstarted, so it reads its start value only when
    // reached. One that has already started is still evaluated, at 0, which puts its start value
    // back when the sequence moves back before it.
    if (local < 0 && !t.started_) continue;
    if (!t.started_) t.Start();
    t.complete_ = false;
    t.completedLoops_ = 0;
    t.Evaluate(std::max(local, 0.0f));
  }
}

// ---------------------------------------------------------------------------

void Tweens::Describe(Class<Tweens>& type) {
  type.Method<&Tweens::To, &Tweens::ToVector3>("To");
  type.Method<&Tweens::NewSequence>("Sequence");
  type.Method<&Tweens::Kill>("Kill").Defaults(false);
  type.Method<&Tweens::KillById>("KillById").Defaults(false);
  type.Method<&Tweens::Complete>("Complete");
  type.Method<&Tweens::KillAll>("KillAll").Defaults(false);
  type.Method<&Tweens::PlayingCount>("PlayingCount");
  type.Method<&Tweens::ManualUpdate>("ManualUpdate");
  type.Property<&Tweens::globalTimeScale, &Tweens::SetGlobalTimeScale>("timeScale");
}

// The callbacks keep a reference to app, which therefore has to outlive its phases. Manual tweens
// are not hooked up here and move only through ManualUpdate.
void Tweens::Install(Application& app) {
  app.Phase(FramePhase::Tweens).Add([&app] {
    const Clock& c = app.clock();
    Step(UpdateType::Normal, static_cast<float>(c.deltaTime), static_cast<float>(c.unscaledDeltaTime));
  });
  // Late tweens go after the late step, before layout.
  app.Phase(FramePhase::Layout).Add([&app] {
    const Clock& c = app.clock();
    Step(UpdateType::Late, static_cast<float>(c.deltaTime), static_cast<float>(c.unscaledDeltaTime));
  });
  app.Phase(FramePhase::FixedStep).Add([&app] {
    const Clock& c = app.clock();
    // The fixed step passes the same time twice, so ignoring the time scale changes nothing for
    // these tweens.
    Step(UpdateType::Fixed, static_cast<float>(c.fixedDeltaTime), static_cast<float>(c.fixedDeltaTime));
  });
}

// The listed_ flag keeps a tween from being entered twice. One made during a step is parked in
// `added`, so the vector being walked does not reallocate, and it first runs on a later step.
void Tweens::Add(Tween* t) {
  if (!t || t->listed_) return;
  TweenList& l = List();
  t->listed_ = true;
  (l.stepping ? l.added : l.active).emplace_back(t);
}

void Tweens::Remove(Tween* t) {
  if (!t || !t->listed_) return;
  t->listed_ = false;
  TweenList& l = List();
  l.holes = true;
  // During a step the entry is only marked. Erasing it would shift the indices Step is using and
  // could free the tween whose method is running.
  if (!l.stepping) {
    std::erase_if(l.active, [](const Ref<Tween>& r) { return !r->listed_; });
    std::erase_if(l.added, [](const Ref<Tween>& r) { return !r->listed_; });
    l.holes = false;
  }
}

void Tweens::Step(UpdateType kind, float dt, float unscaledDt) {
  TweenList& l = List();
  ++l.stepping;
  const float g = l.globalTimeScale;
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
  // Additions are parked while a step runs, so this count stays valid to the end, even through
  // nested steps.
  const size_t n = l.active.size();
  // Tweens lie apart on the heap and the list knows their addresses ahead:
  // fetching a few ahead keeps the step from waiting on each one in turn.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const char* next = reinterpret_cast<const char*>(l.active[i + kAhead].Get());
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      __builtin_prefetch(next + 128);
    }
    Tween* t = l.active[i].Get();
    if (!t || !t->listed_ || t->updateType_ != kind) continue;
    // The global scale applies to tweens that ignore the time scale as well. It was read once
    // above, so a callback that changes it affects the next step.
    t->Tick((t->unscaled_ ? unscaledDt : dt) * g);
  }
  // Only the outermost step tidies up, since an outer one may still be walking the list. `added`
  // is filtered before it is merged, so a tween made and killed within one step never joins.
  if (--l.stepping == 0) {
    // Killed and completed tweens leave; new ones join.
    if (l.holes) {
      std::erase_if(l.active, [](const Ref<Tween>& r) { return !r->listed_; });
      std::erase_if(l.added, [](const Ref<Tween>& r) { return !r->listed_; });
      l.holes = false;
    }
    for (auto& a : l.added) l.active.push_back(std::move(a));
    l.added.clear();
  }
}

void Tweens::ManualUpdate(float dt, float unscaledDt) { Step(UpdateType::Manual, dt, unscaledDt); }

Ref<Tweener> Tweens::To(const Delegate<float()>& getter, const Delegate<void(float)>& setter, float endValue,
                        float duration) {
  // The lambdas hold their own copies of the delegates, because the tween outlives this call. An
  // empty getter reads as 0, and an empty setter drops the value.
  Ref<Tweener> t = New<Tweener>(
      1,
      [getter] {
        return Tweener::Values{getter ? getter() : 0.0f, 0, 0, 0};
      },
      [setter](const Tweener::Values& v) {
        if (setter) setter(v[0]);
      },
      Tweener::Values{endValue, 0, 0, 0}, duration);
  Add(t.Get());
  return t;
}

Ref<Tweener> Tweens::ToVector3(const Delegate<Vector3()>& getter, const Delegate<void(Vector3)>& setter,
                               Vector3 endValue, float duration) {
  Ref<Tweener> t = New<Tweener>(
      3,
      [getter] {
        const Vector3 v = getter ? getter() : Vector3(0);
        return Tweener::Values{v.x, v.y, v.z, 0};
      },
      [setter](const Tweener::Values& v) {
        if (setter) setter(Vector3(v[0], v[1], v[2]));
      },
      Tweener::Values{endValue.x, endValue.y, endValue.z, 0}, duration);
  Add(t.Get());
  return t;
}

Ref<Sequence> Tweens::NewSequence() {
  Ref<Sequence> s = New<Sequence>();
  // With the ease unset the timeline would run as OutQuad, and halfway through, the children would
  // already be at 0.75 of the sequence's time.
  s->SetEase(static_cast<int>(Ease::Linear));
  Add(s.Get());
  return s;
}

namespace {

// Works on a copy of the references, because the function may kill tweens and so erase from the
// list, and the copy keeps each one alive until its turn. Activity is checked at that moment,
// since an earlier callback may have killed it. Tweens inside a sequence are not in the list and
// are not visited.
template <typename F>
int ForTweens(F&& f) {
  std::vector<Ref<Tween>> all = List().active;
  all.insert(all.end(), List().added.begin(), List().added.end());
  int n = 0;
  for (auto& t : all)
    if (t && t->IsActive() && f(*t)) ++n;
  return n;
}

}  // namespace

int Tweens::Kill(Object* target, bool complete) {
  // Without this check null would match every tween that has no target.
  if (!target) return 0;
  return ForTweens([&](Tween& t) {
    if (t.target() != target) return false;
    t.Kill(complete);
    return true;
  });
}

int Tweens::KillById(const std::string& id, bool complete) {
  return ForTweens([&](Tween& t) {
    if (t.id() != id) return false;
    t.Kill(complete);
    return true;
  });
}

int Tweens::Complete(Object* target) {
  if (!target) return 0;
  return ForTweens([&](Tween& t) {
    if (t.target() != target) return false;
    t.Complete();
    return true;
  });
}

int Tweens::KillAll(bool complete) {
  return ForTweens([&](Tween& t) {
    t.Kill(complete);
    return true;
  });
}

int Tweens::PlayingCount() {
  return ForTweens([](Tween& t) { return t.IsPlaying(); });
}

float Tweens::globalTimeScale() { return List().globalTimeScale; }
// A negative or non-finite scale resets to 1 instead of keeping the old value. Zero is accepted
// and holds tweens where they are.
void Tweens::SetGlobalTimeScale(float s) { List().globalTimeScale = std::isfinite(s) && s >= 0 ? s : 1.0f; }

}  // namespace Engine

#pragma once
// Tweens: a value moved from where it stands to a target over a duration,
// through an ease, with delays, loops (restart, yoyo, incremental), speed
// for duration, a time scale and one of four update kinds. A tween updates
// on game time unless told to ignore the time scale, so UI tweens keep
// running while the game is paused.
//
// Ownership: the tween list holds every playing tween (a counted object);
// a tween that completes with auto-kill on, or is killed, leaves it. A tween
// whose target is destroyed is killed quietly in its next update: no value
// is set and no callback runs. A sequence holds the tweens it plays.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/delegate.h"
#include "engine/reflect/values.h"

namespace Engine {

class Application;

enum class Ease {
  Unset = 0,
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};
enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };
enum class UpdateType { Normal = 0, Late = 1, Fixed = 2, Manual = 3 };

// The eased fraction of a linear fraction in [0, 1].
float Evaluate(Ease ease, float t);

class Tween : public Object {
 public:
  static void Describe(Class<Tween, Object>& type);

  // ---- settings; each returns the tween for chaining
  Tween* SetEase(int ease);
  // A script's own ease: (time, duration, overshootOrAmplitude, period) ->
  // the eased fraction. A result that is not a finite number counts as linear.
  using EaseFunction = Delegate<float(float, float, float, float)>;
  Tween* SetCustomEase(EaseFunction ease);
  Tween* SetLoops(int loops, int loopType);
  Tween* SetDelay(float seconds);
  Tween* SetIgnoreTimeScale(bool ignoreTimeScale);
  Tween* SetUpdate(int updateType, bool ignoreTimeScale);
  Tween* SetSpeedBased(bool speedBased);
  Tween* SetAutoKill(bool autoKill);
  Tween* SetRelative(bool relative);
  Tween* SetId(const std::string& id);
  Tween* From();
  Tween* OnStart(Delegate<void()> f);
  Tween* OnUpdate(Delegate<void()> f);
  Tween* OnStepComplete(Delegate<void()> f);
  Tween* OnComplete(Delegate<void()> f);
  Tween* OnKill(Delegate<void()> f);
  // Path tweens: called with the index of each waypoint that the tween
  // reaches (0 is where it starts). Other tweens never call it.
  Tween* OnWaypointChange(Delegate<void(int)> f);
  // For path tweens: the waypoint just reached; the callback hears each change once.
  void ReachWaypoint(int index);

  // ---- control
  void Play() { playing_ = true; }
  void Pause() { playing_ = false; }
  void TogglePause() { playing_ = !playing_; }
  void Restart();
  void Rewind();
  // To the end: the final value is set and the completion callback runs.
  void Complete();
  void Kill(bool complete);
  // To a time (delay excluded) on the whole tween, loops included.
  void Goto(float position, bool andPlay);

  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return playing_ && !killed_ && !complete_; }
  bool IsComplete() const { return complete_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return position_; }
  float ElapsedPercentage() const;
  int CompletedLoops() const { return completedLoops_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = std::isfinite(s) && s >= 0 ? s : 1.0f; }
  const std::string& id() const;
  int updateType() const { return static_cast<int>(updateType_); }
  bool ignoreTimeScale() const { return unscaled_; }

  // The object whose death ends the tween, and by which it is killed.
  const Object* target() const { return target_; }
  void SetTarget(Object* target);
  bool TargetAlive() const;

  // One step of `dt` seconds (already scaled as the update kind wants; finite, not negative).
  void Advance(float dt);

 protected:
  // Reads the start values; called when the tween first leaves its delay.
  virtual void Begin() {}
  // Sets the value at an eased fraction of loop `loop` (0 based).
  virtual void Apply(float eased, int loop) = 0;
  // Distance for speed-based timing.
  virtual float Distance() const { return 0; }
  void SetDuration(float d) { duration_ = std::isfinite(d) && d > 0 ? d : 0; }
  float duration_ = 0;
  bool relative_ = false;
  bool from_ = false;

 private:
  friend class Sequence;
  friend class Tweens;
  void Start();
  void Evaluate(float position);
  void EvaluateAlive(float position);
  // Advance's body, inlined into the list's step.
  void Tick(float dt);
  void Finish(bool callComplete);

  Object* target_ = nullptr;
  // A tracked target's place in the object table: the tween dies quietly once
  // that place holds another object or none.
  uint32_t targetSlot_ = 0, targetGeneration_ = 0;
  Ref<Object> keptTarget_;  // a counted target stays alive while tweened
  float delay_ = 0;
  float delayLeft_ = 0;
  float position_ = 0;  // time into the tween, loops included
  int loops_ = 1;
  int completedLoops_ = 0;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  UpdateType updateType_ = UpdateType::Normal;
  bool unscaled_ = false;
  bool speedBased_ = false;
  bool autoKill_ = true;
  bool playing_ = true;
  bool started_ = false;
  bool complete_ = false;
  bool killed_ = false;
  bool inSequence_ = false;
  bool listed_ = false;  // on the tween list
  bool customEase_ = false;
  float timeScale_ = 1;
  // Rarely set, so kept apart: the hot part of a tween stays small.
  struct Extras {
    std::string id;
    Delegate<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    EaseFunction customEase;
    Delegate<void(int)> onWaypointChange;
    int waypoint = -1;  // the last one reported
  };
  float CustomEased(float t);
  std::unique_ptr<Extras> extras_;
  Extras& MakeExtras();
};

// A tween of up to four numbers through a getter and a setter.
class Tweener : public Tween {
 public:
  static void Describe(Class<Tweener, Tween>& type);
  using Values = std::array<float, 4>;
  using Getter = std::function<Values()>;
  using Setter = std::function<void(const Values&)>;
  Tweener(int dims, Getter get, Setter set, const Values& end, float duration);
  // Spherical blending of rotations (dims 4, a quaternion's w, x, y, z).
  bool slerp = false;

 protected:
  void Begin() override;
  void Apply(float eased, int loop) override;
  float Distance() const override;

 private:
  // What every step reads comes first.
  Setter set_;
  Values start_{}, change_{};
  int dims_;
  Getter get_;
  Values end_{};
};

// A tween whose value is made by a function of the eased fraction
// (shakes, punches, jumps, paths, text): `begin` runs once at the start.
class FunctionTween : public Tween {
 public:
  static void Describe(Class<FunctionTween, Tween>& type);
  FunctionTween(std::function<void()> begin, std::function<void(float)> apply, float duration);

 protected:
  void Begin() override {
    if (begin_) begin_();
  }
  void Apply(float eased, int) override { apply_(eased); }

 private:
  std::function<void()> begin_;
  std::function<void(float)> apply_;
};

// Tweens and callbacks on one timeline.
class Sequence : public Tween {
 public:
  static void Describe(Class<Sequence, Tween>& type);
  Sequence* Append(Tween* t);
  Sequence* Prepend(Tween* t);
  Sequence* Join(Tween* t);
  Sequence* Insert(float at, Tween* t);
  Sequence* AppendInterval(float seconds);
  Sequence* PrependInterval(float seconds);
  Sequence* AppendCallback(Delegate<void()> f);
  Sequence* InsertCallback(float at, Delegate<void()> f);

 protected:
  void Apply(float eased, int loop) override;

 private:
  struct Item {
    float at;
    Ref<Tween> tween;  // none for a callback
    Delegate<void()> callback;
  };
  void Add(float at, Tween* t);
  std::vector<Item> items_;
  float lastAppendAt_ = 0;
  float lastTime_ = -1;
};

// The tween list and the factory functions for scripts.
class Tweens {
 public:
  static void Describe(Class<Tweens>& type);
  // Joins the update, late, fixed and... phases of the Application.
  static void Install(Application& app);

  static Ref<Tweener> To(const Delegate<float()>& getter, const Delegate<void(float)>& setter, float endValue,
                         float duration);
  static Ref<Tweener> ToVector3(const Delegate<Vector3()>& getter, const Delegate<void(Vector3)>& setter,
                                Vector3 endValue, float duration);
  static Ref<Sequence> NewSequence();
  // Kills (or completes first) every tween of the target; how many.
  static int Kill(Object* target, bool complete);
  static int KillById(const std::string& id, bool complete);
  static int Complete(Object* target);
  static int KillAll(bool complete);
  static int PlayingCount();
  // Manual tweens advance only here.
  static void ManualUpdate(float dt, float unscaledDt);
  static float globalTimeScale();
  static void SetGlobalTimeScale(float s);

  // Puts a new tween on the list (the factories do this).
  static void Add(Tween* t);
  static void Remove(Tween* t);
  static void Step(UpdateType kind, float dt, float unscaledDt);
};

}  // namespace Engine

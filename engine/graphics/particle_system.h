#pragma once
// Particle systems: particles born by a rate over time and by bursts (or
// `Emit`), flying in world space from the object along a 25-degree cone
// around its up axis, and drawn as camera-facing squares by the object's
// `ParticleSystemRenderer` (added with the system when missing).
//
// A system advances in the frame's animation phase by the scaled frame time,
// or the unscaled one with `main.useUnscaledTime`; `Simulate` advances it by
// hand and leaves it paused, so a caller can run it on a clock of its own.
//
// The stop report: once a system has stopped (by `Stop`, or at the end of a
// duration that does not loop) and its last particle is gone, it is no longer
// alive; with `main.stopAction` = Callback every `ParticleStopReceiver` on its
// object hears of it, and scripts hear `stopped`.

#include <cstdint>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/graphics/renderers.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"
#include "engine/scene/component.h"

namespace Engine {

class ParticleSystem;

// One particle as scripts read and write it.
class Particle : public Object {
 public:
  static void Describe(Class<Particle, Object>& type);
  static Ref<Particle> Make() { return New<Particle>(); }
  Vector3 position{0, 0, 0};
  Vector3 velocity{0, 0, 0};
  float remainingLifetime = 0;
  float startLifetime = 0;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
};

// A burst: `count` particles at `time` seconds into each duration, repeated
// `cycleCount` times (0: for ever) every `repeatInterval` seconds.
class ParticleBurst : public Object {
 public:
  static void Describe(Class<ParticleBurst, Object>& type);
  static Ref<ParticleBurst> Make(float time, float count) {
    Ref<ParticleBurst> b = New<ParticleBurst>();
    b->time = time;
    b->count = count;
    return b;
  }
  float time = 0;
  float count = 30;
  int cycleCount = 1;
  float repeatInterval = 0.01f;
  float probability = 1;
};

class ParticleStopReceiver {
 public:
  virtual ~ParticleStopReceiver() = default;
  virtual void OnParticleSystemStopped() = 0;
};

enum class ParticleStopAction { None = 0, Disable = 1, Destroy = 2, Callback = 3 };

// The main settings and the emission, as views on their system: reading or
// writing through one whose system is destroyed is a missing-object error.
class ParticleModule : public Object {
 public:
  static void Describe(Class<ParticleModule, Object>& type);
  ParticleSystem& Sys() const;
  Handle<ParticleSystem> system;
};

class ParticleMainModule : public ParticleModule {
 public:
  static void Describe(Class<ParticleMainModule, ParticleModule>& type);
  float duration() const;
  void SetDuration(float v);
  bool loop() const;
  void SetLoop(bool v);
  float startLifetime() const;
  void SetStartLifetime(float v);
  float startSpeed() const;
  void SetStartSpeed(float v);
  float startSize() const;
  void SetStartSize(float v);
  Color startColor() const;
  void SetStartColor(const Color& v);
  int maxParticles() const;
  void SetMaxParticles(int v);
  bool useUnscaledTime() const;
  void SetUseUnscaledTime(bool v);
  int stopAction() const;
  void SetStopAction(int v);
  float gravityModifier() const;
  void SetGravityModifier(float v);
  bool playOnAwake() const;
  void SetPlayOnAwake(bool v);
};

class ParticleEmissionModule : public ParticleModule {
 public:
  static void Describe(Class<ParticleEmissionModule, ParticleModule>& type);
  bool enabled() const;
  void SetEnabled(bool v);
  float rateOverTime() const;
  void SetRateOverTime(float v);
  int burstCount() const;
  void SetBurstCount(int n);
  Ref<ParticleBurst> GetBurst(int index) const;
  void SetBurst(int index, ParticleBurst* burst);
};

class ParticleSystem : public Component {
 public:
  static void Describe(Class<ParticleSystem, Component>& type);
  ~ParticleSystem() override;

  // What one particle carries while it lives (world space).
  struct State {
    Vector3 position;
    Vector3 velocity;
    float remainingLifetime;
    float startLifetime;
    float startSize;
    Color startColor;
  };

  Ref<ParticleMainModule> main();
  Ref<ParticleEmissionModule> emission();

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // `count` new particles now, whatever the emission says; beyond
  // `maxParticles` none are born.
  void Emit(int count);
  // Advances by `t` seconds (restart: from the beginning, cleared) and pauses.
  void Simulate(float t, bool withChildren = true, bool restart = true);
  bool IsAlive(bool withChildren = true) const;
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  bool isEmitting() const { return playing_ && !stopping_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  double time() const { return time_; }

  // Scripts: copies of the live particles; writing takes the first `count`
  // (all when negative) and a particle whose remaining life is 0 or less dies.
  std::vector<Ref<Particle>> GetParticlesList() const;
  void SetParticlesList(const std::vector<Ref<Particle>>& list, int count);
  // System code: the same without objects.
  int GetParticles(std::vector<State>& out) const;
  void SetParticles(const std::vector<State>& list, int count);

  int burstCount() const { return static_cast<int>(bursts.size()); }
  Ref<ParticleBurst> GetBurst(int index) const;
  void SetBurst(int index, ParticleBurst* burst);
  // More than kMaxBursts is an argument error.
  static constexpr int kMaxBursts = 256;
  void SetBurstCount(int n);
  // However high `maxParticles` is set, no system holds more than this.
  static constexpr int kParticleCeiling = 1 << 17;

  // One step of the animation phase.
  void Advance(float dt);

  // Main settings.
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  float gravityModifier = 0;
  int maxParticles = 1000;
  bool useUnscaledTime = false;
  int stopAction = static_cast<int>(ParticleStopAction::None);
  // Emission.
  bool emissionEnabled = true;
  float rateOverTime = 10;
  std::vector<Ref<ParticleBurst>> bursts;

  Event<> stopped;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  std::vector<ParticleSystem*> Family(bool withChildren);
  void Step(float dt);
  void Born(int count);
  void ReportStop();

  std::vector<State> particles_;
  bool playing_ = false;
  bool paused_ = false;
  bool stopping_ = false;  // stopped emitting; particles still fly
  bool alive_ = false;     // emitting or with particles, since the last play
  double time_ = 0;        // seconds into the current duration
  double emitDebt_ = 0;    // fractional particles owed by the rate
  std::vector<int> burstCycles_;
  bool playedOnAwake_ = false;
};

class ParticleSystemRenderer : public Renderer {
 public:
  static void Describe(Class<ParticleSystemRenderer, Renderer>& type);
  void Emit(const Camera& camera, WorldGeometry& out) override;
};

}  // namespace Engine

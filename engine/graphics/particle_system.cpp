/*
 * Runs particle systems from birth to the stop report and turns their particles into quads. A
 * system joins a shared world on Awake, and that world advances each active one in the animation
 * phase. Advance and Simulate both end in Step, which emits through Born, moves and ages the
 * particles, and then calls ReportStop when nothing is left. Play, Stop and Pause only change
 * flags and clocks that later steps read. The module objects hold no settings themselves and write
 * straight into their system.
 */
#include "engine/graphics/particle_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/graphics/camera.h"
#include "engine/scene/application.h"
#include "engine/scene/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

constexpr float kConeDegrees = 25;
constexpr float kGravity = 9.81f;
// A span of 0.02 s becomes one step of 0.015625 and one of about 0.004375.
constexpr float kLongestStep = 1.0f / 64;  // Simulate splits longer spans into steps of this
// At 64 steps a second this covers 1562.5 simulated seconds.
constexpr int kMostSteps = 100000;         // and gives up on the rest of absurd ones

// The systems of one Application, stepped in the animation phase.
struct ParticleWorld {
  std::vector<Handle<ParticleSystem>> systems;
  Connection step;

  void Join(ParticleSystem* s) {
    // The first system to join hooks up the phase, and later ones share that connection. The
    // callback captures this, so the world must stay at the same address while connected.
    if (!step.Connected()) {
      step = Application::Current().Phase(FramePhase::Tweens).Add([this] { StepAll(); });
    }
    systems.emplace_back(s);
  }

  void StepAll() {
    const Clock& clock = Application::Current().clock();
    std::erase_if(systems, [](const Handle<ParticleSystem>& h) { return !h; });
    // The loop walks a copy because a stop report can run foreign code that adds systems, and
    // growing the vector would invalidate its iterators. A system that joins during the pass waits
    // for the next one.
    const std::vector<Handle<ParticleSystem>> now = systems;  // a step may add or destroy systems
    for (const auto& h : now) {
      ParticleSystem* s = h.Get();
      // The handle is tested again here since an earlier system in this pass may have destroyed
      // this one. Inactive systems are not advanced, so their particles hang where they are until
      // the system is active again.
      if (!s || !s->IsActiveAndEnabled()) continue;
      s->Advance(static_cast<float>(s->useUnscaledTime ? clock.unscaledDeltaTime : clock.deltaTime));
    }
  }
};

}  // namespace

// ---- values

void Particle::Describe(Class<Particle, Object>& type) {
  type.Factory<&Particle::Make>();
  type.Field<&Particle::position>("position");
  type.Field<&Particle::velocity>("velocity");
  type.Field<&Particle::remainingLifetime>("remainingLifetime");
  type.Field<&Particle::startLifetime>("startLifetime");
  type.Field<&Particle::startSize>("startSize");
  type.Field<&Particle::startColor>("startColor");
}

void ParticleBurst::Describe(Class<ParticleBurst, Object>& type) {
  type.Factory<&ParticleBurst::Make>().Defaults(0.0f, 30.0f);
  type.Field<&ParticleBurst::time>("time");
  type.Field<&ParticleBurst::count>("count");
  type.Field<&ParticleBurst::cycleCount>("cycleCount");
  type.Field<&ParticleBurst::repeatInterval>("repeatInterval");
  type.Field<&ParticleBurst::probability>("probability");
}

// ---- modules

void ParticleModule::Describe(Class<ParticleModule, Object>&) {}

// Every module accessor goes through here, so a view that outlives its system throws instead of
// touching freed memory.
ParticleSystem& ParticleModule::Sys() const {
  ParticleSystem* s = system.Get();
  if (!s) throw MissingObjectError("the particle system of this module has been destroyed");
  return *s;
}

float ParticleMainModule::duration() const { return Sys().duration; }
// NaN, infinity and anything up to 0.05 become 0.05, so 0.01 is stored as 0.05. The lower bound
// keeps a looping system from wrapping on a zero length.
void ParticleMainModule::SetDuration(float v) { Sys().duration = std::isfinite(v) && v > 0.05f ? v : 0.05f; }
bool ParticleMainModule::loop() const { return Sys().loop; }
void ParticleMainModule::SetLoop(bool v) { Sys().loop = v; }
float ParticleMainModule::startLifetime() const { return Sys().startLifetime; }
void ParticleMainModule::SetStartLifetime(float v) { Sys().startLifetime = v; }
float ParticleMainModule::startSpeed() const { return Sys().startSpeed; }
void ParticleMainModule::SetStartSpeed(float v) { Sys().startSpeed = v; }
float ParticleMainModule::startSize() const { return Sys().startSize; }
void ParticleMainModule::SetStartSize(float v) { Sys().startSize = v; }
Color ParticleMainModule::startColor() const { return Sys().startColor; }
void ParticleMainModule::SetStartColor(const Color& v) { Sys().startColor = v; }
int ParticleMainModule::maxParticles() const { return Sys().maxParticles; }
// A negative limit becomes 0, which matters because SetParticles casts the limit to size_t.
void ParticleMainModule::SetMaxParticles(int v) { Sys().maxParticles = std::max(v, 0); }
bool ParticleMainModule::useUnscaledTime() const { return Sys().useUnscaledTime; }
void ParticleMainModule::SetUseUnscaledTime(bool v) { Sys().useUnscaledTime = v; }
int ParticleMainModule::stopAction() const { return Sys().stopAction; }
// The number is stored unchecked; one that matches no ParticleStopAction makes ReportStop take no
// action beyond clearing its flags.
void ParticleMainModule::SetStopAction(int v) { Sys().stopAction = v; }
float ParticleMainModule::gravityModifier() const { return Sys().gravityModifier; }
void ParticleMainModule::SetGravityModifier(float v) { Sys().gravityModifier = v; }
bool ParticleMainModule::playOnAwake() const { return Sys().playOnAwake; }
void ParticleMainModule::SetPlayOnAwake(bool v) { Sys().playOnAwake = v; }

void ParticleMainModule::Describe(Class<ParticleMainModule, ParticleModule>& type) {
  using M = ParticleMainModule;
  type.Property<&M::duration, &M::SetDuration>("duration");
  type.Property<&M::loop, &M::SetLoop>("loop");
  type.Property<&M::startLifetime, &M::SetStartLifetime>("startLifetime");
  // The Multiplier names here are second names for the same value: writing one changes the other,
  // and nothing is multiplied.
  type.Property<&M::startLifetime, &M::SetStartLifetime>("startLifetimeMultiplier");
  type.Property<&M::startSpeed, &M::SetStartSpeed>("startSpeed");
  type.Property<&M::startSpeed, &M::SetStartSpeed>("startSpeedMultiplier");
  type.Property<&M::startSize, &M::SetStartSize>("startSize");
  type.Property<&M::startSize, &M::SetStartSize>("startSizeMultiplier");
  type.Property<&M::startColor, &M::SetStartColor>("startColor");
  type.Property<&M::maxParticles, &M::SetMaxParticles>("maxParticles");
  type.Property<&M::useUnscaledTime, &M::SetUseUnscaledTime>("useUnscaledTime");
  type.Property<&M::stopAction, &M::SetStopAction>("stopAction");
  type.Property<&M::gravityModifier, &M::SetGravityModifier>("gravityModifier");
  type.Property<&M::playOnAwake, &M::SetPlayOnAwake>("playOnAwake");
}

bool ParticleEmissionModule::enabled() const { return Sys().emissionEnabled; }
void ParticleEmissionModule::SetEnabled(bool v) { Sys().emissionEnabled = v; }
float ParticleEmissionModule::rateOverTime() const { return Sys().rateOverTime; }
// NaN, infinity and negative rates become 0, which keeps the running debt in Step finite and not
// negative.
void ParticleEmissionModule::SetRateOverTime(float v) { Sys().rateOverTime = std::isfinite(v) && v > 0 ? v : 0; }
int ParticleEmissionModule::burstCount() const { return Sys().burstCount(); }
void ParticleEmissionModule::SetBurstCount(int n) { Sys().SetBurstCount(n); }
Ref<ParticleBurst> ParticleEmissionModule::GetBurst(int index) const { return Sys().GetBurst(index); }
void ParticleEmissionModule::SetBurst(int index, ParticleBurst* burst) { Sys().SetBurst(index, burst); }

void ParticleEmissionModule::Describe(Class<ParticleEmissionModule, ParticleModule>& type) {
  using M = ParticleEmissionModule;
  type.Property<&M::enabled, &M::SetEnabled>("enabled");
  type.Property<&M::rateOverTime, &M::SetRateOverTime>("rateOverTime");
  type.Property<&M::rateOverTime, &M::SetRateOverTime>("rateOverTimeMultiplier");
  type.Property<&M::burstCount, &M::SetBurstCount>("burstCount");
  type.Method<&M::GetBurst>("GetBurst");
  type.Method<&M::SetBurst>("SetBurst");
}

// ---- the system

void ParticleSystem::Describe(Class<ParticleSystem, Component>& type) {
  using P = ParticleSystem;
  type.Property<&P::main>("main");
  type.Property<&P::emission>("emission");
  type.Method<&P::Play>("Play").Defaults(true);
  type.Method<&P::Stop>("Stop").Defaults(true);
  type.Method<&P::Pause>("Pause").Defaults(true);
  type.Method<&P::Clear>("Clear").Defaults(true);
  type.Method<&P::Emit>("Emit");
  // The defaults fill the trailing parameters, so a script that passes only a time also simulates
  // the children and restarts.
  type.Method<&P::Simulate>("Simulate").Defaults(true, true);
  type.Method<&P::IsAlive>("IsAlive").Defaults(true);
  type.Property<&P::isPlaying>("isPlaying");
  type.Property<&P::isPaused>("isPaused");
  type.Property<&P::isStopped>("isStopped");
  type.Property<&P::isEmitting>("isEmitting");
  type.Property<&P::particleCount>("particleCount");
  type.Property<&P::time>("time");
  type.Method<&P::GetParticlesList>("GetParticles");
  type.Method<&P::SetParticlesList>("SetParticles").Defaults(-1);
  type.Event<&P::stopped>("stopped");
  // These fields are the stored state, while the views from main and emission reach the same
  // members through setters that may clamp. Code that writes a field directly skips the clamping.
  type.Field<&P::duration>("duration", kStored);
  type.Field<&P::loop>("loop", kStored);
  type.Field<&P::playOnAwake>("playOnAwake", kStored);
  type.Field<&P::startLifetime>("startLifetime", kStored);
  type.Field<&P::startSpeed>("startSpeed", kStored);
  type.Field<&P::startSize>("startSize", kStored);
  type.Field<&P::startColor>("startColor", kStored);
  type.Field<&P::gravityModifier>("gravityModifier", kStored);
  type.Field<&P::maxParticles>("maxParticles", kStored);
  type.Field<&P::useUnscaledTime>("useUnscaledTime", kStored);
  type.Field<&P::stopAction>("stopAction", kStored);
  type.Field<&P::emissionEnabled>("emissionEnabled", kStored);
  type.Field<&P::rateOverTime>("rateOverTime", kStored);
  type.Field<&P::bursts>("bursts", kStored);
}

ParticleSystem::~ParticleSystem() = default;

// Each call makes a new view, but all views of one system read and write the same members, so a
// change through one shows in the others.
Ref<ParticleMainModule> ParticleSystem::main() {
  Ref<ParticleMainModule> m = New<ParticleMainModule>();
  m->system = Handle<ParticleSystem>(this);
  return m;
}

Ref<ParticleEmissionModule> ParticleSystem::emission() {
  Ref<ParticleEmissionModule> m = New<ParticleEmissionModule>();
  m->system = Handle<ParticleSystem>(this);
  return m;
}

// The renderer is added only when the object has none, so one set up beforehand is kept.
void ParticleSystem::Awake() {
  if (!GetComponent<ParticleSystemRenderer>()) sceneObject()->AddComponent<ParticleSystemRenderer>();
  Statics::Get<ParticleWorld>().Join(this);
}

void ParticleSystem::OnEnable() {
  // The flag makes automatic play happen once: disabling and enabling the object again does not
  // start a stopped system. Only this system is played, as each child has its own OnEnable and its
  // own setting.
  if (playOnAwake && !playedOnAwake_) {
    playedOnAwake_ = true;
    Play(false);
  }
}

// Gives the systems that a call applies to. The search asks for ParticleSystem by type, which is
// what the static_cast relies on.
std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  std::vector<ParticleSystem*> out;
  for (Component* c : sceneObject()->GetComponentsInChildren(&TypeOf<ParticleSystem>(), true))
    out.push_back(static_cast<ParticleSystem*>(c));
  return out;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) {
    s->paused_ = false;
    // A system that was merely paused is still playing, so clearing the pause above is enough and
    // its clock runs on.
    if (s->playing_) continue;
    // A fresh start resets the clock, the owed fraction and the burst counts. A system stopped
    // while particles still fly keeps all three and carries on from there, so bursts already fired
    // in this duration do not fire again.
    if (!s->stopping_ || s->particles_.empty()) {
      s->time_ = 0;
      s->emitDebt_ = 0;
      s->burstCycles_.assign(s->bursts.size(), 0);
    }
    s->playing_ = true;
    s->stopping_ = false;
    // Arms the stop report, which ReportStop disarms.
    s->alive_ = true;
  }
}

void ParticleSystem::Stop(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) {
    // A system that is neither playing nor paused has nothing to stop, so a second call changes
    // nothing.
    if (!s->playing_ && !s->paused_) continue;
    s->playing_ = false;
    // Lifting the pause lets Advance run again; otherwise the remaining particles would never age
    // and the stop report would not come. Particles are not removed here.
    s->paused_ = false;
    s->stopping_ = true;
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) s->paused_ = true;
}

void ParticleSystem::Clear(bool withChildren) {
  // Leaves the flags alone: a playing system goes on emitting, and a stopped one reports its end
  // at its next step.
  for (ParticleSystem* s : Family(withChildren)) s->particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  // Arms the stop report even if the system was never played, so it goes out once these particles
  // have died.
  alive_ = true;
  Born(count);
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  if (!std::isfinite(t) || t < 0) t = 0;
  for (ParticleSystem* s : Family(withChildren)) {
    if (restart) {
      s->particles_.clear();
      // Play skips a system that is already playing, so the flags are cleared first to make it
      // reset the clock and burst counts.
      s->playing_ = false;
      s->stopping_ = false;
      s->Play(false);
    } else if (!s->playing_ && !s->stopping_ && s->particles_.empty()) {
      s->Play(false);
    }
    // The pause left by an earlier Simulate is lifted for the steps and set again afterwards, so
    // the frame phase does not also advance the system.
    s->paused_ = false;
    float left = t;
    const Handle<ParticleSystem> alive(s);  // a stop report may destroy the system
    // Small steps keep the flight and burst timing close to what frames would give. The handle is
    // checked before each step and again before the final pause.
    for (int i = 0; left > 0 && i < kMostSteps && alive; ++i) {
      const float dt = std::min(left, kLongestStep);
      s->Step(dt);
      left -= dt;
    }
    if (alive) s->paused_ = true;
  }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  // A paused system counts as alive even with no particles. With children, the first live system
  // found settles the answer.
  if (!withChildren) return playing_ || paused_ || !particles_.empty();
  for (Component* c : sceneObject()->GetComponentsInChildren(&TypeOf<ParticleSystem>(), true)) {
    const auto* s = static_cast<const ParticleSystem*>(c);
    if (s->playing_ || s->paused_ || !s->particles_.empty()) return true;
  }
  return false;
}

// Time that passes while paused is dropped, not caught up later. A dt of 0 still reaches Step,
// which then emits nothing but can report a stop. Unlike Simulate, this takes the whole frame as
// one step.
void ParticleSystem::Advance(float dt) {
  if (paused_ || !std::isfinite(dt) || dt < 0) return;
  Step(dt);
}

void ParticleSystem::Born(int count) {
  const Transform* t = transform();
  const Vector3 origin = t->position();
  const Quaternion turn = t->rotation();
  // The limit is the smaller of the setting and the ceiling of 131072. Particles over it are
  // discarded, not owed: with 998 alive and a limit of 1000, a call for 5 adds 2.
  const int most = std::min(maxParticles, kParticleCeiling);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < most; ++i) {
    // A direction in the cone around up: uniform over the cap's area.
    const float cosMax = std::cos(kConeDegrees * kDeg2Rad);
    // Equal slices of height on a sphere have equal area, so a uniform z spreads directions evenly
    // over the cap. For 25 degrees z runs from about 0.906 to 1, and r at the rim is about 0.423.
    const float z = Random::Range(cosMax, 1);
    const float phi = Random::Range(0, 2 * 3.14159265f);
    // Rounding can push 1 - z * z just below zero near the axis, and the square root would then be
    // NaN.
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    // The cone is built around local y and then turned by the object's rotation. Position and
    // velocity are in world space from here on, so moving the object later does not drag its
    // particles along.
    const Vector3 dir = turn * Vector3(r * std::cos(phi), z, r * std::sin(phi));
    particles_.push_back(State{origin, dir * startSpeed, startLifetime, startLifetime, startSize, startColor});
  }
}

// Emission comes before flight, so particles born in this step already move and age by the full
// dt.
void ParticleSystem::Step(float dt) {
  // Emission, within the duration.
  if (playing_ && !stopping_ && dt > 0) {
    time_ += dt;
    if (emissionEnabled) {
      // Whole particles are born and the fraction is carried over. At a rate of 10 and steps of
      // 1/64 s the debt grows by 0.15625, so the seventh step reaches 1.09375, gives one particle
      // and keeps 0.09375.
      emitDebt_ += static_cast<double>(rateOverTime) * dt;
      const int n = static_cast<int>(emitDebt_);
      emitDebt_ -= n;
      Born(n);
      // Bursts may have been added or removed since the last step; new entries start with no
      // cycles done.
      burstCycles_.resize(bursts.size(), 0);
      for (size_t b = 0; b < bursts.size(); ++b) {
        const ParticleBurst* burst = bursts[b].Get();
        if (!burst) continue;
        // Fires every cycle that has come due, so a long step loses none. With time 0, an interval
        // of 0.01 and enough cycles, a first step of 1/64 s fires those at 0 and 0.01.
        for (;;) {
          const int done = burstCycles_[b];
          if (burst->cycleCount > 0 && done >= burst->cycleCount) break;
          // The minimum interval makes each cycle later than the one before. With an interval of 0
          // and endless cycles, the time would otherwise never reach time_ and the loop would not
          // end.
          const double at = burst->time + done * std::max(burst->repeatInterval, 0.0001f);
          if (at >= time_) break;
          // The cycle is counted before the roll, so a burst that fails its probability is used
          // up, not retried.
          burstCycles_[b] = done + 1;
          if (burst->probability >= 1 || Random::value() < burst->probability)
            Born(static_cast<int>(std::lround(burst->count)));
        }
      }
    }
    if (time_ >= duration) {
      if (loop) {
        // Keeps the overshoot, so a clock of 5.01 in a duration of 5 goes on from 0.01. The lower
        // bound is repeated because duration can be written without SetDuration, and fmod by 0
        // gives NaN. Burst counts restart with each round, while the debt and the particles carry
        // over.
        time_ = std::fmod(time_, static_cast<double>(std::max(duration, 0.05f)));
        burstCycles_.assign(bursts.size(), 0);
      } else {
        // The end of a single run sets the same flags as Stop: emission ends and the particles fly
        // on.
        playing_ = false;
        stopping_ = true;
      }
    }
  }
  // Flight.
  const Vector3 pull(0, -kGravity * gravityModifier * dt, 0);
  for (State& p : particles_) {
    p.velocity += pull;
    p.position += p.velocity * dt;
    p.remainingLifetime -= dt;
  }
  std::erase_if(particles_, [](const State& p) { return p.remainingLifetime <= 0; });
  // alive_ makes the report go out once per run. If the last particle dies in the step that ends
  // the duration, the report goes out in that step.
  if (alive_ && !playing_ && particles_.empty()) ReportStop();
}

void ParticleSystem::ReportStop() {
  // The flags are reset before anyone is told, so a receiver may call Play and have its new state
  // kept.
  alive_ = false;
  stopping_ = false;
  paused_ = false;
  // A receiver may destroy the object: its memory stays until the frame ends.
  switch (static_cast<ParticleStopAction>(stopAction)) {
    case ParticleStopAction::Disable:
      sceneObject()->SetActive(false);
      break;
    case ParticleStopAction::Destroy:
      SceneObject::Destroy(sceneObject(), 0);
      break;
    case ParticleStopAction::Callback: {
      // Receivers are collected as handles before the first is called, because one of them may
      // destroy another, which is then skipped.
      std::vector<Handle<Component>> receivers;
      for (Component* c : sceneObject()->GetComponents(&TypeOf<Component>()))
        if (dynamic_cast<ParticleStopReceiver*>(c)) receivers.emplace_back(c);
      for (const auto& h : receivers)
        if (Component* c = h.Get()) dynamic_cast<ParticleStopReceiver*>(c)->OnParticleSystemStopped();
      // Raised only for the Callback action, after the receivers on the object.
      stopped.Raise();
      break;
    }
    case ParticleStopAction::None:
      break;
  }
}

int ParticleSystem::GetParticles(std::vector<State>& out) const {
  out = particles_;
  return static_cast<int>(out.size());
}

void ParticleSystem::SetParticles(const std::vector<State>& list, int count) {
  // A negative count takes the whole list, and a count past its end takes what there is: 10 of a
  // list of 4 gives 4.
  const size_t n = count < 0 ? list.size() : std::min(list.size(), static_cast<size_t>(count));
  particles_.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
  // The limit is applied before dead particles are removed, so dead entries near the front use up
  // places.
  if (static_cast<int>(particles_.size()) > maxParticles) particles_.resize(static_cast<size_t>(maxParticles));
  std::erase_if(particles_, [](const State& p) { return p.remainingLifetime <= 0; });
  // Particles handed to an idle system arm the stop report, just as Emit does.
  if (!particles_.empty()) alive_ = true;
}

// The objects are copies; changing one has no effect on the system until the list is handed back
// to SetParticlesList.
std::vector<Ref<Particle>> ParticleSystem::GetParticlesList() const {
  std::vector<Ref<Particle>> out;
  out.reserve(particles_.size());
  for (const State& s : particles_) {
    Ref<Particle> p = Particle::Make();
    p->position = s.position;
    p->velocity = s.velocity;
    p->remainingLifetime = s.remainingLifetime;
    p->startLifetime = s.startLifetime;
    p->startSize = s.startSize;
    p->startColor = s.startColor;
    out.push_back(p);
  }
  return out;
}

// Empty entries are dropped before count applies, so count refers to the particles that remain.
void ParticleSystem::SetParticlesList(const std::vector<Ref<Particle>>& list, int count) {
  std::vector<State> states;
  for (const Ref<Particle>& p : list)
    if (p)
      states.push_back(
          State{p->position, p->velocity, p->remainingLifetime, p->startLifetime, p->startSize, p->startColor});
  SetParticles(states, count);
}

Ref<ParticleBurst> ParticleSystem::GetBurst(int index) const {
  if (index < 0 || index >= burstCount())
    throw ArgumentError("ParticleSystem.GetBurst: index " + std::to_string(index) + " is outside the " +
                        std::to_string(burstCount()) + " bursts");
  // Returns a copy, so edits need SetBurst to take effect. An empty slot gives a burst of 0
  // particles.
  Ref<ParticleBurst> copy = ParticleBurst::Make(0, 0);
  if (const ParticleBurst* b = bursts[static_cast<size_t>(index)].Get()) *copy = *b;
  return copy;
}

void ParticleSystem::SetBurst(int index, ParticleBurst* burst) {
  if (!burst) throw ArgumentError("ParticleSystem.SetBurst: the burst is none");
  if (index < 0 || index > burstCount())
    throw ArgumentError("ParticleSystem.SetBurst: index " + std::to_string(index) + " is outside the " +
                        std::to_string(burstCount()) + " bursts");
  // The system keeps its own copy, so the caller may go on changing or reusing its burst.
  Ref<ParticleBurst> copy = ParticleBurst::Make(0, 0);
  *copy = *burst;
  // An index equal to the count appends, so a list can be built up in order without setting its
  // size first.
  if (index == burstCount())
    bursts.push_back(copy);
  else
    bursts[static_cast<size_t>(index)] = copy;
}

void ParticleSystem::SetBurstCount(int n) {
  if (n > kMaxBursts)
    throw ArgumentError("ParticleSystem.SetBurstCount: " + std::to_string(n) + " bursts are more than " +
                        std::to_string(kMaxBursts));
  // A negative count clears the list. Growing adds bursts of 30 particles at time 0, and shrinking
  // drops them from the end.
  n = std::max(n, 0);
  while (burstCount() < n) bursts.push_back(ParticleBurst::Make(0, 30));
  bursts.resize(static_cast<size_t>(n));
}

// ---- drawing

void ParticleSystemRenderer::Describe(Class<ParticleSystemRenderer, Renderer>&) {}

// Builds one square per particle from the camera's right and up axes, so each faces the view
// whichever way the object is turned. Quads go out in storage order, not sorted by depth, in the
// start colour throughout the particle's life.
void ParticleSystemRenderer::Emit(const Camera& camera, WorldGeometry& out) {
  const auto* system = GetComponent<ParticleSystem>();
  if (!system) return;
  out.blends = true;
  std::vector<ParticleSystem::State> now;
  system->GetParticles(now);
  const Transform* eye = camera.transform();
  const Vector3 right = eye->right(), up = eye->up();
  for (const ParticleSystem::State& p : now) {
    // Half the size goes to each side of the centre: size 1 puts the edges 0.5 away. The corners
    // run from lower left to lower right, upper right and upper left.
    const float h = p.startSize * 0.5f;
    const Vector3 r = right * h, u = up * h;
    out.Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, p.startColor);
  }
}

}  // namespace Engine

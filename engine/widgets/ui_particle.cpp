/*
 * Simulates particles and draws them as quads in a UI graphic. `LateUpdate` feeds the frame's time
 * to `Simulate`, which emits what is due, moves and ages the particles through `Advance` and marks
 * the mesh dirty; `OnPopulateMesh` turns the same `particles_` into quads. Positions are local to
 * the component's transform. Event handlers may restart, stop or destroy the component, so the
 * step checks its state again after raising events.
 */
#include "engine/widgets/ui_particle.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/application.h"
#include "engine/scene/random.h"
#include "engine/ui/rect_transform.h"

namespace Engine::Widgets {

void UIParticle::Describe(Class<UIParticle, UI::Graphic>& type) {
  type.Field<&UIParticle::duration>("duration");
  type.Field<&UIParticle::loop>("loop");
  type.Field<&UIParticle::emissionRate>("emissionRate");
  type.Field<&UIParticle::maxParticles>("maxParticles");
  type.Field<&UIParticle::startLifetime>("startLifetime");
  type.Field<&UIParticle::startSpeed>("startSpeed");
  type.Field<&UIParticle::startSize>("startSize");
  type.Field<&UIParticle::direction>("direction");
  type.Field<&UIParticle::spreadAngle>("spreadAngle");
  type.Field<&UIParticle::gravity>("gravity");
  type.Field<&UIParticle::fadeOut>("fadeOut");
  type.Field<&UIParticle::playOnAwake>("playOnAwake");
  type.Field<&UIParticle::useUnscaledTime>("useUnscaledTime");
  type.Property<&UIParticle::AttractorTarget, &UIParticle::SetAttractorTarget>("attractorTarget", kScripted | kStored);
  type.Field<&UIParticle::attractorDelay>("attractorDelay");
  type.Field<&UIParticle::attractorSpeed>("attractorSpeed");
  type.Property<&UIParticle::sprite, &UIParticle::SetSprite>("sprite", kScripted | kStored);
  type.Event<&UIParticle::onStarted>("onStarted");
  type.Event<&UIParticle::onFirstParticleFinished>("onFirstParticleFinished");
  type.Event<&UIParticle::onAnyParticleFinished>("onAnyParticleFinished");
  type.Event<&UIParticle::onLastParticleFinished>("onLastParticleFinished");
  type.Event<&UIParticle::onStopped>("onStopped");
  type.Method<&UIParticle::Play>("Play");
  type.Method<&UIParticle::Stop>("Stop");
  type.Method<&UIParticle::Simulate>("Simulate");
  type.Property<&UIParticle::isPlaying>("isPlaying");
  type.Property<&UIParticle::isEmitting>("isEmitting");
  type.Property<&UIParticle::particleCount>("particleCount");
}

void UIParticle::SetSprite(Sprite* s) {
  if (sprite_.Get() == s) return;
  sprite_ = Ref<Sprite>(s);
  SetVerticesDirty();
}

void UIParticle::Start() {
  if (playOnAwake) Play();
}

// Restarts from nothing even in mid-play: live particles are dropped without finish events or
// `onStopped`. `onStarted` comes last, so its handlers see the reset state.
void UIParticle::Play() {
  particles_.clear();
  playing_ = true;
  emitting_ = true;
  firstFinished_ = false;
  anyBorn_ = false;
  time_ = 0;
  owed_ = 0;
  SetVerticesDirty();
  onStarted.Raise();
}

void UIParticle::Stop() {
  const bool was = playing_ || !particles_.empty();
  playing_ = false;
  emitting_ = false;
  particles_.clear();
  SetVerticesDirty();
  if (was) onStopped.Raise();
}

void UIParticle::LateUpdate() {
  const Clock& clock = Application::Current().clock();
  Simulate(static_cast<float>(useUnscaledTime ? clock.unscaledDeltaTime : clock.deltaTime));
}

void UIParticle::Emit(int n) {
  const float spread = std::clamp(spreadAngle, 0.0f, 360.0f);
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Degrees anticlockwise from the local x axis: direction 90 with spread 30 gives angles from
    // 75 to 105.
    const float angle = glm::radians(direction + Random::Range(-spread / 2, spread / 2));
    Particle p;
    p.position = Vector2(0);
    p.velocity = Vector2(std::cos(angle), std::sin(angle)) * startSpeed;
    p.lifetime = std::max(startLifetime, 0.0f);
    p.size = startSize;
    particles_.push_back(p);
    anyBorn_ = true;
  }
}

void UIParticle::Simulate(float dt) {
  if (!(dt > 0) || (!playing_ && particles_.empty())) return;
  if (emitting_) {
    const float cycle = std::max(duration, 0.0f);
    // The part of this step that lies inside the emission, cycle by cycle.
    float left = dt;
    while (left > 0 && emitting_) {
      // A step can cross the end of a cycle: looping with duration 1, `time_` at 0.9 and a step of
      // 0.3, the first round covers 0.1 and the next 0.2. A duration of zero or less covers
      // nothing and ends the emission.
      const float inCycle = cycle > 0 ? std::min(left, cycle - time_) : 0;
      const float rate = std::isfinite(emissionRate) ? std::max(emissionRate, 0.0f) : 0.0f;
      // The fraction carries over: at rate 10 a step of 0.25 owes 2.5, bears 2 and keeps 0.5.
      // Births that `Emit` turns down at `maxParticles` are still taken off, not made up later.
      owed_ += static_cast<double>(rate) * inCycle;
      // A hair over, so that a whole number due after float steps is born whole.
      const auto born = static_cast<int>(std::min(owed_ + 1e-6, static_cast<double>(maxParticles)));
      owed_ -= born;
      Emit(born);
      time_ += inCycle;
      left -= inCycle;
      if (time_ >= cycle) {
        if (loop && cycle > 0) {
          time_ = 0;
        } else {
          emitting_ = false;
        }
      }
    }
  }
  if (!Advance(dt)) return;
  SetVerticesDirty();
  if (playing_ && !emitting_ && particles_.empty()) {
    // Cleared before the events, so a handler's `Stop` finds nothing running and raises no second
    // `onStopped`, while a handler's `Play` sets it again and ends this step.
    playing_ = false;
    if (anyBorn_) {
      onLastParticleFinished.Raise();
      if (IsDestroyed() || playing_) return;
    }
    onStopped.Raise();
  }
}

bool UIParticle::Advance(float dt) {
  Vector2 target(0);
  Transform* attractor = attractorTarget.Get();
  if (attractor) {
    const Vector3 local = transform()->InverseTransformPoint(attractor->position());
    target = Vector2(local.x, local.y);
  }
  size_t i = 0;
  while (i < particles_.size()) {
    Particle& p = particles_[i];
    p.age += dt;
    bool done = false;
    // With an attractor, lifetime doesn't end a particle: it flies freely until `attractorDelay`,
    // then heads for the target and ends on arrival.
    if (attractor && p.age >= attractorDelay) {
      const Vector2 to = target - p.position;
      const float distance = glm::length(to);
      const float step = std::max(attractorSpeed, 0.0f) * dt;
      // A target within one step counts as reached, so nothing overshoots; the 0.5 floor also
      // keeps the division below away from zero.
      if (distance <= step || distance <= 0.5f) {
        done = true;
      } else {
        p.position += to / distance * step;
      }
    } else {
      p.velocity += gravity * dt;
      p.position += p.velocity * dt;
      done = !attractor && p.age >= p.lifetime;
    }
    if (!done) {
      ++i;
      continue;
    }
    // Removed before the event, as a handler may clear the list. `p` must not be used from here
    // on, and `i` stays because the next particle has moved into its place.
    particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!Finish()) return false;
  }
  return true;
}

// False means a handler destroyed the component, so the callers return at once.
bool UIParticle::Finish() {
  if (!firstFinished_) {
    firstFinished_ = true;
    onFirstParticleFinished.Raise();
    if (IsDestroyed()) return false;
  }
  onAnyParticleFinished.Raise();
  return !IsDestroyed();
}

void UIParticle::OnPopulateMesh(UI::VertexHelper& vh) {
  const Vector4 uv = sprite_ ? sprite_->UV() : Vector4(0, 0, 1, 1);
  for (const Particle& p : particles_) {
    Color c = color_;
    const bool attracted = attractorTarget && p.age >= attractorDelay;
    // At age 0.5 of a lifetime of 2, alpha is multiplied by 0.75. Attracted particles are left
    // out, since their age may pass the lifetime.
    if (fadeOut && !attracted && p.lifetime > 0) c.a *= std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
    const float h = p.size / 2;
    vh.AddQuad(Rect{p.position.x - h, p.position.y - h, p.size, p.size}, uv, c);
  }
}

}  // namespace Engine::Widgets

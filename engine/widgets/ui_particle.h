#pragma once
// A particle effect drawn on a canvas: sprites born at a rate for a duration
// (once, or looping), flying out of the element's pivot and, with an
// attractor, drawn to the attractor's position after a short free flight.
// The particles live in the element's local space and are drawn as one mesh.
//
// Its events, in the order they can come: `onStarted` on `Play`;
// `onFirstParticleFinished` when the first particle of a run ends,
// `onAnyParticleFinished` for every particle that ends (reaching the
// attractor, or at the end of its life without one); once the emission is
// over and no particle is left, `onLastParticleFinished` (when any had been
// born) and `onStopped`; `Stop` raises `onStopped` too. A handler may
// destroy the effect: the step ends there.
//
// Runs on unscaled time unless `useUnscaledTime` is off.

#include <vector>

#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/graphics/sprite.h"
#include "engine/reflect/class.h"
#include "engine/scene/transform.h"
#include "engine/ui/graphic.h"

namespace Engine::Widgets {

class UIParticle : public UI::Graphic {
 public:
  static void Describe(Class<UIParticle, UI::Graphic>& type);
  UIParticle() { raycastTarget = false; }

  float duration = 1;  // seconds of one emission cycle
  bool loop = false;
  float emissionRate = 10;  // particles a second while emitting; not finite or below zero: none
  int maxParticles = 1000;
  float startLifetime = 1;  // seconds; ends a particle that has no attractor
  float startSpeed = 200;   // pixels a second
  float startSize = 24;     // pixels
  float direction = 90;     // degrees, 0 right, 90 up
  float spreadAngle = 360;  // degrees around the direction
  Vector2 gravity{0, 0};    // pixels a second, a second
  bool fadeOut = true;      // alpha falls to zero over the life (not while attracted)
  bool playOnAwake = true;
  bool useUnscaledTime = true;
  Handle<Transform> attractorTarget;
  float attractorDelay = 0.3f;  // seconds of free flight before the pull
  float attractorSpeed = 1200;  // pixels a second towards the target

  Event<> onStarted;
  Event<> onFirstParticleFinished;
  Event<> onAnyParticleFinished;
  Event<> onLastParticleFinished;
  Event<> onStopped;

  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* s);
  Transform* AttractorTarget() const { return attractorTarget.Get(); }
  void SetAttractorTarget(Transform* t) { attractorTarget = t; }

  // Starts a run from the beginning, dropping what flies.
  void Play();
  // Ends the run now: no more particles, none left.
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Advances by `dt` seconds (the frame step does this on its own clock).
  void Simulate(float dt);

  Texture2D* mainTexture() const override { return sprite_ ? sprite_->texture() : nullptr; }

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnPopulateMesh(UI::VertexHelper& vh) override;

 private:
  struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 24;
  };
  void Emit(int n);
  // Moves every particle; false when a handler destroyed the effect.
  bool Advance(float dt);
  bool Finish();

  Ref<Sprite> sprite_;
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool firstFinished_ = false;
  bool anyBorn_ = false;
  float time_ = 0;
  double owed_ = 0;  // particles due but not yet born
};

}  // namespace Engine::Widgets

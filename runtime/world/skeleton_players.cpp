/*
 * Plays skeleton, legacy and particle animation for world objects and reports the end of a
 * skeleton play to a callback. The two skeleton wrappers find their skeleton in `Awake`, start
 * plays on its animation state and share `SkeletonCompletion::Subscribe` for the one-shot
 * callback. `SkeletonAnimManager` also keeps one property block for the outline, which both stroke
 * setters fill and send. The two real-time players work in `Update` instead: they take the frame's
 * delta from the application clock and push time into their component by hand. The components are
 * held by handles, so each use fetches the pointer again and does nothing when it is null.
 */
#include "runtime/world/skeleton_players.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_clip.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"

namespace {

constexpr float kSameColor = 1e-10f;  // squared channel difference below which a colour is unchanged

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where `std::round` would give
// -3.
float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

}  // namespace

// Replacing `slot` does not cancel an earlier handler, because the lambda holds its own shared
// pointer to it. `slot` must be a field of the component behind `owner`, since its address is kept
// for as long as the subscription lasts.
void SkeletonCompletion::Subscribe(Engine::SkeletonAnimationState& state, const Callback& callback,
                                   std::shared_ptr<SkeletonCompletion>& slot, Engine::Handle<Engine::Component> owner) {
  // The event's entry owns the handler; the slot only names the latest one.
  // The slot is a field of `owner`, touched only while the owner lives.
  auto handler = std::make_shared<SkeletonCompletion>();
  handler->callback = callback;
  std::shared_ptr<SkeletonCompletion>* field = &slot;
  handler->connection = state.Complete.Add([handler, owner, field](Engine::SkeletonTrack* entry) {
    // Disconnecting comes before the callback, so a callback that starts another play cannot bring
    // this handler in a second time.
    handler->connection.Disconnect();  // one callback a play
    // `owner` is tested first because `field` points into it. The comparison leaves the slot alone
    // when a later play has already put its own handler there, and clearing before the call keeps
    // a handler that the callback itself subscribes.
    if (owner && *field == handler) field->reset();
    const Callback call = handler->callback;  // the handler goes once the raise ends
    if (call) call(entry);
  });
  slot = handler;
}

// ---- SkeletonAnimManager

void SkeletonAnimManager::Describe(Engine::Class<SkeletonAnimManager, Engine::Component>& type) {
  type.Name("", "SkeletonAnimManager");
  type.Hidden();
  type.Field<&SkeletonAnimManager::skeletonAnimation>("skeletonAnimation");
  type.Field<&SkeletonAnimManager::renderExistingMesh>("renderExistingMesh");
  type.Field<&SkeletonAnimManager::skeletonAnchor>("skeletonAnchor");
  type.Field<&SkeletonAnimManager::skeletonScale>("skeletonScale");
  type.Field<&SkeletonAnimManager::skeletonBoneRect>("skeletonBoneRect");
  type.Field<&SkeletonAnimManager::_strokeColor>("_strokeColor", Engine::kStored);
  type.Field<&SkeletonAnimManager::_strokeSize>("_strokeSize", Engine::kStored);
  // The properties skip a value equal to the stored one, while the methods of similar name below
  // write to the renderer on each call.
  type.Property<&SkeletonAnimManager::strokeColor, &SkeletonAnimManager::SetStrokeColorProperty>("strokeColor");
  type.Property<&SkeletonAnimManager::strokeSize, &SkeletonAnimManager::SetStrokeSizeProperty>("strokeSize");
  type.Method<&SkeletonAnimManager::SetStrokeColor>("SetStrokeColor");
  type.Method<&SkeletonAnimManager::SetStrokeSize>("SetStrokeSize");
  type.Property<&SkeletonAnimManager::AnimationName, &SkeletonAnimManager::SetAnimationName>("AnimationName");
  type.Property<&SkeletonAnimManager::AnimationLoop, &SkeletonAnimManager::SetAnimationLoop>("AnimationLoop");
  // Five C++ functions share this one script name, with or without a track index, a loop flag and
  // a callback.
  type.Method<&SkeletonAnimManager::PlayAnim, &SkeletonAnimManager::PlayAnimCall,
              &SkeletonAnimManager::PlayAnimLoopCall, &SkeletonAnimManager::PlayAnimOnTrack,
              &SkeletonAnimManager::PlayAnimOnTrackCall>("PlayAnim");
  type.Method<&SkeletonAnimManager::StopAnim>("StopAnim");
}

// References already set are kept; only empty ones are looked up, the outline among the children.
void SkeletonAnimManager::Awake() {
  if (!skeletonAnimation) skeletonAnimation = GetComponent<Engine::Skeleton>();
  if (!renderExistingMesh)
    renderExistingMesh = static_cast<Engine::MeshRedraw*>(
        sceneObject()->GetComponentInChildren(&Engine::TypeOf<Engine::MeshRedraw>(), false));
  if (Engine::Skeleton* skeleton = skeletonAnimation.Get()) {
    if (const Engine::SkeletonData* data = skeleton->skeletonDataAsset()) {
      // The rectangle is rounded but the anchor is not: with x -50.4 and width 100.6 the rectangle
      // gets -50 and 101, while the anchor's x is 50.2.
      skeletonBoneRect = Engine::Rect{RoundHalfUp(data->x()), RoundHalfUp(data->y()), RoundHalfUp(data->width()),
                                      RoundHalfUp(data->height())};
      skeletonAnchor = Engine::Vector2(data->x() + data->width(), data->y() + data->height());
      // The scale is inverted to undo the one in the data, so 0.01 gives 100; a zero counts as 1
      // to avoid dividing by it.
      const float scale = data->scale() != 0 ? data->scale() : 1;
      skeletonScale = Engine::Vector3(1 / scale, 1 / scale, 1);
    } else {
      Engine::Log::Errorf("SkeletonAnimManager {}: the skeleton has no data", sceneObject()->name());
    }
  }
  // Without an outline renderer the block stays unset, and both stroke methods then return early.
  if (Engine::MeshRedraw* outline = renderExistingMesh.Get()) {
    _outLineMeshRenderer = outline;
    _materialPropertyBlock = Engine::MaterialPropertyBlock::Make();
    outline->GetPropertyBlock(_materialPropertyBlock.Get());
  }
}

void SkeletonAnimManager::SetStrokeColorProperty(const Engine::Color& color) {
  const float dr = color.r - _strokeColor.r, dg = color.g - _strokeColor.g, db = color.b - _strokeColor.b,
              da = color.a - _strokeColor.a;
  // Sums the squares over all four channels, so tiny float noise is ignored. A step of 1/255 in
  // one channel gives about 0.000015, far above the limit, and goes through.
  if (dr * dr + dg * dg + db * db + da * da < kSameColor) return;
  _strokeColor = color;
  SetStrokeColor(color);
}

void SkeletonAnimManager::SetStrokeSizeProperty(float size) {
  if (size == _strokeSize) return;
  _strokeSize = size;
  SetStrokeSize(size);
}

void SkeletonAnimManager::SetStrokeColor(const Engine::Color& color) {
  Engine::Renderer* r = _outLineMeshRenderer.Get();
  if (!r || !_materialPropertyBlock) return;
  // The block lives on between calls, so a width set earlier is sent again along with the new
  // colour.
  _materialPropertyBlock->SetColor("_OutlineColor", color);
  r->SetPropertyBlock(_materialPropertyBlock.Get());
}

void SkeletonAnimManager::SetStrokeSize(float width) {
  Engine::Renderer* r = _outLineMeshRenderer.Get();
  if (!r || !_materialPropertyBlock) return;
  _materialPropertyBlock->SetFloat("_OutlineWidth", width);
  r->SetPropertyBlock(_materialPropertyBlock.Get());
}

std::string SkeletonAnimManager::AnimationName() const {
  Engine::Skeleton* s = skeletonAnimation.Get();
  return s ? s->AnimationName() : std::string();
}

void SkeletonAnimManager::SetAnimationName(const std::string& name) {
  Engine::Skeleton* s = skeletonAnimation.Get();
  // Setting the name that is already current does not reach the skeleton, unlike `PlayAnim`, which
  // passes the name on each time.
  if (s && s->AnimationName() != name) s->SetAnimationName(name);
}

bool SkeletonAnimManager::AnimationLoop() const {
  Engine::Skeleton* s = skeletonAnimation.Get();
  return s && s->loop;
}

void SkeletonAnimManager::SetAnimationLoop(bool loop) {
  if (Engine::Skeleton* s = skeletonAnimation.Get()) s->loop = loop;
}

void SkeletonAnimManager::PlayAnim(const std::string& animName, bool loop) {
  Engine::Skeleton* s = skeletonAnimation.Get();
  if (!s) return;
  // The loop flag goes first so that it is already in place when the name starts the animation.
  s->loop = loop;
  s->SetAnimationName(animName);
}

void SkeletonAnimManager::PlayAnimCall(const std::string& animName, bool loop, const Callback& func) {
  if (!skeletonAnimation) return;
  // The handler is added after the play, so a completion raised during the switch itself cannot
  // reach `func`.
  PlayAnim(animName, loop);
  Subscribe(func);
}

void SkeletonAnimManager::PlayAnimOnTrack(int trackIndex, const std::string& animName, bool loop) {
  if (Engine::Skeleton* s = skeletonAnimation.Get()) s->AnimationState()->SetAnimation(trackIndex, animName, loop);
}

void SkeletonAnimManager::PlayAnimOnTrackCall(int trackIndex, const std::string& animName, bool loop,
                                              const Callback& func) {
  if (!skeletonAnimation) return;
  PlayAnimOnTrack(trackIndex, animName, loop);
  Subscribe(func);
}

void SkeletonAnimManager::StopAnim(int trackIndex, float mixDuration) {
  if (Engine::Skeleton* s = skeletonAnimation.Get()) s->AnimationState()->SetEmptyAnimation(trackIndex, mixDuration);
}

void SkeletonAnimManager::Subscribe(const Callback& func) {
  // The play may have destroyed the skeleton (a warning handler, say).
  if (Engine::Skeleton* s = skeletonAnimation.Get())
    SkeletonCompletion::Subscribe(*s->AnimationState(), func, AnimationStateComplete,
                                  Engine::Handle<Engine::Component>(this));
}

// ---- SkeletonPlayer

namespace Drask {

void SkeletonPlayer::Describe(Engine::Class<SkeletonPlayer, Engine::Component>& type) {
  type.Field<&SkeletonPlayer::Target>("Target");
  type.Method<&SkeletonPlayer::PlayAnim, &SkeletonPlayer::PlayAnimCall, &SkeletonPlayer::PlayAnimOnceCall>("PlayAnim");
}

void SkeletonPlayer::Awake() {
  if (!Target) Target = GetComponent<Engine::Skeleton>();
  // The state is taken once, here. Plays go through it and not through `Target`, so they do
  // nothing before `Awake` or when no skeleton was found.
  if (Engine::Skeleton* s = Target.Get())
    _animationState = Engine::Ref<Engine::SkeletonAnimationState>(s->AnimationState());
}

void SkeletonPlayer::PlayAnim(const std::string& animationName, bool loop) {
  if (_animationState) _animationState->SetAnimation(0, animationName, loop);
}

void SkeletonPlayer::PlayAnimCall(const std::string& animName, bool loop, const Callback& func) {
  // With no state there is no subscription either, so `func` is not called.
  if (!_animationState) return;
  _animationState->SetAnimation(0, animName, loop);
  SkeletonCompletion::Subscribe(*_animationState, func, _animationStateComplete,
                                Engine::Handle<Engine::Component>(this));
}

}  // namespace Drask

// ---- AnimationRealPlay

void AnimationRealPlay::Describe(Engine::Class<AnimationRealPlay, Engine::Component>& type) {
  type.Name("", "AnimationRealPlay");
  type.Hidden();
  type.Field<&AnimationRealPlay::_animation>("_animation", Engine::kStored);
  type.Field<&AnimationRealPlay::unScaledTime>("unScaledTime");
  type.Method<&AnimationRealPlay::Play, &AnimationRealPlay::PlayNamed>("Play");
}

void AnimationRealPlay::Awake() {
  if (!_animation) _animation = GetComponent<Engine::Animation>();
  _time = 0;
}

void AnimationRealPlay::Play() {
  if (Engine::Animation* a = _animation.Get()) {
    a->Stop();
    a->Play();
  }
}

void AnimationRealPlay::PlayNamed(const std::string& animationName) {
  if (Engine::Animation* a = _animation.Get()) {
    a->Stop();
    a->PlayNamed(animationName);
  }
}

void AnimationRealPlay::Update() {
  Engine::Animation* a = _animation.Get();
  if (!a) return;
  // An idle player holds the clock at zero, so a play begun after an idle frame does not inherit
  // the time of the last one.
  if (!a->isPlaying()) {
    _time = 0;
    return;
  }
  const Engine::Clock& clock = Engine::Application::Current().clock();
  _time += static_cast<float>(unScaledTime ? clock.unscaledDeltaTime : clock.deltaTime);
  for (const Engine::Ref<Engine::AnimationState>& state : a->states()) {
    if (!state->enabled) continue;
    const float length = state->length();
    // Time in lengths of this state's clip: 3 seconds into a 2 second clip is 1.5. A clip of no
    // length stays at 0 instead of dividing by zero.
    const float n = length > 0 ? _time / length : 0;
    switch (static_cast<Engine::WrapMode>(state->wrapMode)) {
      case Engine::WrapMode::Default:
      case Engine::WrapMode::Once:
        // The comparison is strict, so a frame that lands exactly on the length still shows the
        // last pose.
        if (_time > length) {
          // The end: the first frame's pose, then the player stops.
          _time = 0;
          state->SetNormalizedTime(0);
          a->Sample();
          a->Stop();
          break;
        }
        state->SetNormalizedTime(n);
        break;
      case Engine::WrapMode::PingPong: {
        // Folds the time into a period of two lengths, up and then back down: 1.5 gives 0.5 on the
        // way back, and 2.25 folds to 0.25 on the next way up.
        const float x = n - 2 * std::floor(n / 2);
        state->SetNormalizedTime(1 - std::abs(std::clamp(x, 0.0f, 2.0f) - 1));
        break;
      }
      // `n` is passed on unfolded and keeps growing past 1; nothing is wrapped or clamped here.
      default:  // loop and clamp forever
        state->SetNormalizedTime(n);
        break;
    }
  }
  // One sample after the loop poses the object from all the times set above.
  a->Sample();
}

// ---- ParticleSystemRealPlay

void ParticleSystemRealPlay::Describe(Engine::Class<ParticleSystemRealPlay, Engine::Component>& type) {
  type.Name("", "ParticleSystemRealPlay");
  type.Hidden();
  type.Field<&ParticleSystemRealPlay::_particleSystem>("_particleSystem", Engine::kStored);
  type.Field<&ParticleSystemRealPlay::unScaledTime>("unScaledTime");
  type.Field<&ParticleSystemRealPlay::withChildren>("withChildren");
  type.Field<&ParticleSystemRealPlay::restart>("restart");
}

void ParticleSystemRealPlay::Awake() {
  if (!_particleSystem) _particleSystem = GetComponent<Engine::ParticleSystem>();
}

void ParticleSystemRealPlay::Update() {
  Engine::ParticleSystem* p = _particleSystem.Get();
  if (!p) return;
  const Engine::Clock& clock = Engine::Application::Current().clock();
  // Hands over this frame's delta and not a running total, so unlike `AnimationRealPlay` there is
  // no clock to keep or reset.
  p->Simulate(static_cast<float>(unScaledTime ? clock.unscaledDeltaTime : clock.deltaTime), withChildren, restart);
}

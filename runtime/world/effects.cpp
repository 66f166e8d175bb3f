/*
 * Runs the effect components frame by frame: most find their renderer or particle system when they
 * wake or are enabled, hold it through a handle, and look that handle up again before use, so a
 * destroyed target turns the step into a no-op. Particle flights and lightning bolts are armed by
 * a call from outside, which resets counters and flags that Update then reads. After-images are
 * made by one component and then live on their own through a second one, which fades and destroys
 * them. Delays run as routines, width pulses as tweens. Particle flights count real time, while
 * fades, arcs and texture scrolls read the scaled game clock.
 */
#include "runtime/world/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/random.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

// Bolts shorter than this get a zero direction, because dividing by their length would blow up.
constexpr float kNoLength = 1e-5f;
// Being squared, it stands for a move of 0.00001 units.
constexpr float kStill = 1e-10f;           // squared distance of a model that did not move
constexpr float kUVWrap = 100000;          // texture offsets wrap past this
constexpr float kOnceBurst = 30;           // particles of the burst a single-burst flight makes
constexpr float kOnceBurstRepeat = 0.01f;  // its repeat interval, seconds
constexpr float kDelaySlack = 0.01f;       // added to a flight's delay

const Engine::Clock& Now() { return Engine::Application::Current().clock(); }

}  // namespace

// ---- ParticleTargetMove

void ParticleTargetMove::Describe(Engine::Class<ParticleTargetMove, Engine::Component>& type) {
  type.Name("", "ParticleTargetMove");
  type.Hidden();
  type.Field<&ParticleTargetMove::texture>("texture");
  type.Field<&ParticleTargetMove::count>("count");
  type.Field<&ParticleTargetMove::speed>("speed");
  type.Field<&ParticleTargetMove::delayTime>("delayTime");
  type.Field<&ParticleTargetMove::originEmissionRate>("originEmissionRate");
  type.Field<&ParticleTargetMove::isActive>("isActive");
  type.Field<&ParticleTargetMove::target>("target");
  type.Field<&ParticleTargetMove::speedAdd>("speedAdd");
  type.Field<&ParticleTargetMove::speedAddDelta>("speedAddDelta");
  type.Field<&ParticleTargetMove::oncePar>("oncePar");
  // The four variants share one registered name; SetIcon below does the same with its two.
  type.Method<&ParticleTargetMove::Play, &ParticleTargetMove::PlayCount, &ParticleTargetMove::PlayAt,
              &ParticleTargetMove::PlayAtCount>("Play");
  type.Method<&ParticleTargetMove::SetIcon, &ParticleTargetMove::SetIconSprite>("SetIcon");
  type.Method<&ParticleTargetMove::SetStopAction>("SetStopAction");
}

// Leaves a system that already has bursts as it is and otherwise gives it one at time 0. Callers
// run this before GetBurst(0), which needs that entry to exist.
void ParticleTargetMove::EnsureBurst(Engine::ParticleSystem& system) const {
  if (system.burstCount() > 0) return;
  Engine::Ref<Engine::ParticleBurst> burst = Engine::ParticleBurst::Make(0, kOnceBurst);
  burst->repeatInterval = kOnceBurstRepeat;
  // The count is raised first so that index 0 exists when the burst is stored there.
  system.SetBurstCount(1);
  system.SetBurst(0, burst.Get());
}

void ParticleTargetMove::Awake() {
  Engine::ParticleSystem* system = GetComponent<Engine::ParticleSystem>();
  par = system;
  speedAdd = 0;
  if (!system) return;
  // A negative maximum cast to size_t would become a huge number and make reserve throw, hence the
  // floor of 0.
  arrPar.reserve(static_cast<size_t>(std::max(system->maxParticles, 0)));
  // Remembers the emission strength set up on the system, as a burst count or as a rate depending
  // on the mode. PlayTo writes it back before every flight, since Update sets the rate to 0 when a
  // particle arrives.
  if (oncePar) {
    EnsureBurst(*system);
    originEmissionRate = system->GetBurst(0)->count;
  } else {
    originEmissionRate = system->rateOverTime;
  }
  block = Engine::MaterialPropertyBlock::Make();
  particleRenderer = GetComponent<Engine::ParticleSystemRenderer>();
  // The renderer's present properties are read into the block first, so that writing the block
  // back in SetIcon changes the texture and keeps the rest.
  if (Engine::Renderer* r = particleRenderer.Get()) r->GetPropertyBlock(block.Get());
  // Has to come last: SetIcon applies nothing until both the block and the renderer handle are
  // set.
  if (texture) SetIcon(texture.Get());
}

// Stores the texture even when it can't be applied yet. A call made before Awake therefore isn't
// lost, because Awake passes the stored texture through here again.
void ParticleTargetMove::SetIcon(Engine::Texture2D* tex) {
  if (texture.Get() != tex) texture = Engine::Ref<Engine::Texture2D>(tex);
  Engine::Renderer* r = particleRenderer.Get();
  if (!r || !block) return;
  block->SetTexture(textureName, tex);
  r->SetPropertyBlock(block.Get());
}

// A null target throws here rather than being ignored. The position is read once, so a target that
// moves later doesn't bend the flight.
void ParticleTargetMove::PlayAtCount(Engine::Component* targetTransform, int emitCount) {
  if (!targetTransform) throw Engine::ArgumentError("ParticleTargetMove.Play: the target is none");
  PlayTo(targetTransform->transform()->position(), emitCount);
}

// Common end of all the Play variants: it stores the target point, starts the wait, restores the
// emission settings and emits the particles at once. They exist during the wait but are not
// steered until Activate raises the flag.
void ParticleTargetMove::PlayTo(const Vector3& point, int emitCount) {
  wPos = point;
  // With the default delay of 1 the flight begins after 1.01 real seconds.
  StartRoutine(Activate(delayTime + kDelaySlack));  // every play waits on its own
  if (!par) par = GetComponent<Engine::ParticleSystem>();
  Engine::ParticleSystem* system = par.Get();
  if (!system) return;
  arrPar.reserve(static_cast<size_t>(std::max(system->maxParticles, 0)));
  if (oncePar) {
    EnsureBurst(*system);
    system->GetBurst(0)->count = originEmissionRate;
  } else {
    // Undoes the zero that Update wrote when a particle of the previous flight arrived.
    system->rateOverTime = originEmissionRate;
  }
  // Drops the speed gained in an earlier flight, so each one starts from the base speed.
  speedAdd = 0;
  isActive = false;
  // Keeps the particles' own simulation on the same clock as the wait and the steering, so a
  // paused or slowed game doesn't pull them apart.
  system->useUnscaledTime = true;
  system->Stop();
  system->Emit(emitCount);
}

// The flag is written only after the yield, which is why PlayTo can start this routine first and
// clear isActive a few lines later.
Engine::Routine ParticleTargetMove::Activate(float delay) {
  co_yield Engine::WaitForSecondsRealtime(delay).AsWait();
  isActive = true;
}

// Steers by copying the live particles out, moving the copies and writing them back. The flight
// ends when the system reports no particles left.
void ParticleTargetMove::Update() {
  if (!isActive) return;
  Engine::ParticleSystem* system = par.Get();
  if (!system) return;
  arrCount = system->GetParticles(arrPar);
  const float dt = static_cast<float>(Now().unscaledDeltaTime);
  // Arrived particles have had their lifetime set to 0, so the count falls to zero once all have
  // landed or expired. Stopping the system here leads to its stop report and so to the callback.
  if (arrCount == 0) {
    isActive = false;
    system->Stop();
    speedAdd = 0;
    return;
  }
  // Speed grows before the step is taken. With the defaults and a frame of 0.02 s, the first frame
  // gives speedAdd 0.04 and a step of (0.1 + 0.04) * 0.02 = 0.0028 units.
  speedAdd += dt * speedAddDelta;
  const float step = (speed + speedAdd) * dt;
  for (int i = 0; i < arrCount; ++i) {
    Engine::ParticleSystem::State& p = arrPar[static_cast<size_t>(i)];
    const Vector3 way = wPos - p.position;
    const float d = glm::length(way);
    // Landing when the rest of the way fits in one step prevents overshooting and swinging around
    // the target. It also catches a distance of 0, which the division below could not take.
    if (d <= step) {
      p.position = wPos;
      p.remainingLifetime = 0;
      system->rateOverTime = 0;  // no new particles once one has arrived
    } else {
      p.position += way / d * step;
    }
  }
  // arrPar is a copy, so none of the moves above show until it is handed back.
  system->SetParticles(arrPar, arrCount);
}

void ParticleTargetMove::OnParticleSystemStopped() {
  if (callback) callback();
}

// ---- ShakeLight

void ShakeLight::Describe(Engine::Class<ShakeLight, Engine::Component>& type) {
  type.Name("", "ShakeLight");
  type.Field<&ShakeLight::m_ShakeInternal>("m_ShakeInternal");
  type.Field<&ShakeLight::beishu>("beishu");
  type.Field<&ShakeLight::m_MaxLineCount>("m_MaxLineCount");
  type.Field<&ShakeLight::m_MaxnoiseRange>("m_MaxnoiseRange");
  type.Field<&ShakeLight::realmax_witdh>("realmax_witdh");
  type.Method<&ShakeLight::StartLight>("StartLight");
  type.Method<&ShakeLight::Show>("Show");
}

// Zero width hides the bolt; within this component only the pulse made by Show widens it again.
void ShakeLight::OnEnable() {
  if (!m_linerender) m_linerender = GetComponent<Engine::LineRenderer>();
  if (Engine::LineRenderer* line = m_linerender.Get()) {
    line->startWidth = 0;
    line->endWidth = 0;
  }
}

void ShakeLight::Start() { m_linerender = GetComponent<Engine::LineRenderer>(); }

void ShakeLight::OnDisable() {
  // Show registers its tweens with the line as their target, so this one call ends the whole
  // pulse.
  if (Engine::LineRenderer* line = m_linerender.Get()) Engine::Tweens::Kill(line, false);
  if (Engine::Transform* end = m_targetts.Get()) end->SetLocalPosition(Vector3(0, 0, 0));
}

// Sets the far end and lets the next Update rebuild at once, as the frame counter is cleared. It
// leaves the width alone, so a bolt still at zero width also needs Show.
void ShakeLight::StartLight(Engine::Transform* targetts) {
  m_targetts = targetts;
  m_isLighting = true;
  m_shakeframeCount = 0;
}

void ShakeLight::Show(float /*max_width*/, float duration) {
  m_isLighting = true;
  m_shakeframeCount = 0;
  Engine::LineRenderer* line = m_linerender.Get();
  if (!line) return;
  // Done before the widths are zeroed, so that nothing the old pulse writes while it is being
  // ended remains.
  Engine::Tweens::Kill(line, true);
  line->startWidth = 0;
  line->endWidth = 0;
  // The pulse is laid out in sixths of the duration. A zero, negative, infinite or NaN duration
  // becomes 0, so no such value reaches the tweens.
  const float d = std::isfinite(duration) && duration > 0 ? duration / 6 : 0;
  // The tweens outlive this call, so they capture a handle and check it on each write instead of
  // holding a raw pointer.
  const Engine::Handle<Engine::LineRenderer> handle(line);
  // Queues one tween that moves either the start or the end width between two values. It captures
  // by reference, which is fine because it is used only inside Show; the tween's own lambdas
  // capture by value.
  auto pulse = [&](bool start, float from, float to, float at, float length, bool expo) {
    Engine::Ref<Engine::Tweener> t = Engine::New<Engine::Tweener>(
        1,
        [from] {
          return Engine::Tweener::Values{from, 0, 0, 0};
        },
        [handle, start](const Engine::Tweener::Values& v) {
          if (Engine::LineRenderer* l = handle.Get()) (start ? l->startWidth : l->endWidth) = v[0];
        },
        Engine::Tweener::Values{to, 0, 0, 0}, length);
    if (expo) t->SetEase(static_cast<int>(Engine::Ease::OutExpo));
    t->SetDelay(at);
    t->SetTarget(line);
    Engine::Tweens::Add(t.Get());
  };
  // The end width trails the start width by one sixth, so the bolt seems to run from its object to
  // the far end. For a duration of 0.6, d is 0.1: the start widens from 0 to 0.1 s and narrows
  // from 0.2 to 0.4 s, the end widens from 0.1 to 0.2 s and narrows from 0.3 to 0.5 s.
  pulse(true, 0, realmax_witdh, 0, d, true);
  pulse(true, realmax_witdh, 0, 2 * d, 2 * d, false);
  pulse(false, 0, realmax_witdh, d, d, true);
  pulse(false, realmax_witdh, 0, 3 * d, 2 * d, false);
}

// The wait is counted in frames, not seconds, so the bolt flickers faster at a higher frame rate.
void ShakeLight::Update() {
  if (m_shakeframeCount > 0) {
    --m_shakeframeCount;
    return;
  }
  if (!m_isLighting) return;
  m_shakeframeCount = m_ShakeInternal;
  Rebuild();
}

// Lays points along the straight line to the far end, one every m_pointDis units up to
// m_MaxLineCount segments, and pushes each one but the last off it by a bounded random amount.
void ShakeLight::Rebuild() {
  Engine::LineRenderer* line = m_linerender.Get();
  Engine::Transform* end = m_targetts.Get();
  // Written as a negated comparison so that a NaN spacing is turned away along with zero and
  // negative ones.
  if (!line || !end || m_MaxLineCount <= 0 || !(m_pointDis > 0)) return;  // nothing to draw between
  const Vector3 from = transform()->position();
  const Vector3 to = end->position();
  const float a = glm::distance(from, to);
  // Must precede the cast below, since converting an infinite or NaN float to int is undefined.
  if (!std::isfinite(a)) return;
  // Rounds up so the segments cover the whole way: 10 units at a spacing of 0.5 make 20 segments.
  // Coinciding ends give 0, and the line then consists of the far end alone.
  const int c = static_cast<int>(std::ceil(a / m_pointDis));
  m_linePointcount = std::min(c, m_MaxLineCount);
  // A 30 unit bolt at 0.5 would need 60 segments; it is held to 30 and the spacing becomes 1.
  // Reaching the cap exactly adjusts it too: 14.8 units give 30 segments and a spacing of about
  // 0.493. This has to happen before the loop, which places points by the new spacing.
  if (c >= m_MaxLineCount) m_pointDis = a / static_cast<float>(m_MaxLineCount);  // kept for later bolts
  line->SetPositionCount(m_linePointcount + 1);
  const Vector3 dir = a < kNoLength ? Vector3(0, 0, 0) : (to - from) / a;
  const float s = Engine::Random::RangeInt(1, -1) > 0 ? 1.0f : -1.0f;
  const float bound = static_cast<float>(m_MaxnoiseRange);
  const int half = m_MaxLineCount / 2;
  for (int i = 0; i < m_linePointcount; ++i) {
    // Weights rise to the middle and fall again, measured against the cap and not against this
    // bolt's own count. With a cap of 30 they run 1 to 15 for points 0 to 14 and 15 down to 1 for
    // points 15 to 29, so a bolt of up to 15 segments sees only the rising half.
    const int g = i < half ? i + 1 : m_MaxLineCount - i;
    // For a 10 unit bolt with the defaults, point 0 gives 10 * 2 * (1/30 * 50 + 1), about 53 in
    // size, which the clamp cuts to 1. At these settings the clamp decides for any bolt longer
    // than about 0.19 units.
    float n = s * a * m_noiseRange * (static_cast<float>(g) / static_cast<float>(m_MaxLineCount) * beishu + 1);
    // The absolute values keep the lower bound below the upper one if m_MaxnoiseRange is negative,
    // as std::clamp requires.
    n = std::clamp(n, -std::abs(bound), std::abs(bound));
    // The random range lies between 0 and n, so all points of one bolt lean to the side given by
    // the sign of s, on each axis.
    const float lo = std::min(0.0f, n), hi = std::max(0.0f, n);
    const Vector3 jitter(Engine::Random::Range(lo, hi), Engine::Random::Range(lo, hi), Engine::Random::Range(lo, hi));
    line->SetPosition(i, from + dir * (m_pointDis * static_cast<float>(i)) + jitter);
  }
  // The far end gets no jitter, so the bolt meets its target exactly.
  line->SetPosition(m_linePointcount, to);
}

// ---- GhostShadow and GhostItem

void GhostShadow::Describe(Engine::Class<GhostShadow, Engine::Component>& type) {
  type.Name("", "GhostShadow");
  type.Field<&GhostShadow::shadowColor>("shadowColor");
  type.Field<&GhostShadow::power>("power");
  type.Field<&GhostShadow::duration>("duration");
  type.Field<&GhostShadow::interval>("interval");
}

// The mesh list is built once, so renderers added later leave no after-images. Handles let Update
// pass over those destroyed in the meantime.
void GhostShadow::Start() {
  meshRender.clear();
  for (Engine::Component* c :
       sceneObject()->GetComponentsInChildren(&Engine::TypeOf<Engine::SkinnedMeshRenderer>(), false))
    meshRender.emplace_back(static_cast<Engine::SkinnedMeshRenderer*>(c));
  ghostShader = Engine::Ref<Engine::Shader>(Engine::Shader::Find(kGhostShader));
}

void GhostShadow::Update() {
  const Vector3 here = transform()->position();
  const Vector3 moved = here - lastPos;
  // lastPos stays put on this return, so a very slow drift adds up: at 0.000004 units a frame the
  // third frame passes the limit.
  if (glm::dot(moved, moved) < kStill) return;
  // Stored even when the interval below blocks a bake. Otherwise an object that stopped between
  // two bakes would still leave a late copy at rest.
  lastPos = here;
  const float now = static_cast<float>(Now().time);
  if (now - lastTime < interval) return;
  lastTime = now;
  for (const Engine::Handle<Engine::SkinnedMeshRenderer>& h : meshRender)
    if (Engine::SkinnedMeshRenderer* source = h.Get()) Bake(*source, now);
}

// Freezes the source's current pose into a mesh on a new object and hands that object to a
// GhostItem, which handles its fade and end without this component.
void GhostShadow::Bake(Engine::SkinnedMeshRenderer& source, float now) {
  Engine::Ref<Engine::Mesh> mesh = Engine::Mesh::Make();
  source.BakeMesh(mesh.Get());
  Engine::SceneObject* copy = Engine::SceneObject::Create("GhostShadow");
  auto* item = copy->AddComponent<GhostItem>();
  item->duration = duration;
  item->deleteTime = now + duration;
  copy->AddComponent<Engine::MeshFilter>()->SetSharedMesh(mesh.Get());
  auto* renderer = copy->AddComponent<Engine::MeshRenderer>();
  // Each after-image needs a material of its own, because its fade writes _alpha every frame and
  // would otherwise change the source or the other copies. A source without a material gets a
  // fresh one.
  Engine::Ref<Engine::Material> material =
      source.sharedMaterial() ? Engine::Material::Copy(source.sharedMaterial()) : Engine::Material::Make("GhostShadow");
  material->SetShader(ghostShader.Get());
  material->SetFloat("_power", power);
  material->SetColor("_Color", shadowColor);
  material->SetFloat("_alpha", 1);
  renderer->SetSharedMaterial(material.Get());
  renderer->receiveShadows = false;
  renderer->shadowCastingMode = 0;
  // GhostItem reaches the material only through this handle, both to fade it and to let go of it.
  item->meshRenderer = renderer;
  Engine::Transform* from = source.transform();
  Engine::Transform* to = copy->transform();
  to->SetLocalScale(from->localScale());
  to->SetPosition(from->position());
  to->SetRotation(from->rotation());
}

void GhostItem::Describe(Engine::Class<GhostItem, Engine::Component>& type) {
  type.Name("", "GhostItem");
  type.Hidden();
  type.Field<&GhostItem::duration>("duration");
  type.Field<&GhostItem::deleteTime>("deleteTime");
  type.Field<&GhostItem::meshRenderer>("meshRenderer");
}

// Fades by the time left and not by elapsed steps, so an uneven frame rate doesn't change the
// moment at which the copy goes.
void GhostItem::Update() {
  const float remaining = deleteTime - static_cast<float>(Now().time);
  if (remaining <= 0) {
    Engine::SceneObject::Destroy(sceneObject(), 0);
    return;
  }
  Engine::MeshRenderer* r = meshRenderer.Get();
  Engine::Material* m = r ? r->sharedMaterial() : nullptr;
  // The factor 3 holds the value above 1 for the first two thirds of the life. With a duration of
  // 2 it starts near 3, reaches 1 with about 0.67 s left and then falls to 0. The test on duration
  // avoids a division by zero.
  if (m) m->SetFloat("_alpha", duration > 0 ? remaining / duration * 3 : 0);
}

void GhostItem::OnDestroy() {
  // The baked mesh and the material copy belong to this copy alone.
  if (auto* filter = GetComponent<Engine::MeshFilter>()) filter->SetSharedMesh(nullptr);
  if (Engine::MeshRenderer* r = meshRenderer.Get()) r->SetSharedMaterial(nullptr);
}

// ---- LineRendererUtil

namespace Drask {

void LineRendererUtil::Describe(Engine::Class<LineRendererUtil, Engine::Component>& type) {
  type.Hidden();
  type.Field<&LineRendererUtil::multi>("multi");
  type.Field<&LineRendererUtil::nodeCount>("nodeCount");
  type.Field<&LineRendererUtil::openMarchingAnts>("openMarchingAnts");
  type.Field<&LineRendererUtil::density>("density");
  type.Field<&LineRendererUtil::delay>("delay");
  type.Field<&LineRendererUtil::moveSpeed>("moveSpeed");
  type.Method<&LineRendererUtil::SetStartTarget>("SetStartTarget");
  type.Method<&LineRendererUtil::SetFollowTarget>("SetFollowTarget");
  type.Method<&LineRendererUtil::Clear>("Clear");
  type.Method<&LineRendererUtil::GetLineRenderer>("GetLineRenderer");
}

// Prepares the line for the arc. SetStartTarget and Clear rely on the handle stored here and don't
// touch the line before it is set.
void LineRendererUtil::Awake() {
  Engine::LineRenderer* line = GetComponent<Engine::LineRenderer>();
  _lineRenderer = line;
  if (!line) return;
  // An arc of nodeCount segments needs one point more; a negative count is taken as 0 and leaves a
  // single point.
  line->SetPositionCount(std::max(nodeCount, 0) + 1);
  if (openMarchingAnts) {
    _material = Engine::Ref<Engine::Material>(line->material());
    if (_material) {
      // The starting scale holds only until Update has measured an arc.
      _material->SetTextureScale("_MainTex", _tiling);
      _material->SetTextureOffset("_MainTex", _offset);
    }
  }
}

// Reads the position once, so the start stays fixed while the other end follows its target. All
// points collapse onto it, which hides the previous arc until the next Update.
void LineRendererUtil::SetStartTarget(Engine::Transform* trans) {
  Engine::LineRenderer* line = _lineRenderer.Get();
  if (!trans || !line) return;
  startPos = trans->position();
  for (int i = 0; i < line->positionCount(); ++i) line->SetPosition(i, startPos);
}

// Switches off both this component and the line. Setting new targets doesn't switch them on again,
// so the caller must enable both before the next use.
void LineRendererUtil::Clear() {
  _targetTrans = nullptr;
  startPos = endPos = centerPos = Vector3(0, 0, 0);
  SetEnabled(false);
  if (Engine::LineRenderer* line = _lineRenderer.Get()) {
    line->SetEnabled(false);
    for (int i = 0; i < line->positionCount(); ++i) line->SetPosition(i, Vector3(0, 0, 0));
  }
}

void LineRendererUtil::Update() {
  Engine::Transform* followed = _targetTrans.Get();
  Engine::LineRenderer* line = _lineRenderer.Get();
  // The check on nodeCount also protects the division by it below.
  if (!followed || !line || nodeCount < 1) return;
  endPos = followed->position();
  // The control point is the midpoint multiplied per axis in world coordinates. From (0,1,0) to
  // (4,1,0) with the default multi, the midpoint (2,1,0) becomes (2,2,0). The lift thus depends on
  // the height above the world origin, and ends at y = 0 give a flat line.
  centerPos = (startPos + endPos) * 0.5f * (Vector3(1, 1, 1) + multi);
  // Guards against nodeCount having been raised after Awake sized the line.
  const int points = std::min(nodeCount + 1, line->positionCount());
  for (int i = 0; i < points; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(nodeCount);
    // Blending two blends gives the quadratic curve. In the example above with 2 segments, t = 0.5
    // gives a = (1,1.5,0) and b = (3,1.5,0), so the middle point is (2,1.5,0).
    const Vector3 a = glm::mix(startPos, centerPos, t);
    const Vector3 b = glm::mix(centerPos, endPos, t);
    line->SetPosition(i, glm::mix(a, b, t));
  }
  if (!openMarchingAnts || !_material) return;
  // Adds up the straight pieces just placed. Tying the texture scale to this length keeps the ants
  // the same size as the arc stretches: 4 units at a density of 0.5 make 2 repeats.
  _lineLen = 0;
  for (int i = 1; i < line->positionCount(); ++i)
    _lineLen += glm::distance(line->GetPosition(i - 1), line->GetPosition(i));
  _tiling = Vector2(_lineLen * density, 1);
  _material->SetTextureScale("_MainTex", _tiling);
  _timeNum += static_cast<float>(Now().deltaTime);
  // The offset moves in jumps, at most one per frame, and leftover time is dropped. Frames longer
  // than the delay therefore slow the ants down.
  if (_timeNum >= delay) {
    _timeNum = 0;
    _offset.x += moveSpeed;
    _material->SetTextureOffset("_MainTex", _offset);
  }
}

}  // namespace Drask

// ---- small components

void LineFenceRange::Describe(Engine::Class<LineFenceRange, Engine::Component>& type) {
  type.Name("", "LineFenceRange");
  type.Hidden();
  type.Field<&LineFenceRange::spriteRenderer>("spriteRenderer");
  type.Field<&LineFenceRange::lineRenderer>("lineRenderer");
  type.Field<&LineFenceRange::edgeCollider2D>("edgeCollider2D");
  type.Method<&LineFenceRange::ResetPoint>("ResetPoint");
  type.Method<&LineFenceRange::SetObjActive>("SetObjActive");
  type.Method<&LineFenceRange::SetEdgeColliderPoints>("SetEdgeColliderPoints");
}

void LineFenceRange::ResetPoint() {
  points.clear();
  if (Engine::EdgeCollider2D* edge = edgeCollider2D.Get()) edge->SetPoints(points);
  if (Engine::LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(0);
}

// Switches the whole objects that hold the three parts, not just the components.
void LineFenceRange::SetObjActive(bool active) {
  if (Engine::SpriteRenderer* s = spriteRenderer.Get()) s->sceneObject()->SetActive(active);
  if (Engine::LineRenderer* l = lineRenderer.Get()) l->sceneObject()->SetActive(active);
  if (Engine::EdgeCollider2D* e = edgeCollider2D.Get()) e->sceneObject()->SetActive(active);
}

// Copies the line's points to the collider, dropping z. Call it again after the line changes,
// since nothing here keeps the two in step. Without a line the collider receives an empty list.
void LineFenceRange::SetEdgeColliderPoints() {
  points.clear();
  if (Engine::LineRenderer* line = lineRenderer.Get())
    for (const Vector3& p : line->positions) points.emplace_back(p.x, p.y);
  if (Engine::EdgeCollider2D* edge = edgeCollider2D.Get()) edge->SetPoints(points);
}

void TrailClear::Describe(Engine::Class<TrailClear, Engine::Component>& type) {
  type.Name("", "TrailClear");
  type.Hidden();
  type.Field<&TrailClear::trail>("trail");
}

void TrailClear::OnEnable() {
  if (!trail) trail = GetComponent<Engine::TrailRenderer>();
  Engine::TrailRenderer* t = trail.Get();
  if (!t) return;
  // Hidden for the rest of this frame, so a reused object doesn't draw a streak from its former
  // place.
  t->SetEnabled(false);
  StartRoutine(ShowAfterFrame());
}

Engine::Routine TrailClear::ShowAfterFrame() {
  co_yield wait.AsWait();
  if (Engine::TrailRenderer* t = trail.Get()) {
    // Clearing precedes enabling, so the old points are gone by the time the trail shows again.
    t->Clear();
    t->SetEnabled(true);
  }
}

void UVscroll::Describe(Engine::Class<UVscroll, Engine::Component>& type) {
  type.Name("", "UVscroll");
  type.Hidden();
  type.Field<&UVscroll::materialId>("materialId");
  type.Field<&UVscroll::scrollSpeedX>("scrollSpeedX");
  type.Field<&UVscroll::scrollSpeedY>("scrollSpeedY");
}

// Derives the offset from the absolute game time: at 10 s a speed of 0.5 gives 5. Nothing
// accumulates, so changing a speed while running makes the texture jump.
void UVscroll::Update() {
  Engine::Renderer* r = rend.Get();
  if (!r || materialId < 0) return;
  const std::vector<Engine::Ref<Engine::Material>> materials = r->GetMaterials();
  // The negative index was ruled out above, so the cast to an unsigned type can't wrap.
  if (static_cast<size_t>(materialId) >= materials.size() || !materials[static_cast<size_t>(materialId)]) return;
  const float t = static_cast<float>(Now().time);
  materials[static_cast<size_t>(materialId)]->SetTextureOffset("_MainTex", Vector2(t * scrollSpeedX, t * scrollSpeedY));
}

void UVMove::Describe(Engine::Class<UVMove, Engine::Component>& type) {
  type.Name("", "UVMove");
  type.Hidden();
  type.Field<&UVMove::USpeed>("USpeed");
  type.Field<&UVMove::UCount>("UCount");
  type.Field<&UVMove::VSpeed>("VSpeed");
  type.Field<&UVMove::VCount>("VCount");
  type.Field<&UVMove::mat>("mat");
}

void UVMove::Awake() {
  if (auto* r = GetComponent<Engine::Renderer>()) mat = Engine::Ref<Engine::Material>(r->material());
}

// Adds to the material's present offset, so a change of speed takes effect smoothly, unlike in
// UVscroll.
void UVMove::Update() {
  if (!mat) {
    Engine::Log::Warning("----没有mat");
    return;
  }
  const float dt = static_cast<float>(Now().deltaTime);
  Vector2 offset = mat->GetTextureOffset("_MainTex") + dt * Vector2(USpeed, VSpeed);
  // Keeps the float small enough to still resolve tiny steps. The amount taken off is a whole
  // number of repeats, so a repeating texture shows no jump.
  if (offset.x > kUVWrap) offset.x -= kUVWrap;
  if (offset.y > kUVWrap) offset.y -= kUVWrap;
  mat->SetTextureOffset("_MainTex", offset);
  // Written every frame so that changes to the counts show while running.
  mat->SetTextureScale("_MainTex", Vector2(static_cast<float>(UCount), static_cast<float>(VCount)));
}

void DelayShow::Describe(Engine::Class<DelayShow, Engine::Component>& type) {
  type.Name("", "DelayShow");
  type.Hidden();
  type.Field<&DelayShow::delayTime>("delayTime");
  type.Field<&DelayShow::root>("root");
}

// Hides root before Start begins the wait that shows it again.
void DelayShow::Awake() {
  if (Engine::Transform* r = root.Get()) r->sceneObject()->SetActive(false);
}

Engine::Routine DelayShow::Show() {
  co_yield Engine::WaitForSeconds(delayTime).AsWait();
  // The handle is looked up after the wait, since root may have been destroyed during it.
  if (Engine::Transform* r = root.Get()) r->sceneObject()->SetActive(true);
}

void ParticlePlay::Describe(Engine::Class<ParticlePlay, Engine::Component>& type) {
  type.Name("", "ParticlePlay");
  type.Hidden();
}

// Plays on every enable, not just the first, so switching a reused object on restarts its effect.
void ParticlePlay::OnEnable() {
  if (!particle) particle = GetComponent<Engine::ParticleSystem>();
  if (Engine::ParticleSystem* p = particle.Get()) p->Play();
}

void PlayAnimOnStart::Describe(Engine::Class<PlayAnimOnStart, Engine::Component>& type) {
  type.Name("", "PlayAnimOnStart");
  type.Hidden();
  type.Field<&PlayAnimOnStart::anim>("anim");
}

#pragma once
// Components of the game's effect templates.
//
// - `ParticleTargetMove`: a burst of particles that waits (real time), then
//   flies to a target point on the unscaled clock, faster every second, and
//   vanishes there; its callback comes with the system's own stop report, so
//   the template sets the system's stop action to Callback.
// - `ShakeLight`: a lightning bolt drawn by a line renderer from its object to
//   a far end, rebuilt with random jitter every `m_ShakeInternal` + 1 frames,
//   with a width pulse of `realmax_witdh` (the pulse's `max_width` argument is
//   not read; effects are tuned to that). A long bolt widens the spacing of
//   its points for good.
// - `GhostShadow` with `GhostItem`: while its object moves, at most every
//   `interval` seconds each skinned mesh is baked into a copy that fades out
//   over `duration` and is destroyed with its baked mesh and material.
// - `Drask::LineRendererUtil`: a quadratic Bezier arc from a start point to a
//   followed target, optionally with a marching-ants texture scroll.
// - Small ones: `LineFenceRange`, `TrailClear`, `UVscroll`, `UVMove`,
//   `DelayShow`, `ParticlePlay`, `PlayAnimOnStart`.
//
// Movement and fades use game time unless said otherwise.

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/base/maths.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/renderers.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/physics/colliders_2d.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"

class ParticleTargetMove : public Engine::Component, public Engine::ParticleStopReceiver {
 public:
  static void Describe(Engine::Class<ParticleTargetMove, Engine::Component>& type);
  using Callback = Engine::Delegate<void()>;

  // Starts a flight to a world point, or to where a component's object is now.
  void Play(const Engine::Vector3& targetPos) { PlayTo(targetPos, count); }
  void PlayCount(const Engine::Vector3& targetPos, int emitCount) { PlayTo(targetPos, emitCount); }
  void PlayAt(Engine::Component* targetTransform) { PlayAtCount(targetTransform, count); }
  void PlayAtCount(Engine::Component* targetTransform, int emitCount);
  void SetIcon(Engine::Texture2D* tex);
  void SetIconSprite(Engine::Sprite* sprite) { SetIcon(sprite ? sprite->texture() : nullptr); }
  void SetStopAction(const Callback& action) { callback = action; }
  void OnParticleSystemStopped() override;

  Engine::Ref<Engine::Texture2D> texture;
  int count = 25;
  float speed = 0.1f;   // base flight speed, world units a second
  float delayTime = 1;  // real seconds before the flight; 0.01 is added
  float originEmissionRate = 0;
  bool isActive = false;  // the flight runs
  Engine::Handle<Engine::Transform> target;
  float speedAdd = 0;
  float speedAddDelta = 2;  // speed gained each real second
  bool oncePar = false;     // a single burst in place of a rate

 protected:
  void Awake() override;
  void Update() override;

 private:
  void PlayTo(const Engine::Vector3& point, int emitCount);
  void EnsureBurst(Engine::ParticleSystem& system) const;
  Engine::Routine Activate(float delay);

  Callback callback;
  Engine::Handle<Engine::ParticleSystem> par;
  std::vector<Engine::ParticleSystem::State> arrPar;
  int arrCount = 0;
  Engine::Vector3 wPos{0, 0, 0};
  Engine::Ref<Engine::MaterialPropertyBlock> block;
  Engine::Handle<Engine::Renderer> particleRenderer;
  std::string textureName = "_BaseMap";
};

class ShakeLight : public Engine::Component {
 public:
  static void Describe(Engine::Class<ShakeLight, Engine::Component>& type);
  void StartLight(Engine::Transform* targetts);
  void Show(float max_width, float duration);

  int m_ShakeInternal = 5;  // frames skipped between two rebuilds
  float beishu = 50;        // jitter growth along the bolt
  int m_MaxLineCount = 30;
  int m_MaxnoiseRange = 1;  // bound of the jitter on each axis, world units
  float realmax_witdh = 2;  // peak width of the pulse

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Rebuild();

  int m_shakeframeCount = 1;
  float m_noiseRange = 2;
  int m_linePointcount = 10;
  float m_pointDis = 0.5f;
  Engine::Handle<Engine::Transform> m_targetts;
  Engine::Handle<Engine::LineRenderer> m_linerender;
  bool m_isLighting = false;
};

class GhostShadow : public Engine::Component {
 public:
  static void Describe(Engine::Class<GhostShadow, Engine::Component>& type);
  static constexpr const char* kGhostShader = "Shader Graphs/XrayGhost";

  Engine::Color shadowColor{0, 0, 0, 0};
  float power = 2;
  float duration = 2;     // life of a copy, seconds
  float interval = 0.1f;  // least seconds between two bakes

 protected:
  void Start() override;
  void Update() override;

 private:
  void Bake(Engine::SkinnedMeshRenderer& source, float now);

  std::vector<Engine::Handle<Engine::SkinnedMeshRenderer>> meshRender;
  Engine::Ref<Engine::Shader> ghostShader;
  float lastTime = 0;
  Engine::Vector3 lastPos{0, 0, 0};
};

// One after-image; it owns its baked mesh and its material.
class GhostItem : public Engine::Component {
 public:
  static void Describe(Engine::Class<GhostItem, Engine::Component>& type);
  float duration = 0;
  float deleteTime = 0;  // game time at which the copy goes
  Engine::Handle<Engine::MeshRenderer> meshRenderer;

 protected:
  void Update() override;
  void OnDestroy() override;
};

namespace Drask {

class LineRendererUtil : public Engine::Component {
 public:
  static void Describe(Engine::Class<LineRendererUtil, Engine::Component>& type);
  void SetStartTarget(Engine::Transform* trans);
  void SetFollowTarget(Engine::Transform* trans) { _targetTrans = trans; }
  void Clear();
  Engine::LineRenderer* GetLineRenderer() const { return _lineRenderer.Get(); }

  Engine::Vector3 multi{0, 1, 0};  // control-point factor per axis
  int nodeCount = 2;               // segments of the arc
  bool openMarchingAnts = false;
  float density = 0.5f;  // texture repeats per world unit of arc
  float delay = 0.03f;   // seconds between two ant steps
  float moveSpeed = 0.04f;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Handle<Engine::LineRenderer> _lineRenderer;
  Engine::Handle<Engine::Transform> _targetTrans;
  Engine::Vector3 startPos{0, 0, 0}, endPos{0, 0, 0}, centerPos{0, 0, 0};
  Engine::Ref<Engine::Material> _material;
  Engine::Vector2 _tiling{20, 1};
  Engine::Vector2 _offset{0, 0};
  float _lineLen = 0;
  float _timeNum = 0;
};

}  // namespace Drask

class LineFenceRange : public Engine::Component {
 public:
  static void Describe(Engine::Class<LineFenceRange, Engine::Component>& type);
  void ResetPoint();
  void SetObjActive(bool active);
  void SetEdgeColliderPoints();

  Engine::Handle<Engine::SpriteRenderer> spriteRenderer;
  Engine::Handle<Engine::LineRenderer> lineRenderer;
  Engine::Handle<Engine::EdgeCollider2D> edgeCollider2D;

 private:
  std::vector<Engine::Vector2> points;
};

class TrailClear : public Engine::Component {
 public:
  static void Describe(Engine::Class<TrailClear, Engine::Component>& type);
  Engine::Handle<Engine::TrailRenderer> trail;

 protected:
  void OnEnable() override;

 private:
  Engine::Routine ShowAfterFrame();
  Engine::WaitForEndOfFrame wait;
};

class UVscroll : public Engine::Component {
 public:
  static void Describe(Engine::Class<UVscroll, Engine::Component>& type);
  int materialId = 0;
  float scrollSpeedX = 0.5f;
  float scrollSpeedY = 0.5f;

 protected:
  void Start() override { rend = GetComponent<Engine::Renderer>(); }
  void Update() override;

 private:
  Engine::Handle<Engine::Renderer> rend;
};

class UVMove : public Engine::Component {
 public:
  static void Describe(Engine::Class<UVMove, Engine::Component>& type);
  float USpeed = 0;
  int UCount = 0;
  float VSpeed = 0;
  int VCount = 0;
  Engine::Ref<Engine::Material> mat;

 protected:
  void Awake() override;
  void Update() override;
};

class DelayShow : public Engine::Component {
 public:
  static void Describe(Engine::Class<DelayShow, Engine::Component>& type);
  float delayTime = 0.1f;  // seconds of game time
  Engine::Handle<Engine::Transform> root;

 protected:
  void Awake() override;
  void Start() override { StartRoutine(Show()); }

 private:
  Engine::Routine Show();
};

class ParticlePlay : public Engine::Component {
 public:
  static void Describe(Engine::Class<ParticlePlay, Engine::Component>& type);

 protected:
  void OnEnable() override;

 private:
  Engine::Handle<Engine::ParticleSystem> particle;
};

class PlayAnimOnStart : public Engine::Component {
 public:
  static void Describe(Engine::Class<PlayAnimOnStart, Engine::Component>& type);
  Engine::Handle<Engine::Animation> anim;

 protected:
  void OnEnable() override { PlayDefault(); }
  void Start() override { PlayDefault(); }

 private:
  void PlayDefault() {
    if (Engine::Animation* a = anim.Get()) a->Play();
  }
};

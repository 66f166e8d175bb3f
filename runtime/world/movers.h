#pragma once
// Script-driven movers and probes of world objects. Unit and projectile hang
// points hold them (`move_agent`, `collision_util`); scripts reach them there.
//
// `MoveAgent` moves its object in a straight line on the scaled frame time,
// to a point or along a direction, and calls its arrival callback once. The
// step is never shortened at the target: arrival is the range test at the
// start of a later frame, so effects tuned to that overshoot keep it.
//
// `CollisionUtils` forwards its object's trigger events to script functions
// and adds three probes of its own each frame: a wall call when the object
// drops below a height, a ray along a fixed direction, and a call when the
// object leaves the main camera's view. Every callback may destroy the
// object; the probes stop for the frame when it does.
//
// `AnimationEvent` hands the names of clip events to the scripts' global
// `GlobalEvent`, looked up again whenever the cached function's environment
// is gone.

#include <string>

#include "engine/base/maths.h"
#include "engine/physics/colliders.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class MoveAgent : public Engine::Component {
 public:
  static void Describe(Engine::Class<MoveAgent, Engine::Component>& type);
  using Callback = Engine::Delegate<void()>;

  void MoveTo(float x, float y, float z, float speed, bool update_dir, float stop_distance, const Callback& call,
              bool real_distance);
  void MoveDir(float x, float y, float z, float speed, bool update_dir);
  void StopMove();
  void PauseMove(bool pause) { is_paused = pause; }
  void SetMoveSpeed(float value) { speed = value; }
  void Reset();
  void UpdateDir();
  bool WithinRange(const Engine::Vector3& a, const Engine::Vector3& b, float range) const;
  void SetVelocity(float x, float y, float z) { velocity = Engine::Vector3(x, y, z); }
  void UpdateSpeed() {}

  Callback arrived_call;
  float speed = 0;  // world units a second
  Engine::Vector3 target_pos{-9999, -9999, -9999};
  Engine::Vector3 last_pos{0, 0, 0};  // zero: no facing step yet
  Engine::Vector3 direction{0, 0, 0};
  bool has_target_pos = false;
  float stop_distance = 0;
  bool is_real_distance = false;  // the arrival test in 3D, else on the ground plane
  bool arrived = true;
  bool is_paused = false;
  bool update_dir = false;
  Engine::Vector3 velocity{0, 0, 0};  // kept for scripts; the mover does not read it
  Engine::Vector3 velocity_zero{0, 0, 0};

 protected:
  void Update() override;

 private:
  // A speed in (-2, -1] keeps the current one.
  void ApplySpeedRule(float value);
};

namespace Drask {

class CollisionUtils : public Engine::Component, public Engine::TriggerReceiver {
 public:
  static void Describe(Engine::Class<CollisionUtils, Engine::Component>& type);
  using ColliderCall = Engine::Delegate<void(Engine::Collider*)>;
  using Collider2DCall = Engine::Delegate<void(Engine::Collider2D*)>;
  using WallCall = Engine::Delegate<void()>;
  using EdgeCall = Engine::Delegate<void(float, float)>;

  // World height below which the wall call fires.
  static constexpr float kWallHeight = 0.1f;

  void SetTriggerEnterCall(const ColliderCall& f) { _onTriggerEnterFunc = f; }
  void SetTriggerExitCall(const ColliderCall& f) { _onTriggerExitFunc = f; }
  void SetTriggerEnter2DCall(const Collider2DCall& f) { _onTriggerEnter2DFunc = f; }
  void SetTriggerExit2DCall(const Collider2DCall& f) { _onTriggerExit2DFunc = f; }
  void SetWallTrigger(const WallCall& f) { _onTriggerWallFunc = f; }
  void SetTriggerScreenEdgeCall(const EdgeCall& f);
  void OpenRayCast(int layerMask, float length, const Engine::Vector3& dir);
  void CloseRayCast();

  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;
  void OnTriggerEnter2D(Engine::Collider2D* other) override;
  void OnTriggerExit2D(Engine::Collider2D* other) override;

 protected:
  void Update() override;

 private:
  void WallProbe();
  void RayProbe();
  void ScreenEdgeProbe();

  ColliderCall _onTriggerEnterFunc;
  ColliderCall _onTriggerExitFunc;
  Collider2DCall _onTriggerEnter2DFunc;
  Collider2DCall _onTriggerExit2DFunc;
  WallCall _onTriggerWallFunc;
  EdgeCall _onTriggerScreenEdgeFunc;
  Engine::Handle<Engine::SceneObject> last_raycast_obj;
  Engine::Handle<Engine::SceneObject> last_trigger_obj;
  bool op_raycast = false;
  Engine::Vector3 raycast_dir{0, 0, 0};
  float distance = 0;
  int mask = 0;
  bool _inscreen = true;
};

}  // namespace Drask

class AnimationEvent : public Engine::Component {
 public:
  static void Describe(Engine::Class<AnimationEvent, Engine::Component>& type);
  void TriggerLuaEvent(const std::string& evn_name);

 private:
  Engine::Delegate<void(std::string)> event_action;
};

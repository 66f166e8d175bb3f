/*
 * Moves objects frame by frame, reports what they touch and passes named events on to Lua. MoveTo
 * or MoveDir sets up a move in MoveAgent, and Update then tests for arrival, steps and turns the
 * object until `arrived` is set. CollisionUtils runs its wall, ray and screen-edge probes in each
 * Update, beside the trigger callbacks of physics. Script callbacks may change or destroy the
 * component that calls them, so state is settled before most of these calls.
 */
#include "runtime/world/movers.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error.h"
#include "engine/graphics/camera.h"
#include "engine/lua/lua_env.h"
#include "engine/physics/colliders_2d.h"
#include "engine/physics/physics.h"
#include "engine/scene/application.h"
#include "engine/scene/transform.h"
#include "runtime/boot/lua_module.h"

namespace {

using Engine::Vector3;

constexpr float kNoLength = 1e-5f;   // a vector this short normalises to zero
// This is the square of `kNoLength`, so both tests draw the line at the same length.
constexpr float kNoVector = 1e-10f;  // a squared length below this is the zero vector

Vector3 Normalised(const Vector3& v) {
  const float l = glm::length(v);
  return l > kNoLength ? v / l : Vector3(0, 0, 0);
}

bool IsZero(const Vector3& v) { return glm::dot(v, v) < kNoVector; }

// A root object's world position is its local one: reading that spares the
// world matrix, which every step would otherwise rebuild.
Vector3 PositionOf(const Engine::Transform& t) { return t.parent() ? t.position() : t.localPosition(); }

float FrameTime() { return static_cast<float>(Engine::Application::Current().clock().deltaTime); }

// A script's number that is not one would turn the transform into NaN.
void RequireFinite(const char* member, std::initializer_list<std::pair<const char*, float>> arguments) {
  // MoveTo and MoveDir call this before their first assignment, so a refused call leaves the
  // current move as it was.
  for (const auto& [name, value] : arguments)
    if (!std::isfinite(value))
      throw Engine::ArgumentError(std::string("MoveAgent.") + member + ": " + name + " must be finite, not " +
                                  std::to_string(value));
}

}  // namespace

void MoveAgent::Describe(Engine::Class<MoveAgent, Engine::Component>& type) {
  type.Name("", "MoveAgent");
  type.Hidden();
  type.Field<&MoveAgent::arrived_call>("arrived_call", Engine::kScripted);
  type.Field<&MoveAgent::speed>("speed");
  type.Field<&MoveAgent::target_pos>("target_pos");
  type.Field<&MoveAgent::last_pos>("last_pos");
  type.Field<&MoveAgent::direction>("direction");
  type.Field<&MoveAgent::has_target_pos>("has_target_pos");
  type.Field<&MoveAgent::stop_distance>("stop_distance");
  type.Field<&MoveAgent::is_real_distance>("is_real_distance");
  type.Field<&MoveAgent::arrived>("arrived");
  type.Field<&MoveAgent::is_paused>("is_paused");
  type.Field<&MoveAgent::update_dir>("update_dir");
  type.Field<&MoveAgent::velocity>("velocity");
  type.Field<&MoveAgent::velocity_zero>("velocity_zero");
  type.Method<&MoveAgent::MoveTo>("MoveTo");
  type.Method<&MoveAgent::MoveDir>("MoveDir");
  type.Method<&MoveAgent::StopMove>("StopMove");
  type.Method<&MoveAgent::PauseMove>("PauseMove");
  type.Method<&MoveAgent::SetMoveSpeed>("SetMoveSpeed");
  type.Method<&MoveAgent::Reset>("Reset");
  type.Method<&MoveAgent::UpdateDir>("UpdateDir");
  type.Method<&MoveAgent::WithinRange>("WithinRange");
  type.Method<&MoveAgent::SetVelocity>("SetVelocity");
  type.Method<&MoveAgent::UpdateSpeed>("UpdateSpeed");
}

void MoveAgent::ApplySpeedRule(float value) {
  // Values that truncate to -1, such as -1 and -1.5, keep the current speed. -0.5 truncates to
  // zero and is stored, and Update does not step with it.
  if (std::trunc(value) != -1.0f) speed = value;
}

// Replaces any move in progress, along with its callback, which is then not called. `is_paused` is
// left alone, so a paused agent takes the new target but does not step yet.
void MoveAgent::MoveTo(float x, float y, float z, float value, bool turn, float range, const Callback& call,
                       bool real_distance) {
  RequireFinite("MoveTo", {{"x", x}, {"y", y}, {"z", z}, {"value", value}, {"range", range}});
  arrived_call = call;
  has_target_pos = true;
  arrived = false;
  stop_distance = range;
  target_pos = Vector3(x, y, z);
  update_dir = turn;
  // Zero marks that no position has been noted yet and sends UpdateDir to its first branch, which
  // faces the target. That branch reads `has_target_pos` and `target_pos`, so both are set before
  // the turn.
  last_pos = Vector3(0, 0, 0);
  if (update_dir) UpdateDir();
  ApplySpeedRule(value);
  is_real_distance = real_distance;
}

void MoveAgent::MoveDir(float x, float y, float z, float value, bool turn) {
  RequireFinite("MoveDir", {{"x", x}, {"y", y}, {"z", z}, {"value", value}});
  arrived_call = nullptr;
  has_target_pos = false;
  arrived = false;
  // Unit length makes `speed` the distance per second: (3, 0, 4) becomes (0.6, 0, 0.8). It must be
  // set before UpdateDir, which faces along it. A zero vector stays zero, and the object does not
  // move.
  direction = Normalised(Vector3(x, y, z));
  ApplySpeedRule(value);
  last_pos = Vector3(0, 0, 0);
  update_dir = turn;
  if (update_dir) UpdateDir();
  update_dir = false;  // a direction move turns the object once, at its start
}

// Ends the move without calling the callback. Speed and pause are kept, unlike in Reset, after
// which a move that passes -1 as its speed stands still.
void MoveAgent::StopMove() {
  arrived_call = nullptr;
  has_target_pos = false;
  arrived = true;
}

void MoveAgent::Reset() {
  arrived_call = nullptr;
  speed = 0;
  arrived = true;
  is_paused = false;
  has_target_pos = false;
}

// The limit itself counts as within range. From (0, 10, 0) to (3, 0, 4) with range 5, the flat
// test compares 25 with 25 and passes, while the real distance of about 11.2 fails.
bool MoveAgent::WithinRange(const Vector3& a, const Vector3& b, float range) const {
  if (is_real_distance) return range >= glm::length(a - b);
  // The flat test ignores height and compares squares, which spares the root.
  const double dx = static_cast<double>(a.x) - b.x;
  const double dz = static_cast<double>(a.z) - b.z;
  return static_cast<float>(dx * dx + dz * dz) <= static_cast<float>(static_cast<double>(range) * range);
}

void MoveAgent::UpdateDir() {
  Engine::Transform* t = transform();
  const Vector3 here = t->position();
  if (IsZero(last_pos)) {
    last_pos = here;
    t->LookAt(has_target_pos ? target_pos : last_pos + direction);
    return;
  }
  // With a target the heading runs from the last noted position to the target; otherwise it is the
  // way travelled since then.
  const Vector3 way = (update_dir && has_target_pos) ? target_pos - last_pos : here - last_pos;
  // Without a way there is no heading to look along, so rotation and `last_pos` stay as they are.
  if (IsZero(way)) return;
  t->LookAt(here + way);
  last_pos = here;
}

void MoveAgent::Update() {
  if (arrived) return;
  Engine::Transform* t = transform();
  const Vector3 here = PositionOf(*t);
  // Tested before the pause and the speed, so an agent already in range arrives even while paused
  // or at speed 0. A step that reaches the range is noticed at the next Update.
  if (has_target_pos && WithinRange(here, target_pos, stop_distance)) {
    has_target_pos = false;
    arrived = true;
    // Taken out and cleared before the call: a MoveTo inside it stores a new callback, which
    // clearing afterwards would wipe. The flags above are set first for the same reason.
    Callback call = std::move(arrived_call);
    arrived_call = nullptr;
    if (call) call();  // may start the next move or destroy the object
    return;
  }
  // Written as a negation so that a NaN speed stops the step too.
  if (is_paused || !(speed > 0)) return;
  const Vector3 way = has_target_pos ? Normalised(target_pos - here) : direction;
  // At speed 6 and a frame of 0.02 seconds the step is 0.12 units.
  t->SetPosition(here + way * (speed * FrameTime()));
  if (update_dir) UpdateDir();
}

namespace Drask {

void CollisionUtils::Describe(Engine::Class<CollisionUtils, Engine::Component>& type) {
  type.Hidden();
  type.Method<&CollisionUtils::SetTriggerEnterCall>("SetTriggerEnterCall");
  type.Method<&CollisionUtils::SetTriggerExitCall>("SetTriggerExitCall");
  type.Method<&CollisionUtils::SetTriggerEnter2DCall>("SetTriggerEnter2DCall");
  type.Method<&CollisionUtils::SetTriggerExit2DCall>("SetTriggerExit2DCall");
  type.Method<&CollisionUtils::SetWallTrigger>("SetWallTrigger");
  type.Method<&CollisionUtils::SetTriggerScreenEdgeCall>("SetTriggerScreenEdgeCall");
  type.Method<&CollisionUtils::OpenRayCast>("OpenRayCast");
  type.Method<&CollisionUtils::CloseRayCast>("CloseRayCast");
}

void CollisionUtils::SetTriggerScreenEdgeCall(const EdgeCall& f) {
  _onTriggerScreenEdgeFunc = f;
  // Counts as inside from the start, so an object already off the screen is reported at the next
  // probe.
  _inscreen = true;
}

void CollisionUtils::OpenRayCast(int layerMask, float length, const Vector3& dir) {
  // Forgetting the last objects lets the new ray report one that was reported before.
  last_raycast_obj = nullptr;
  last_trigger_obj = nullptr;
  mask = layerMask;
  distance = length;
  raycast_dir = dir;
  op_raycast = true;
}

void CollisionUtils::CloseRayCast() {
  last_raycast_obj = nullptr;
  last_trigger_obj = nullptr;
  op_raycast = false;
}

void CollisionUtils::OnTriggerEnter(Engine::Collider* other) {
  // Noted before the call, so that a callback which opens or closes the ray has the last word on
  // this field.
  last_trigger_obj = other ? other->sceneObject() : nullptr;
  if (_onTriggerEnterFunc) _onTriggerEnterFunc(other);
}

void CollisionUtils::OnTriggerExit(Engine::Collider* other) {
  // `last_trigger_obj` is kept on exit, so the ray does not report that object until another one
  // enters or the ray is opened again.
  if (_onTriggerExitFunc) _onTriggerExitFunc(other);
}

void CollisionUtils::OnTriggerEnter2D(Engine::Collider2D* other) {
  last_trigger_obj = other ? other->sceneObject() : nullptr;
  if (_onTriggerEnter2DFunc) _onTriggerEnter2DFunc(other);
}

void CollisionUtils::OnTriggerExit2D(Engine::Collider2D* other) {
  if (_onTriggerExit2DFunc) _onTriggerExit2DFunc(other);
}

void CollisionUtils::Update() {
  WallProbe();
  // The probe before may have run a script that destroyed or disabled this component, so this is
  // tested again before going on.
  if (IsDestroyed() || !IsActiveAndEnabled()) return;
  RayProbe();
  if (IsDestroyed() || !IsActiveAndEnabled()) return;
  ScreenEdgeProbe();
}

void CollisionUtils::WallProbe() {
  if (transform()->position().y >= kWallHeight) return;
  // Moved out before the call, so that a SetWallTrigger made inside it survives for the next
  // probe. The function is used up only once the object is below the height.
  WallCall call = std::move(_onTriggerWallFunc);
  _onTriggerWallFunc = nullptr;  // at most once for each SetWallTrigger
  if (call) call();
}

void CollisionUtils::RayProbe() {
  if (!op_raycast) return;
  const std::vector<Engine::Ref<Engine::RaycastHit>> hits =
      Engine::Physics::RaycastAll(transform()->position(), raycast_dir, distance, mask);
  // Only the first entry of the result is looked at. An empty result leaves the remembered objects
  // alone, so losing an object and hitting it again is not a new report.
  if (hits.empty() || !hits.front()->collider) return;
  Engine::Collider* collider = hits.front()->collider.Get();
  Engine::SceneObject* hit = collider->sceneObject();
  // A ray resting on one object reports it once. If it passes from A to B and back to A, it
  // reports three times, because B has replaced A in both fields.
  if (hit == last_trigger_obj.Get() || hit == last_raycast_obj.Get()) return;
  last_raycast_obj = hit;
  // Goes through the trigger handler, so scripts get ray hits by the same callback as physical
  // contacts.
  OnTriggerEnter(collider);
}

void CollisionUtils::ScreenEdgeProbe() {
  if (!_onTriggerScreenEdgeFunc) return;
  Engine::Camera* cam = Engine::Camera::main();
  if (!cam) return;  // no view, no edge
  const Vector3 v = cam->WorldToViewportPoint(transform()->position());
  // Viewport coordinates run from 0 to 1 across the view, borders included here; depth is not
  // considered.
  const bool inside = v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
  if (inside) {
    _inscreen = true;
  } else if (_inscreen) {
    // Cleared first, so each exit is reported once and a SetTriggerScreenEdgeCall made inside the
    // call can set it again. The coordinates tell the side: an x of 1.02 has passed the upper x
    // border.
    _inscreen = false;
    _onTriggerScreenEdgeFunc(v.x, v.y);
  }
}

}  // namespace Drask

void AnimationEvent::Describe(Engine::Class<AnimationEvent, Engine::Component>& type) {
  type.Name("", "AnimationEvent");
  type.Hidden();
  type.Method<&AnimationEvent::TriggerLuaEvent>("TriggerLuaEvent");
}

// Passes the event name to the Lua global GlobalEvent, looked up at the first event and then kept.
void AnimationEvent::TriggerLuaEvent(const std::string& evn_name) {
  // A function of an environment that was disposed tests false: a re-entered
  // environment defines its own.
  if (!event_action) {
    event_action = nullptr;
    Drask::LuaModule* host = Drask::LuaModule::HasInstance() ? Drask::LuaModule::Inst() : nullptr;
    Engine::LuaEnv* env = host ? host->LuaEnv() : nullptr;
    if (!env || !env->Alive()) return;
    Engine::Ref<Engine::ScriptFunction> f = env->GlobalFunction("GlobalEvent");
    // The event is dropped when there is no such function, and the next event looks it up again.
    if (!f) return;
    event_action = Engine::Delegate<void(std::string)>(std::move(f));
  }
  event_action(evn_name);
}

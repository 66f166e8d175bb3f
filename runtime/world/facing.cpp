/*
 * Turns objects towards the main camera or along another object's direction, either each frame or
 * once on enabling, and adds the UI camera to a base camera's stack. Cameras are held by handle or
 * fetched anew, and without one the rotation is left alone.
 */
#include "runtime/world/facing.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "runtime/boot/main.h"

namespace {

using Engine::Vector3;

constexpr float kPi = 3.1415927f;

}  // namespace

void LookAtCamera::Describe(Engine::Class<LookAtCamera, Engine::Component>& type) {
  type.Name("", "LookAtCamera");
  type.Hidden();
  type.Field<&LookAtCamera::update>("update");
}

void LookAtCamera::Awake() { cam = Engine::Camera::main(); }

void LookAtCamera::Update() {
  if (update) Face();
}

void LookAtCamera::Face() {
  Engine::Camera* c = cam.Get();
  if (!c) return;
  const Vector3 at = c->transform()->position();
  // Using its own x keeps the view direction in the YZ plane, so the object tilts but doesn't turn
  // sideways.
  transform()->LookAt(Vector3(transform()->position().x, at.y, at.z));
}

void CollisionAdjust::Describe(Engine::Class<CollisionAdjust, Engine::Component>& type) {
  type.Name("", "CollisionAdjust");
  type.Hidden();
}

void CollisionAdjust::OnEnable() {
  // Fetched here as well because OnEnable runs before Start and Face needs the camera now.
  cam = Engine::Camera::main();
  Face();
}

void CollisionAdjust::Start() { cam = Engine::Camera::main(); }

void CollisionAdjust::Face() {
  if (Engine::Camera* c = cam.Get()) transform()->LookAt(c->transform()->position());
}

void CollisionUpAdjust::Describe(Engine::Class<CollisionUpAdjust, Engine::Component>& type) {
  type.Name("", "CollisionUpAdjust");
  type.Hidden();
}

void CollisionUpAdjust::Update() {
  Engine::Camera* c = Engine::Camera::main();
  if (!c) return;
  Engine::Transform* t = transform();
  // Reset first, so the camera's direction is measured in the unrotated frame and not against last
  // frame's result.
  t->SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
  const Vector3 v = t->InverseTransformPoint(c->transform()->position());
  float a = std::atan2(v.y, v.x) * 180.0f / kPi;
  if (a < 0) a = 180 - a;  // kept as effects were tuned to it
  // The object's up axis is the one aimed: a camera straight above gives 90 - 90 = 0.
  t->SetLocalEulerAngles(Vector3(0, 0, a - 90));
}

void RotationFollow::Describe(Engine::Class<RotationFollow, Engine::Component>& type) {
  type.Name("", "RotationFollow");
  type.Method<&RotationFollow::SetFollow>("SetFollow");
}

void RotationFollow::Update() {
  Engine::Transform* f = follow.Get();
  if (!f) return;
  Engine::Transform* t = transform();
  // Aiming one step ahead copies the followed direction but not its roll.
  t->LookAt(t->position() + f->forward());
}

void AttachUICamera::Describe(Engine::Class<AttachUICamera, Engine::Component>& type) {
  type.Name("", "AttachUICamera");
  type.Hidden();
  type.Field<&AttachUICamera::enableRuntimeUI>("enableRuntimeUI");
}

void AttachUICamera::Awake() { StartRoutine(Attach()); }

Engine::Routine AttachUICamera::Attach() {
  Engine::Camera* base = GetComponent<Engine::Camera>();
  Engine::Camera* ui = Drask::Main::HasInstance() ? Drask::Main::Inst()->ui_cam.Get() : nullptr;
  // The last test keeps a camera from being stacked onto itself.
  if (base && ui && ui != base) base->AddToStack(ui);
  co_yield Engine::Wait{};
}

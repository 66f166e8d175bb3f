/*
 * Ties the 3D collider components to the PhysicsWorld and works out the world size of each shape.
 * Enabling a collider adds it to the world, which gives it a body; disabling or destroying it
 * takes the body away again. Setters store the new value first and then call Reshape, which
 * reaches the world only while a body exists, so a change made on a disabled collider takes effect
 * when it is next enabled. The world reads the shape back through SizeFor and Offset.
 */
#include "engine/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/scene_object.h"

namespace Engine {

void Rigidbody::Describe(Class<Rigidbody, Component>& type) {
  type.Name("Engine", "Rigidbody");
  type.Field<&Rigidbody::isKinematic>("isKinematic");
  type.Field<&Rigidbody::useGravity>("useGravity");
}

void Collider::Describe(Class<Collider, Component>& type) {
  type.Name("Engine", "Collider");
  type.Property<&Collider::isTrigger, &Collider::SetIsTrigger>("isTrigger");
  type.Property<&Collider::attachedRigidbody>("attachedRigidbody");
}

// Covers a collider destroyed while it still has a body. After OnDisable the pointer is null and
// nothing happens here.
Collider::~Collider() {
  if (body_) PhysicsWorld::Get().Remove(*this);
}

void Collider::SetIsTrigger(bool on) {
  // Setting the same value costs no update and does not queue the body for another overlap test.
  if (on == isTrigger_) return;
  isTrigger_ = on;
  Reshape();
}

Rigidbody* Collider::attachedRigidbody() const {
  // Searched anew on each call, so moving the object to another parent needs no bookkeeping here.
  // The lookup is by type, which is what makes the static_cast valid.
  return static_cast<Rigidbody*>(sceneObject()->GetComponentInParent(&TypeOf<Rigidbody>()));
}

void Collider::OnEnable() {
  // The fixed step hook must exist for trigger events to be raised; repeated calls return at once.
  InstallPhysics();
  PhysicsWorld::Get().Add(*this);
}

void Collider::OnDisable() { PhysicsWorld::Get().Remove(*this); }

void Collider::Reshape() {
  if (body_) PhysicsWorld::Get().Reshape(*this);
}

void BoxCollider::Describe(Class<BoxCollider, Collider>& type) {
  type.Name("Engine", "BoxCollider");
  type.Property<&BoxCollider::center, &BoxCollider::SetCenter>("center");
  type.Property<&BoxCollider::size, &BoxCollider::SetSize>("size");
}

void BoxCollider::SetCenter(const Vector3& c) {
  center_ = c;
  Reshape();
}

void BoxCollider::SetSize(const Vector3& s) {
  size_ = s;
  Reshape();
}

Collider::ShapeSize BoxCollider::SizeFor(const Vector3& scale) const {
  // The absolute value keeps a mirrored object's extents positive: size (1, 2, 1) at scale (2, -1,
  // 1) gives half extents (1, 1, 0.5).
  return {ShapeKind::Box, glm::abs(size_ * scale) * 0.5f};
}

void SphereCollider::Describe(Class<SphereCollider, Collider>& type) {
  type.Name("Engine", "SphereCollider");
  type.Property<&SphereCollider::center, &SphereCollider::SetCenter>("center");
  type.Property<&SphereCollider::radius, &SphereCollider::SetRadius>("radius");
}

void SphereCollider::SetCenter(const Vector3& c) {
  center_ = c;
  Reshape();
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  Reshape();
}

Collider::ShapeSize SphereCollider::SizeFor(const Vector3& scale) const {
  // A sphere stays a sphere: the largest scale of the three counts.
  const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  // Radius 0.5 at scale (1, -3, 2) gives 1.5. The other two extents stay zero, so comparing sizes
  // compares the radius alone.
  return {ShapeKind::Sphere, Vector3(std::abs(radius_) * s, 0, 0)};
}

void CapsuleCollider::Describe(Class<CapsuleCollider, Collider>& type) {
  type.Name("Engine", "CapsuleCollider");
  type.Property<&CapsuleCollider::center, &CapsuleCollider::SetCenter>("center");
  type.Property<&CapsuleCollider::radius, &CapsuleCollider::SetRadius>("radius");
  type.Property<&CapsuleCollider::height, &CapsuleCollider::SetHeight>("height");
  type.Property<&CapsuleCollider::direction, &CapsuleCollider::SetDirection>("direction");
}

void CapsuleCollider::SetCenter(const Vector3& c) {
  center_ = c;
  Reshape();
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  Reshape();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  Reshape();
}

void CapsuleCollider::SetDirection(int axis) {
  // An axis of 5 becomes 2 and -1 becomes 0, so the stored value always names a real axis.
  direction_ = std::clamp(axis, 0, 2);
  Reshape();
}

Collider::ShapeSize CapsuleCollider::SizeFor(const Vector3& scale) const {
  // The radius takes the larger scale across the long axis; the height the
  // scale along it, and never less than the two caps.
  const Vector3 s = glm::abs(scale);
  const float along = direction_ == 0 ? s.x : direction_ == 2 ? s.z : s.y;
  const float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
  const float radius = std::abs(radius_) * across;
  // With radius 0.5, height 2 and the long axis y, scale (1, 1, 1) gives radius 0.5 and height 2.
  // Scale (3, 1, 1) gives radius 1.5, and the height is raised from 2 to 3.
  const float height = std::max(std::abs(height_) * along, 2 * radius);
  // The middle value is half the cylinder between the caps: 0.5 in the first case, and 0 in the
  // second, which leaves a sphere. The axis travels as a float so that a new direction changes the
  // extents and makes the world rebuild the shape.
  return {ShapeKind::Capsule, Vector3(radius, height / 2 - radius, static_cast<float>(direction_))};
}

}  // namespace Engine

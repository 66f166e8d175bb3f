/*
 * Ties the 2D collider components to the same PhysicsWorld that serves the 3D ones. A collider has
 * a body between OnEnable and OnDisable, and the setters store their value before Reshape asks the
 * world to build the outline again. There is no SizeFor here: the world tells the collider classes
 * apart itself and reads size, radius or points from them.
 */
#include "engine/physics/colliders_2d.h"

#include "engine/physics/physics.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/scene_object.h"

namespace Engine {

void Rigidbody2D::Describe(Class<Rigidbody2D, Component>& type) {
  type.Name("Engine", "Rigidbody2D");
  type.Field<&Rigidbody2D::isKinematic>("isKinematic");
  type.Field<&Rigidbody2D::gravityScale>("gravityScale");
}

void Collider2D::Describe(Class<Collider2D, Component>& type) {
  type.Name("Engine", "Collider2D");
  type.Property<&Collider2D::isTrigger, &Collider2D::SetIsTrigger>("isTrigger");
  type.Property<&Collider2D::offset, &Collider2D::SetOffset>("offset");
  type.Property<&Collider2D::attachedRigidbody>("attachedRigidbody");
}

Collider2D::~Collider2D() {
  // Needed when the collider dies while enabled; otherwise the world would keep a body for a
  // collider that is gone.
  if (body_) PhysicsWorld::Get().Remove(*this);
}

void Collider2D::SetIsTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  Reshape();
}

void Collider2D::SetOffset(const Vector2& o) {
  // The offset is built into the outline and is not part of the body's position, so a new offset
  // needs a rebuild.
  offset_ = o;
  Reshape();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return static_cast<Rigidbody2D*>(sceneObject()->GetComponentInParent(&TypeOf<Rigidbody2D>()));
}

void Collider2D::OnEnable() {
  InstallPhysics();
  PhysicsWorld::Get().Add(*this);
}

void Collider2D::OnDisable() { PhysicsWorld::Get().Remove(*this); }

void Collider2D::Reshape() {
  // Without a body there is nothing to rebuild; Add reads the current values when the collider is
  // enabled.
  if (body_) PhysicsWorld::Get().Reshape(*this);
}

void BoxCollider2D::Describe(Class<BoxCollider2D, Collider2D>& type) {
  type.Name("Engine", "BoxCollider2D");
  type.Property<&BoxCollider2D::size, &BoxCollider2D::SetSize>("size");
}

void BoxCollider2D::SetSize(const Vector2& s) {
  size_ = s;
  Reshape();
}

void CircleCollider2D::Describe(Class<CircleCollider2D, Collider2D>& type) {
  type.Name("Engine", "CircleCollider2D");
  type.Property<&CircleCollider2D::radius, &CircleCollider2D::SetRadius>("radius");
}

void CircleCollider2D::SetRadius(float r) {
  radius_ = r;
  Reshape();
}

void EdgeCollider2D::Describe(Class<EdgeCollider2D, Collider2D>& type) {
  type.Name("Engine", "EdgeCollider2D");
  type.Property<&EdgeCollider2D::points, &EdgeCollider2D::SetPoints>("points");
  type.Property<&EdgeCollider2D::pointCount>("pointCount");
}

void EdgeCollider2D::SetPoints(const std::vector<Vector2>& points) {
  // The points are kept as given, in object space. Scaling, and dropping points that lie too close
  // together, happen on a copy when the world builds the chain.
  points_ = points;
  Reshape();
}

}  // namespace Engine

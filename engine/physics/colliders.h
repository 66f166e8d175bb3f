#pragma once
// Colliders of the 3D world: boxes, spheres and capsules that ray casts hit
// and that raise trigger events. A collider takes part while its component is
// active and enabled; its world placement follows its object's transform,
// mirrored into the collision world only when the transform moved.
//
// Trigger events: when two colliders begin or end to overlap in a fixed step,
// at least one of them a trigger and at least one with a `Rigidbody` on its
// object or an ancestor, every component of each collider's object that is a
// `TriggerReceiver` hears of the other collider. A collider that is disabled
// or destroyed leaves its overlaps without an event.

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

class Collider;
class Collider2D;

// Implemented by components that want the trigger events of their object.
class TriggerReceiver {
 public:
  virtual ~TriggerReceiver() = default;
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
};

// Marks its object (and the colliders below it) as one that moves: trigger
// events need one on either side. It simulates nothing.
class Rigidbody : public Component {
 public:
  static void Describe(Class<Rigidbody, Component>& type);
  bool isKinematic = false;
  bool useGravity = true;
};

class Collider : public Component {
 public:
  static void Describe(Class<Collider, Component>& type);
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);
  Rigidbody* attachedRigidbody() const;

  struct Body;  // the collision world's object, while the collider takes part
  Body* body() const { return body_; }

  // The shape's size in world units for this world scale, and its offset
  // from the object's position in object space.
  enum class ShapeKind { Box, Sphere, Capsule };
  struct ShapeSize {
    ShapeKind kind = ShapeKind::Box;
    Vector3 extents{0, 0, 0};  // half extents of a box; (radius, half height, axis) otherwise
  };
  virtual ShapeSize SizeFor(const Vector3& scale) const = 0;
  virtual Vector3 Offset() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // A stored size changed: the world must rebuild the shape.
  void Reshape();

 private:
  bool isTrigger_ = false;
  Body* body_ = nullptr;
  friend class PhysicsWorld;
};

class BoxCollider : public Collider {
 public:
  static void Describe(Class<BoxCollider, Collider>& type);
  Vector3 center() const { return center_; }
  void SetCenter(const Vector3& c);
  Vector3 size() const { return size_; }
  void SetSize(const Vector3& s);
  ShapeSize SizeFor(const Vector3& scale) const override;
  Vector3 Offset() const override { return center_; }

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  static void Describe(Class<SphereCollider, Collider>& type);
  Vector3 center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  ShapeSize SizeFor(const Vector3& scale) const override;
  Vector3 Offset() const override { return center_; }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  static void Describe(Class<CapsuleCollider, Collider>& type);
  Vector3 center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }  // end to end, caps included
  void SetHeight(float h);
  int direction() const { return direction_; }  // the long axis: 0 x, 1 y, 2 z
  void SetDirection(int axis);
  ShapeSize SizeFor(const Vector3& scale) const override;
  Vector3 Offset() const override { return center_; }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace Engine

#pragma once
// Colliders of the 2D world (the x-y plane): boxes, circles and edge chains
// that 2D ray casts hit and that raise 2D trigger events, under the same
// rules as the 3D ones (see colliders.h), with `Rigidbody2D`.

#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

class Rigidbody2D : public Component {
 public:
  static void Describe(Class<Rigidbody2D, Component>& type);
  bool isKinematic = false;
  float gravityScale = 1;
};

class Collider2D : public Component {
 public:
  static void Describe(Class<Collider2D, Component>& type);
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);
  Vector2 offset() const { return offset_; }
  void SetOffset(const Vector2& o);
  Rigidbody2D* attachedRigidbody() const;

  struct Body;  // the 2D world's object, while the collider takes part
  Body* body() const { return body_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Reshape();

 private:
  bool isTrigger_ = false;
  Vector2 offset_{0, 0};
  Body* body_ = nullptr;
  friend class PhysicsWorld;
};

class BoxCollider2D : public Collider2D {
 public:
  static void Describe(Class<BoxCollider2D, Collider2D>& type);
  Vector2 size() const { return size_; }
  void SetSize(const Vector2& s);

 private:
  Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  static void Describe(Class<CircleCollider2D, Collider2D>& type);
  float radius() const { return radius_; }
  void SetRadius(float r);

 private:
  float radius_ = 0.5f;
};

class EdgeCollider2D : public Collider2D {
 public:
  static void Describe(Class<EdgeCollider2D, Collider2D>& type);
  const std::vector<Vector2>& points() const { return points_; }
  // Fewer than two points make an edge that nothing hits.
  void SetPoints(const std::vector<Vector2>& points);
  int pointCount() const { return static_cast<int>(points_.size()); }

 private:
  std::vector<Vector2> points_{{-0.5f, 0}, {0.5f, 0}};
};

}  // namespace Engine

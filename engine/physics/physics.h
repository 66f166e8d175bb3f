#pragma once
// Ray casts against the colliders of the running Application, in 3D and 2D.
// A query sees every transform change made before it, in the same frame.
// Rays that are not finite or have no direction hit nothing.

#include <limits>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/value_types.h"

namespace Engine {

class Collider;
class Collider2D;
class Transform;

// One hit of a 3D ray; an empty record (no collider) stands for no hit.
class RaycastHit : public Object {
 public:
  static void Describe(Class<RaycastHit, Object>& type);
  Handle<Collider> collider;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  Transform* transform() const;
};

class RaycastHit2D : public Object {
 public:
  static void Describe(Class<RaycastHit2D, Object>& type);
  Handle<Collider2D> collider;
  Vector2 point{0, 0};
  Vector2 normal{0, 0};
  float distance = 0;
  float fraction = 0;  // of the ray's length
  Transform* transform() const;
};

class Physics {
 public:
  static void Describe(Class<Physics>& type);
  static constexpr int kAllLayers = -1;
  // Longest ray of an "unlimited" query, in world units.
  static constexpr float kUnlimited = 1e6f;

  // The nearest hit, or none.
  static Ref<RaycastHit> RaycastNearest(const Vector3& origin, const Vector3& direction, float maxDistance = kUnlimited,
                                        int layerMask = kAllLayers);
  // Every hit along the ray, in the collision world's order.
  static std::vector<Ref<RaycastHit>> RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance = kUnlimited, int layerMask = kAllLayers);
  // Scripts: true and the hit, or false and an empty record.
  static bool Raycast(const Ray& ray, float maxDistance, int layerMask, Ref<RaycastHit>& hit);
};

class Physics2D {
 public:
  static void Describe(Class<Physics2D>& type);
  static Ref<RaycastHit2D> RaycastNearest(const Vector2& origin, const Vector2& direction,
                                          float distance = Physics::kUnlimited, int layerMask = Physics::kAllLayers);
  static std::vector<Ref<RaycastHit2D>> RaycastAll(const Vector2& origin, const Vector2& direction,
                                                   float distance = Physics::kUnlimited,
                                                   int layerMask = Physics::kAllLayers);
  // A collider on the layers that holds the point, or none.
  static Collider2D* OverlapPoint(const Vector2& point, int layerMask = Physics::kAllLayers);
};

// Hooks the running Application's fixed step (trigger events) and transform
// moves; done once by the start-up wiring, and by the first collider.
void InstallPhysics();

}  // namespace Engine

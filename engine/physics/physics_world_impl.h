#pragma once
// The collision worlds of one Application: a 3D one over the collision part
// of the 3D library and a 2D one over the 2D library's world, used for
// queries and overlaps only (nothing is simulated). Private to engine/physics.
//
// Ownership: the world owns every body; a collider points at its body while
// it takes part. Moves reach the world through the transforms' moved hook and
// are applied before the next query or fixed step, so a collider that rests
// costs nothing.

#include <box2d/box2d.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/physics/colliders.h"
#include "engine/physics/colliders_2d.h"
#include "engine/scene/transform.h"

namespace Engine {

struct Collider::Body {
  Handle<Collider> owner;
  // The shape lives in the body itself: one of these holds it.
  std::optional<btBoxShape> box;
  std::optional<btSphereShape> sphere;
  std::optional<btCapsuleShapeX> capsuleX;
  std::optional<btCapsuleShape> capsuleY;
  std::optional<btCapsuleShapeZ> capsuleZ;
  btCollisionShape* shape = nullptr;
  btCollisionObject object;
  ShapeSize size;
  bool inWorld = false;  // false while its placement is not finite
};

struct Collider2D::Body {
  Handle<Collider2D> owner;
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;  // none while the outline is degenerate
  Vector2 scale{1, 1};
  bool reshape = true;
};

// The 2D world keeps its user data as an integer: the body it stands for.
inline Collider2D::Body* BodyOf(b2Body* body) {
  return reinterpret_cast<Collider2D::Body*>(body->GetUserData().pointer);  // NOLINT(performance-no-int-to-ptr)
}

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld& Get();

  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Collider2D& c);
  void Remove(Collider2D& c);
  // A stored size of the collider changed.
  void Reshape(Collider& c);
  void Reshape(Collider2D& c);

  // Applies the moves reported since the last call.
  void ApplyMoves();
  // The fixed step: moves, then the trigger events of what moved.
  void FixedStep();

  void Moved(Transform* t) { pendingMoves_.emplace_back(t); }

  btCollisionWorld& World3D() { return world3d_; }
  b2World& World2D() { return world2d_; }

 private:
  void Sync(Collider::Body& b);
  void Sync(Collider2D::Body& b);
  void Triggers3D();
  void Triggers2D();
  void Forget(Collider::Body* b);
  void Forget(Collider2D::Body* b);
  // Rebuilds the 3D broadphase tree after many insertions and moves: one by
  // one they leave it lopsided, and rays then visit far more of it.
  void MaintainTree();

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btCollisionWorld world3d_{&dispatcher_, &broadphase_, &config_};
  b2World world2d_{b2Vec2(0, 0)};

  std::vector<Handle<Transform>> pendingMoves_;
  size_t treeChanges_ = 0;  // insertions and moves in the 3D tree since it was last rebuilt
  std::unordered_set<Collider::Body*> bodies3d_;
  std::unordered_set<Collider2D::Body*> bodies2d_;
  // Colliders placed anew since the last fixed step: the ones whose overlaps may have changed.
  std::unordered_set<Collider::Body*> moved3d_;
  std::unordered_set<Collider2D::Body*> moved2d_;
  // Current trigger overlaps, both ways round.
  std::unordered_map<Collider::Body*, std::unordered_set<Collider::Body*>> overlaps3d_;
  std::unordered_map<Collider2D::Body*, std::unordered_set<Collider2D::Body*>> overlaps2d_;
};

}  // namespace Engine

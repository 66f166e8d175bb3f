/*
 * Answers ray casts and point queries against the 3D and 2D collision worlds. A ray is first
 * checked and turned into a segment of finite length, then pending transform moves are applied so
 * that the worlds match the scene, and then Bullet or Box2D runs the test with a callback that
 * filters by layer. Hits are copied into records that refer to colliders by handle, so a record
 * may be kept after its collider is gone. Bad input returns an empty result before the world is
 * touched.
 */
#include "engine/physics/physics.h"

#include <cmath>

#include "engine/physics/physics_world_impl.h"
#include "engine/scene/scene_object.h"

namespace Engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The ray's end, or false for a ray that can hit nothing: not finite, no
// direction, or no length.
bool RayEnd(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& end) {
  // NaN needs its own test because comparing it with zero is false. An infinite maxDistance passes
  // and is cut to kUnlimited below.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0) return false;
  const float length = glm::length(direction);
  if (!(length > 1e-12f)) return false;
  const float distance = std::min(maxDistance, Physics::kUnlimited);
  // The direction need not have unit length: direction (0, 0, 2) with maxDistance 5 ends 5 units
  // from the origin, not 10.
  end = origin + direction / length * distance;
  return true;
}

bool OnLayers(const SceneObject* o, int layerMask) {
  const int layer = o->layer();
  // The range check comes first because shifting a 32-bit value by a negative count or by 32 and
  // more is undefined. Layer 3 tests bit value 8; a mask of -1 has every bit set.
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(layerMask) & (uint32_t{1} << layer)) != 0;
}

// Adds the layer test to either of Bullet's ray callbacks, the nearest hit or all hits.
template <typename Base>
struct LayerFilter : Base {
  LayerFilter(const btVector3& from, const btVector3& to, int mask) : Base(from, to), layerMask(mask) {}
  // Bullet asks this before it tests the exact shape, so a collider on an excluded layer can't
  // shorten the ray and hide one behind it. It takes the place of Bullet's own group and mask
  // test.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* body = static_cast<Collider::Body*>(object->getUserPointer());
    Collider* c = body ? body->owner.Get() : nullptr;
    return c && OnLayers(c->sceneObject(), layerMask);
  }
  int layerMask;
};

Ref<RaycastHit> MakeHit(const btCollisionObject* object, const btVector3& point, const btVector3& normal,
                        const Vector3& origin) {
  auto hit = New<RaycastHit>();
  // The user pointer is the Body that PhysicsWorld::Add stored. The filter has already turned away
  // objects without one, so it is not checked again.
  hit->collider = static_cast<Collider::Body*>(object->getUserPointer())->owner;
  hit->point = Vector3(point.x(), point.y(), point.z());
  hit->normal = Vector3(normal.x(), normal.y(), normal.z());
  hit->distance = glm::length(hit->point - origin);
  return hit;
}

}  // namespace

void RaycastHit::Describe(Class<RaycastHit, Object>& type) {
  type.Name("Engine", "RaycastHit");
  type.Constructor<>();
  type.Field<&RaycastHit::collider>("collider");
  type.Field<&RaycastHit::point>("point");
  type.Field<&RaycastHit::normal>("normal");
  type.Field<&RaycastHit::distance>("distance");
  type.Property<&RaycastHit::transform>("transform");
}

// Null for the empty record of a miss, and also once the collider that was hit has been destroyed.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

void RaycastHit2D::Describe(Class<RaycastHit2D, Object>& type) {
  type.Name("Engine", "RaycastHit2D");
  type.Constructor<>();
  type.Field<&RaycastHit2D::collider>("collider");
  type.Field<&RaycastHit2D::point>("point");
  type.Field<&RaycastHit2D::normal>("normal");
  type.Field<&RaycastHit2D::distance>("distance");
  type.Field<&RaycastHit2D::fraction>("fraction");
  type.Property<&RaycastHit2D::transform>("transform");
}

Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

void Physics::Describe(Class<Physics>& type) {
  type.Name("Engine", "Physics");
  // Scripts get the form with a bool result and a hit record; RaycastNearest is for C++ callers.
  type.Method<&Physics::Raycast>("Raycast").Defaults(Physics::kUnlimited, Physics::kAllLayers);
  type.Method<&Physics::RaycastAll>("RaycastAll").Defaults(Physics::kUnlimited, Physics::kAllLayers);
}

Ref<RaycastHit> Physics::RaycastNearest(const Vector3& origin, const Vector3& direction, float maxDistance,
                                        int layerMask) {
  Vector3 end;
  if (!RayEnd(origin, direction, maxDistance, end)) return nullptr;
  PhysicsWorld& world = PhysicsWorld::Get();
  // Must come before the ray test: the collision world holds placements from the last Sync and
  // would otherwise answer for old positions.
  world.ApplyMoves();
  const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
  LayerFilter<btCollisionWorld::ClosestRayResultCallback> nearest(from, to, layerMask);
  world.World3D().rayTest(from, to, nearest);
  if (!nearest.hasHit()) return nullptr;
  return MakeHit(nearest.m_collisionObject, nearest.m_hitPointWorld, nearest.m_hitNormalWorld, origin);
}

std::vector<Ref<RaycastHit>> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask) {
  std::vector<Ref<RaycastHit>> hits;
  Vector3 end;
  if (!RayEnd(origin, direction, maxDistance, end)) return hits;
  PhysicsWorld& world = PhysicsWorld::Get();
  world.ApplyMoves();
  const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
  LayerFilter<btCollisionWorld::AllHitsRayResultCallback> all(from, to, layerMask);
  world.World3D().rayTest(from, to, all);
  // Bullet fills these arrays in step, one entry for each hit. They are not sorted by distance, so
  // a caller that needs an order must sort.
  for (int i = 0; i < all.m_collisionObjects.size(); ++i)
    hits.push_back(MakeHit(all.m_collisionObjects[i], all.m_hitPointWorld[i], all.m_hitNormalWorld[i], origin));
  return hits;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, Ref<RaycastHit>& hit) {
  hit = RaycastNearest(ray.origin, ray.direction, maxDistance, layerMask);
  if (hit) return true;
  // A script can read the record's fields without a null check, whatever the result.
  hit = New<RaycastHit>();
  return false;
}

// ---------------------------------------------------------------------------

namespace {

// Collects fixtures along a 2D ray. The value returned from ReportFixture steers Box2D: -1 ignores
// the fixture, 1 goes on at full length, and a fraction cuts the ray there.
struct RayCollect2D : b2RayCastCallback {
  RayCollect2D(int mask, bool all) : layerMask(mask), every(all) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    auto* body = BodyOf(fixture->GetBody());
    Collider2D* c = body ? body->owner.Get() : nullptr;
    if (!c || !OnLayers(c->sceneObject(), layerMask)) return -1;  // skip it and go on
    Found f{body, Vector2(point.x, point.y), Vector2(normal.x, normal.y), fraction};
    if (every) {
      found.push_back(f);
      return 1;
    }
    // One entry is enough, since each accepted hit cuts the ray. If fixtures are reported at 0.8
    // and then 0.3, the second replaces the first, and a fixture at 0.5 is not accepted after
    // that.
    found.assign(1, f);
    return fraction;  // only nearer ones from now on
  }
  struct Found {
    Collider2D::Body* body;
    Vector2 point, normal;
    float fraction;
  };
  int layerMask;
  bool every;
  std::vector<Found> found;
};

std::vector<Ref<RaycastHit2D>> Cast2D(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                                      bool all) {
  std::vector<Ref<RaycastHit2D>> hits;
  Vector3 end3;
  // The 2D ray is lifted to z = 0 so that it shares the checks and the length limit of the 3D one.
  if (!RayEnd(Vector3(origin, 0), Vector3(direction, 0), distance, end3)) return hits;
  PhysicsWorld& world = PhysicsWorld::Get();
  world.ApplyMoves();
  const Vector2 end(end3);
  RayCollect2D collect(layerMask, all);
  world.World2D().RayCast(&collect, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
  // Box2D reports fractions of the segment actually cast, so the length comes from the shortened
  // end: fraction 0.25 of 8 units is a distance of 2.
  const float length = glm::length(end - origin);
  for (const auto& f : collect.found) {
    auto hit = New<RaycastHit2D>();
    // The raw body pointers gathered by the callback become handles here and do not leave this
    // function.
    hit->collider = f.body->owner;
    hit->point = f.point;
    hit->normal = f.normal;
    hit->fraction = f.fraction;
    hit->distance = f.fraction * length;
    hits.push_back(hit);
  }
  return hits;
}

// Finds one collider that holds a point. Returning true asks Box2D for the next candidate, false
// ends the query.
struct PointQuery2D : b2QueryCallback {
  PointQuery2D(const b2Vec2& p, int mask) : point(p), layerMask(mask) {}
  bool ReportFixture(b2Fixture* fixture) override {
    // Candidates come from bounding boxes, so the exact shape must be tested. A Box2D chain has no
    // inside, so an EdgeCollider2D is never found this way.
    if (!fixture->TestPoint(point)) return true;
    auto* body = BodyOf(fixture->GetBody());
    Collider2D* c = body ? body->owner.Get() : nullptr;
    if (!c || !OnLayers(c->sceneObject(), layerMask)) return true;
    found = c;
    return false;
  }
  b2Vec2 point;
  int layerMask;
  Collider2D* found = nullptr;
};

}  // namespace

void Physics2D::Describe(Class<Physics2D>& type) {
  type.Name("Engine", "Physics2D");
  // Scripts know this one as Raycast, and unlike the 3D form it returns the hit itself, null for a
  // miss.
  type.Method<&Physics2D::RaycastNearest>("Raycast").Defaults(Physics::kUnlimited, Physics::kAllLayers);
  type.Method<&Physics2D::RaycastAll>("RaycastAll").Defaults(Physics::kUnlimited, Physics::kAllLayers);
  type.Method<&Physics2D::OverlapPoint>("OverlapPoint").Defaults(Physics::kAllLayers);
}

Collider2D* Physics2D::OverlapPoint(const Vector2& point, int layerMask) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return nullptr;
  PhysicsWorld& world = PhysicsWorld::Get();
  world.ApplyMoves();
  const b2Vec2 p(point.x, point.y);
  PointQuery2D query(p, layerMask);
  b2AABB box;
  // A box of no size at the point is enough to gather the candidates. Where several colliders hold
  // the point, the tree's order decides which is returned.
  box.lowerBound = p;
  box.upperBound = p;
  world.World2D().QueryAABB(&query, box);
  return query.found;
}

Ref<RaycastHit2D> Physics2D::RaycastNearest(const Vector2& origin, const Vector2& direction, float distance,
                                            int layerMask) {
  auto hits = Cast2D(origin, direction, distance, layerMask, false);
  // In nearest mode the list holds at most one hit.
  return hits.empty() ? nullptr : hits.front();
}

std::vector<Ref<RaycastHit2D>> Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction, float distance,
                                                     int layerMask) {
  return Cast2D(origin, direction, distance, layerMask, true);
}

}  // namespace Engine

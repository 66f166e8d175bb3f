/*
 * Mirrors enabled colliders into a Bullet and a Box2D world and turns overlaps into trigger
 * events. Add makes a body for a collider; Sync writes its placement and shape and puts it in the
 * set of moved bodies. ApplyMoves runs Sync for transforms waiting in pendingMoves_, and both the
 * queries and the fixed step call it first. FixedStep then tests only moved bodies against their
 * neighbours, and Reconcile compares the result with the stored overlaps. Events go out after the
 * overlaps are up to date, because receivers may add, remove or destroy colliders.
 */
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"

namespace Engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }

// The shape of a size, made in the body: boxes by half extents, spheres by
// radius, capsules by radius and half height of the cylinder between the
// caps, along one axis.
btCollisionShape* MakeShape(Collider::Body& b, const Collider::ShapeSize& s) {
  // The shapes live inside the body, so this destroys the one in use. The caller must have taken
  // the object out of the Bullet world before.
  b.box.reset();
  b.sphere.reset();
  b.capsuleX.reset();
  b.capsuleY.reset();
  b.capsuleZ.reset();
  switch (s.kind) {
    case Collider::ShapeKind::Box:
      return &b.box.emplace(ToBt(s.extents));
    case Collider::ShapeKind::Sphere:
      return &b.sphere.emplace(s.extents.x);
    case Collider::ShapeKind::Capsule: {
      const float radius = s.extents.x;
      // Bullet wants the whole length between the caps, while the extents hold half of it: 0.5
      // becomes 1.
      const float cylinder = 2 * s.extents.y;
      switch (static_cast<int>(s.extents.z)) {
        case 0:
          return &b.capsuleX.emplace(radius, cylinder);
        case 2:
          return &b.capsuleZ.emplace(radius, cylinder);
        default:
          return &b.capsuleY.emplace(radius, cylinder);
      }
    }
  }
  return nullptr;
}

// Trigger events go to every receiving component of each collider's object;
// handles, because a receiver may destroy anything involved.
template <typename C>
void Deliver(const Handle<C>& self, const Handle<C>& other, bool enter) {
  if (!self || !other) return;
  // The list is complete before the first call, because a receiver may add or remove components on
  // the same object.
  std::vector<Handle<Component>> receivers;
  for (Component* c : self->sceneObject()->GetComponents(&TypeOf<Component>()))
    if (dynamic_cast<TriggerReceiver*>(c)) receivers.emplace_back(c);
  for (const Handle<Component>& h : receivers) {
    // Checked before each call, since an earlier receiver may have destroyed or disabled this
    // component, or destroyed the other collider.
    if (!h || !other || !h->IsActiveAndEnabled()) continue;
    // A cross cast: Component and TriggerReceiver are unrelated bases of the same object, so a
    // static_cast would not do.
    auto* r = dynamic_cast<TriggerReceiver*>(h.Get());
    // Chosen at compile time because the 3D methods take a Collider and the 2D ones a Collider2D;
    // the wrong branch would not compile.
    if constexpr (std::is_same_v<C, Collider>) {
      enter ? r->OnTriggerEnter(other.Get()) : r->OnTriggerExit(other.Get());
    } else {
      enter ? r->OnTriggerEnter2D(other.Get()) : r->OnTriggerExit2D(other.Get());
    }
  }
}

template <typename C>
struct TriggerEvent {
  // Handles and not bodies: a body may be deleted by a receiver of an earlier event in the same
  // batch.
  Handle<C> a, b;
  bool enter;
};

template <typename C>
void DeliverAll(const std::vector<TriggerEvent<C>>& events) {
  for (const auto& e : events) {
    // The try is inside the loop so that an exception ends only its own event. If the first side
    // throws, the second side does not hear of this event, but later events still go out.
    try {
      Deliver(e.a, e.b, e.enter);
      Deliver(e.b, e.a, e.enter);
    } catch (const std::exception& error) {
      Log::Error(std::string("trigger event: ") + error.what());
    }
  }
}

// Makes `now` the overlaps of `b`, recorded both ways round, and queues an
// enter for each one it gains and an exit for each one it loses.
template <typename C>
void Reconcile(typename C::Body* b, const std::unordered_set<typename C::Body*>& now,
               std::unordered_map<typename C::Body*, std::unordered_set<typename C::Body*>>& overlaps,
               std::vector<TriggerEvent<C>>& events) {
  // This reference stays valid while other entries are added below, since an unordered_map does
  // not move its elements when it grows.
  std::unordered_set<typename C::Body*>& before = overlaps[b];
  for (typename C::Body* o : now) {
    // The insert fails for a pair already known. When A and B both moved and now touch, A's turn
    // records the pair both ways, and B's turn finds it there, so one enter is queued and not two.
    if (before.insert(o).second) {
      overlaps[o].insert(b);
      events.push_back({b->owner, o->owner, true});
    }
  }
  for (auto it = before.begin(); it != before.end();) {
    if (now.count(*it) == 0) {
      overlaps[*it].erase(b);
      events.push_back({b->owner, (*it)->owner, false});
      // Erasing returns the next element; the erased iterator must not be advanced.
      it = before.erase(it);
    } else {
      ++it;
    }
  }
}

// Trigger events need a trigger and a rigid body among the two.
template <typename C>
bool Eligible(C* a, C* b) {
  // The trigger flags are tested first, so the search up the ancestors is made only for pairs that
  // include a trigger.
  return (a->isTrigger() || b->isTrigger()) && (a->attachedRigidbody() || b->attachedRigidbody());
}

void OnMoved(Transform* t) { PhysicsWorld::Get().Moved(t); }

// The hooks have their own flag because Get can create the world, for a query say, before
// InstallPhysics has run.
struct WorldSlot {
  std::unique_ptr<PhysicsWorld> world;
  bool installed = false;
};

}  // namespace

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
  for (Collider::Body* b : bodies3d_) {
    // Colliders that outlive the world lose their pointer, so their destructors do not ask to
    // remove a deleted body.
    if (Collider* c = b->owner.Get()) c->body_ = nullptr;
    if (b->inWorld) world3d_.removeCollisionObject(&b->object);
    delete b;
  }
  for (Collider2D::Body* b : bodies2d_) {
    if (Collider2D* c = b->owner.Get()) c->body_ = nullptr;
    delete b;  // the 2D world frees its own bodies
  }
}

PhysicsWorld& PhysicsWorld::Get() {
  WorldSlot& slot = Statics::Get<WorldSlot>();
  if (!slot.world) slot.world = std::make_unique<PhysicsWorld>();
  return *slot.world;
}

void InstallPhysics() {
  WorldSlot& slot = Statics::Get<WorldSlot>();
  // Without this check each enabled collider would add another fixed step job.
  if (slot.installed) return;
  slot.installed = true;
  PhysicsWorld::Get();
  Transform::SetMovedHook(&OnMoved);
  // The phase list ends with the Application, before its statics hold the world.
  Application::Current().Phase(FramePhase::FixedStep).Add([] { PhysicsWorld::Get().FixedStep(); });
}

// ---------------------------------------------------------------------------
// 3D

void PhysicsWorld::Add(Collider& c) {
  // The collider must not have a body yet, as body_ is overwritten. The Watch(true) below is
  // matched by the Watch(false) in Remove.
  auto* b = new Collider::Body();
  b->owner = Handle<Collider>(&c);
  // The way back from a Bullet object to its collider; the ray filters and the broadphase callback
  // depend on it.
  b->object.setUserPointer(b);
  bodies3d_.insert(b);
  c.body_ = b;
  c.transform()->Watch(true);
  Sync(*b);
}

void PhysicsWorld::Remove(Collider& c) {
  Collider::Body* b = c.body_;
  // Makes a second call harmless, as when a collider is disabled and then destroyed.
  if (!b) return;
  c.body_ = nullptr;
  c.transform()->Watch(false);
  // Must run before the delete, or the moved set and the partners' overlap sets would keep a
  // dangling pointer.
  Forget(b);
  if (b->inWorld) world3d_.removeCollisionObject(&b->object);
  bodies3d_.erase(b);
  delete b;
}

void PhysicsWorld::Forget(Collider::Body* b) {
  moved3d_.erase(b);
  if (auto it = overlaps3d_.find(b); it != overlaps3d_.end()) {
    // Overlaps are stored both ways, so each partner must drop this body too. Every partner
    // already has an entry, so the lookup adds none and the iterator stays valid for the erase
    // below.
    for (Collider::Body* other : it->second) overlaps3d_[other].erase(b);
    overlaps3d_.erase(it);
  }
}

void PhysicsWorld::Reshape(Collider& c) {
  if (c.body_) Sync(*c.body_);
}

// Brings one body in line with its collider and transform. It serves new, moved and reshaped
// colliders alike.
void PhysicsWorld::Sync(Collider::Body& b) {
  Collider* c = b.owner.Get();
  if (!c) return;
  Transform* t = c->transform();
  const Vector3 scale = t->lossyScale();
  const Quaternion rotation = t->rotation();
  // The offset is scaled in object space and then rotated: offset (1, 0, 0) at scale 2, turned 90
  // degrees about z, lies 2 units along y.
  const Vector3 position = t->position() + rotation * (c->Offset() * scale);
  const Collider::ShapeSize size = c->SizeFor(scale);
  const bool finite = Finite(position) && Finite(rotation) && Finite(size.extents);
  // NaN or infinity would spoil the bounding boxes in Bullet's tree, so the object leaves the
  // world. Its overlaps end without an exit event, and a later Sync with finite values adds it
  // back.
  if (!finite) {
    if (b.inWorld) world3d_.removeCollisionObject(&b.object);
    b.inWorld = false;
    Forget(&b);
    return;
  }
  // A plain move keeps its shape. For a new size the object leaves the world first, because
  // MakeShape destroys the shape the world would still be using, and it is added back below.
  if (!b.shape || size.kind != b.size.kind || size.extents != b.size.extents) {
    if (b.inWorld) world3d_.removeCollisionObject(&b.object);
    b.inWorld = false;
    b.shape = MakeShape(b, size);
    b.size = size;
    b.object.setCollisionShape(b.shape);
  }
  btTransform placement;
  placement.setOrigin(ToBt(position));
  placement.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
  b.object.setWorldTransform(placement);
  if (!b.inWorld) {
    world3d_.addCollisionObject(&b.object);
    b.inWorld = true;
  } else {
    // Updates the bounding box of this object only; ray and overlap tests search by that box.
    world3d_.updateSingleAabb(&b.object);
  }
  ++treeChanges_;
  // Triggers3D looks only at bodies in this set. A change of isTrigger also passes through here,
  // which is how its overlaps get tested again.
  moved3d_.insert(&b);
}

namespace {

struct BroadphaseCollect : btBroadphaseAabbCallback {
  std::vector<Collider::Body*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    found.push_back(static_cast<Collider::Body*>(object->getUserPointer()));
    return true;
  }
};

struct AnyContact : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet can also report points where a small gap remains, so only a distance of zero or less
    // counts as touching.
    if (point.getDistance() <= 0) touching = true;
    return 0;
  }
};

}  // namespace

void PhysicsWorld::Triggers3D() {
  std::vector<TriggerEvent<Collider>> events;
  std::unordered_set<Collider::Body*> moved;
  // Swapped out so that bodies changed by receivers during delivery gather in a fresh set for the
  // next step.
  moved.swap(moved3d_);
  for (Collider::Body* b : moved) {
    Collider* c = b->owner.Get();
    if (!c || !b->inWorld) continue;
    btVector3 low, high;
    b->object.getCollisionShape()->getAabb(b->object.getWorldTransform(), low, high);
    BroadphaseCollect near;
    broadphase_.aabbTest(low, high, near);
    std::unordered_set<Collider::Body*> now;
    for (Collider::Body* o : near.found) {
      Collider* oc = o->owner.Get();
      // The cheap tests come before the exact contact test. The body finds itself in its own box
      // and must be skipped.
      if (o == b || !oc || !Eligible(c, oc)) continue;
      AnyContact contact;
      world3d_.contactPairTest(&b->object, &o->object, contact);
      if (contact.touching) now.insert(o);
    }
    // Called even when nothing touches, since that is how lost overlaps get their exit events.
    Reconcile(b, now, overlaps3d_, events);
  }
  // Kept outside the loop: a receiver may delete bodies, and the loop works on raw pointers to
  // them.
  DeliverAll(events);
}

// ---------------------------------------------------------------------------
// 2D

void PhysicsWorld::Add(Collider2D& c) {
  auto* b = new Collider2D::Body();
  b->owner = Handle<Collider2D>(&c);
  b2BodyDef def;
  // Static, because the transform places the body and no simulation moves it.
  def.type = b2_staticBody;
  def.userData.pointer = reinterpret_cast<uintptr_t>(b);
  b->body = world2d_.CreateBody(&def);
  bodies2d_.insert(b);
  c.body_ = b;
  c.transform()->Watch(true);
  Sync(*b);
}

void PhysicsWorld::Remove(Collider2D& c) {
  Collider2D::Body* b = c.body_;
  if (!b) return;
  c.body_ = nullptr;
  c.transform()->Watch(false);
  Forget(b);
  // Box2D destroys the body's fixture along with it, so the fixture needs no call of its own.
  world2d_.DestroyBody(b->body);
  bodies2d_.erase(b);
  delete b;
}

void PhysicsWorld::Forget(Collider2D::Body* b) {
  moved2d_.erase(b);
  if (auto it = overlaps2d_.find(b); it != overlaps2d_.end()) {
    for (Collider2D::Body* other : it->second) overlaps2d_[other].erase(b);
    overlaps2d_.erase(it);
  }
}

void PhysicsWorld::Reshape(Collider2D& c) {
  if (!c.body_) return;
  // Sync notices a new scale by itself but not a new size, radius, offset or point list, so it has
  // to be told.
  c.body_->reshape = true;
  Sync(*c.body_);
}

void PhysicsWorld::Sync(Collider2D::Body& b) {
  Collider2D* c = b.owner.Get();
  if (!c) return;
  Transform* t = c->transform();
  const Vector3 position = t->position();
  const Vector3 scale3 = t->lossyScale();
  const Vector2 scale(scale3.x, scale3.y);
  const Vector3 angles = QuaternionToEuler(t->rotation());
  // Only the turn about z counts in the x-y plane, changed from degrees to radians: 90 becomes
  // about 1.5708.
  const float angle = angles.z * 3.14159265358979f / 180.0f;
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle) || !std::isfinite(scale.x) ||
      !std::isfinite(scale.y)) {
    if (b.fixture) b.body->DestroyFixture(b.fixture);
    b.fixture = nullptr;
    // Without this flag a transform that comes back with its former scale would look unchanged and
    // get no fixture.
    b.reshape = true;
    Forget(&b);
    return;
  }
  // Scale is built into the fixture, while position and angle are set on the body below, so moving
  // or turning does not rebuild anything.
  if (b.reshape || scale != b.scale) {
    if (b.fixture) b.body->DestroyFixture(b.fixture);
    b.fixture = nullptr;
    b.scale = scale;
    b.reshape = false;
    const Vector2 center = c->offset() * scale;
    b2FixtureDef def;
    def.isSensor = c->isTrigger();
    // These may live on the stack because CreateFixture makes its own copy of the shape.
    b2PolygonShape box;
    b2CircleShape circle;
    b2ChainShape chain;
    // Degenerate outlines (no size, a point) make no fixture: nothing hits them.
    if (auto* boxCollider = dynamic_cast<BoxCollider2D*>(c)) {
      const Vector2 half = glm::abs(boxCollider->size() * scale) * 0.5f;
      if (half.x > 1e-4f && half.y > 1e-4f) {
        box.SetAsBox(half.x, half.y, b2Vec2(center.x, center.y), 0);
        def.shape = &box;
      }
    } else if (auto* circleCollider = dynamic_cast<CircleCollider2D*>(c)) {
      // A circle stays a circle: radius 0.5 at scale (2, -3) gives 1.5, from the larger of the
      // two.
      const float radius = circleCollider->radius() * std::max(std::abs(scale.x), std::abs(scale.y));
      if (radius > 1e-4f) {
        circle.m_p.Set(center.x, center.y);
        circle.m_radius = radius;
        def.shape = &circle;
      }
    } else if (auto* edge = dynamic_cast<EdgeCollider2D*>(c)) {
      std::vector<b2Vec2> points;
      for (const Vector2& local : edge->points()) {
        const Vector2 p = (local + c->offset()) * scale;
        // Measured from the last point kept, not the last one read, so a run of tiny steps still
        // yields a point once it has gone far enough.
        if (!points.empty() && b2DistanceSquared(points.back(), b2Vec2(p.x, p.y)) <= b2_linearSlop * b2_linearSlop)
          continue;  // the 2D world refuses points this close
        points.emplace_back(p.x, p.y);
      }
      if (points.size() >= 2) {
        // The two last arguments are the neighbours Box2D wants beyond each end; an open chain has
        // none, so its own end points stand in.
        chain.CreateChain(points.data(), static_cast<int32>(points.size()), points.front(), points.back());
        def.shape = &chain;
      }
    }
    if (def.shape) b.fixture = b.body->CreateFixture(&def);
  }
  if (b.fixture) b.fixture->SetSensor(c->isTrigger());
  b.body->SetTransform(b2Vec2(position.x, position.y), angle);
  moved2d_.insert(&b);
}

namespace {

struct QueryCollect : b2QueryCallback {
  std::vector<b2Fixture*> found;
  bool ReportFixture(b2Fixture* fixture) override {
    found.push_back(fixture);
    return true;
  }
};

// A chain has one child for each segment, so four points make three; boxes and circles have one.
// Any touching pair of children is enough.
bool Overlap(b2Fixture* a, b2Fixture* b) {
  const b2Transform& xa = a->GetBody()->GetTransform();
  const b2Transform& xb = b->GetBody()->GetTransform();
  for (int32 i = 0; i < a->GetShape()->GetChildCount(); ++i)
    for (int32 j = 0; j < b->GetShape()->GetChildCount(); ++j)
      if (b2TestOverlap(a->GetShape(), i, b->GetShape(), j, xa, xb)) return true;
  return false;
}

}  // namespace

void PhysicsWorld::Triggers2D() {
  std::vector<TriggerEvent<Collider2D>> events;
  std::unordered_set<Collider2D::Body*> moved;
  moved.swap(moved2d_);
  for (Collider2D::Body* b : moved) {
    Collider2D* c = b->owner.Get();
    if (!c || !b->fixture) continue;
    b2AABB box = b->fixture->GetAABB(0);
    // Joins the boxes of all segments; with the first alone, neighbours of the rest of a chain
    // would be missed.
    for (int32 i = 1; i < b->fixture->GetShape()->GetChildCount(); ++i) box.Combine(b->fixture->GetAABB(i));
    QueryCollect near;
    world2d_.QueryAABB(&near, box);
    std::unordered_set<Collider2D::Body*> now;
    // A chain can be reported once for each segment near the box; the set takes in the repeats.
    for (b2Fixture* f : near.found) {
      auto* o = BodyOf(f->GetBody());
      Collider2D* oc = o ? o->owner.Get() : nullptr;
      if (!o || o == b || !oc || !Eligible(c, oc)) continue;
      if (Overlap(b->fixture, f)) now.insert(o);
    }
    Reconcile(b, now, overlaps2d_, events);
  }
  DeliverAll(events);
}

// ---------------------------------------------------------------------------

void PhysicsWorld::MaintainTree() {
  const auto leaves = static_cast<size_t>(broadphase_.m_sets[0].m_leaves);
  // Rebuilding is worth its cost only after at least 256 changes that also amount to a quarter of
  // the leaves: 100 leaves wait for 256 changes, 2000 leaves for 500.
  if (treeChanges_ < 256 || treeChanges_ * 4 < leaves) return;
  broadphase_.optimize();
  treeChanges_ = 0;
}

void PhysicsWorld::ApplyMoves() {
  // Called at both ends: here for changes made by Add and Reshape, which count even when no move
  // is pending, and at the end for those of this call.
  MaintainTree();
  if (pendingMoves_.empty()) return;
  std::vector<Handle<Transform>> moves;
  // The loop walks its own list, so nothing reported meanwhile can grow it underfoot.
  moves.swap(pendingMoves_);
  for (const Handle<Transform>& h : moves) {
    Transform* t = h.Get();
    // The transform may have been destroyed since its move was noted.
    if (!t) continue;
    for (Component* c : t->sceneObject()->GetComponents(&TypeOf<Component>())) {
      // One object may carry several colliders of both kinds; those without a body are not taking
      // part and are skipped.
      if (auto* c3 = dynamic_cast<Collider*>(c); c3 && c3->body_) Sync(*c3->body_);
      if (auto* c2 = dynamic_cast<Collider2D*>(c); c2 && c2->body_) Sync(*c2->body_);
    }
    // Reading it leaves it fresh, so its next move is reported again.
    (void)t->position();
  }
  MaintainTree();
}

void PhysicsWorld::FixedStep() {
  // Must come first, since its Sync calls fill the two moved sets tested below. The 3D receivers
  // have run by the time the 2D overlaps are tested.
  ApplyMoves();
  if (!moved3d_.empty()) Triggers3D();
  if (!moved2d_.empty()) Triggers2D();
}

}  // namespace Engine

/*
 * Recycles copies of a template by moving them between a spawned and an idle list instead of
 * destroying them. Each instance carries a marker for its list and an iterator to its node, so
 * moving or removing it needs no search; the two must change together. Instances hold a counted
 * reference to their pool, while the pool lists them by plain pointer, so a dying instance takes
 * itself out through its teardown. Preloading over time and culling run as routines on the pool
 * group. Handlers and notices can call back into the pool, which is why state is updated before
 * they run or read again after.
 */
#include "runtime/resource/object_pool.h"

#include <algorithm>
#include <vector>

#include "engine/base/error.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "runtime/core/extension.h"
#include "runtime/core/wait_for_frame.h"
#include "runtime/resource/pool_group.h"

namespace Fenwrit::Pool {

using Engine::Component;
using Engine::SceneObject;

// ---- ObjectPool

void ObjectPool::Describe(Engine::Class<ObjectPool, Engine::Object>& type) {
  type.Name("Fenwrit.Pool", "ObjectPool");
  type.Constructor<>();
  type.Field<&ObjectPool::Prefab>("Prefab");
  type.Field<&ObjectPool::Group>("Group");
  type.Field<&ObjectPool::PreloadCount>("PreloadCount");
  type.Field<&ObjectPool::PreloadDelay>("PreloadDelay");
  type.Field<&ObjectPool::PreloadFrames>("PreloadFrames");
  type.Field<&ObjectPool::SpawnCountMax>("SpawnCountMax");
  type.Field<&ObjectPool::UseFIFO>("UseFIFO");
  type.Field<&ObjectPool::CullThrehold>("CullThrehold");
  type.Field<&ObjectPool::CullInterval>("CullInterval");
  type.Field<&ObjectPool::CullCountPerFrame>("CullCountPerFrame");
  type.Field<&ObjectPool::InstantiateHandle>("InstantiateHandle", Engine::kScripted);
  type.Field<&ObjectPool::DestroyHandle>("DestroyHandle", Engine::kScripted);
  type.Property<&ObjectPool::poolGroup>("PoolGroup");
  type.Property<&ObjectPool::WorldPositionStays>("WorldPositionStays");
  type.Property<&ObjectPool::UseCustomGroup>("UseCustomGroup");
  type.Property<&ObjectPool::SpawnedCount>("SpawnedCount");
  type.Property<&ObjectPool::DespawnedCount>("DespawnedCount");
  type.Property<&ObjectPool::TotalCount>("TotalCount");
  type.Method<&ObjectPool::Initialize>("Initialize");
  type.Method<&ObjectPool::Spawn>("Spawn");
  // Despawn is overloaded; the cast picks the form without the event flag, so scripts cannot
  // switch the notices off.
  type.Method<static_cast<bool (ObjectPool::*)(PooledObject*)>(&ObjectPool::Despawn)>("Despawn");
  type.Method<&ObjectPool::Release>("Release");
}

ObjectPool::~ObjectPool() {
  // Instances hold their pool, so none is left when it goes; this is for a
  // pool that ends with the Application.
  for (PooledObject* po : spawned_) po->place_ = PooledObject::Place::Out;
  for (PooledObject* po : idle_) po->place_ = PooledObject::Place::Out;
}

PoolGroup* ObjectPool::poolGroup() const { return poolGroup_.Get(); }

Component* ObjectPool::RequirePrefab(const char* what) const {
  Component* prefab = Prefab.Get();
  if (!prefab) throw Engine::ArgumentError(std::string("ObjectPool.") + what + ": the pool has no template");
  return prefab;
}

// Binds the pool to its group, makes a holder for the instances when none was given, and preloads.
// Both checks come before the first change, so a failed call leaves the pool as it was.
void ObjectPool::Initialize(PoolGroup* group) {
  Component* prefab = RequirePrefab("Initialize");
  if (!group) throw Engine::ArgumentError("ObjectPool.Initialize: the group is missing");
  poolGroup_ = Engine::Handle<PoolGroup>(group);
  const bool ui = dynamic_cast<Engine::RectTransform*>(prefab->transform()) != nullptr;
  worldPositionStays_ = !ui;
  SceneObject* templateObject = prefab->sceneObject();
  if (!Group) {
    SceneObject* holder = SceneObject::Create(templateObject->name());
    if (ui) {
      // Anchors from (0,0) to (1,1) with zero offsets make the holder fill its parent rectangle.
      auto* rect = holder->AddComponent<Engine::RectTransform>();
      rect->SetAnchorMin(Engine::Vector2(0, 0));
      rect->SetAnchorMax(Engine::Vector2(1, 1));
      rect->SetOffsetMin(Engine::Vector2(0, 0));
      rect->SetOffsetMax(Engine::Vector2(0, 0));
    }
    holder->transform()->SetParent(group->transform(), worldPositionStays_);
    Group = Engine::Handle<Engine::Transform>(holder->transform());
    // Marks the holder as made here, so Release destroys it; a Group that was set beforehand is
    // left alone.
    useCustomGroup_ = true;
  }
  // A template placed in a scene is switched off, so that copies start inactive.
  if (!templateObject->IsTemplate() && templateObject->scene()) templateObject->SetActive(false);
  if (PreloadCount <= 0) return;
  if (PreloadDelay > 0 || PreloadFrames > 0) {
    Engine::Ref<Engine::Enumerator> started = group->StartRoutine(PreloadRoutine(Engine::Ref<ObjectPool>(this)));
    if (started) preload_ = started;
  } else {
    for (int i = 0; i < PreloadCount; ++i) MakeIdle();
  }
}

// Fills the pool up to PreloadCount after an optional delay, spread over PreloadFrames. The
// counted reference keeps the pool alive while the routine exists, and the Clear guard resets
// preload_ on every way out.
Engine::Routine ObjectPool::PreloadRoutine(Engine::Ref<ObjectPool> pool) {
  struct Clear {
    ObjectPool* pool;
    ~Clear() { pool->preload_ = nullptr; }
  } clear{pool.Get()};
  if (pool->PreloadDelay > 0) co_yield Engine::WaitForSeconds(pool->PreloadDelay);
  // The cap is written back to the field, because the loops below compare against it again.
  if (pool->SpawnCountMax > 0) pool->PreloadCount = std::min(pool->PreloadCount, pool->SpawnCountMax);
  const int count = pool->PreloadCount;
  const int frames = pool->PreloadFrames;
  if (frames <= 0 || count <= 0) {
    while (pool->TotalCount() < pool->PreloadCount && pool->poolGroup_) pool->MakeIdle();
    co_return;
  }
  // 10 instances over 4 frames are made as 3, 3, 2, 2. 3 instances over 10 frames are made one at
  // a time with waits of 4, 3 and 3; the count check then ends the loop at the fourth step.
  for (int step = 0; step < frames; ++step) {
    int make = 1;
    int wait = 1;
    if (count < frames) {
      wait = frames / count + (step < frames % count ? 1 : 0);
    } else {
      make = count / frames + (step < count % frames ? 1 : 0);
    }
    for (int i = 0; i < make; ++i) {
      // Checked before every instance, since the pool can fill up or be released between steps or
      // by a handler.
      if (pool->TotalCount() >= pool->PreloadCount || !pool->poolGroup_) co_return;
      pool->MakeIdle();
    }
    if (wait <= 1) {
      co_yield nullptr;
    } else {
      co_yield Engine::Ref<Engine::Enumerator>(Engine::New<WaitForFrame>(wait));
    }
  }
}

// Makes one instance through the handler or by copying the template, and ties it to this pool. It
// is in neither list yet; the caller has to pass it to MarkSpawned.
PooledObject* ObjectPool::MakeInstance() {
  Component* prefab = RequirePrefab("Spawn");
  Component* made = nullptr;
  if (InstantiateHandle) {
    made = InstantiateHandle(prefab);
    if (!made) throw Engine::ArgumentError("ObjectPool.InstantiateHandle gave no instance");
  } else {
    SceneObject* copy = Engine::Instantiate(prefab->sceneObject(), Group.Get(), worldPositionStays_);
    made = copy->GetComponent(prefab->Type());
  }
  // Read again: the handler may have released the pool, and its group with it.
  Engine::Transform* group = Group.Get();
  SceneObject* object = made->sceneObject();
  if (group && object->transform()->parent() != group) object->transform()->SetParent(group, worldPositionStays_);
  auto* po = Engine::Extension::RequireComponent<PooledObject>(object);
  po->Initialize(this, made);
  return po;
}

void ObjectPool::MakeIdle() {
  PooledObject* po = MakeInstance();
  // Despawn accepts spawned instances only, so a new one passes through that list first. Without
  // events neither notice runs, and Despawn switches the object off itself.
  MarkSpawned(po, false);
  Despawn(po, false);
}

void ObjectPool::MarkSpawned(PooledObject* po, bool raiseEvents) {
  spawned_.push_back(po);
  // The node and marker are set before the notice, so a Despawn from inside it finds the instance
  // in place.
  po->at_ = std::prev(spawned_.end());
  po->place_ = PooledObject::Place::Spawned;
  if (raiseEvents) po->OnSpawned();
}

PooledObject* ObjectPool::Spawn() {
  // With a limit of 3 and 3 spawned, a fourth call gives null, or with UseFIFO takes back the
  // front instance, the one spawned longest ago. A limit of 0 or less means none.
  if (SpawnCountMax > 0 && SpawnedCount() >= SpawnCountMax) {
    if (!UseFIFO || spawned_.empty()) return nullptr;
    Despawn(spawned_.front(), true);
    if (idle_.empty()) return nullptr;  // its notice took it out of the pool
  }
  PooledObject* po = nullptr;
  if (!idle_.empty()) {
    po = idle_.front();
    // Moves the node itself: no allocation, and the instance keeps its place marker valid.
    spawned_.splice(spawned_.end(), idle_, idle_.begin());
    po->place_ = PooledObject::Place::Spawned;
    po->OnSpawned();
    return po;
  }
  po = MakeInstance();
  MarkSpawned(po, true);
  return po;
}

// Moves a spawned instance to the idle list and may start culling. Null, an instance of another
// pool and one that is already idle or out give false and change nothing, so a repeated call does
// no harm to the lists.
bool ObjectPool::Despawn(PooledObject* po, bool raiseEvents) {
  if (!po || po->pool_.Get() != this || po->place_ != PooledObject::Place::Spawned) return false;
  // The iterator stays valid after the splice but now belongs to idle_, so the marker must change
  // before anything can call Forget.
  idle_.splice(idle_.end(), spawned_, po->at_);
  po->place_ = PooledObject::Place::Idle;
  // A notice may release the pool; its callers hold it (the group's map, the
  // instance, or a script's proxy), so it outlives the call.
  if (raiseEvents) {
    po->OnDespawned();
  } else if (SceneObject* o = po->sceneObject()) {
    o->SetActive(false);
  }
  // One cull routine runs at a time. If the notice released the pool, the group is gone and none
  // is started.
  if (CullThrehold > 0 && TotalCount() > CullThrehold && !cull_) {
    if (PoolGroup* group = poolGroup_.Get()) {
      Engine::Ref<Engine::Enumerator> started = group->StartRoutine(CullRoutine(Engine::Ref<ObjectPool>(this)));
      if (started) cull_ = started;
    }
  }
  return true;
}

// Shrinks the pool to CullThrehold in passes, with a wait before each. With 15 instances, a
// threshold of 10 and 2 per pass, it destroys 2, 2 and 1, then ends.
Engine::Routine ObjectPool::CullRoutine(Engine::Ref<ObjectPool> pool) {
  struct Clear {
    ObjectPool* pool;
    ~Clear() { pool->cull_ = nullptr; }
  } clear{pool.Get()};
  if (pool->CullInterval <= 0) pool->CullInterval = 0.5f;
  if (pool->CullCountPerFrame < 1) pool->CullCountPerFrame = 1;
  co_yield Engine::WaitForSeconds(pool->CullInterval);
  for (;;) {
    if (pool->TotalCount() <= pool->CullThrehold) co_return;
    for (int i = 0; i < pool->CullCountPerFrame; ++i) {
      if (pool->TotalCount() <= pool->CullThrehold) co_return;
      // Spawned instances are not culled; with none idle the routine waits for the next interval.
      if (pool->idle_.empty()) break;
      // Despawn appends and Spawn takes from the front, so the front has been idle longest.
      pool->DestroyInstance(pool->idle_.front());
    }
    co_yield Engine::WaitForSeconds(pool->CullInterval);
  }
}

void ObjectPool::DestroyInstance(PooledObject* po) {
  // Leaving the lists first means the later teardown finds the instance already out.
  Forget(po);
  SceneObject* object = po->sceneObject();
  if (!object || object->IsDestroyed()) return;
  if (DestroyHandle) {
    DestroyHandle(object);
  } else {
    Engine::Application::Current().Destroy(object);
  }
}

// Drops an instance from the list its marker names; the iterator may be erased from that list
// alone. An instance that is already out is ignored.
void ObjectPool::Forget(PooledObject* po) {
  switch (po->place_) {
    case PooledObject::Place::Spawned:
      spawned_.erase(po->at_);
      break;
    case PooledObject::Place::Idle:
      idle_.erase(po->at_);
      break;
    case PooledObject::Place::Out:
      return;
  }
  po->place_ = PooledObject::Place::Out;
}

void ObjectPool::Release() {
  if (PoolGroup* group = poolGroup_.Get()) {
    if (preload_) group->StopRoutine(preload_);
    if (cull_) group->StopRoutine(cull_);
  }
  preload_ = nullptr;
  cull_ = nullptr;
  // DestroyInstance erases from the lists, so they cannot be walked here. Handles give null for an
  // instance that went away while an earlier one was destroyed.
  std::vector<Engine::Handle<PooledObject>> all;
  for (PooledObject* po : spawned_) all.emplace_back(po);
  for (PooledObject* po : idle_) all.emplace_back(po);
  for (const Engine::Handle<PooledObject>& h : all)
    if (PooledObject* po = h.Get()) DestroyInstance(po);
  spawned_.clear();
  idle_.clear();
  if (useCustomGroup_) {
    if (Engine::Transform* group = Group.Get()) Engine::Application::Current().Destroy(group->sceneObject());
    // Cleared so that a later Initialize makes a new holder.
    Group = nullptr;
    useCustomGroup_ = false;
  }
  poolGroup_ = nullptr;
}

// ---- PooledObject

void PooledObject::Describe(Engine::Class<PooledObject, Engine::Component>& type) {
  type.Name("Fenwrit.Pool", "PooledObject");
  type.Property<&PooledObject::objectPool>("ObjectPool");
  type.Property<&PooledObject::component>("Component");
  type.Method<&PooledObject::Initialize>("Initialize");
  type.Method<&PooledObject::Despawn>("Despawn");
  type.Method<&PooledObject::OnSpawned>("OnSpawned");
  type.Method<&PooledObject::OnDespawned>("OnDespawned");
}

void PooledObject::Initialize(ObjectPool* pool, Component* component) {
  // Without this the former pool would keep a pointer to an instance it no longer owns.
  if (pool_ && pool_.Get() != pool) pool_->Forget(this);
  pool_ = Engine::Ref<ObjectPool>(pool);
  component_ = Engine::Handle<Component>(component);
}

bool PooledObject::Despawn() { return pool_ && pool_->Despawn(this, true); }

void PooledObject::OnSpawned() { sceneObject()->SetActive(true); }

void PooledObject::OnDespawned() { sceneObject()->SetActive(false); }

void PooledObject::OnTeardown() {
  // Covers an instance destroyed from outside the pool, whose pointer would otherwise stay in a
  // list.
  if (pool_) pool_->Forget(this);
}

}  // namespace Fenwrit::Pool

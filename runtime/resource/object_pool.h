#pragma once
// The pool of one template. Instances are copies of the template's object,
// handled through their component of the template's type and marked by a
// `PooledObject`. Each instance is in use (spawned, in spawn order) or idle
// (in despawn order, the longest idle first), or gone once destroyed: an
// instance destroyed by anyone (with its parent, say) leaves the pool at
// once, so the counts stay true and a spawn never hands out a dead one.
//
// Spawning and despawning are constant time; idle instances are reused
// before anything is copied. A preload may be spread over frames, a cap may
// recycle the oldest instance (`UseFIFO`), and idle instances above a
// threshold are culled a few at a time. The pool's routines run on its
// group. Handlers, `OnSpawned` and `OnDespawned` may spawn, despawn and
// release their own pool. Main thread only.

#include <list>

#include "engine/reflect/class.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace Fenwrit::Pool {

class PoolGroup;
class PooledObject;

class ObjectPool : public Engine::Object {
 public:
  using InstantiateDelegate = Engine::Delegate<Engine::Component*(Engine::Component*)>;
  using DestroyDelegate = Engine::Delegate<void(Engine::SceneObject*)>;

  ObjectPool() = default;
  ~ObjectPool() override;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  static void Describe(Engine::Class<ObjectPool, Engine::Object>& type);

  // Configuration, set before `Initialize`; all default to zero, false or none.
  Engine::Handle<Engine::Component> Prefab;  // any component of the template object
  Engine::Handle<Engine::Transform> Group;   // parent of new instances; made by the pool when none
  int PreloadCount = 0;
  float PreloadDelay = 0;  // seconds of game time
  int PreloadFrames = 0;
  int SpawnCountMax = 0;
  bool UseFIFO = false;
  int CullThrehold = 0;
  float CullInterval = 0;  // seconds of game time; 0 or less becomes 0.5
  int CullCountPerFrame = 0;
  InstantiateDelegate InstantiateHandle;  // makes instances in place of the engine's copy
  DestroyDelegate DestroyHandle;          // disposes of instances in place of the engine's destroy

  PoolGroup* poolGroup() const;
  bool WorldPositionStays() const { return worldPositionStays_; }
  bool UseCustomGroup() const { return useCustomGroup_; }
  int SpawnedCount() const { return static_cast<int>(spawned_.size()); }
  int DespawnedCount() const { return static_cast<int>(idle_.size()); }
  int TotalCount() const { return SpawnedCount() + DespawnedCount(); }

  // A pool without a template is an argument error.
  void Initialize(PoolGroup* group);
  // An instance in use, or none when refused (at the cap without `UseFIFO`).
  PooledObject* Spawn();
  bool Despawn(PooledObject* pooledObject) { return Despawn(pooledObject, true); }
  bool Despawn(PooledObject* pooledObject, bool raiseEvents);
  // Stops the routines, destroys every instance and the group object the
  // pool made; the configuration stays, so the pool can be initialised again.
  void Release();

 private:
  friend class PooledObject;
  static Engine::Routine PreloadRoutine(Engine::Ref<ObjectPool> pool);
  static Engine::Routine CullRoutine(Engine::Ref<ObjectPool> pool);
  PooledObject* MakeInstance();
  void MakeIdle();
  void MarkSpawned(PooledObject* po, bool raiseEvents);
  void DestroyInstance(PooledObject* po);
  void Forget(PooledObject* po);  // the instance is being destroyed
  Engine::Component* RequirePrefab(const char* what) const;

  Engine::Handle<PoolGroup> poolGroup_;
  bool worldPositionStays_ = true;
  bool useCustomGroup_ = false;
  std::list<PooledObject*> spawned_;  // in spawn order, the oldest first
  std::list<PooledObject*> idle_;     // in despawn order, the longest idle first
  Engine::Ref<Engine::Enumerator> preload_;
  Engine::Ref<Engine::Enumerator> cull_;
};

// On every instance: its pool, its component of the template's type, and the
// two notices. Derived classes may override them.
class PooledObject : public Engine::Component {
 public:
  static void Describe(Engine::Class<PooledObject, Engine::Component>& type);

  ObjectPool* objectPool() const { return pool_.Get(); }
  Engine::Component* component() const { return component_.Get(); }
  void Initialize(ObjectPool* pool, Engine::Component* component);
  // Back to its pool, with the notices; false when it is not in use.
  bool Despawn();
  // By default these activate and deactivate the instance's object.
  virtual void OnSpawned();
  virtual void OnDespawned();

 protected:
  void OnTeardown() override;

 private:
  friend class ObjectPool;
  enum class Place : uint8_t { Out, Spawned, Idle };
  Engine::Ref<ObjectPool> pool_;
  Engine::Handle<Engine::Component> component_;
  Place place_ = Place::Out;
  std::list<PooledObject*>::iterator at_;
};

}  // namespace Fenwrit::Pool

/*
 * Keeps a group's pools in two maps, by template and by template name, and a static registry of
 * the groups themselves. A spawn runs from the map to the pool, then places the instance; every
 * other spawn call ends in the one Spawn that takes a template component. Sounds and effects also
 * get a routine on the group that watches the player and sends the instance back when it stops. A
 * group enters the registry at the end of its Awake and leaves it in OnDestroy, after its pools
 * are released. Both maps are filled and emptied together, and later calls rely on that.
 */
#include "runtime/resource/pool_group.h"

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"

namespace Fenwrit::Pool {

using Engine::Component;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

namespace {

const Quaternion kIdentity(1, 0, 0, 0);
const Vector3 kZero(0, 0, 0);

// The Spawn shapes for scripts, by template and by template name.
template <typename Key, PooledObject* (PoolGroup::*Spawn)(Key, Transform*, const Vector3&, const Quaternion&)>
struct Shapes {
  // Each shape fills what its caller left out with no parent, the origin or no rotation, and calls
  // the member given as the template argument. The placing rules therefore stay in PoolGroup, and
  // a change there reaches every script overload.
  static PooledObject* Bare(PoolGroup* g, Key k) { return (g->*Spawn)(k, nullptr, kZero, kIdentity); }
  static PooledObject* Parent(PoolGroup* g, Key k, Transform* p) { return (g->*Spawn)(k, p, kZero, kIdentity); }
  static PooledObject* At(PoolGroup* g, Key k, const Vector3& v) { return (g->*Spawn)(k, nullptr, v, kIdentity); }
  static PooledObject* ParentAt(PoolGroup* g, Key k, Transform* p, const Vector3& v) {
    return (g->*Spawn)(k, p, v, kIdentity);
  }
  static PooledObject* Full(PoolGroup* g, Key k, Transform* p, const Vector3& v, const Quaternion& q) {
    return (g->*Spawn)(k, p, v, q);
  }
};
using ByTemplate = Shapes<Component*, &PoolGroup::Spawn>;
using ByName = Shapes<const std::string&, &PoolGroup::SpawnByName>;
// Registered under the script name Spawn beside the plain shapes, so that name also covers the
// calls that play the instance and bring it back. The native Spawn<T> only places it, even when T
// is an audio source.
Engine::AudioSource* SpawnSoundOf(PoolGroup* g, Engine::AudioSource* prefab) { return g->SpawnSound(prefab); }
Engine::ParticleSystem* SpawnParticleOf(PoolGroup* g, Engine::ParticleSystem* prefab) {
  return g->SpawnParticle(prefab);
}

// Holds handles, not owning references: a group's life is its scene object's, and an entry can
// outlive its group until Lookup or Remove drops it.
struct ManagerState {
  Engine::Handle<Transform> root;
  std::map<std::string, Engine::Handle<PoolGroup>> groups;
};

ManagerState& Manager() { return Engine::Statics::Get<ManagerState>(); }

// The live group of the name; the entry of a group that went without its
// destroy step (it never woke) is dropped.
PoolGroup* Lookup(const std::string& name) {
  ManagerState& s = Manager();
  auto it = s.groups.find(name);
  if (it == s.groups.end()) return nullptr;
  if (PoolGroup* g = it->second.Get()) return g;
  // Dropping the entry frees the name, so CreateGroup and Add can use it again.
  s.groups.erase(it);
  return nullptr;
}

}  // namespace

// ---- PoolGroup

void PoolGroup::Describe(Engine::Class<PoolGroup, Engine::Component>& type) {
  type.Name("Fenwrit.Pool", "PoolGroup");
  type.Field<&PoolGroup::Name>("Name");
  type.Field<&PoolGroup::dontDestroyOnLoad>("dontDestroyOnLoad");
  type.Field<&PoolGroup::ObjectPoolList>("ObjectPoolList");
  type.Indexer<&PoolGroup::Item>();
  type.Method<&PoolGroup::InitializeObjectPool>("InitializeObjectPool");
  type.Method<&PoolGroup::ReleaseObjectPool>("ReleaseObjectPool");
  type.Extension<&ByTemplate::Bare, &ByTemplate::Parent, &ByTemplate::At, &ByTemplate::ParentAt, &ByTemplate::Full,
                 &ByName::Bare, &ByName::Parent, &ByName::At, &ByName::ParentAt, &ByName::Full, &SpawnSoundOf,
                 &SpawnParticleOf>("Spawn");
  type.Method<&PoolGroup::Despawn, &PoolGroup::DespawnComponent, &PoolGroup::DespawnPooled>("Despawn");
}

Engine::Ref<ObjectPool> PoolGroup::Item(const Engine::Value& key) const {
  ObjectPool* pool = nullptr;
  std::string shown;
  // A string is looked up by name, an object as a template. A key of another kind, a number say,
  // leaves both the pool and the shown text empty, and the error then reads "no pool of that key".
  if (key.kind() == Engine::Value::Kind::String) {
    shown = std::string(key.AsString());
    pool = PoolOf(shown);
  } else if (key.kind() == Engine::Value::Kind::Object) {
    Engine::Object* o = key.AsObject();
    shown = o ? "a template" : "none";
    pool = PoolOf(dynamic_cast<const Component*>(o));
  }
  if (!pool)
    throw Engine::KeyNotFoundError("PoolGroup " + Name + ": no pool of " + (shown.empty() ? "that key" : shown));
  return Engine::Ref<ObjectPool>(pool);
}

// The pointer serves only as a key to compare and is not followed, so null or an unknown component
// simply finds nothing.
ObjectPool* PoolGroup::PoolOf(const Component* prefab) const {
  auto it = byTemplate_.find(prefab);
  return it == byTemplate_.end() ? nullptr : it->second.Get();
}

ObjectPool* PoolGroup::PoolOf(const std::string& prefabName) const {
  auto it = byName_.find(prefabName);
  return it == byName_.end() ? nullptr : it->second.Get();
}

void PoolGroup::InitializeObjectPool(ObjectPool* pool) {
  if (!pool) throw Engine::ArgumentError("PoolGroup.InitializeObjectPool: the pool is missing");
  Engine::Ref<ObjectPool> keep(pool);
  // Runs before the template is read, because Initialize refuses a pool without one; the two lines
  // below it follow Prefab without a test.
  pool->Initialize(this);
  Component* prefab = pool->Prefab.Get();
  const std::string name = prefab->sceneObject()->name();
  // Both duplicate checks stand before both insertions, so a refused pool enters neither map. With
  // one map filled and the other not, SpawnByName would find a pool that Spawn cannot.
  if (byTemplate_.contains(prefab))
    throw Engine::ArgumentError("PoolGroup " + Name + ": the template " + name + " has a pool already");
  if (byName_.contains(name))
    throw Engine::ArgumentError("PoolGroup " + Name + ": a template named " + name + " has a pool already");
  byTemplate_[prefab] = keep;
  byName_[name] = keep;
}

void PoolGroup::ReleaseObjectPool(ObjectPool* pool) {
  if (!pool) return;
  // The maps may hold the last references, and the pointer is still compared while they are
  // erased, so this one keeps the pool alive to the end. Entries are found by pool and not by key,
  // which works even when the template has since been destroyed or renamed.
  Engine::Ref<ObjectPool> keep(pool);
  pool->Release();
  std::erase_if(byTemplate_, [pool](const auto& e) { return e.second.Get() == pool; });
  std::erase_if(byName_, [pool](const auto& e) { return e.second.Get() == pool; });
}

PooledObject* PoolGroup::Spawn(Component* prefab, Transform* parent, const Vector3& position,
                               const Quaternion& rotation) {
  ObjectPool* found = PoolOf(prefab);
  if (!found) return nullptr;
  // Handlers run inside the pool's Spawn and may release the pool or destroy the new instance. The
  // reference keeps the pool usable below, and the handle turns to none if the instance went.
  Engine::Ref<ObjectPool> pool(found);
  Engine::Handle<PooledObject> po(pool->Spawn());
  if (!po) return nullptr;
  Transform* t = po->transform();
  if (parent && !parent->IsDestroyed()) {
    // Parented first, placed second, since parenting can change the local values. With an
    // unturned, unscaled parent at (10, 0, 0) and position (1, 0, 0) the instance ends at (11, 0,
    // 0) in the world; without a parent the same call puts it at (1, 0, 0).
    t->SetParent(parent, pool->WorldPositionStays());
    t->SetLocalPosition(position);
    t->SetLocalRotation(rotation);
  } else {
    // A reused instance may still sit under the parent of its last use, so it is moved back to the
    // pool's group. If that object is gone, the instance keeps the parent it has.
    if (Transform* group = pool->Group.Get()) t->SetParent(group, pool->WorldPositionStays());
    t->SetPosition(position);
    t->SetRotation(rotation);
  }
  return po.Get();
}

PooledObject* PoolGroup::SpawnByName(const std::string& prefabName, Transform* parent, const Vector3& position,
                                     const Quaternion& rotation) {
  ObjectPool* pool = PoolOf(prefabName);
  if (!pool) return nullptr;
  // Goes back through the template lookup. If the template has been destroyed, the handle gives
  // null, which is not a key in the map, and the answer is none.
  return Spawn(pool->Prefab.Get(), parent, position, rotation);
}

Engine::AudioSource* PoolGroup::SpawnSound(Engine::AudioSource* prefab) {
  // The cast to Component selects the overload that answers a PooledObject; without it the
  // Spawn<T> template would match better and answer the audio source, leaving nothing to despawn.
  Engine::Handle<PooledObject> po(Spawn(static_cast<Component*>(prefab), nullptr, kZero, kIdentity));
  if (!po) return nullptr;
  auto* source = dynamic_cast<Engine::AudioSource*>(po->component());
  if (!source) return nullptr;
  source->Play();
  // A looping sound gets no routine, so its caller has to despawn it.
  if (!source->loop) StartRoutine(DespawnWhenStopped(Engine::Handle<Engine::AudioSource>(source), po));
  return source;
}

Engine::ParticleSystem* PoolGroup::SpawnParticle(Engine::ParticleSystem* prefab) {
  Engine::Handle<PooledObject> po(Spawn(static_cast<Component*>(prefab), nullptr, kZero, kIdentity));
  if (!po) return nullptr;
  auto* system = dynamic_cast<Engine::ParticleSystem*>(po->component());
  if (!system) return nullptr;
  system->Play();
  // There is no loop test here: the routine waits for as long as the effect counts as alive, so a
  // looping one stays out until something stops it.
  StartRoutine(DespawnWhenStopped(Engine::Handle<Engine::ParticleSystem>(system), po));
  return system;
}

namespace {
bool StillPlaying(const Engine::AudioSource& source) { return source.isPlaying(); }
// An effect has finished when it and its child systems emit nothing and
// their last particles have died, so none vanishes in mid-flight.
bool StillPlaying(const Engine::ParticleSystem& system) { return system.IsAlive(true); }
}  // namespace

template <typename Player>
Engine::Routine PoolGroup::DespawnWhenStopped(Engine::Handle<Player> player, Engine::Handle<PooledObject> pooled) {
  for (;;) {
    // The handles are held by value in the routine and do not keep the objects alive. An instance
    // destroyed meanwhile ends the wait; a player that is gone while its instance lives counts as
    // stopped.
    if (!pooled) co_return;
    if (!player || !StillPlaying(*player)) {
      pooled->Despawn();
      co_return;
    }
    co_yield nullptr;
  }
}

// True means the object is a pooled one, even if it was idle already, because the inner answer is
// not passed on. The instance returns to the pool it came from, which need not belong to this
// group.
bool PoolGroup::Despawn(Engine::SceneObject* object) {
  if (!object || object->IsDestroyed()) return false;
  auto* po = object->GetComponent<PooledObject>();
  if (!po) return false;
  po->Despawn();
  return true;
}

bool PoolGroup::DespawnComponent(Component* component) {
  return component && !component->IsDestroyed() && Despawn(component->sceneObject());
}

void PoolGroup::DespawnPooled(PooledObject* pooledObject) {
  if (pooledObject && !pooledObject->IsDestroyed()) pooledObject->Despawn();
}

void PoolGroup::Awake() {
  // Settled before Add, which uses Name as the registry key.
  if (Name.empty()) Name = sceneObject()->name();
  if (dontDestroyOnLoad) Engine::Application::Current().DontDestroyOnLoad(sceneObject());
  // Walks a copy, so a list changed while a pool initialises cannot upset the loop.
  for (const Engine::Ref<ObjectPool>& pool : std::vector<Engine::Ref<ObjectPool>>(ObjectPoolList))
    if (pool) InitializeObjectPool(pool.Get());
  PoolManager::Add(this);
  // Set only once Add has returned. If Add or a pool above throws, the flag stays false, and
  // OnDestroy leaves the registry alone.
  registered_ = true;
}

void PoolGroup::OnDestroy() {
  // Release can run handlers that call ReleaseObjectPool, which erases from the maps, so the pools
  // are collected first and the maps are not walked meanwhile. The collected references also keep
  // each pool alive until its turn.
  std::vector<Engine::Ref<ObjectPool>> pools;
  for (auto& [prefab, pool] : byTemplate_) pools.push_back(pool);
  for (const Engine::Ref<ObjectPool>& pool : pools) pool->Release();
  byTemplate_.clear();
  byName_.clear();
  if (registered_) PoolManager::Remove(this);
  registered_ = false;
}

// ---- PoolManager

void PoolManager::Describe(Engine::Class<PoolManager>& type) {
  type.Name("Fenwrit.Pool", "PoolManager");
  type.Property<&PoolManager::Group>("Group");
  type.Method<&PoolManager::CreateGroup>("CreateGroup");
  type.Method<&PoolManager::DestroyGroup>("DestroyGroup");
  type.Method<&PoolManager::DestroyAll>("DestroyAll");
  type.Method<&PoolManager::GetGroup>("GetGroup");
  type.Method<&PoolManager::TryGetGroup>("TryGetGroup");
}

Transform* PoolManager::Group() {
  ManagerState& s = Manager();
  // The root is made on first use, and made anew if it was destroyed, since the handle then reads
  // as none.
  if (!s.root) {
    Engine::SceneObject* root = Engine::SceneObject::Create("PoolManager");
    Engine::Application::Current().DontDestroyOnLoad(root);
    s.root = Engine::Handle<Transform>(root->transform());
  }
  return s.root.Get();
}

PoolGroup* PoolManager::CreateGroup(const std::string& groupName) {
  if (Lookup(groupName)) return nullptr;
  Engine::SceneObject* object = Engine::SceneObject::Create(groupName);
  object->transform()->SetParent(Group(), true);
  // Nothing is registered here: the new component's Awake finds Name empty, takes the object's
  // name and adds itself. The object must therefore carry groupName before the component is
  // attached.
  return object->AddComponent<PoolGroup>();
}

bool PoolManager::DestroyGroup(const std::string& groupName) {
  PoolGroup* group = Lookup(groupName);
  if (!group) return false;
  Engine::Application::Current().Destroy(group->sceneObject());
  return true;
}

void PoolManager::DestroyAll() {
  // The map can be walked directly because objects go at the end of the frame. Were they destroyed
  // at once, Remove would erase entries under this loop.
  for (auto& [name, group] : Manager().groups)
    if (PoolGroup* g = group.Get()) Engine::Application::Current().Destroy(g->sceneObject());
}

PoolGroup* PoolManager::GetGroup(const std::string& groupName) {
  PoolGroup* group = Lookup(groupName);
  if (!group) throw Engine::KeyNotFoundError("PoolManager: no group named " + groupName);
  return group;
}

bool PoolManager::TryGetGroup(const std::string& groupName, PoolGroup*& group) {
  group = Lookup(groupName);
  return group != nullptr;
}

void PoolManager::Add(PoolGroup* group) {
  // Called for its side effect: a dead entry under this name is dropped, so that try_emplace can
  // take the place. A live one stays untouched and leads to the error, also when it is the same
  // group added twice.
  Lookup(group->Name);
  auto [it, added] = Manager().groups.try_emplace(group->Name, Engine::Handle<PoolGroup>(group));
  if (!added) throw Engine::ArgumentError("PoolManager: a group named " + group->Name + " is registered already");
}

void PoolManager::Remove(PoolGroup* group) {
  ManagerState& s = Manager();
  auto it = s.groups.find(group->Name);
  // Another live group holding the name keeps its entry; an entry whose group already reads as
  // gone is erased.
  if (it != s.groups.end() && (it->second.Get() == group || !it->second)) s.groups.erase(it);
}

int PoolManager::GroupCount() { return static_cast<int>(Manager().groups.size()); }

}  // namespace Fenwrit::Pool

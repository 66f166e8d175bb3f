#pragma once
// The pools of one group, found by template or by the template object's
// name; it spawns and places instances, and takes back sounds and particle
// effects once they have stopped. The group registers with `PoolManager` when it is created and
// leaves when it is destroyed, releasing its pools. Main thread only.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/graphics/particle_system.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "runtime/resource/object_pool.h"

namespace Fenwrit::Pool {

class PoolGroup : public Engine::Component {
 public:
  static void Describe(Engine::Class<PoolGroup, Engine::Component>& type);

  std::string Name;  // the registry key; the object's name when empty at creation
  bool dontDestroyOnLoad = false;
  std::vector<Engine::Ref<ObjectPool>> ObjectPoolList;  // pools configured on the group

  // The pool of a template (a component) or of a template name; a missing
  // key is a key-not-found error.
  Engine::Ref<ObjectPool> Item(const Engine::Value& key) const;
  ObjectPool* PoolOf(const Engine::Component* prefab) const;
  ObjectPool* PoolOf(const std::string& prefabName) const;

  // A template or template name that has a pool already is an error, after the pool was initialised.
  void InitializeObjectPool(ObjectPool* pool);
  void ReleaseObjectPool(ObjectPool* pool);

  // Spawns from the template's pool and places the instance: under a live
  // parent at a local position and rotation, else under the pool's group at
  // a world position and rotation. None without a pool or when it refuses.
  PooledObject* Spawn(Engine::Component* prefab, Engine::Transform* parent, const Engine::Vector3& position,
                      const Engine::Quaternion& rotation);
  PooledObject* SpawnByName(const std::string& prefabName, Engine::Transform* parent, const Engine::Vector3& position,
                            const Engine::Quaternion& rotation);
  // For native callers: the same placing, answering the instance's component
  // as T (none when it is not a T).
  template <typename T>
  T* Spawn(T* prefab, Engine::Transform* parent = nullptr, const Engine::Vector3& position = Engine::Vector3(0, 0, 0),
           const Engine::Quaternion& rotation = Engine::Quaternion(1, 0, 0, 0)) {
    PooledObject* po = Spawn(static_cast<Engine::Component*>(prefab), parent, position, rotation);
    return po ? dynamic_cast<T*>(po->component()) : nullptr;
  }
  // Spawns at the origin and plays it; one that does not loop comes back
  // once it has stopped playing.
  Engine::AudioSource* SpawnSound(Engine::AudioSource* prefab);
  // Spawns at the origin and plays it; it comes back once it has stopped.
  Engine::ParticleSystem* SpawnParticle(Engine::ParticleSystem* prefab);

  bool Despawn(Engine::SceneObject* object);
  bool DespawnComponent(Engine::Component* component);
  void DespawnPooled(PooledObject* pooledObject);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Checks at once and then every frame; despawns the instance with its
  // events as soon as the player has stopped.
  template <typename Player>
  static Engine::Routine DespawnWhenStopped(Engine::Handle<Player> player, Engine::Handle<PooledObject> pooled);
  std::unordered_map<const Engine::Object*, Engine::Ref<ObjectPool>> byTemplate_;
  std::map<std::string, Engine::Ref<ObjectPool>> byName_;
  bool registered_ = false;
};

// The registry of groups by name, with its own root object kept across scene loads.
class PoolManager {
 public:
  static void Describe(Engine::Class<PoolManager>& type);

  static Engine::Transform* Group();
  // None when the name is registered already.
  static PoolGroup* CreateGroup(const std::string& groupName);
  // The group's object is destroyed at the end of the frame, and the group
  // leaves the registry then.
  static bool DestroyGroup(const std::string& groupName);
  static void DestroyAll();
  // A name never registered is a key-not-found error.
  static PoolGroup* GetGroup(const std::string& groupName);
  static bool TryGetGroup(const std::string& groupName, PoolGroup*& group);
  // A name registered already is an argument error.
  static void Add(PoolGroup* group);
  static void Remove(PoolGroup* group);
  static int GroupCount();
};

}  // namespace Fenwrit::Pool

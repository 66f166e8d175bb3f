#pragma once
// The root of every object that scripts and scenes can name.
//
// Two kinds of life:
//  - Scene-owned objects (scene objects, components) are tracked: the object
//    table gives each a slot and a generation, and everyone outside the scene
//    holds a `Handle<T>`, which turns false once the object is destroyed. The
//    memory itself is given back only between frames, so a callback may
//    destroy its own caller and return.
//  - Everything else is counted (`Ref<T>`) and lives while referenced.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/ref.h"
#include "engine/base/statics.h"

namespace Engine {

class ClassInfo;
template <typename T, typename Base = void>
class Class;

class Object : public RefCounted {
 public:
  Object() = default;
  // A copy is a new object: it has no count, slot or proxy of its own yet.
  Object(const Object&) : RefCounted() {}             // NOLINT(bugprone-copy-constructor-init)
  Object& operator=(const Object&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
  ~Object() override;

  static void Describe(Class<Object>& type);

  // The most derived described class; set by the factories (New, AddComponent).
  const ClassInfo* Type() const { return type_; }
  void SetType(const ClassInfo* type) { type_ = type; }

  bool IsTracked() const { return slot_ != 0; }
  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }
  // A tracked object that has been destroyed; counted objects are never destroyed.
  bool IsDestroyed() const { return destroyed_; }

  // The script binding's reference to this object's proxy: a scene object or
  // component keeps its proxy alive until it is destroyed. Other objects'
  // proxies are cached weakly and hold a count instead. 0 means none.
  int scriptProxy = 0;

 protected:
  // Gives the object a slot in the current object table.
  void Track();
  // Frees the slot: every handle now tests false. The memory stays until the
  // owner drops its reference.
  void Untrack();

 private:
  const ClassInfo* type_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  bool destroyed_ = false;
};

// The slots of the tracked objects of one Application. Main thread only.
class ObjectTable {
 public:
  struct Entry {
    Object* object = nullptr;
    uint32_t generation = 1;
  };

  static ObjectTable& Current() { return Statics::Get<ObjectTable>(); }

  uint32_t Add(Object* object, uint32_t& generation);
  void Remove(uint32_t slot);
  Object* Resolve(uint32_t slot, uint32_t generation) const {
    if (slot == 0 || slot >= entries_.size()) return nullptr;
    const Entry& e = entries_[slot];
    return e.generation == generation ? e.object : nullptr;
  }
  size_t LiveCount() const { return live_; }

  // Told of every tracked object just before its handles turn false (the
  // script binding drops the object's proxy there).
  void (*onRemove)(Object*) = nullptr;

 private:
  std::vector<Entry> entries_{Entry{}};  // slot 0 is never used
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

// A generation-checked reference to a tracked object.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Handle(const T* object) {  // NOLINT(google-explicit-constructor)
    if (object && object->IsTracked() && !object->IsDestroyed()) {
      slot_ = object->Slot();
      generation_ = object->Generation();
    }
  }
  template <typename U>
  Handle(const Handle<U>& other)  // NOLINT(google-explicit-constructor)
      requires std::is_base_of_v<T, U> : slot_(other.slot_),
                                         generation_(other.generation_) {}

  // The object, or none once it was destroyed.
  T* Get() const {
    if (slot_ == 0 || Statics::Current() == nullptr) return nullptr;
    return static_cast<T*>(ObjectTable::Current().Resolve(slot_, generation_));
  }
  explicit operator bool() const { return Get() != nullptr; }
  // The object; a destroyed one is a missing-object error.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  T* Checked() const {
    T* p = Get();
    if (!p) throw MissingObjectError("The object has been destroyed but you are still trying to access it.");
    return p;
  }

  bool operator==(const Handle& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
  bool IsNone() const { return slot_ == 0; }

 private:
  template <typename U>
  friend class Handle;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace Engine

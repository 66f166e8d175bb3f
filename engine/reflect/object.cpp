/*
 * Ties a tracked object to a reusable slot in ObjectTable, whose generation tells a handle whether
 * the slot still holds its object.
 */
#include "engine/reflect/object.h"

namespace Engine {

Object::~Object() {
  if (slot_ != 0 && !destroyed_ && Statics::Current() != nullptr) ObjectTable::Current().Remove(slot_);
}

void Object::Track() {
  if (slot_ != 0) return;
  slot_ = ObjectTable::Current().Add(this, generation_);
}

void Object::Untrack() {
  if (slot_ == 0 || destroyed_) return;
  // Set before the callback, so a nested Untrack returns at once and the destructor later leaves
  // the slot, perhaps reused by then, alone.
  destroyed_ = true;
  if (Statics::Current() != nullptr) {
    ObjectTable& table = ObjectTable::Current();
    if (table.onRemove) table.onRemove(this);
    table.Remove(slot_);
  }
}

uint32_t ObjectTable::Add(Object* object, uint32_t& generation) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  entries_[slot].object = object;
  generation = entries_[slot].generation;
  ++live_;
  return slot;
}

void ObjectTable::Remove(uint32_t slot) {
  if (slot == 0 || slot >= entries_.size() || entries_[slot].object == nullptr) return;
  entries_[slot].object = nullptr;
  // After slot 3 moves from generation 1 to 2, an old handle (3, 1) stays null even when the slot
  // is reused.
  ++entries_[slot].generation;
  free_.push_back(slot);
  --live_;
}

}  // namespace Engine

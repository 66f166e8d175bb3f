/*
 * Keeps a registry of enabled items and answers range queries by walking it. Enabling a findable
 * item gives it a fresh id and a slot; disabling or destroying it turns the slot into a hole. Find
 * scans the slots in registration order, filters by tag, distance and half plane, then cuts the
 * list to the wanted count. The registry holds plain pointers, so an item has to leave before its
 * memory goes.
 */
#include "runtime/resource/object_dic_item.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/scene/scene_object.h"

namespace Drask {

namespace {

// Registered items in order of registration. A leaving item leaves a hole
// that is squeezed out once holes are half the list, keeping the order, so
// joining and leaving stay constant time and a query walks a flat array.
struct ItemRegistry {
  int nextId = 1;
  std::vector<ObjectDicItem*> items;
  // Holes have no entry here, so the size of this map is the number of registered items.
  std::unordered_map<int, size_t> slots;  // id -> index in items
  size_t holes = 0;

  void Add(ObjectDicItem* item) {
    slots[item->id] = items.size();
    items.push_back(item);
  }
  void Remove(int id) {
    auto it = slots.find(id);
    if (it == slots.end()) return;
    items[it->second] = nullptr;
    slots.erase(it);
    // With 4 entries the second removal gives 4 > 4, which is false; the third gives 6 > 4 and
    // squeezes the list down to one.
    if (++holes * 2 > items.size()) Squeeze();
  }
  void Squeeze() {
    size_t out = 0;
    for (ObjectDicItem* item : items) {
      if (!item) continue;
      // Remove trusts this index, so it has to follow the item to its new position.
      slots[item->id] = out;
      items[out++] = item;
    }
    items.resize(out);
    holes = 0;
  }
};

ItemRegistry& Registry() { return Engine::Statics::Get<ItemRegistry>(); }

// distance² × 10000 in single precision, rounded half to even; what does not
// fit (or is not a number) is beyond every range.
int64_t Key(float squared) {
  const float scaled = std::nearbyint(squared * 10000.0f);
  // The negated test also catches NaN, and the bound lies below the int64 maximum, so the cast
  // cannot overflow. A distance of 2 gives 4 * 10000 = 40000.
  if (!(scaled < 9.0e18f)) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(scaled);
}

}  // namespace

void ObjectDicItem::Describe(Engine::Class<ObjectDicItem, Engine::Component>& type) {
  type.Name("Drask", "ObjectDicItem");
  type.Field<&ObjectDicItem::CanBeFound>("CanBeFound");
  type.Field<&ObjectDicItem::id>("id", Engine::kScripted);
  type.Method<&ObjectDicItem::Find>("Find");
}

int ObjectDicItem::NextId() { return Registry().nextId; }

int ObjectDicItem::RegisteredCount() { return static_cast<int>(Registry().slots.size()); }

void ObjectDicItem::OnEnable() {
  if (!CanBeFound) return;
  ItemRegistry& r = Registry();
  id = r.nextId++;
  r.Add(this);
  registered_ = true;
}

void ObjectDicItem::OnDisable() { Leave(); }

void ObjectDicItem::OnDestroy() { Leave(); }

void ObjectDicItem::Leave() {
  // OnDisable and OnDestroy both end here; the flag turns the second call into a no-op.
  if (!registered_) return;
  registered_ = false;
  Registry().Remove(id);
}

std::vector<Engine::Transform*> ObjectDicItem::Find(float range, int count, Engine::Transform* center, bool is_forward,
                                                    float pos_x, float pos_y, float pos_z, bool sort,
                                                    const std::string& except_tag, const std::string& include_tag) {
  std::vector<Engine::Transform*> result;
  if (std::isnan(range)) throw Engine::ArgumentError("ObjectDicItem.Find: the range is not a number");
  if (!IsActiveAndEnabled() || count < 0) return result;
  if (!center) center = transform();
  if (pos_x * pos_x + pos_y * pos_y + pos_z * pos_z < 1e-10f) {
    const Engine::Vector3 p = center->position();
    pos_x = p.x;
    pos_y = p.y;
  }
  const int64_t rangeKey = Key(range * range);
  const float yaw = is_forward ? center->eulerAngles().y : 0.0f;
  struct Candidate {
    int64_t key;
    Engine::Transform* transform;
  };
  std::vector<Candidate> candidates;
  const Engine::SceneObject* self = sceneObject();
  for (ObjectDicItem* item : Registry().items) {
    if (!item) continue;
    const Engine::SceneObject* object = item->sceneObject();
    if (object == self) continue;
    // An object with the excepted tag is still kept when it also carries a non-empty include tag.
    if (!except_tag.empty() && object->CompareTag(except_tag) &&
        (include_tag.empty() || !object->CompareTag(include_tag)))
      continue;
    Engine::Transform* t = item->transform();
    const Engine::Vector3 p = t->position();
    const float dx = pos_x - p.x;
    const float dy = pos_y - p.y;
    const int64_t key = Key(dx * dx + dy * dy);
    // An infinite range has the maximum as its key, so items beyond every range need their own
    // test.
    if (key > rangeKey || key == std::numeric_limits<int64_t>::max() || item->id == id) continue;
    if (is_forward) {
      // With yaw 0 an item straight up gives 90 and is kept; one straight down gives -90, becomes
      // 270 and is dropped.
      float angle = std::atan2(p.y - pos_y, p.x - pos_x) * 57.29578f + yaw;
      angle = std::fmod(angle, 360.0f);
      if (angle < 0) angle += 360.0f;
      if (!(angle >= 0 && angle <= 180)) continue;
    }
    candidates.push_back(Candidate{key, t});
  }
  size_t keep = candidates.size();
  if (count != 0 && candidates.size() > static_cast<size_t>(count)) {
    keep = static_cast<size_t>(count);
    // Sorting happens just for a cut; otherwise registration order stands. Items with equal keys
    // come in no fixed order.
    if (sort && candidates.size() >= 2) {
      std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(keep), candidates.end(),
                        [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    }
  }
  result.reserve(keep);
  for (size_t i = 0; i < keep; ++i) result.push_back(candidates[i].transform);
  return result;
}

}  // namespace Drask

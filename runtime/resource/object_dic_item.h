#pragma once
// Findable scene objects and range queries over them. An item registers its
// object while it is enabled (when `CanBeFound`), under a fresh id each time,
// and always leaves when it is disabled, whatever `CanBeFound` says by then.
// The registry iterates in order of registration.
//
// `Find` measures in the X-Y plane with rounded integer keys of squared
// distances (distance² × 10000), so an item exactly at the range is found.
// Main thread only.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace Drask {

class ObjectDicItem : public Engine::Component {
 public:
  static void Describe(Engine::Class<ObjectDicItem, Engine::Component>& type);

  bool CanBeFound = true;
  int id = 0;

  // The other findable items within `range` of the query point: (pos_x,
  // pos_y), or the centre's position when the point is (nearly) zero; the
  // centre is the searcher itself without `center`. With `is_forward` only
  // those in the half plane ahead of the centre's yaw; `count` > 0 cuts the
  // list (the nearest first when `sort`), a negative count finds nothing.
  // A range that is not a number is an argument error.
  std::vector<Engine::Transform*> Find(float range, int count, Engine::Transform* center, bool is_forward, float pos_x,
                                       float pos_y, float pos_z, bool sort, const std::string& except_tag,
                                       const std::string& include_tag);

  // The next id to hand out, and the registered items.
  static int NextId();
  static int RegisteredCount();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Leave();
  bool registered_ = false;
};

}  // namespace Drask

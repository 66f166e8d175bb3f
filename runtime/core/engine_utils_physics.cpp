// EngineUtils' ray casts over the engine's physics queries.

#include "runtime/core/engine_utils.h"

namespace Drask::Utils {

// Passes neither a distance nor a layer mask, so the defaults of the physics query apply.
Engine::Ref<Engine::RaycastHit> EngineUtils::RaycastLine(const Engine::Vector3& worldPosition,
                                                         const Engine::Vector3& direction) {
  Engine::Ref<Engine::RaycastHit> hit = Engine::Physics::RaycastNearest(worldPosition, direction);
  // A miss yields a new empty record, so callers need no null test but must tell a miss from a hit
  // by the record's contents.
  return hit ? hit : Engine::New<Engine::RaycastHit>();
}

// Shares RaycastLine's handling of a miss.
Engine::Ref<Engine::RaycastHit> EngineUtils::PhysicsRaycast(const Engine::Ray& ray) {
  return RaycastLine(ray.origin, ray.direction);
}

std::vector<Engine::Ref<Engine::RaycastHit>> EngineUtils::RayCastLayer(const Engine::Vector3& startPos,
                                                                       const Engine::Vector3& direction, float distance,
                                                                       int layerMask) {
  // The result is handed on as it comes, without the empty record that RaycastLine substitutes for
  // a miss.
  return Engine::Physics::RaycastAll(startPos, direction, distance, layerMask);
}

std::vector<Engine::Ref<Engine::RaycastHit2D>> EngineUtils::RayCastLayer2D(const Engine::Vector2& startPos,
                                                                           const Engine::Vector2& direction,
                                                                           float distance, int layerMask) {
  // Queries the 2D physics, which has its own hit type.
  return Engine::Physics2D::RaycastAll(startPos, direction, distance, layerMask);
}

}  // namespace Drask::Utils

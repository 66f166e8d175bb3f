/*
 * Enters the physics types into the registry the caller passes in, with one Register call per type
 * and no state kept here.
 */
#include "engine/physics/register.h"

#include "engine/physics/colliders.h"
#include "engine/physics/colliders_2d.h"
#include "engine/physics/physics.h"
#include "engine/reflect/registry.h"

namespace Engine {

// The list is written out by hand, so a type without a line here is not added.
void RegisterPhysicsClasses(Registry& registry) {
  registry.Register<RaycastHit>();
  registry.Register<RaycastHit2D>();
  registry.Register<Physics>();
  registry.Register<Physics2D>();
  registry.Register<Rigidbody>();
  registry.Register<Collider>();
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<Rigidbody2D>();
  registry.Register<Collider2D>();
  registry.Register<BoxCollider2D>();
  registry.Register<CircleCollider2D>();
  registry.Register<EdgeCollider2D>();
}

}  // namespace Engine

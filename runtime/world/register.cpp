/*
 * Enters the world layer's classes into the registry that the caller passes, with one `Register`
 * call for each type and no other work. A type is given only as a template argument, so the
 * headers above must declare each one, and a new class needs both its include and a line here. The
 * movers and the skeleton players describe their own script names and members in a static
 * `Describe`, so nothing of that is repeated here.
 */
#include "runtime/world/register.h"

#include "engine/reflect/registry.h"
#include "runtime/world/camera_controller.h"
#include "runtime/world/edit_buy_move_item.h"
#include "runtime/world/effects.h"
#include "runtime/world/facing.h"
#include "runtime/world/hang_points.h"
#include "runtime/world/hud.h"
#include "runtime/world/movers.h"
#include "runtime/world/skeleton_players.h"

namespace Drask {

// The names are unqualified although `MoveAgent` and `SkeletonAnimManager` are global and
// `CollisionUtils` belongs to `Drask`. Lookup starts in `Drask` and then goes outward, so a new
// `Drask` class sharing a global one's name would be registered in its place.
void RegisterWorldClasses(Engine::Registry& registry) {
  registry.Register<CameraController>();
  // Movers and orientation components; only `RotationFollow` is reached by name.
  registry.Register<MoveAgent>();
  registry.Register<CollisionUtils>();
  registry.Register<AnimationEvent>();
  registry.Register<LookAtCamera>();
  registry.Register<CollisionAdjust>();
  registry.Register<CollisionUpAdjust>();
  registry.Register<RotationFollow>();
  registry.Register<AttachUICamera>();
  // Hang points and the HUD.
  registry.Register<HangPoint>();
  registry.Register<HangPointActor>();
  registry.Register<HangPointFortress>();
  registry.Register<HangPointBullet>();
  registry.Register<HangPointGrid>();
  registry.Register<HangPointMap>();
  registry.Register<HangPointLight>();
  registry.Register<HangPointGVGMap>();
  registry.Register<HangPointGVGPoint>();
  registry.Register<HangPointGVGLink>();
  registry.Register<HangPointGVGCityBar>();
  registry.Register<TextMeshType>();
  registry.Register<StructData>();
  registry.Register<HUDCombatText>();
  registry.Register<HUDLifebar>();
  registry.Register<EditBuyMoveItem>();
  // Effects; scripts reach by name only `GhostShadow` and `ShakeLight`.
  registry.Register<ParticleTargetMove>();
  registry.Register<ShakeLight>();
  registry.Register<GhostShadow>();
  registry.Register<GhostItem>();
  registry.Register<LineRendererUtil>();
  registry.Register<LineFenceRange>();
  registry.Register<TrailClear>();
  registry.Register<UVscroll>();
  registry.Register<UVMove>();
  registry.Register<DelayShow>();
  registry.Register<ParticlePlay>();
  registry.Register<PlayAnimOnStart>();
  // Skeletal and time-scale-free players.
  registry.Register<SkeletonAnimManager>();
  registry.Register<SkeletonPlayer>();
  registry.Register<AnimationRealPlay>();
  registry.Register<ParticleSystemRealPlay>();
}

}  // namespace Drask

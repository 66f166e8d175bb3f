/*
 * Registers the animation classes with the registry it is given, then binds the three animation
 * file extensions to their parsers. The second half goes through AssetKinds' static Register, so
 * it does not depend on which registry was passed.
 */
#include "engine/animation/register.h"

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip_state_player.h"
#include "engine/animation/skeleton.h"
#include "engine/assets/asset.h"
#include "engine/reflect/registry.h"

namespace Engine {

void RegisterAnimationClasses(Registry& registry) {
  registry.Register<AnimationEvent>();
  registry.Register<AnimationClip>();
  registry.Register<AnimationState>();
  registry.Register<Animation>();
  registry.Register<RuntimeAnimatorController>();
  registry.Register<AnimatorOverrideController>();
  registry.Register<AnimatorStateInfo>();
  registry.Register<Animator>();
  registry.Register<ClipState>();
  registry.Register<ClipStatePlayer>();
  registry.Register<SkeletonData>();
  registry.Register<SkeletonTrack>();
  registry.Register<SkeletonAnimationState>();
  registry.Register<Skeleton>();
  registry.Register<MeshRedraw>();
  // The lambdas state Ref<Asset> as their return type so that parsers of different asset types
  // share one signature; SkeletonData::Parse uses d.source as the file name in its errors.
  AssetKinds::Register(".anim", [](AssetData& d) -> Ref<Asset> { return AnimationClip::Parse(d.bytes, d.source); });
  AssetKinds::Register(".controller",
                       [](AssetData& d) -> Ref<Asset> { return RuntimeAnimatorController::Parse(d.bytes, d.source); });
  AssetKinds::Register(".skeleton", [](AssetData& d) -> Ref<Asset> { return SkeletonData::Parse(d.bytes, d.source); });
}

}  // namespace Engine

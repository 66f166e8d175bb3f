#pragma once

namespace Engine {

class Registry;

// Clips and their players, the animator and its controllers, the
// animation-state player and skeletons; also the clip, controller and
// skeleton asset kinds.
void RegisterAnimationClasses(Registry& registry);

}  // namespace Engine

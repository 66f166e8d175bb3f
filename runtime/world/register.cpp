#include "runtime/world/register.h"

#include "engine/reflect/registry.h"
#include "runtime/world/camera_controller.h"

namespace Drask {

void RegisterWorldClasses(Engine::Registry& registry) { registry.Register<CameraController>(); }

}  // namespace Drask

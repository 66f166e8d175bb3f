/*
 * Registers the value types first and then the scene layer's classes one by one, with Object ahead
 * of Component and YieldInstruction ahead of the waits derived from it.
 */
#include "engine/scene/register.h"

#include "engine/reflect/registry.h"
#include "engine/reflect/values.h"
#include "engine/scene/application.h"
#include "engine/scene/layers.h"
#include "engine/scene/random.h"
#include "engine/scene/scene_loading.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/script_statics.h"
#include "engine/scene/transform.h"

namespace Engine {

void RegisterSceneClasses(Registry& registry) {
  RegisterValueTypes(registry);
  registry.Register<Object>();
  registry.Register<EventAccessor>();
  registry.Register<SceneObject>();
  registry.Register<Component>();
  registry.Register<Transform>();
  registry.Register<Scene>();
  registry.Register<Layers>();
  registry.Register<Time>();
  registry.Register<Random>();
  registry.Register<Application>();
  registry.Register<Enumerator>();
  // Its own description only marks it hidden; WaitOf uses the class to recognise wait objects, and
  // the derived waits add their constructors and fields.
  registry.Register<YieldInstruction>();
  registry.Register<WaitForSeconds>();
  registry.Register<WaitForSecondsRealtime>();
  registry.Register<WaitForEndOfFrame>();
  registry.Register<WaitForFixedUpdate>();
  registry.Register<AsyncOperation>();
}

}  // namespace Engine

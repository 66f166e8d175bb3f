#include "runtime/core/dont_destory.h"

#include "engine/scene/application.h"

void DontDestory::Describe(Engine::Class<DontDestory, Engine::Component>& type) { type.Hidden(); }

void DontDestory::Awake() { Engine::Application::Current().DontDestroyOnLoad(sceneObject()); }

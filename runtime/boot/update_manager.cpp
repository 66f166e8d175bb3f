/*
 * Passes the engine's frame callbacks on to subscribers through three events, and gives scripts a
 * component whose routines can be stopped together. `Reset` drops the subscribers of all three
 * events at once, both on request and on destruction.
 */
#include "runtime/boot/update_manager.h"

namespace Fenwrit {

void UpdateManager::Describe(Engine::Class<UpdateManager, SingletonComponent<UpdateManager>>& type) {
  type.Property<&UpdateManager::Inst>("Inst");
  type.Event<&UpdateManager::OnUpdate>("OnUpdate");
  type.Event<&UpdateManager::OnLateUpdate>("OnLateUpdate");
  type.Event<&UpdateManager::OnFixedUpdate>("OnFixedUpdate");
  type.Method<&UpdateManager::Reset>("Reset");
}

void UpdateManager::Reset() {
  OnUpdate.Clear();
  OnLateUpdate.Clear();
  OnFixedUpdate.Clear();
}

void UpdateManager::Update() {
  if (!OnUpdate.Empty()) OnUpdate.Raise();
}
void UpdateManager::LateUpdate() {
  if (!OnLateUpdate.Empty()) OnLateUpdate.Raise();
}
void UpdateManager::FixedUpdate() {
  if (!OnFixedUpdate.Empty()) OnFixedUpdate.Raise();
}

// Subscribers go first, so none is still held here when the base class does its own clean-up.
void UpdateManager::OnDestroy() {
  Reset();
  SingletonComponent<UpdateManager>::OnDestroy();
}

void CoroutineManager::Describe(Engine::Class<CoroutineManager, SingletonComponent<CoroutineManager>>& type) {
  type.Property<&CoroutineManager::Inst>("Inst");
  type.Method<&CoroutineManager::Reset>("Reset");
}

}  // namespace Fenwrit

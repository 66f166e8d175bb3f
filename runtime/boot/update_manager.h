#pragma once
// The frame hub: one component raises three events every frame, late step
// and fixed step, so script components subscribe instead of each taking
// frame calls of their own.

#include "engine/base/event.h"
#include "runtime/core/singleton.h"

namespace Fenwrit {

class UpdateManager : public SingletonComponent<UpdateManager> {
 public:
  static void Describe(Engine::Class<UpdateManager, SingletonComponent<UpdateManager>>& type);

  void Reset();

  Engine::Event<> OnUpdate;
  Engine::Event<> OnLateUpdate;
  Engine::Event<> OnFixedUpdate;

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;
};

// Runs scripts' routines; `Reset` stops every routine running on it.
class CoroutineManager : public SingletonComponent<CoroutineManager> {
 public:
  static void Describe(Engine::Class<CoroutineManager, SingletonComponent<CoroutineManager>>& type);
  void Reset() { StopAllRoutines(); }
};

}  // namespace Fenwrit

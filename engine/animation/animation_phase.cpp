/*
 * Steps the animation players from one shared callback in the frame's Tweens phase. Players join
 * through JoinAnimationPhase and are held by handles, so StepAll can drop destroyed ones before it
 * walks the list.
 */
#include "engine/animation/animation_phase.h"

#include <vector>

#include "engine/base/statics.h"
#include "engine/scene/application.h"

namespace Engine {

namespace {

struct AnimationPhase {
  std::vector<Handle<Component>> players;
  Connection step;

  void StepAll() {
    const Clock& clock = Application::Current().clock();
    std::erase_if(players, [](const Handle<Component>& h) { return !h; });
    // A step may destroy players or start new ones: walk a copy.
    const std::vector<Handle<Component>> now = players;
    for (const auto& h : now) {
      Component* c = h.Get();
      // An earlier step may have destroyed this player. Disabled ones stay listed and resume
      // later.
      if (!c || !c->IsActiveAndEnabled()) continue;
      if (auto* a = dynamic_cast<Animated*>(c))
        a->AnimationStep(static_cast<float>(clock.deltaTime), static_cast<float>(clock.unscaledDeltaTime));
    }
  }
};

}  // namespace

void JoinAnimationPhase(Component* player) {
  AnimationPhase& phase = Statics::Get<AnimationPhase>();
  // The first player connects the callback; later ones share it.
  if (!phase.step.Connected())
    phase.step = Application::Current().Phase(FramePhase::Tweens).Add([&phase] { phase.StepAll(); });
  phase.players.emplace_back(player);
}

}  // namespace Engine

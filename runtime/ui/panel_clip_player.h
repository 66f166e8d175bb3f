#pragma once
// The clips a panel plays when it enters and when it leaves. Both states are
// registered when the player wakes, so either can be played at once later;
// the panel-state watcher plays them and acts at their end.

#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_state_player.h"
#include "engine/reflect/class.h"

namespace Fenwrit {

class PanelClipPlayer : public Engine::ClipStatePlayer {
 public:
  static void Describe(Engine::Class<PanelClipPlayer, Engine::ClipStatePlayer>& type);

  Engine::Ref<Engine::AnimationClip> EnterClip;
  Engine::Ref<Engine::AnimationClip> LeaveClip;

 protected:
  void Awake() override;
};

}  // namespace Fenwrit

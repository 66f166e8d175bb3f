/*
 * Creates the states for a panel's two clips in Awake, once the base player's own Awake has run; a
 * clip left empty gets none.
 */
#include "runtime/ui/panel_clip_player.h"

namespace Fenwrit {

void PanelClipPlayer::Describe(Engine::Class<PanelClipPlayer, Engine::ClipStatePlayer>& type) {
  type.Name("Fenwrit", "PanelClipPlayer");
  type.Field<&PanelClipPlayer::EnterClip>("EnterClip");
  type.Field<&PanelClipPlayer::LeaveClip>("LeaveClip");
}

void PanelClipPlayer::Awake() {
  Engine::ClipStatePlayer::Awake();
  if (EnterClip) GetOrCreateState(EnterClip.Get());
  if (LeaveClip) GetOrCreateState(LeaveClip.Get());
}

}  // namespace Fenwrit

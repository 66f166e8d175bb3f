/*
 * Drives a panel from state numbers pushed in from outside, and forwards single values to the
 * script of a nested view. Enter, leave and hide go out as events, and the panel's own listeners
 * on those events do the work; show is applied directly. Leaving and hiding cut input at once, but
 * the panel turns transparent and moves away only when the leave clip ends, or immediately if no
 * clip plays. The other watcher wraps each typed input in an Engine::Value and sends it through
 * Pass().
 */
#include "runtime/mvvm/panel_watchers.h"

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "runtime/core/extension.h"
#include "runtime/mvvm/watcher_input.h"
#include "runtime/ui/panel_clip_player.h"

namespace Fenwrit::MVVM::Watcher {

namespace {
// Zero until SetOffset() runs; with zero, Invisible() leaves the panel at its home position and
// only makes it transparent.
struct PanelOffset {
  Engine::Vector3 value{0, 0, 0};
};
}  // namespace

void PanelStateWatcher::Describe(Engine::Class<PanelStateWatcher, ViewWatcher>& type) {
  type.Method<&PanelStateWatcher::OnValueChanged>("OnValueChanged");
  type.Property<&PanelStateWatcher::Offset, &PanelStateWatcher::SetOffset>("Offset");
  type.Event<&PanelStateWatcher::OnEnter>("OnEnter");
  type.Event<&PanelStateWatcher::OnLeave>("OnLeave");
  type.Event<&PanelStateWatcher::OnHide>("OnHide");
}

Engine::Vector3 PanelStateWatcher::Offset() { return Engine::Statics::Get<PanelOffset>().value; }
// Read when a panel goes invisible, so a panel that is already hidden keeps its old place until it
// is next hidden.
void PanelStateWatcher::SetOffset(const Engine::Vector3& offset) { Engine::Statics::Get<PanelOffset>().value = offset; }

void PanelStateWatcher::OnValueChanged(int64_t state) {
  const int value = ScriptInt(state);
  // The unset handle marks a watcher not yet initialised. This must come before the switch, or the
  // first event would go out with no listener of the panel's own.
  if (!canvasGroup_) Initialise();
  switch (static_cast<PanelState>(value)) {
    case PanelState::kEnter:
      OnEnter.Raise();
      break;
    case PanelState::kLeave:
      OnLeave.Raise();
      break;
    case PanelState::kHide:
      OnHide.Raise();
      break;
    // Undoes kHide, which leaves the script alone too. No event, no clip and no change of sibling
    // order; after kLeave the script stays disabled until kEnter.
    case PanelState::kShow:
      Interactable(true);
      Visible();
      break;
    // Other numbers, such as 0 or 5, change nothing on the panel, though the first one still runs
    // Initialise().
    default:
      break;
  }
}

void PanelStateWatcher::Initialise() {
  // Taken before the watcher has moved the panel, so that Visible() can bring it back here.
  home_ = transform()->localPosition();
  Engine::SceneObject* object = sceneObject();
  canvasGroup_ = Engine::Extension::RequireComponent<Engine::CanvasGroup>(object);
  raycaster_ = Engine::Extension::RequireComponent<Engine::UI::GraphicRaycaster>(object);
  // After whatever the scene or the scripts added before.
  Listen(OnEnter.Add([this] { Enter(); }));
  Listen(OnLeave.Add([this] { Leave(); }));
  Listen(OnHide.Add([this] { Hide(); }));
}

void PanelStateWatcher::Enter() {
  transform()->SetAsLastSibling();
  SetScriptEnabled(true);
  Interactable(true);
  Visible();
  // Started after Visible(), so the clip begins on an active, opaque panel at its home position.
  Play(Clip::Enter, false);
}

void PanelStateWatcher::Leave() {
  SetScriptEnabled(false);
  Interactable(false);
  Play(Clip::Leave, true);
}

// Differs from Leave() in that the view's script keeps running.
void PanelStateWatcher::Hide() {
  Interactable(false);
  Play(Clip::Leave, true);
}

void PanelStateWatcher::Visible() {
  if (Engine::CanvasGroup* group = canvasGroup_.Get()) group->alpha = 1;
  transform()->SetLocalPosition(home_);
  // Invisible() never deactivates the object, so this covers a panel that something else made
  // inactive.
  if (!sceneObject()->activeSelf()) sceneObject()->SetActive(true);
}

void PanelStateWatcher::Invisible() {
  if (Engine::CanvasGroup* group = canvasGroup_.Get()) group->alpha = 0;
  // Starts from home_, not from the current position, so hiding twice does not add the offset
  // twice: home (10, 0, 0) with offset (0, 500, 0) gives (10, 500, 0) both times.
  transform()->SetLocalPosition(home_ + Offset());
}

void PanelStateWatcher::Interactable(bool on) {
  if (Engine::CanvasGroup* group = canvasGroup_.Get()) group->interactable = on;
  if (Engine::UI::GraphicRaycaster* raycaster = raycaster_.Get()) raycaster->SetEnabled(on);
}

void PanelStateWatcher::SetScriptEnabled(bool on) {
  if (auto* behaviour = sceneObject()->GetComponent<Fenwrit::LuaBehaviour>()) behaviour->SetEnabled(on);
}

void PanelStateWatcher::Play(Clip clip, bool hideAfter) {
  Fenwrit::PanelClipPlayer* player = IsDestroyed() ? nullptr : sceneObject()->GetComponent<Fenwrit::PanelClipPlayer>();
  Engine::AnimationClip* which = nullptr;
  if (player) which = (clip == Clip::Enter ? player->EnterClip : player->LeaveClip).Get();
  if (Engine::ClipState* state = which ? player->PlayClip(which) : nullptr) {
    // Plays from the beginning even if an earlier play left the state partway.
    state->time = 0;
    // Runs later, when the watcher or the player may be gone, hence handles that are checked
    // instead of plain pointers. Stop() precedes Invisible(), so the hidden alpha and position are
    // set last.
    state->OnEnd = [self = Engine::Handle<PanelStateWatcher>(this),
                    owner = Engine::Handle<Fenwrit::PanelClipPlayer>(player), hideAfter] {
      if (Fenwrit::PanelClipPlayer* p = owner.Get()) p->Stop();
      if (PanelStateWatcher* watcher = self.Get(); watcher && hideAfter) watcher->Invisible();
    };
    return;
  }
  // Reached when there is no player, no clip of the wanted kind or no state from PlayClip(): the
  // panel must still end up hidden.
  if (hideAfter && !IsDestroyed()) Invisible();
}

void LuaBehaviourWatcher::Describe(Engine::Class<LuaBehaviourWatcher, ComponentWatcher>& type) {
  ValueInputs<&LuaBehaviourWatcher::PassBool, &LuaBehaviourWatcher::PassInt, &LuaBehaviourWatcher::PassString,
              &LuaBehaviourWatcher::PassTable>::Describe(type);
}

void LuaBehaviourWatcher::PassBool(bool value) { Pass(Engine::Value::FromBool(value)); }
void LuaBehaviourWatcher::PassInt(int value) { Pass(Engine::Value::FromInt(value)); }
// A missing string goes on as an empty Value, which keeps it distinct from a string without
// characters.
void LuaBehaviourWatcher::PassString(const std::optional<std::string>& value) {
  Pass(value ? Engine::Value::FromString(*value) : Engine::Value());
}
void LuaBehaviourWatcher::PassTable(const Engine::Ref<Engine::ScriptTable>& value) {
  Pass(value ? Engine::Value::FromTable(value) : Engine::Value());
}

void LuaBehaviourWatcher::Pass(const Engine::Value& value) {
  // Control() throws for an unset or destroyed target; a target without a script instance only
  // costs a log line and the value.
  Engine::Ref<Engine::ScriptTable> instance = Control().ScriptInstance();
  if (!instance) {
    Engine::Log::Error("LuaBehaviour on " + Engine::Extension::ScenePath(this) + " has no scriptInstance");
    return;
  }
  const Engine::Value args[] = {value};
  if (!instance->Call("OnValueChanged", true, args, nullptr))
    Engine::Log::Error("LuaBehaviour on " + Engine::Extension::ScenePath(this) + " not implement OnValueChanged");
}

}  // namespace Fenwrit::MVVM::Watcher

#pragma once
// Watchers that carry more than one control: the state of a panel, and a
// value handed on to a nested script view.

#include <optional>
#include <string>

#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "runtime/boot/lua_behaviour.h"
#include "runtime/mvvm/view_watcher.h"

namespace Fenwrit::MVVM::Watcher {

// Turns a state number into the panel's visibility, input blocking,
// position, script activity and enter or leave animation. A hidden panel
// stays active: it is transparent, takes no input and sits `Offset` away
// from its home position (its local position when first used). The watcher
// keeps no state number; see the table in the docs for what each state does.
class PanelStateWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  enum class PanelState { kEnter = 1, kLeave = 2, kShow = 3, kHide = 4 };
  static void Describe(Engine::Class<PanelStateWatcher, ViewWatcher>& type);

  void OnValueChanged(int64_t state);
  // One displacement for every panel.
  static Engine::Vector3 Offset();
  static void SetOffset(const Engine::Vector3& offset);

  Engine::Event<> OnEnter;
  Engine::Event<> OnLeave;
  Engine::Event<> OnHide;

 private:
  enum class Clip { Enter, Leave };
  void Initialise();
  void Enter();
  void Leave();
  void Hide();
  void Visible();
  void Invisible();
  void Interactable(bool on);
  void SetScriptEnabled(bool on);
  // Plays the panel's clip, then `hideAfter` hides the panel; without a clip at once.
  void Play(Clip clip, bool hideAfter);

  Engine::Vector3 home_{0, 0, 0};
  Engine::Handle<Engine::CanvasGroup> canvasGroup_;
  Engine::Handle<Engine::UI::GraphicRaycaster> raycaster_;
};

// Hands a value to the nested view's script function "OnValueChanged",
// called method-style with the value as it came in.
class LuaBehaviourWatcher : public ComponentWatcher<Fenwrit::LuaBehaviour>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<LuaBehaviourWatcher, ComponentWatcher>& type);
  void PassBool(bool value);
  void PassInt(int value);
  void PassString(const std::optional<std::string>& value);
  void PassTable(const Engine::Ref<Engine::ScriptTable>& value);

 private:
  void Pass(const Engine::Value& value);
};

}  // namespace Fenwrit::MVVM::Watcher

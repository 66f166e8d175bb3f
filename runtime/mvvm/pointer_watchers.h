#pragma once
// Event watchers of user actions: clicks with an optional cooldown, click
// series, the pointer events on their own object, animation events and
// press-and-hold. Each reports through `Callback`; an empty one hears nothing.

#include "engine/base/event.h"
#include "engine/reflect/class.h"
#include "engine/scene/routine.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/ui/guides.h"
#include "runtime/ui/hyperlink_text.h"

namespace Fenwrit::MVVM::Watcher {

// One `Callback()` a click. With `OpenCooldown` further clicks are ignored
// for `cooldownTime` seconds of real time; a click whose callback hides the
// button ends the cooldown, as does disabling the watcher.
class ButtonClickWatcher : public ComponentWatcher<Engine::UI::Button>, public INotifyUIAction {
 public:
  static void Describe(Engine::Class<ButtonClickWatcher, ComponentWatcher>& type);
  void ResetCooldown() { cooling_ = false; }
  Engine::Delegate<void()> Callback;
  bool OpenCooldown = false;
  float cooldownTime = 0.5f;

 protected:
  void Awake() override;
  void OnDisable() override { cooling_ = false; }

 private:
  void Clicked();
  bool cooling_ = false;
  Engine::Ref<Engine::Enumerator> cooldown_;
};

// `Callback(link, text)` for each link click of a hyperlink text. With
// `OpenCooldown` further clicks are ignored for `cooldownTime` seconds of
// real time after each one reported.
class TextHyperlinkClickWatcher : public ComponentWatcher<Hyperlink::TextHyperlink>, public INotifyUIAction {
 public:
  static void Describe(Engine::Class<TextHyperlinkClickWatcher, ComponentWatcher>& type);
  void ResetCooldown() { cooling_ = false; }
  Engine::Delegate<void(std::string, std::string)> Callback;
  bool OpenCooldown = false;
  float cooldownTime = 0.5f;

 protected:
  void Awake() override;

 private:
  void Clicked(const std::string& link, const std::string& text);
  bool cooling_ = false;
};

// `Callback()` when a series of clicks, each less than `HoldTime` seconds
// after the one before, reaches `ClickCount`; faster clicks after that count
// on without firing until a pause starts a new series.
class MultiClickWatcher : public ViewWatcher, public INotifyUIAction, public Engine::UI::IPointerClickHandler {
 public:
  static void Describe(Engine::Class<MultiClickWatcher, ViewWatcher>& type);
  void OnPointerClick(Engine::UI::PointerEventData& e) override;
  void PointerClick(Engine::UI::PointerEventData* e);
  Engine::Delegate<void()> Callback;
  float HoldTime = 0.5f;
  int ClickCount = 0;

 private:
  double lastTime_ = 0;
  int count_ = 0;
};

class PointerDownWatcher : public ViewWatcher, public INotifyUIAction, public Engine::UI::IPointerDownHandler {
 public:
  static void Describe(Engine::Class<PointerDownWatcher, ViewWatcher>& type);
  void OnPointerDown(Engine::UI::PointerEventData&) override { Callback(); }
  void PointerDown(Engine::UI::PointerEventData*) { Callback(); }
  Engine::Delegate<void()> Callback;
};

class PointerUpWatcher : public ViewWatcher, public INotifyUIAction, public Engine::UI::IPointerUpHandler {
 public:
  static void Describe(Engine::Class<PointerUpWatcher, ViewWatcher>& type);
  void OnPointerUp(Engine::UI::PointerEventData&) override { Callback(); }
  void PointerUp(Engine::UI::PointerEventData*) { Callback(); }
  Engine::Delegate<void()> Callback;
};

class PointerEnterWatcher : public ViewWatcher, public INotifyUIAction, public Engine::UI::IPointerEnterHandler {
 public:
  static void Describe(Engine::Class<PointerEnterWatcher, ViewWatcher>& type);
  void OnPointerEnter(Engine::UI::PointerEventData&) override { Callback(); }
  void PointerEnter(Engine::UI::PointerEventData*) { Callback(); }
  Engine::Delegate<void()> Callback;
};

// Reports the pointer's screen position.
class PointerExitWatcher : public ViewWatcher, public INotifyUIAction, public Engine::UI::IPointerExitHandler {
 public:
  static void Describe(Engine::Class<PointerExitWatcher, ViewWatcher>& type);
  void OnPointerExit(Engine::UI::PointerEventData& e) override { Callback(e.position); }
  void PointerExit(Engine::UI::PointerEventData* e);
  Engine::Delegate<void(Engine::Vector2)> Callback;
};

// `Callback()` for each "TriggerEvent" of the object's animation clips.
class AnimationEventWatcher : public ViewWatcher, public INotifyUIAction {
 public:
  static void Describe(Engine::Class<AnimationEventWatcher, ViewWatcher>& type);
  void TriggerEvent() { Callback(); }
  Engine::Delegate<void()> Callback;
};

// `Callback()` for each touch of a press-and-hold.
class LongTouchWatcher : public ComponentWatcher<Fenwrit::LongTouch>, public INotifyUIAction {
 public:
  static void Describe(Engine::Class<LongTouchWatcher, ComponentWatcher>& type);
  Engine::Delegate<void()> Callback;

 protected:
  void Awake() override;
};

}  // namespace Fenwrit::MVVM::Watcher

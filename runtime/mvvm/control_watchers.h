#pragma once
// Watchers of the controls that hold a value: the two-way watchers, which
// also report the control's own changes through `OnViewChanged`, the event
// watchers, which only report them through `Callback`, and the value
// watchers of a control's range, options and scrolling.
//
// Listeners are added at the creation step (the first time the object is
// active) and live as long as the watcher. Every change is reported, also one
// that a script makes from inside its own report; a set that changes nothing
// raises nothing, which ends such a chain, and a chain that never ends stops
// as an error in the script after kMaxReportChain reports.

#include <optional>
#include <string>

#include "engine/base/error.h"
#include "engine/base/event.h"
#include "engine/reflect/class.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/ui/hp_slider.h"

namespace Fenwrit::MVVM::Watcher {

namespace detail {

inline constexpr int kMaxReportChain = 64;

// Calls `report` with `args`; `depth` counts the reports under way, each
// made from inside the one before.
template <typename D, typename... A>
void Report(int& depth, const D& report, const A&... args) {
  if (!report) return;
  if (depth >= kMaxReportChain)
    throw Engine::ArgumentError("a watcher's report changed its control again " + std::to_string(kMaxReportChain) +
                                " times in a row");
  ++depth;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{depth};
  report(args...);
}

}  // namespace detail

// Base of the two-way watchers of control T, whose change event is `Changed`.
template <typename T, typename V, auto Changed>
class TwoWayWatcher : public ComponentWatcher<T>, public INotifyValueChanged, public INotifyViewChanged {
 public:
  static void Describe(Engine::Class<TwoWayWatcher, ComponentWatcher<T>>& type) {
    type.Name("Fenwrit.MVVM.Watcher", "TwoWayWatcher<" + Engine::TypeOf<T>().name + ">");
    type.Hidden();
    type.template Field<&TwoWayWatcher::OnViewChanged>("OnViewChanged", Engine::kScripted);
  }
  Engine::Delegate<void(V)> OnViewChanged;

 protected:
  void Awake() override {
    if (T* control = this->ControlToListen())
      this->Listen((control->*Changed).Add([this](V v) { detail::Report(reporting_, OnViewChanged, v); }));
  }

 private:
  int reporting_ = 0;
};

// Base of the event watchers that report every change of control T.
template <typename T, typename V, auto Changed>
class ChangeActionWatcher : public ComponentWatcher<T>, public INotifyUIAction {
 public:
  static void Describe(Engine::Class<ChangeActionWatcher, ComponentWatcher<T>>& type) {
    type.Name("Fenwrit.MVVM.Watcher", "ChangeActionWatcher<" + Engine::TypeOf<T>().name + ">");
    type.Hidden();
    type.template Field<&ChangeActionWatcher::Callback>("Callback", Engine::kScripted);
  }
  Engine::Delegate<void(V)> Callback;

 protected:
  void Awake() override {
    if (T* control = this->ControlToListen())
      this->Listen((control->*Changed).Add([this](V v) { detail::Report(reporting_, Callback, v); }));
  }

 private:
  int reporting_ = 0;
};

// ---- two-way

class DropdownValueWatcher : public TwoWayWatcher<Engine::UI::Dropdown, int, &Engine::UI::Dropdown::onValueChanged> {
 public:
  static void Describe(Engine::Class<DropdownValueWatcher, TwoWayWatcher>& type);
  void OnValueChanged(int64_t index);
};

class HpSliderValueWatcher : public TwoWayWatcher<Engine::UI::HpSlider, float, &Engine::UI::HpSlider::onValueChanged> {
 public:
  static void Describe(Engine::Class<HpSliderValueWatcher, TwoWayWatcher>& type);
  void OnValueChanged(double value);
};

class InputFieldValueWatcher
    : public TwoWayWatcher<Engine::UI::InputField, std::string, &Engine::UI::InputField::onValueChanged> {
 public:
  static void Describe(Engine::Class<InputFieldValueWatcher, TwoWayWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& text);
};

class SDFInputFieldValueWatcher
    : public TwoWayWatcher<Engine::UI::SdfInputField, std::string, &Engine::UI::SdfInputField::onValueChanged> {
 public:
  static void Describe(Engine::Class<SDFInputFieldValueWatcher, TwoWayWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& text);
};

// Sets the slider through its notifying setter: a value that changes the
// slider (after its clamping) is reported, the value it has is not.
class SliderValueWatcher : public TwoWayWatcher<Engine::UI::Slider, float, &Engine::UI::Slider::onValueChanged> {
 public:
  static void Describe(Engine::Class<SliderValueWatcher, TwoWayWatcher>& type);
  void OnValueChanged(double value);
};

class ToggleValueWatcher : public TwoWayWatcher<Engine::UI::Toggle, bool, &Engine::UI::Toggle::onValueChanged> {
 public:
  static void Describe(Engine::Class<ToggleValueWatcher, TwoWayWatcher>& type);
  void OnValueChanged(bool on);
};

// ---- events

class DropdownActionWatcher
    : public ChangeActionWatcher<Engine::UI::Dropdown, int, &Engine::UI::Dropdown::onValueChanged> {
 public:
  static void Describe(Engine::Class<DropdownActionWatcher, ChangeActionWatcher>& type);
};

class HpSliderActionWatcher
    : public ChangeActionWatcher<Engine::UI::HpSlider, float, &Engine::UI::HpSlider::onValueChanged> {
 public:
  static void Describe(Engine::Class<HpSliderActionWatcher, ChangeActionWatcher>& type);
};

class SliderActionWatcher : public ChangeActionWatcher<Engine::UI::Slider, float, &Engine::UI::Slider::onValueChanged> {
 public:
  static void Describe(Engine::Class<SliderActionWatcher, ChangeActionWatcher>& type);
};

class ToggleActionWatcher : public ChangeActionWatcher<Engine::UI::Toggle, bool, &Engine::UI::Toggle::onValueChanged> {
 public:
  static void Describe(Engine::Class<ToggleActionWatcher, ChangeActionWatcher>& type);
};

// Reports the normalised scroll position on every scroll.
class ScrollRectActionWatcher
    : public ChangeActionWatcher<Engine::UI::ScrollRect, Engine::Vector2, &Engine::UI::ScrollRect::onValueChanged> {
 public:
  static void Describe(Engine::Class<ScrollRectActionWatcher, ChangeActionWatcher>& type);
};

// ---- values of a control's range, options and scrolling

// Replaces the options by the strings of a list; the shown caption stays.
class DropdownOptionsWatcher : public ComponentWatcher<Engine::UI::Dropdown>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<DropdownOptionsWatcher, ComponentWatcher>& type);
  void OnValueChanged(const Engine::Ref<Engine::ScriptTable>& options);
};

// Stops the slider's tweens (completing them with `killComplete`), then sets
// the value, or tweens to it with `openTween`.
class ProgressBarValueWatcher : public ComponentWatcher<Engine::UI::Slider>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ProgressBarValueWatcher, ComponentWatcher>& type);
  void OnValueChanged(double value);
  bool openTween = false;
  float duration = 0.5f;
  Engine::Ease easeType = Engine::Ease::Linear;
  bool killComplete = false;
  Engine::UpdateType updateType = Engine::UpdateType::Normal;
  bool ignoreEngineTimeScale = false;
};

// Sets the maximum, then raises `onValueChanged`.
class SliderMaxValueWatcher : public ComponentWatcher<Engine::UI::Slider>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<SliderMaxValueWatcher, ComponentWatcher>& type);
  void OnValueChanged(double maximum);
  Engine::Event<> onValueChanged;
};

// 0 no scrolling, 1 horizontal, 2 vertical, 3 both; anything else changes nothing.
class ScrollRectAxisWatcher : public ComponentWatcher<Engine::UI::ScrollRect>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ScrollRectAxisWatcher, ComponentWatcher>& type);
  void OnValueChanged(int64_t axes);
};

}  // namespace Fenwrit::MVVM::Watcher

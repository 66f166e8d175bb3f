/*
 * Carries values from scripts into UI controls. A new value arrives at a watcher's
 * `OnValueChanged`, is converted to what the control takes, and is written to the object that
 * `Control()` returns. Most of the classes are that one step; the option list, the progress bar
 * and the scroll axes add rules of their own. The `Describe` methods make the handlers and the
 * tween settings known to reflection.
 */
#include "runtime/mvvm/control_watchers.h"

#include "engine/reflect/value.h"
#include "engine/tween/shortcuts.h"
#include "runtime/mvvm/watcher_input.h"

namespace Fenwrit::MVVM::Watcher {

void DropdownValueWatcher::Describe(Engine::Class<DropdownValueWatcher, TwoWayWatcher>& type) {
  type.Method<&DropdownValueWatcher::OnValueChanged>("OnValueChanged");
}
// Script integers arrive with 64 bits and pass through `ScriptInt` before they reach the control.
void DropdownValueWatcher::OnValueChanged(int64_t index) { Control().SetValue(ScriptInt(index)); }

void HpSliderValueWatcher::Describe(Engine::Class<HpSliderValueWatcher, TwoWayWatcher>& type) {
  type.Method<&HpSliderValueWatcher::OnValueChanged>("OnValueChanged");
}
// The script number is a double; `ScriptFloat` makes it the float that the slider works with.
void HpSliderValueWatcher::OnValueChanged(double value) { Control().SetValue(ScriptFloat(value)); }

void InputFieldValueWatcher::Describe(Engine::Class<InputFieldValueWatcher, TwoWayWatcher>& type) {
  ValueInputs<&InputFieldValueWatcher::OnValueChanged>::Describe(type);
}
// An absent text is written as an empty one, so the field is cleared rather than left with its old
// content.
void InputFieldValueWatcher::OnValueChanged(const std::optional<std::string>& text) {
  Control().SetText(text.value_or(std::string()));
}

void SDFInputFieldValueWatcher::Describe(Engine::Class<SDFInputFieldValueWatcher, TwoWayWatcher>& type) {
  ValueInputs<&SDFInputFieldValueWatcher::OnValueChanged>::Describe(type);
}
// Treats an absent text as `InputFieldValueWatcher` does; change the two together.
void SDFInputFieldValueWatcher::OnValueChanged(const std::optional<std::string>& text) {
  Control().SetText(text.value_or(std::string()));
}

void SliderValueWatcher::Describe(Engine::Class<SliderValueWatcher, TwoWayWatcher>& type) {
  type.Method<&SliderValueWatcher::OnValueChanged>("OnValueChanged");
}
void SliderValueWatcher::OnValueChanged(double value) { Control().SetValue(ScriptFloat(value)); }

void ToggleValueWatcher::Describe(Engine::Class<ToggleValueWatcher, TwoWayWatcher>& type) {
  ValueInputs<&ToggleValueWatcher::OnValueChanged>::Describe(type);
}
void ToggleValueWatcher::OnValueChanged(bool on) { Control().SetIsOn(on); }

// This watcher and the four after it describe no members of their own, hence the empty bodies.
void DropdownActionWatcher::Describe(Engine::Class<DropdownActionWatcher, ChangeActionWatcher>&) {}
void HpSliderActionWatcher::Describe(Engine::Class<HpSliderActionWatcher, ChangeActionWatcher>&) {}
void SliderActionWatcher::Describe(Engine::Class<SliderActionWatcher, ChangeActionWatcher>&) {}
void ToggleActionWatcher::Describe(Engine::Class<ToggleActionWatcher, ChangeActionWatcher>&) {}
void ScrollRectActionWatcher::Describe(Engine::Class<ScrollRectActionWatcher, ChangeActionWatcher>&) {}

void DropdownOptionsWatcher::Describe(Engine::Class<DropdownOptionsWatcher, ComponentWatcher>& type) {
  ValueInputs<&DropdownOptionsWatcher::OnValueChanged>::Describe(type);
}
// Replaces the whole list, never merging. A null table is turned into a default `Value` first, so
// `FromTable` is called only with a real one.
void DropdownOptionsWatcher::OnValueChanged(const Engine::Ref<Engine::ScriptTable>& options) {
  Engine::UI::Dropdown& dropdown = Control();
  // Read first: a list that is not all strings leaves the options as they were.
  const auto captions =
      Engine::Convert<std::vector<std::string>>::From(options ? Engine::Value::FromTable(options) : Engine::Value());
  dropdown.ClearOptions();
  dropdown.options = captions;
}

// The tween settings are registered as fields beside the handler, so their names here are part of
// what reflection users depend on.
void ProgressBarValueWatcher::Describe(Engine::Class<ProgressBarValueWatcher, ComponentWatcher>& type) {
  type.Method<&ProgressBarValueWatcher::OnValueChanged>("OnValueChanged");
  type.Field<&ProgressBarValueWatcher::openTween>("openTween");
  type.Field<&ProgressBarValueWatcher::duration>("duration");
  type.Field<&ProgressBarValueWatcher::easeType>("easeType");
  type.Field<&ProgressBarValueWatcher::killComplete>("killComplete");
  type.Field<&ProgressBarValueWatcher::updateType>("updateType");
  type.Field<&ProgressBarValueWatcher::ignoreEngineTimeScale>("ignoreEngineTimeScale");
}
// Either jumps to the value or starts a tween towards it, depending on `openTween`. The other
// settings are read at each call, so a change to them takes effect with the next value.
void ProgressBarValueWatcher::OnValueChanged(double value) {
  const float to = ScriptFloat(value);
  Engine::UI::Slider& slider = Control();
  // Has to come before both branches: a tween still running would go on writing its old target
  // over the new value. If 30 arrives while the bar is moving to 80, the tween to 80 is killed and
  // one to 30 takes its place. Tweens are found by the slider's address, the same target that
  // `DOValue` is given below.
  Engine::Tweens::Kill(&slider, killComplete);
  // Without tweening, `duration`, `easeType` and `updateType` play no part.
  if (!openTween) {
    slider.SetValue(to);
    return;
  }
  Engine::Ref<Engine::Tween> tween = Engine::Shortcuts::DOValue(&slider, to, duration);
  tween->SetEase(static_cast<int>(easeType));
  tween->SetUpdate(static_cast<int>(updateType), ignoreEngineTimeScale);
}

void SliderMaxValueWatcher::Describe(Engine::Class<SliderMaxValueWatcher, ComponentWatcher>& type) {
  type.Method<&SliderMaxValueWatcher::OnValueChanged>("OnValueChanged");
  type.Event<&SliderMaxValueWatcher::onValueChanged>("onValueChanged");
}
// The event follows the write, so its handlers already find the new maximum on the slider. There
// is no comparison with the old one, so an equal value raises it too.
void SliderMaxValueWatcher::OnValueChanged(double maximum) {
  Control().SetMaxValue(ScriptFloat(maximum));
  onValueChanged.Raise();
}

void ScrollRectAxisWatcher::Describe(Engine::Class<ScrollRectAxisWatcher, ComponentWatcher>& type) {
  type.Method<&ScrollRectAxisWatcher::OnValueChanged>("OnValueChanged");
}
// The number is a pair of bits, 1 for horizontal and 2 for vertical: 0 locks both axes, 2 allows
// only vertical scrolling, 3 allows both.
void ScrollRectAxisWatcher::OnValueChanged(int64_t axes) {
  const int value = ScriptInt(axes);
  Engine::UI::ScrollRect& scroll = Control();
  // A number outside 0 to 3 leaves both axes as they were; without this test 4 would pass as 0 and
  // lock them.
  if (value < 0 || value > 3) return;
  scroll.horizontal = (value & 1) != 0;
  scroll.vertical = (value & 2) != 0;
}

}  // namespace Fenwrit::MVVM::Watcher

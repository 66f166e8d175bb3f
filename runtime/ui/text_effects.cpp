#include "runtime/ui/text_effects.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "runtime/boot/localization.h"

namespace Drask {

namespace {

// The nearest whole number (halves to the even one) in the general number format.
std::string Whole(float v) {
  const double rounded = std::nearbyint(static_cast<double>(v));
  return fmt::format("{}", rounded == 0 ? 0.0 : rounded);
}

}  // namespace

void SliderTextValue::Describe(Engine::Class<SliderTextValue, Engine::Component>& type) {
  type.Name("Drask", "SliderTextValue");
  type.Hidden();
  type.Field<&SliderTextValue::titleObject>("titleObject");
  type.Field<&SliderTextValue::titleType>("titleType");
  type.Field<&SliderTextValue::showMax>("showMax");
  type.Field<&SliderTextValue::localize>("localize");
  type.Field<&SliderTextValue::maxReplace>("maxReplace");
  type.Method<&SliderTextValue::SetValue>("SetValue");
  type.Method<&SliderTextValue::SetCurrentValue>("SetValue");
  type.Property<&SliderTextValue::Target>("Target");
}

Engine::UI::Slider* SliderTextValue::Target() {
  if (!slider_) slider_ = static_cast<Engine::UI::Slider*>(GetComponent(&Engine::TypeOf<Engine::UI::Slider>()));
  return slider_.Get();
}

void SliderTextValue::OnEnable() {
  Engine::UI::Slider* slider = Target();
  if (!slider) return;
  SetValue(slider->value());
  Engine::Handle<SliderTextValue> self(this);
  listening_ = slider->onValueChanged.Add([self](float v) {
    if (SliderTextValue* label = self.Get()) label->SetValue(v);
  });
}

void SliderTextValue::SetCurrentValue() {
  if (Engine::UI::Slider* slider = Target()) SetValue(slider->value());
}

void SliderTextValue::SetValue(float v) {
  Engine::UI::Text* title = titleObject.Get();
  if (!title) return;
  Engine::UI::Slider* slider = Target();
  const float max = slider ? slider->maxValue() : 0;
  std::string label;
  switch (static_cast<ProgressTitleType>(titleType)) {
    case ProgressTitleType::Percent: {
      const float share = max != 0 ? std::clamp(v / max, 0.0f, 1.0f) : 0.0f;  // an empty bar is 0%
      label = fmt::format("{}%", static_cast<int>(std::floor(share * 100)));
      break;
    }
    case ProgressTitleType::ValueAndMax:
      label = Whole(v) + "/" + Whole(max);
      break;
    case ProgressTitleType::Value:
      label = Whole(v);
      break;
    case ProgressTitleType::Max:
      label = Whole(max);
      break;
  }
  title->SetText(label);
  if (!showMax || v != max) return;
  if (!localize) {
    title->SetText(maxReplace);
    return;
  }
  if (!localisedWord_) localisedWord_ = Fenwrit::Locale::Localization::Get(maxReplace);
  title->SetText(localisedWord_.value_or(""));
}

}  // namespace Drask

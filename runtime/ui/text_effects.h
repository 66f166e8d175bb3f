#pragma once
// Text components of the UI. `SliderTextValue` writes its slider's value as a
// label (a percentage, value and maximum, the value or the maximum, or a word
// when full) whenever the value changes.

#include <optional>
#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"

namespace Drask {

class SliderTextValue : public Engine::Component {
 public:
  enum class ProgressTitleType { Percent = 0, ValueAndMax = 1, Value = 2, Max = 3 };
  static void Describe(Engine::Class<SliderTextValue, Engine::Component>& type);

  void SetValue(float v);
  void SetCurrentValue();
  Engine::UI::Slider* Target();

  Engine::Handle<Engine::UI::Text> titleObject;
  int titleType = static_cast<int>(ProgressTitleType::ValueAndMax);
  bool showMax = true;
  bool localize = false;
  std::string maxReplace = "max";

 protected:
  void OnEnable() override;
  void OnDisable() override { listening_.Disconnect(); }

 private:
  std::optional<std::string> localisedWord_;
  Engine::Handle<Engine::UI::Slider> slider_;
  Engine::ScopedConnection listening_;
};

}  // namespace Drask

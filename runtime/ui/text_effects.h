#pragma once
// Text components of the UI. `SliderTextValue` writes its slider's value as a
// label (a percentage, value and maximum, the value or the maximum, or a word
// when full) whenever the value changes. `TextRainbow` colours a text's
// glyphs one gradient key each, from a fixed or random key, or cycling.

#include <optional>
#include <string>

#include "engine/base/event.h"
#include "engine/graphics/gradient.h"
#include "engine/scene/component.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Drask {

class SliderTextValue : public Engine::Component {
 public:
  enum class ProgressTitleType { Percent = 0, ValueAndMax = 1, Value = 2, Max = 3 };
  static void Describe(Engine::Class<SliderTextValue, Engine::Component>& type);

  void SetValue(float v);
  void SetCurrentValue();
  Engine::UI::Slider* Target();
  // The editor's check of the settings: without `titleObject` it logs why and
  // fails; outside the editor it answers true.
  bool CheckSettings();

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

enum class VerticesColorType { None = 0, Random = 1, Loop = 2 };

}  // namespace Drask

template <>
struct Engine::Describer<Drask::VerticesColorType> {
  static void Describe(Engine::Class<Drask::VerticesColorType>& type);
};

namespace Drask {

class TextRainbow : public Engine::UI::BaseMeshEffect {
 public:
  static void Describe(Engine::Class<TextRainbow, Engine::UI::BaseMeshEffect>& type);

  bool OpenRainbow() const { return open_; }
  void SetOpenRainbow(bool open);
  int ColorType() const { return colorType_; }
  void SetColorType(int type);
  float ScrollSpeed() const { return scrollSpeed_; }
  void SetScrollSpeed(float speed) { scrollSpeed_ = speed; }
  // The target's text; an empty one switches the effect off until the next text.
  std::string Text() const;
  void SetText(const std::string& text);
  int ColorCount() const { return gradient ? static_cast<int>(gradient->colorKeys.size()) : 0; }
  int startIndex() const { return startIndex_; }

  // Glyph g (its four vertices) takes the colour of key (start + g) modulo the key count.
  void ModifyMesh(Engine::UI::VertexHelper& vh) override;

  Engine::Handle<Engine::UI::TextGraphic> target;  // the text of the own object when unset
  Engine::Ref<Engine::Gradient> gradient = Engine::New<Engine::Gradient>();
  bool unScaledTime = false;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ChooseStart();
  void MarkTextDirty();

  float scrollSpeed_ = 3;
  bool open_ = false;
  int colorType_ = static_cast<int>(VerticesColorType::None);
  int startIndex_ = 0;
  float accumulator_ = 0;
  bool active_ = false;
};

}  // namespace Drask

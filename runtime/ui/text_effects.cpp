/*
 * Writes a slider's value into a text label and colours the glyphs of a text from a gradient. The
 * label component refreshes itself on enabling, then follows the slider's change event until it is
 * disabled. The rainbow keeps a start key and an active flag; its setters and its frame update
 * change them and mark the text dirty, and the mesh step then reads them to recolour the vertices.
 */
#include "runtime/ui/text_effects.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/random.h"
#include "engine/scene/scene_object.h"
#include "runtime/boot/localization.h"
#include "runtime/core/engine_extend.h"

namespace Drask {

namespace {

// The nearest whole number (halves to the even one) in the general number format.
std::string Whole(float v) {
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  const double rounded = std::nearbyint(static_cast<double>(v));
  // A small negative such as -0.3 rounds to negative zero, which would print with a minus sign;
  // the test swaps in plain zero.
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
  // Scripts see both methods as SetValue: with a number it shows that number, without one it shows
  // the slider's present value.
  type.Method<&SliderTextValue::SetCurrentValue>("SetValue");
  type.Property<&SliderTextValue::Target>("Target");
}

// Looks the slider up on first use and keeps it; while the handle is empty, every call searches
// again.
Engine::UI::Slider* SliderTextValue::Target() {
  if (!slider_) slider_ = static_cast<Engine::UI::Slider*>(GetComponent(&Engine::TypeOf<Engine::UI::Slider>()));
  return slider_.Get();
}

// Shows the present value before listening, since the event reports later changes alone. Without a
// slider nothing is connected, and the label changes when SetValue is called.
void SliderTextValue::OnEnable() {
  Engine::UI::Slider* slider = Target();
  if (!slider) return;
  SetValue(slider->value());
  // The handler goes through a handle, so a call that arrives after the component is gone does
  // nothing.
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
  // A titleType outside the four values matches no case and leaves the label empty.
  switch (static_cast<ProgressTitleType>(titleType)) {
    case ProgressTitleType::Percent: {
      const float share = max != 0 ? std::clamp(v / max, 0.0f, 1.0f) : 0.0f;  // an empty bar is 0%
      // Rounded down, so 199 of 200 shows 99% and 100% appears when the bar is full.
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
  // The word for a full bar replaces the label just written, whatever the title type, and needs
  // the value to equal the maximum exactly.
  if (!showMax || v != max) return;
  if (!localize) {
    title->SetText(maxReplace);
    return;
  }
  // Looked up the first time the bar is full and then reused; a result that is still empty shows
  // as an empty label.
  if (!localisedWord_) localisedWord_ = Fenwrit::Locale::Localization::Get(maxReplace);
  title->SetText(localisedWord_.value_or(""));
}

bool SliderTextValue::CheckSettings() {
  if (!Engine::Application::Current().device().IsEditor() || titleObject) return true;
  Engine::Log::Error("【SliderTextValue】variable titleObject is null.\nPath:" +
                     EngineExtend::GetFullPath(transform()));
  return false;
}

// ---- TextRainbow

void TextRainbow::Describe(Engine::Class<TextRainbow, Engine::UI::BaseMeshEffect>& type) {
  type.Name("Drask", "TextRainbow");
  type.Hidden();  // scripts reach it through its watchers
  type.Field<&TextRainbow::target>("target");
  type.Field<&TextRainbow::gradient>("gradient");
  type.Field<&TextRainbow::unScaledTime>("unScaledTime");
  type.Property<&TextRainbow::OpenRainbow, &TextRainbow::SetOpenRainbow>("OpenRainbow");
  type.Property<&TextRainbow::ColorType, &TextRainbow::SetColorType>("ColorType");
  type.Property<&TextRainbow::ScrollSpeed, &TextRainbow::SetScrollSpeed>("ScrollSpeed");
  type.Property<&TextRainbow::Text, &TextRainbow::SetText>("Text");
  type.Property<&TextRainbow::ColorCount>("ColorCount");
  // As content stores them: the switches themselves, not their setters, so
  // an effect open in the scene shows once a text or the switch is set.
  type.Field<&TextRainbow::open_>("open", Engine::kStored);
  type.Field<&TextRainbow::colorType_>("colorType", Engine::kStored);
  type.Field<&TextRainbow::scrollSpeed_>("scrollSpeed", Engine::kStored);
}

void TextRainbow::Awake() {
  startIndex_ = 0;
  // A target set in the content wins over the text on the same object.
  if (!target) target = Engine::Handle<Engine::UI::TextGraphic>(sceneObject()->GetComponent<Engine::UI::TextGraphic>());
}

// Picks the key for the first glyph. The Random type draws one, provided the gradient has keys;
// the other types begin at key 0.
void TextRainbow::ChooseStart() {
  startIndex_ = colorType_ == static_cast<int>(VerticesColorType::Random) && ColorCount() > 0
                    ? Engine::Random::RangeInt(0, ColorCount())
                    : 0;
}

void TextRainbow::MarkTextDirty() {
  if (target) target->SetVerticesDirty();
}

void TextRainbow::SetOpenRainbow(bool open) {
  // An unchanged value returns early, so repeating it does not draw a new random start.
  if (open == open_) return;
  open_ = open;
  ChooseStart();
  active_ = open_ && target && !target->text().empty();
  // Needed in both directions: closing the effect must rebuild the mesh to take the colours away.
  MarkTextDirty();
}

void TextRainbow::SetColorType(int type) {
  if (type == colorType_) return;
  colorType_ = type;
  ChooseStart();
  if (open_) MarkTextDirty();
}

std::string TextRainbow::Text() const { return target ? target->text() : std::string(); }

void TextRainbow::SetText(const std::string& text) {
  if (!target) throw Engine::MissingObjectError("TextRainbow.Text: the target text is none");
  const bool wasActive = active_;
  // Set before the text changes, so a mesh rebuild caused by SetText already sees the right state.
  active_ = !text.empty() && open_;
  target->SetText(text);
  if (active_ != wasActive) MarkTextDirty();  // the same text again still shows or hides the colours
}

void TextRainbow::ModifyMesh(Engine::UI::VertexHelper& vh) {
  const int keys = ColorCount();
  // The test for keys also protects the modulo below from a division by zero.
  if (!active_ || keys == 0 || !IsActiveAndEnabled() || vh.currentIndexCount() == 0) return;
  for (int i = 0; i < vh.currentVertCount(); ++i) {
    // Four vertices share a glyph, so i / 4 is the glyph's number. With 3 keys and start 1,
    // vertices 0 to 3 take key 1, 4 to 7 key 2 and 8 to 11 key 0 again.
    const Engine::GradientColorKey* key = gradient->colorKeys[(startIndex_ + i / 4) % keys].Get();
    Engine::UIVertex v = vh.GetVertex(i);
    // The colour is read from the gradient at the key's time; an empty key entry uses time 0.
    v.color = Engine::UI::ToVertexColor(gradient->Evaluate(key ? key->time : 0));
    vh.SetVertex(i, v);
  }
}

// Moves the start key in the Loop type, scrollSpeed_ times a second: at speed 3, about every third
// of a second.
void TextRainbow::Update() {
  if (colorType_ != static_cast<int>(VerticesColorType::Loop) || !open_ || !active_) return;
  const Engine::Clock& clock = Engine::Application::Current().clock();
  accumulator_ += static_cast<float>(unScaledTime ? clock.unscaledDeltaTime : clock.deltaTime) * scrollSpeed_;
  if (accumulator_ < 1) return;
  // Subtracting 1 instead of clearing carries the remainder over, so 1.2 leaves 0.2. One step at
  // most is taken per frame.
  accumulator_ -= 1;
  ++startIndex_;
  MarkTextDirty();
  // The wrap may follow the dirty mark because ModifyMesh takes the index modulo the key count,
  // which gives the same colours either way.
  if (startIndex_ >= ColorCount()) startIndex_ = 0;
}

}  // namespace Drask

void Engine::Describer<Drask::VerticesColorType>::Describe(Engine::Class<Drask::VerticesColorType>& type) {
  type.Name("Drask", "VerticesColorType");
  type.Enum("None", Drask::VerticesColorType::None);
  type.Enum("Random", Drask::VerticesColorType::Random);
  type.Enum("Loop", Drask::VerticesColorType::Loop);
}

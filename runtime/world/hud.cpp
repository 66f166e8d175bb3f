/*
 * Drives the combat number and the life bar from plain values that scripts pass in. HUDCombatText
 * sends its calls to one of two text components, chosen by `textType`, and its tween reads and
 * writes the number through the same text() and SetText(). HUDLifebar turns a fraction into the x
 * scale and colour of a sprite, with one Fill shared by health and shield.
 */
#include "runtime/world/hud.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "engine/scene/transform.h"

namespace {

// The text as a number, 0 unless all of it (less surrounding blanks) is one.
float ParseShown(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const float v = std::strtof(begin, &end);
  // Nothing was consumed, as with an empty text or a word.
  if (end == begin) return 0;
  while (*end == ' ' || *end == '\t') ++end;
  // "12 " gives 12, while "12/30" gives 0 because of the rest. strtof also reads "inf" and "nan",
  // which the finite test turns into 0.
  return *end == '\0' && std::isfinite(v) ? v : 0;
}

// A fraction for a fill: NaN counts as empty.
float Fraction(float v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void Engine::Describer<TextMeshType>::Describe(Engine::Class<TextMeshType>& type) {
  type.Name("", "TextMeshType");
  type.Enum("TextMeshPro", TextMeshType::TextMeshPro);
  type.Enum("TextMesh", TextMeshType::TextMesh);
}

void HUDCombatText::Describe(Engine::Class<HUDCombatText, Engine::Component>& type) {
  type.Name("", "HUDCombatText");
  type.Field<&HUDCombatText::textType>("textType");
  type.Field<&HUDCombatText::textMesh>("textMesh");
  type.Field<&HUDCombatText::textMeshRenderer>("textMeshRenderer");
  type.Field<&HUDCombatText::textMeshPro>("textMeshPro");
  type.Field<&HUDCombatText::fontSize>("fontSize");
  type.Property<&HUDCombatText::text, &HUDCombatText::SetText>("text");
  type.Method<&HUDCombatText::SetOrderInLayer>("SetOrderInLayer");
  type.Method<&HUDCombatText::TweenText>("TweenText");
}

// Any `textType` other than TextMesh counts as the signed-distance-field text, here and in the
// setters. A missing component reads as an empty text.
std::string HUDCombatText::text() const {
  if (textType == static_cast<int>(TextMeshType::TextMesh)) return textMesh ? textMesh->text : std::string();
  return textMeshPro ? textMeshPro->text : std::string();
}

void HUDCombatText::SetText(const std::string& value) {
  if (textType == static_cast<int>(TextMeshType::TextMesh)) {
    // An equal text is not assigned again; a running count often yields the same floor for several
    // steps.
    if (Engine::TextMesh* t = textMesh.Get(); t && t->text != value) t->text = value;
  } else if (Engine::SdfText3D* t = textMeshPro.Get(); t && t->text != value) {
    t->text = value;
  }
}

void HUDCombatText::SetOrderInLayer(int value) {
  if (textType == static_cast<int>(TextMeshType::TextMesh)) {
    // The mesh text is sorted through its separate renderer, so both handles must be set; the
    // other kind carries the order itself.
    if (textMesh && textMeshRenderer) textMeshRenderer->sortingOrder = value;
  } else if (textMeshPro) {
    textMeshPro->sortingOrder = value;
  }
}

Engine::Ref<Engine::Tween> HUDCombatText::TweenText(float endValue, float duration, bool ignoreEngineTimeScale,
                                                    int easeType) {
  // The tween can outlive this component, so its callbacks hold a handle and test it at each call
  // instead of keeping `this`.
  Engine::Handle<HUDCombatText> self(this);
  Engine::Ref<Engine::Tweener> t = Engine::New<Engine::Tweener>(
      1,
      [self] {
        HUDCombatText* c = self.Get();
        return Engine::Tweener::Values{c ? ParseShown(c->text()) : 0.0f, 0, 0, 0};
      },
      [self](const Engine::Tweener::Values& v) {
        HUDCombatText* c = self.Get();
        // The floor is shown without decimals: 9.99 gives 9 and -0.5 gives -1. The finite test
        // comes first because converting NaN or infinity to an integer is undefined.
        if (c && std::isfinite(v[0])) c->SetText(fmt::format("{}", static_cast<long long>(std::floor(v[0]))));
      },
      Engine::Tweener::Values{endValue, 0, 0, 0}, duration);
  t->SetEase(easeType);
  t->SetIgnoreTimeScale(ignoreEngineTimeScale);
  t->SetTarget(this);
  Engine::Tweens::Add(t.Get());
  return t;
}

void Engine::Describer<StructData>::Describe(Engine::Class<StructData>& type) {
  type.Name("", "StructData");
  // Scene files and scripts write one as five numbers: the threshold, then the colour.
  type.Info().structFromList = [](std::span<const Engine::Value> n, void* out) {
    // Numbers left out take a default, 0 for the threshold and 1 for a colour channel: the list
    // 0.5, 1, 0 gives threshold 0.5 and colour (1, 0, 1, 1).
    auto get = [&](size_t i, float otherwise) {
      return i < n.size() ? static_cast<float>(n[i].AsNumber()) : otherwise;
    };
    *static_cast<StructData*>(out) = StructData{get(0, 0), Engine::Color{get(1, 1), get(2, 1), get(3, 1), get(4, 1)}};
  };
  type.Field<&StructData::Value>("Value");
  type.Field<&StructData::Color>("Color");
}

void HUDLifebar::Describe(Engine::Class<HUDLifebar, Engine::Component>& type) {
  type.Name("", "HUDLifebar");
  type.Field<&HUDLifebar::hp>("hp", Engine::kStored);
  type.Field<&HUDLifebar::shield>("shield", Engine::kStored);
  type.Field<&HUDLifebar::scaleDef>("scaleDef", Engine::kStored);
  type.Field<&HUDLifebar::posOffset>("posOffset");
  type.Field<&HUDLifebar::colorValue>("colorValue");
  type.Method<&HUDLifebar::SetParent>("SetParent");
  type.Method<&HUDLifebar::OnHealthChanged>("OnHealthChanged");
  type.Method<&HUDLifebar::OnShieldChanged>("OnShieldChanged");
}

void HUDLifebar::SetParent(Engine::Transform* parent, bool worldPositionStays) {
  transform()->SetParent(parent, worldPositionStays);
  // Set after the parenting, so the position that `worldPositionStays` would leave is overwritten.
  transform()->SetPosition(posOffset);
}

void HUDLifebar::Fill(Engine::SpriteRenderer* fill, float fraction) const {
  if (!fill) return;
  const float p = Fraction(fraction);
  Engine::Transform* t = fill->transform();
  Engine::Vector3 scale = t->localScale();
  // With `scaleDef.x` 2, a fraction of 0.25 gives an x scale of 0.5; y and z keep their values.
  scale.x = p * scaleDef.x;
  t->SetLocalScale(scale);
  // There is no early exit, so list the thresholds in ascending order: with 0, 0.3 and 0.6, a
  // fraction of 0.5 matches the first two and takes the colour of 0.3. If none matches, the sprite
  // keeps its last colour.
  for (const StructData& entry : colorValue)
    if (p >= entry.Value) fill->color = entry.Color;
}

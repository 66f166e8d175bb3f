#pragma once
// Heads-up pieces over the world, driven by scripts: the floating combat
// number (`HUDCombatText`, shown by the signed-distance-field text or by the
// engine's 3D text mesh), the world-space life bar (`HUDLifebar`, health and
// shield sprites scaled along x and coloured by thresholds).

#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/renderers.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "engine/tween/tween.h"

enum class TextMeshType { TextMeshPro = 0, TextMesh = 1 };

template <>
struct Engine::Describer<TextMeshType> {
  static void Describe(Engine::Class<TextMeshType>& type);
};

class HUDCombatText : public Engine::Component {
 public:
  static void Describe(Engine::Class<HUDCombatText, Engine::Component>& type);
  std::string text() const;
  void SetText(const std::string& value);
  void SetOrderInLayer(int value);
  // Counts the shown number from its current value (0 when it is no number)
  // to `endValue`, writing the floor of each step.
  Engine::Ref<Engine::Tween> TweenText(float endValue, float duration, bool ignoreEngineTimeScale, int easeType);

  int textType = static_cast<int>(TextMeshType::TextMeshPro);
  Engine::Handle<Engine::TextMesh> textMesh;
  Engine::Handle<Engine::MeshRenderer> textMeshRenderer;
  Engine::Handle<Engine::SdfText3D> textMeshPro;
  float fontSize = 1;
};

// A colour threshold of a life bar: for a fraction p the last entry whose
// `Value` is at most p gives the colour.
struct StructData {
  float Value = 0;
  Engine::Color Color{1, 1, 1, 1};
};

template <>
struct Engine::IsValueType<StructData> : std::true_type {};
template <>
struct Engine::Describer<StructData> {
  static void Describe(Engine::Class<StructData>& type);
};

class HUDLifebar : public Engine::Component {
 public:
  static void Describe(Engine::Class<HUDLifebar, Engine::Component>& type);
  // Parents the bar, then puts it at the world position `posOffset` itself
  // (not at an offset from the parent): bars are placed that way.
  void SetParent(Engine::Transform* parent, bool worldPositionStays);
  void OnHealthChanged(float healthPercent) { Fill(hp.Get(), healthPercent); }
  void OnShieldChanged(float percent) { Fill(shield.Get(), percent); }

  Engine::Vector3 posOffset{0, 0, 0};
  std::vector<StructData> colorValue;

 private:
  void Fill(Engine::SpriteRenderer* fill, float fraction) const;

  Engine::Handle<Engine::SpriteRenderer> hp;
  Engine::Handle<Engine::SpriteRenderer> shield;
  Engine::Vector2 scaleDef{1, 1};  // full-scale size of a fill; only x is used
};

#pragma once
// A slider for health-like bars: beside the fill that shows the value at
// once, an effect fill follows it with a tween, so a loss stays visible for a
// moment and a gain slides in. A selectable control: pointer-down and drags
// set the value along its axis, moves step it. Scripts drive it through its
// watchers, which set `value` and hear `onValueChanged`.

#include "engine/reflect/class.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Engine::UI {

class HpSlider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler, public IMoveHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  static void Describe(Class<HpSlider, Selectable>& type);

  RectTransform* fillRect() const { return m_FillRect.Get(); }
  void SetFillRect(RectTransform* r);
  RectTransform* effectFillRect() const { return m_EffectFillRect.Get(); }
  void SetEffectFillRect(RectTransform* r);
  RectTransform* handleRect() const { return m_HandleRect.Get(); }
  void SetHandleRect(RectTransform* r);
  int direction() const { return m_Direction; }
  void SetDirectionValue(int d);
  // Stores the direction; with `includeRectLayouts` the control's own layout
  // and its children's turn and mirror to match.
  void SetDirection(int d, bool includeRectLayouts);
  float minValue() const { return m_MinValue; }
  void SetMinValue(float v);
  float maxValue() const { return m_MaxValue; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return m_WholeNumbers; }
  void SetWholeNumbers(bool v);
  float value() const;
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float v);
  float duration() const { return m_Duration; }
  void SetDuration(float d) { m_Duration = d; }
  int easeType() const { return m_EaseType; }
  void SetEaseType(int e) { m_EaseType = e; }
  bool IsSpeedBased() const { return m_IsSpeedBased; }
  void SetIsSpeedBased(bool v) { m_IsSpeedBased = v; }
  Event<float> onValueChanged;

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnMove(int dx, int dy) override;

  Handle<RectTransform> m_FillRect;
  Handle<RectTransform> m_EffectFillRect;
  Handle<RectTransform> m_HandleRect;
  int m_Direction = static_cast<int>(Direction::LeftToRight);
  float m_MinValue = 0;
  float m_MaxValue = 1;
  bool m_WholeNumbers = false;
  float m_Value = 0;
  float m_Duration = 0.5f;
  int m_EaseType;
  bool m_IsSpeedBased = false;

  HpSlider();

 protected:
  void OnEnable() override;

 private:
  int axis() const { return m_Direction < 2 ? 0 : 1; }
  bool reversed() const { return m_Direction == 1 || m_Direction == 3; }
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(PointerEventData& e);
  float StepSize() const;

  Vector2 m_Offset{0, 0};
};

}  // namespace Engine::UI

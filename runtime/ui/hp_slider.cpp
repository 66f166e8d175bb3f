/*
 * Keeps one clamped number and lays out up to three rectangles from it. Presses, drags and moves
 * end in SetValue, whose Set clamps, rounds, stores, redraws and then raises the event.
 * UpdateVisuals turns the value into a position from 0 to 1 and writes it as anchors or as an
 * image's fill amount: the fill and the handle jump there, while the effect fill gets a tween from
 * wherever it stands. Range, rounding and direction feed the same calculation, so their setters
 * redraw too. The grip offset taken at pointer-down holds until the next press.
 */
#include "runtime/ui/hp_slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"

namespace Engine::UI {

namespace {

// The nearest whole number, halves to the even one.
float RoundHalfToEven(float v) { return std::nearbyint(v); }

// The tolerance is a millionth of the larger magnitude, with a tiny floor so that two zeros still
// compare as equal under the strict less-than.
bool Approximately(float a, float b) {
  return std::fabs(b - a) <
         std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::min() * 8);
}

Image* ImageOf(RectTransform* r) {
  return r ? static_cast<Image*>(r->sceneObject()->GetComponent(&TypeOf<Image>())) : nullptr;
}

// Accepts null, so a rectangle without an Image takes the anchor path in UpdateVisuals.
bool Filled(const Image* image) { return image && image->type() == static_cast<int>(ImageType::Filled); }

// Swaps the horizontal and the vertical layout of a rectangle.
void FlipAxes(RectTransform* r) {
  const auto swap = [](Vector2 v) { return Vector2(v.y, v.x); };
  r->SetAnchorMin(swap(r->anchorMin()));
  r->SetAnchorMax(swap(r->anchorMax()));
  r->SetPivot(swap(r->pivot()));
  r->SetSizeDelta(swap(r->sizeDelta()));
  r->SetAnchoredPosition(swap(r->anchoredPosition()));
}

// Mirrors a rectangle's layout along one axis.
void FlipOnAxis(RectTransform* r, int axis) {
  Vector2 amin = r->anchorMin(), amax = r->anchorMax(), pivot = r->pivot(), pos = r->anchoredPosition();
  // Kept because amin is overwritten first. The two ends trade places as they mirror, so the
  // minimum stays below the maximum: 0.2 to 0.5 becomes 0.5 to 0.8.
  const float lo = amin[axis];
  amin[axis] = 1 - amax[axis];
  amax[axis] = 1 - lo;
  pivot[axis] = 1 - pivot[axis];
  pos[axis] = -pos[axis];
  r->SetAnchorMin(amin);
  r->SetAnchorMax(amax);
  r->SetPivot(pivot);
  r->SetAnchoredPosition(pos);
}

}  // namespace

// The header gives m_EaseType no default, so it has to be set here.
HpSlider::HpSlider() : m_EaseType(static_cast<int>(Ease::OutQuad)) {}

void HpSlider::Describe(Class<HpSlider, Selectable>& type) {
  type.Name("Engine.UI", "HpSlider");
  type.Hidden();  // scripts reach it through its watchers
  type.Property<&HpSlider::fillRect, &HpSlider::SetFillRect>("fillRect", kScripted | kStored);
  type.Property<&HpSlider::effectFillRect, &HpSlider::SetEffectFillRect>("effectFillRect", kScripted | kStored);
  type.Property<&HpSlider::handleRect, &HpSlider::SetHandleRect>("handleRect", kScripted | kStored);
  type.Property<&HpSlider::direction, &HpSlider::SetDirectionValue>("direction", kScripted | kStored);
  type.Property<&HpSlider::minValue, &HpSlider::SetMinValue>("minValue", kScripted | kStored);
  type.Property<&HpSlider::maxValue, &HpSlider::SetMaxValue>("maxValue", kScripted | kStored);
  type.Property<&HpSlider::wholeNumbers, &HpSlider::SetWholeNumbers>("wholeNumbers", kScripted | kStored);
  type.Property<&HpSlider::value, &HpSlider::SetValue>("value", kScripted | kStored);
  type.Property<&HpSlider::duration, &HpSlider::SetDuration>("duration", kScripted | kStored);
  type.Property<&HpSlider::easeType, &HpSlider::SetEaseType>("easeType", kScripted | kStored);
  type.Property<&HpSlider::IsSpeedBased, &HpSlider::SetIsSpeedBased>("IsSpeedBased", kScripted | kStored);
  // Carries neither flag: it is computed from the value and the range and holds nothing of its
  // own.
  type.Property<&HpSlider::normalizedValue, &HpSlider::SetNormalizedValue>("normalizedValue");
  type.Method<&HpSlider::SetValueWithoutNotify>("SetValueWithoutNotify");
  type.Method<&HpSlider::SetDirection>("SetDirection");
  type.Event<&HpSlider::onValueChanged>("onValueChanged");
}

void HpSlider::SetFillRect(RectTransform* r) {
  if (r == m_FillRect.Get()) return;
  m_FillRect = r;
  UpdateVisuals();
}
void HpSlider::SetEffectFillRect(RectTransform* r) {
  if (r == m_EffectFillRect.Get()) return;
  m_EffectFillRect = r;
  UpdateVisuals();
}
void HpSlider::SetHandleRect(RectTransform* r) {
  if (r == m_HandleRect.Get()) return;
  m_HandleRect = r;
  UpdateVisuals();
}
void HpSlider::SetDirectionValue(int d) {
  // Holds the number to the four directions, so 7 is stored as 3.
  d = std::clamp(d, 0, 3);
  if (d == m_Direction) return;
  m_Direction = d;
  UpdateVisuals();
}
void HpSlider::SetMinValue(float v) {
  if (v == m_MinValue) return;
  m_MinValue = v;
  // Pulls the value into the new range, with an event if it moves. Set redraws nothing when the
  // value stays, yet its place in the range has changed, so the redraw below is needed: 5 sits at
  // 0.5 in 0 to 10, but at about 0.17 in 4 to 10.
  Set(m_Value, true);
  UpdateVisuals();
}
void HpSlider::SetMaxValue(float v) {
  if (v == m_MaxValue) return;
  m_MaxValue = v;
  Set(m_Value, true);
  UpdateVisuals();
}
void HpSlider::SetWholeNumbers(bool v) {
  if (v == m_WholeNumbers) return;
  m_WholeNumbers = v;
  // Turning rounding on moves a stored 2.6 to 3 and raises the event; turning it off later does
  // not bring the fraction back.
  Set(m_Value, true);
  UpdateVisuals();
}

void HpSlider::SetDirection(int d, bool includeRectLayouts) {
  // Read before the direction changes, since the loop below turns only what differs between old
  // and new.
  const int oldAxis = axis();
  const bool oldReversed = reversed();
  SetDirectionValue(d);
  if (!includeRectLayouts) return;
  RectTransform* own = RectTransform::Of(transform());
  if (!own) return;
  std::vector<RectTransform*> rects{own};
  for (Transform* child : own->Children())
    if (RectTransform* r = RectTransform::Of(child)) rects.push_back(r);
  for (RectTransform* r : rects) {
    // The swap comes first so that the mirror acts on the new axis. Going from left-to-right to
    // top-to-bottom runs both; going to right-to-left runs the mirror alone.
    if (axis() != oldAxis) FlipAxes(r);
    if (reversed() != oldReversed) FlipOnAxis(r, axis());
  }
}

float HpSlider::value() const { return m_WholeNumbers ? RoundHalfToEven(m_Value) : m_Value; }

// An empty range gives 0 instead of a division by zero. A range written backwards works as well:
// with minimum 10 and maximum 0, the value 4 gives -6 / -10 = 0.6.
float HpSlider::normalizedValue() const {
  if (Approximately(m_MinValue, m_MaxValue)) return 0;
  return std::clamp((value() - m_MinValue) / (m_MaxValue - m_MinValue), 0.0f, 1.0f);
}

void HpSlider::SetNormalizedValue(float v) {
  SetValue(m_MinValue + std::clamp(v, 0.0f, 1.0f) * (m_MaxValue - m_MinValue));
}

float HpSlider::StepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }

// The range may run backwards, so its ends are sorted, as std::clamp needs low before high.
// Infinity also falls to m_MinValue. The event comes last, when value and visuals are in place,
// and a handler that sets the same value again ends at the equality test instead of looping.
void HpSlider::Set(float v, bool notify) {
  if (!std::isfinite(v)) v = m_MinValue;  // a value that is not a number shows the minimum
  v = std::clamp(v, std::min(m_MinValue, m_MaxValue), std::max(m_MinValue, m_MaxValue));
  if (m_WholeNumbers) v = RoundHalfToEven(v);
  if (v == m_Value) return;
  m_Value = v;
  UpdateVisuals();
  if (notify) onValueChanged.Raise(v);
}

void HpSlider::OnEnable() {
  Selectable::OnEnable();
  // Brings a stored value that lies outside the range back into it, without an event. The redraw
  // after it covers the case where the value was fine and Set returned early.
  Set(m_Value, false);
  UpdateVisuals();
}

// Anchors are fractions of the parent's rectangle, so a rectangle without a parent is passed over.
// Across the axis the anchors are stretched from 0 to 1. Reversed directions measure from the far
// end: a position of 0.3 fills from anchor 0.7 to 1.
void HpSlider::UpdateVisuals() {
  const float n = normalizedValue();
  const int ax = axis();
  const bool rev = reversed();
  if (RectTransform* effect = m_EffectFillRect.Get(); effect && effect->parentRect()) {
    // Ends the tween of an earlier change, or two tweens would write to the same rectangle.
    // SetTarget below ties the new tween to the rectangle named here.
    Tweens::Kill(effect, false);
    Vector2 amin(0, 0), amax(1, 1);
    Image* image = ImageOf(effect);
    Tweener::Getter get;
    Tweener::Setter set;
    // The lambdas hold handles, not pointers, since the tween can outlive the rectangle or its
    // image; they then read 0 and write nothing.
    Handle<RectTransform> target(effect);
    if (Filled(image)) {
      Handle<Image> img(image);
      get = [img] { return Tweener::Values{img ? img->fillAmount() : 0.0f, 0, 0, 0}; };
      set = [img](const Tweener::Values& v) {
        if (Image* i = img.Get()) i->SetFillAmount(v[0]);
      };
    } else if (rev) {
      // Keeps the moving edge where it stands and resets the other three, so a tween restarted
      // midway goes on from the place it had reached.
      amin[ax] = effect->anchorMin()[ax];
      get = [target, ax] { return Tweener::Values{target ? 1 - target->anchorMin()[ax] : 0.0f, 0, 0, 0}; };
      set = [target, ax](const Tweener::Values& v) {
        RectTransform* r = target.Get();
        if (!r) return;
        Vector2 lo(0, 0);
        lo[ax] = 1 - v[0];
        r->SetAnchorMin(lo);
        r->SetAnchorMax(Vector2(1, 1));
      };
    } else {
      amax[ax] = effect->anchorMax()[ax];
      get = [target, ax] { return Tweener::Values{target ? target->anchorMax()[ax] : 0.0f, 0, 0, 0}; };
      set = [target, ax](const Tweener::Values& v) {
        RectTransform* r = target.Get();
        if (!r) return;
        Vector2 hi(1, 1);
        hi[ax] = v[0];
        r->SetAnchorMin(Vector2(0, 0));
        r->SetAnchorMax(hi);
      };
    }
    Ref<Tweener> t = New<Tweener>(1, std::move(get), std::move(set), Tweener::Values{n, 0, 0, 0}, m_Duration);
    t->SetTarget(effect);
    t->SetEase(m_EaseType);
    if (m_IsSpeedBased) t->SetSpeedBased(true);
    Tweens::Add(t.Get());
    effect->SetAnchorMin(amin);
    effect->SetAnchorMax(amax);
  }
  if (RectTransform* fill = m_FillRect.Get(); fill && fill->parentRect()) {
    Vector2 amin(0, 0), amax(1, 1);
    if (Image* image = ImageOf(fill); Filled(image)) {
      image->SetFillAmount(n);
    } else if (rev) {
      amin[ax] = 1 - n;
    } else {
      amax[ax] = n;
    }
    fill->SetAnchorMin(amin);
    fill->SetAnchorMax(amax);
  }
  if (RectTransform* handle = m_HandleRect.Get(); handle && handle->parentRect()) {
    Vector2 amin(0, 0), amax(1, 1);
    // Both anchors sit on one point, so the handle keeps its own size along the axis and just
    // travels.
    amin[ax] = amax[ax] = rev ? 1 - n : n;
    handle->SetAnchorMin(amin);
    handle->SetAnchorMax(amax);
  }
}

// The handle's parent is the track; the fill's parent serves when there is none. The local point
// is measured from the track's corner, less the grip offset: in a track 200 wide starting at -100,
// a local x of 20 gives 120 / 200 = 0.6, or 0.4 when reversed.
void HpSlider::UpdateDrag(PointerEventData& e) {
  RectTransform* area = nullptr;
  if (RectTransform* h = m_HandleRect.Get()) area = h->parentRect();
  if (RectTransform* f = m_FillRect.Get(); !area && f) area = f->parentRect();
  if (!area) return;
  const Rect r = area->rect();
  const int ax = axis();
  const float size = ax == 0 ? r.width : r.height;
  if (size <= 0) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, Canvas::EventCameraOf(this), local))
    return;
  local -= Vector2(r.x, r.y);
  const float at = std::clamp((local[ax] - m_Offset[ax]) / size, 0.0f, 1.0f);
  SetNormalizedValue(reversed() ? 1 - at : at);
}

void HpSlider::OnPointerDown(PointerEventData& e) {
  if (e.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  Selectable::OnPointerDown(e);
  // Cleared first, so a press beside the handle does not reuse the grip of an earlier drag.
  m_Offset = Vector2(0, 0);
  RectTransform* handle = m_HandleRect.Get();
  if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, e.position, Canvas::EventCameraOf(this))) {
    Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, e.position, Canvas::EventCameraOf(this),
                                                                 local))
      m_Offset = local;
    // A press on the handle leaves the value alone; the stored offset keeps the grabbed point
    // under the pointer, so the handle does not jump when the drag begins.
    return;
  }
  UpdateDrag(e);
}

void HpSlider::OnDrag(PointerEventData& e) {
  if (e.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e);
}

void HpSlider::OnMove(int dx, int dy) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  const int step = axis() == 0 ? dx : dy;
  if (step == 0) return;
  // Set stops the step at the ends of the range. In 0 to 5 without whole numbers a step is 0.5, so
  // a move right goes from 2 to 2.5, or to 1.5 when the direction is right-to-left.
  SetValue(value() + (reversed() ? -step : step) * StepSize());
}

}  // namespace Engine::UI

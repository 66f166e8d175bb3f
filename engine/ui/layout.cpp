/*
 * Resizes a rect transform to the minimum or preferred size that the components on its object ask
 * for. A changed setting marks the `ContentSizeFitter` dirty and hands it to `UiLayout`; `Fit`
 * then clears the mark, asks `LayoutUtility` for each fitted axis and applies the result.
 * Throughout, axis 0 is width and axis 1 is height.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace Engine::UI {

void LayoutElement::Describe(Class<LayoutElement, Component>& type) {
  type.Field<&LayoutElement::minWidth>("minWidth");
  type.Field<&LayoutElement::minHeight>("minHeight");
  type.Field<&LayoutElement::preferredWidth>("preferredWidth");
  type.Field<&LayoutElement::preferredHeight>("preferredHeight");
  type.Field<&LayoutElement::flexibleWidth>("flexibleWidth");
  type.Field<&LayoutElement::flexibleHeight>("flexibleHeight");
  type.Field<&LayoutElement::ignoreLayout>("ignoreLayout");
  type.Method<&LayoutElement::SetDirty>("SetDirty");
}

// The sizes are plain fields, so writing one from C++ queues nothing; call this afterwards. It
// reaches only a fitter on the same object and does nothing without one.
void LayoutElement::SetDirty() {
  if (!sceneObject()) return;
  if (auto* f = sceneObject()->GetComponent<ContentSizeFitter>()) f->SetDirty();
}

void ContentSizeFitter::Describe(Class<ContentSizeFitter, Component>& type) {
  type.Property<&ContentSizeFitter::horizontalFit, &ContentSizeFitter::SetHorizontalFit>("horizontalFit",
                                                                                         kScripted | kStored);
  type.Property<&ContentSizeFitter::verticalFit, &ContentSizeFitter::SetVerticalFit>("verticalFit",
                                                                                     kScripted | kStored);
  // Both script names bind to `SetDirty`, so calling either queues a fit of both axes instead of
  // resizing at once.
  type.Method<&ContentSizeFitter::SetDirty>("SetLayoutHorizontal");
  type.Method<&ContentSizeFitter::SetDirty>("SetLayoutVertical");
}

void ContentSizeFitter::SetHorizontalFit(int v) {
  // Out-of-range values go to the nearest mode: 7 is stored as 2, -1 as 0.
  horizontalFit_ = std::clamp(v, 0, 2);
  SetDirty();
}
void ContentSizeFitter::SetVerticalFit(int v) {
  verticalFit_ = std::clamp(v, 0, 2);
  SetDirty();
}

void ContentSizeFitter::SetDirty() {
  // The flag keeps a fitter from being queued twice before its next `Fit`. While inactive, nothing
  // is queued and the flag stays false.
  if (dirty_ || !IsActiveAndEnabled()) return;
  dirty_ = true;
  UiLayout::Dirty(this);
}

void ContentSizeFitter::Fit() {
  // Cleared before the early returns: a fitter disabled after being queued would otherwise stay
  // marked, and `SetDirty` would ignore it from then on.
  dirty_ = false;
  if (!IsActiveAndEnabled()) return;
  Transform* t = transform();
  if (!t->Type()->DerivesFrom(&TypeOf<RectTransform>())) return;
  auto* rt = static_cast<RectTransform*>(t);
  const int fits[2] = {horizontalFit_, verticalFit_};
  // Width is applied before height is measured, so a preferred height that depends on the width
  // sees the new one.
  for (int axis = 0; axis < 2; ++axis) {
    if (fits[axis] == static_cast<int>(FitMode::Unconstrained)) continue;
    const float size = fits[axis] == static_cast<int>(FitMode::MinSize) ? LayoutUtility::GetMinSize(rt, axis)
                                                                        : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis, Bound(axis, size));
  }
}

void LayoutUtility::Describe(Class<LayoutUtility>& type) {
  type.Method<&LayoutUtility::GetMinSize>("GetMinSize");
  type.Method<&LayoutUtility::GetPreferredSize>("GetPreferredSize");
  type.Method<&LayoutUtility::GetFlexibleSize>("GetFlexibleSize");
}

namespace {

// The largest answer of the object's layout sources; a layout element's own
// value (when set) wins over the graphics'.
template <typename F, typename E>
float Ask(RectTransform* rect, F fromElement, E fromGraphic) {
  if (!rect) return 0;
  float best = 0;
  // Below zero means no layout element gave a value. Zero is a real answer: an element with 0
  // beats a graphic asking for 120, while an element with -1 leaves the 120 standing.
  float element = -1;
  for (const auto& c : rect->sceneObject()->Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* le = dynamic_cast<LayoutElement*>(c.Get())) {
      // One active element that ignores layout makes the whole answer 0, whatever the components
      // before it asked for.
      if (le->ignoreLayout) return 0;
      element = std::max(element, fromElement(*le));
    } else if (auto* g = dynamic_cast<ILayoutElement*>(c.Get())) {
      // `best` starts at 0, so a graphic's -1 for no opinion never makes the result negative.
      best = std::max(best, fromGraphic(*g));
    }
  }
  return element >= 0 ? element : best;
}

}  // namespace

float LayoutUtility::GetMinSize(RectTransform* rect, int axis) {
  return Ask(
      rect, [axis](const LayoutElement& e) { return axis == 0 ? e.minWidth : e.minHeight; },
      [axis](const ILayoutElement& g) { return axis == 0 ? g.minWidth() : g.minHeight(); });
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, int axis) {
  // Minimum and preferred are resolved separately, and the larger wins: an element with minimum
  // width 80 and no preferred width, beside an image preferring 64, gives 80.
  const float min = GetMinSize(rect, axis);
  return std::max(
      min, Ask(
               rect, [axis](const LayoutElement& e) { return axis == 0 ? e.preferredWidth : e.preferredHeight; },
               [axis](const ILayoutElement& g) { return axis == 0 ? g.preferredWidth() : g.preferredHeight(); }));
}

// Graphics answer 0 here, so only a layout element can make an object flexible.
float LayoutUtility::GetFlexibleSize(RectTransform* rect, int axis) {
  return Ask(
      rect, [axis](const LayoutElement& e) { return axis == 0 ? e.flexibleWidth : e.flexibleHeight; },
      [](const ILayoutElement&) { return 0.0f; });
}

}  // namespace Engine::UI

#pragma once
// Layout elements and the content-size fitter. A `LayoutElement` overrides
// the sizes that the graphics of its object report (values below zero leave
// them); a `ContentSizeFitter` sizes its rect transform to the minimum or
// preferred size of its object, in the layout pass after something changed.

#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "engine/ui/graphic.h"

namespace Engine::UI {

class LayoutElement : public Component {
 public:
  static void Describe(Class<LayoutElement, Component>& type);
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  bool ignoreLayout = false;
  // Tells a fitter on the object (after a script or tween changed a value).
  void SetDirty();

 protected:
  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
};

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter : public Component {
 public:
  static void Describe(Class<ContentSizeFitter, Component>& type);
  int horizontalFit() const { return horizontalFit_; }
  void SetHorizontalFit(int v);
  int verticalFit() const { return verticalFit_; }
  void SetVerticalFit(int v);
  void SetDirty();
  void Fit();

 protected:
  void OnEnable() override { SetDirty(); }
  // The size to give along the axis, from the size the content asks for.
  virtual float Bound(int /*axis*/, float fitted) const { return fitted; }

 private:
  int horizontalFit_ = 0;
  int verticalFit_ = 0;
  bool dirty_ = false;
};

// What an object asks for, after its layout element (axis 0 x, 1 y).
class LayoutUtility {
 public:
  static void Describe(Class<LayoutUtility>& type);
  static float GetMinSize(RectTransform* rect, int axis);
  static float GetPreferredSize(RectTransform* rect, int axis);
  static float GetFlexibleSize(RectTransform* rect, int axis);
};

}  // namespace Engine::UI

#pragma once
// The transform of UI elements: a rectangle placed by anchors in its
// parent's rectangle and a pivot. Anchors are fractions of the parent's
// size; `sizeDelta` is the size beyond the anchors' span; `anchoredPosition`
// is the pivot's offset from the anchor reference point. The local position
// stays the one source of truth: the layout pass moves it when the parent's
// rectangle changes, so the anchored position holds.
//
// A root rect transform has no parent rectangle: its own size is its sizeDelta.

#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"
#include "engine/scene/transform.h"

namespace Engine {

class RectTransform : public Transform {
 public:
  static void Describe(Class<RectTransform, Transform>& type);

  const Vector2& anchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vector2& v);
  const Vector2& anchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vector2& v);
  const Vector2& sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vector2& v);
  const Vector2& pivot() const { return pivot_; }
  void SetPivot(const Vector2& v);
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(const Vector2& v);
  Vector3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const Vector3& v);
  Vector2 offsetMin() const;
  void SetOffsetMin(const Vector2& v);
  Vector2 offsetMax() const;
  void SetOffsetMax(const Vector2& v);

  // The rectangle in local space: (-pivot * size, size). A size below zero counts as zero.
  Rect rect() const;
  Vector2 Size() const;
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Corners in world space: bottom left, top left, top right, bottom right.
  void GetWorldCorners(Vector3 out[4]) const;
  std::vector<Vector3> GetWorldCornersList() const;

  // The parent's rect transform, or none.
  RectTransform* parentRect() const;
  // The transform as a rect transform, or none when it is a plain one.
  static RectTransform* Of(Transform* t);
  // Marks this rectangle for the next layout pass.
  void MarkDirty();

 private:
  friend class UiLayout;
  Vector2 AnchorReference() const;
  // The layout pass: follows the parent, and passes a change on to the children.
  void Apply(bool force);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchorRef_{0, 0};
  Vector2 appliedSize_{-1, -1};
  Vector2 appliedPivot_{-1, -1};
  bool refValid_ = false;
  bool dirty_ = false;
};

// Conversions between screen points and rectangles. A null camera means a
// canvas that covers the screen directly (world x and y are pixels).
class RectTransformUtility {
 public:
  static void Describe(Class<RectTransformUtility>& type);
  static Vector2 WorldToScreenPoint(Camera* camera, const Vector3& worldPoint);
  static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* camera,
                                                 Vector2& localPoint);
  static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* camera,
                                                 Vector3& worldPoint);
  static bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2& screenPoint, Camera* camera);
};

}  // namespace Engine

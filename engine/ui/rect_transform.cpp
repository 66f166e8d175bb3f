/*
 * Turns anchors, pivot and size delta into a rectangle, and maps screen points into it.
 * `anchorRef_` caches the reference point in the parent, and the anchored position is the local
 * position minus that cache. Setters change a value, rewrite the local position where the
 * reference depends on it, and queue the transform with `UiLayout`. `Apply` later shifts the
 * position by however far the reference has moved, and goes on to the children when size or pivot
 * changed. Sizes are not cached for reading: `Size` asks the parent each time, up to the root.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace Engine {

// The offsets and the rectangle are derived from the stored values, so they are registered without
// `kStored`.
void RectTransform::Describe(Class<RectTransform, Transform>& type) {
  type.Property<&RectTransform::anchorMin, &RectTransform::SetAnchorMin>("anchorMin", kScripted | kStored);
  type.Property<&RectTransform::anchorMax, &RectTransform::SetAnchorMax>("anchorMax", kScripted | kStored);
  type.Property<&RectTransform::sizeDelta, &RectTransform::SetSizeDelta>("sizeDelta", kScripted | kStored);
  type.Property<&RectTransform::pivot, &RectTransform::SetPivot>("pivot", kScripted | kStored);
  type.Property<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>("anchoredPosition",
                                                                                       kScripted | kStored);
  type.Property<&RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D>("anchoredPosition3D");
  type.Property<&RectTransform::offsetMin, &RectTransform::SetOffsetMin>("offsetMin");
  type.Property<&RectTransform::offsetMax, &RectTransform::SetOffsetMax>("offsetMax");
  type.Property<&RectTransform::rect>("rect");
  type.Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors");
  type.Method<&RectTransform::GetWorldCornersList>("GetWorldCorners");
}

RectTransform* RectTransform::Of(Transform* t) {
  return t && t->Type() && t->Type()->DerivesFrom(&TypeOf<RectTransform>()) ? static_cast<RectTransform*>(t) : nullptr;
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = parent();
  return p && p->Type() && p->Type()->DerivesFrom(&TypeOf<RectTransform>()) ? static_cast<RectTransform*>(p) : nullptr;
}

// The flag keeps a transform from being queued twice; `Apply` clears it, after which a new change
// queues it again.
void RectTransform::MarkDirty() {
  if (dirty_) return;
  dirty_ = true;
  UiLayout::Dirty(this);
}

// The anchored position is read under the old anchors and written back under the new ones, so the
// local position moves instead. In a parent 200 wide with centred pivots, taking anchorMin.x from
// 0.5 to 0 while anchorMax.x stays 0.5 moves the reference from 0 to -50, and local x drops by 50.
void RectTransform::SetAnchorMin(const Vector2& v) {
  const Vector2 ap = anchoredPosition();
  anchorMin_ = v;
  SetAnchoredPosition(ap);
  MarkDirty();
}

void RectTransform::SetAnchorMax(const Vector2& v) {
  const Vector2 ap = anchoredPosition();
  anchorMax_ = v;
  SetAnchoredPosition(ap);
  MarkDirty();
}

void RectTransform::SetSizeDelta(const Vector2& v) {
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  MarkDirty();
}

void RectTransform::SetPivot(const Vector2& v) {
  if (v == pivot_) return;
  // The anchored position holds, so the rectangle moves around its new pivot.
  const Vector2 ap = anchoredPosition();
  pivot_ = v;
  SetAnchoredPosition(ap);
  MarkDirty();
}

// The point at the pivot's fraction of the anchors' span, in the parent's local space. For a
// parent spanning -100 to 100 with anchors 0.25 and 0.75, the span is -50 to 50: pivot 0 gives
// -50, pivot 1 gives 50.
Vector2 RectTransform::AnchorReference() const {
  const RectTransform* p = parentRect();
  if (!p) return {0, 0};
  const Rect pr = p->rect();
  const Vector2 amin(pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y);
  const Vector2 amax(pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y);
  return amin + (amax - amin) * pivot_;
}

// Prefers the cached reference: after the parent is resized but before `Apply` runs, the local
// position still belongs to the old reference, and a fresh one would make the value appear to
// jump.
Vector2 RectTransform::anchoredPosition() const {
  const Vector3& lp = localPosition();
  return Vector2(lp.x, lp.y) - (refValid_ ? anchorRef_ : AnchorReference());
}

// The cache is renewed together with the position; with an older reference left in it, `Apply`
// would add the difference a second time.
void RectTransform::SetAnchoredPosition(const Vector2& v) {
  anchorRef_ = AnchorReference();
  refValid_ = true;
  const Vector3& lp = localPosition();
  SetLocalPosition(Vector3(anchorRef_ + v, lp.z));
}

Vector3 RectTransform::anchoredPosition3D() const { return Vector3(anchoredPosition(), localPosition().z); }

void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
  SetAnchoredPosition(Vector2(v.x, v.y));
  Vector3 lp = localPosition();
  lp.z = v.z;
  SetLocalPosition(lp);
}

// With a parent 200 wide, anchors 0 and 1 and a sizeDelta of -20, the width is 180. Only the
// result is held at zero; `sizeDelta_` itself may stay negative.
Vector2 RectTransform::Size() const {
  Vector2 s = sizeDelta_;
  if (const RectTransform* p = parentRect()) {
    const Rect pr = p->rect();
    s += Vector2(pr.width * (anchorMax_.x - anchorMin_.x), pr.height * (anchorMax_.y - anchorMin_.y));
  }
  return {std::max(s.x, 0.0f), std::max(s.y, 0.0f)};
}

Rect RectTransform::rect() const {
  const Vector2 s = Size();
  return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1, 1) - pivot_); }

// Moves the lower left corner and leaves `offsetMax` where it was. With offsets -50 and 50 and
// pivot 0.5, setting -30 gives an offset of 20, a sizeDelta of 80 and an anchored position of 10,
// so the maximum is still 10 + 40 = 50. The offset has to be taken before `sizeDelta_` changes, as
// `offsetMin` reads it.
void RectTransform::SetOffsetMin(const Vector2& v) {
  const Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  SetAnchoredPosition(anchoredPosition() + offset * (Vector2(1, 1) - pivot_));
  MarkDirty();
}

void RectTransform::SetOffsetMax(const Vector2& v) {
  const Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  SetAnchoredPosition(anchoredPosition() + offset * pivot_);
  MarkDirty();
}

// Solves `Size` for the delta: 150 wanted in a parent 200 wide with anchors 0 and 1 stores -50.
// The position is untouched, so the rectangle grows around its pivot. Any other axis is ignored.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  Vector2 parentSize(0, 0);
  if (const RectTransform* p = parentRect()) parentSize = Vector2(p->rect().width, p->rect().height);
  Vector2 sd = sizeDelta_;
  sd[axis] = size - parentSize[axis] * (anchorMax_[axis] - anchorMin_[axis]);
  SetSizeDelta(sd);
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  const Rect r = rect();
  out[0] = TransformPoint(Vector3(r.x, r.y, 0));
  out[1] = TransformPoint(Vector3(r.x, r.y + r.height, 0));
  out[2] = TransformPoint(Vector3(r.x + r.width, r.y + r.height, 0));
  out[3] = TransformPoint(Vector3(r.x + r.width, r.y, 0));
}

std::vector<Vector3> RectTransform::GetWorldCornersList() const {
  Vector3 c[4];
  GetWorldCorners(c);
  return {c[0], c[1], c[2], c[3]};
}

void RectTransform::Apply(bool force) {
  dirty_ = false;
  const Vector2 ref = AnchorReference();
  // Without a valid reference there is nothing to compare with, so the local position is taken as
  // it stands. Otherwise a reference going from 50 to 80 moves a local x of 60 to 90, and the
  // anchored 10 holds.
  if (refValid_ && ref != anchorRef_) {
    Vector3 lp = localPosition();
    lp.x += ref.x - anchorRef_.x;
    lp.y += ref.y - anchorRef_.y;
    SetLocalPosition(lp);
  }
  anchorRef_ = ref;
  refValid_ = true;
  const Vector2 size = Size();
  // Children depend on this rectangle's size and pivot, not on where it lies, so a mere shift
  // stops here. The applied size starts at -1, which `Size` never returns, so the first pass
  // always goes through.
  if (!force && size == appliedSize_ && pivot_ == appliedPivot_) return;
  appliedSize_ = size;
  appliedPivot_ = pivot_;
  UiLayout::RectChanged(this);
  // A plain transform ends the descent; rect transforms beneath it have no parent rectangle to
  // follow.
  for (Transform* k : Children())
    if (k->Type() && k->Type()->DerivesFrom(&TypeOf<RectTransform>())) static_cast<RectTransform*>(k)->Apply(false);
}

// ---------------------------------------------------------------------------

void RectTransformUtility::Describe(Class<RectTransformUtility>& type) {
  type.Method<&RectTransformUtility::WorldToScreenPoint>("WorldToScreenPoint");
  type.Method<&RectTransformUtility::ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle");
  type.Method<&RectTransformUtility::ScreenPointToWorldPointInRectangle>("ScreenPointToWorldPointInRectangle");
  type.Method<&RectTransformUtility::RectangleContainsScreenPoint>("RectangleContainsScreenPoint");
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* camera, const Vector3& p) {
  if (!camera) return {p.x, p.y};
  const Vector3 s = camera->WorldToScreenPoint(p);
  return {s.x, s.y};
}

// Intersects the ray through the screen point with the rectangle's plane, without regard to its
// edges. Without a camera the ray runs along +z from z = -100000: for an unrotated rectangle at z
// 0, `denom` is -1 and t is 100000, which lands on the screen point itself. A ray parallel to the
// plane returns false and leaves the point at zero.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector3& worldPoint) {
  worldPoint = Vector3(0);
  if (!rect) return false;
  const Vector3 origin = rect->position();
  const Vector3 normal = rect->rotation() * Vector3(0, 0, -1);
  Ray ray{Vector3(screenPoint, -100000), Vector3(0, 0, 1)};
  if (camera) ray = camera->ScreenPointToRay(Vector3(screenPoint, 0));
  const float denom = glm::dot(normal, ray.direction);
  if (std::abs(denom) < 1e-8f) return false;
  const float t = glm::dot(origin - ray.origin, normal) / denom;
  worldPoint = ray.GetPoint(t);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector2& localPoint) {
  localPoint = Vector2(0);
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  const Vector3 local = rect->InverseTransformPoint(world);
  localPoint = Vector2(local.x, local.y);
  return true;
}

// The test is made in local space, where `rect` is defined, so rotation and scale are already
// accounted for. Points on the edges count as inside.
bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, const Vector2& screenPoint,
                                                        Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  const Rect r = rect->rect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace Engine

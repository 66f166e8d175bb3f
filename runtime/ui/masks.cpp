/*
 * Builds UI meshes by hand and tests touches against a target control. The two masks measure the
 * target's box in their own space through RelativeBounds, keep it in members and cut the hole from
 * those members when OnPopulateMesh runs, so a moved target shows only after a new measurement and
 * a rebuild. Their touch test does not use the stored box but asks the target itself. The flowing
 * frame shifts its uv rectangle in Update and spreads it over a ring of four sides. The blink runs
 * one tween at a time, starting from the colour saved in Awake.
 */
#include "runtime/ui/masks.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/application.h"
#include "engine/tween/shortcuts.h"

namespace {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;
using Engine::UI::VertexHelper;

constexpr float kPi = 3.14159265358979f;

// The target's box in the space of `own`: the minimum and maximum of its corners there.
void RelativeBounds(const Engine::RectTransform* own, Engine::RectTransform* target, Vector3& lo, Vector3& hi) {
  // Each corner is converted on its own, so a target rotated against `own` gives the upright box
  // that encloses it. Both pointers are used unchecked; the callers test them first.
  Vector3 corners[4];
  target->GetWorldCorners(corners);
  lo = hi = own->InverseTransformPoint(corners[0]);
  for (const Vector3& c : corners) {
    const Vector3 p = own->InverseTransformPoint(c);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
}

// Returns true where the mask takes the touch, which is outside the target, the reverse of what
// the name suggests. The target's own rectangle decides, so neither rounded corners nor the
// PosOffset margin change which touches pass.
bool InsideTarget(Engine::RectTransform* target, const Vector2& point, Engine::Camera* cam) {
  // Without a target every point hits the mask; inside the target it passes.
  return !target || !Engine::RectTransformUtility::RectangleContainsScreenPoint(target, point, cam);
}

}  // namespace

namespace Drask {

void HollowCircleMask::Describe(Engine::Class<HollowCircleMask, Engine::UI::Graphic>& type) {
  type.Name("Drask", "HollowCircleMask");
  type.Property<&HollowCircleMask::Target, &HollowCircleMask::SetTarget>("Target", Engine::kScripted | Engine::kStored);
  type.Field<&HollowCircleMask::Radius>("Radius");
  type.Field<&HollowCircleMask::TriangleNum>("TriangleNum");
  type.Field<&HollowCircleMask::realtimeRefresh>("realtimeRefresh");
  type.Field<&HollowCircleMask::ShowHollowOut>("ShowHollowOut");
  type.Method<&HollowCircleMask::IsRaycastLocationValid>("IsRaycastLocationValid");
}

bool HollowCircleMask::IsRaycastLocationValid(const Vector2& screenPoint, Engine::Camera* eventCamera) {
  return InsideTarget(target_.Get(), screenPoint, eventCamera);
}

void HollowCircleMask::Update() {
  // With `realtimeRefresh` off, the boxes stay as Awake measured them, even if the target is set
  // or moved later.
  if (!realtimeRefresh) return;
  Boxes();
  SetAllDirty();
}

void HollowCircleMask::Boxes() {
  Engine::RectTransform* target = target_.Get();
  Engine::RectTransform* own = rectTransform();
  // The former boxes stay in use when either rectangle is missing; they start as zeros.
  if (!target || !own) return;
  Vector3 lo, hi;
  RelativeBounds(own, target, lo, hi);
  innerTopRight_ = Vector2(hi);
  innerBottomLeft_ = Vector2(lo);
  const Engine::Rect r = own->rect();
  outerTopRight_ = Vector2(r.x + r.width, r.y + r.height);
  outerBottomLeft_ = Vector2(r.x, r.y);
}

void HollowCircleMask::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  if (Radius < 0) Radius = 0;
  // The corner size c comes from the width alone, with `Radius` as a divisor: a hole 200 wide with
  // Radius 10 gets 20, and a Radius from 0 to 2 gets half the width, 100.
  const float w = std::fabs(innerBottomLeft_.x - innerTopRight_.x);
  const float h = std::fabs(innerBottomLeft_.y - innerTopRight_.y);
  // w / 0 is infinite, so a radius of 0 gives half the width.
  float c = w / 2 < w / Radius ? w / 2 : w / Radius;
  // Written as a negation so that NaN, from a hole without width and a Radius of 0, also becomes
  // 0.
  if (!(c > 0)) c = 0;
  // The lower limit keeps the division for `step` finite, and the upper one bounds the mesh to 8 +
  // 4 * 1002 = 4016 vertices. The field itself is changed.
  TriangleNum = std::clamp(TriangleNum, 1, 1000);
  const Color col = Engine::UI::ToVertexColor(color());
  const float L = innerBottomLeft_.x, B = innerBottomLeft_.y, R = innerTopRight_.x, T = innerTopRight_.y;
  // Vertices 0 to 3 are the outer corners and 4 to 7 the hole's, both clockwise from the bottom
  // left; the index table relies on this order.
  const Vector2 frame[8] = {outerBottomLeft_, {outerBottomLeft_.x, outerTopRight_.y},
                            outerTopRight_,   {outerTopRight_.x, outerBottomLeft_.y},
                            {L, B},           {L, T},
                            {R, T},           {R, B}};
  for (const Vector2& p : frame) vh.AddVert(Vector3(p, 0), col, Vector2(0, 0));
  // Two triangles over the outer box paint the mask without a hole, yet touches on the target
  // still pass.
  if (!ShowHollowOut) {
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
    return;
  }
  static constexpr int kFrame[8][3] = {{0, 1, 4}, {1, 4, 5}, {1, 5, 2}, {2, 5, 6},
                                       {2, 6, 3}, {6, 3, 7}, {4, 7, 3}, {0, 4, 3}};
  for (const auto& t : kFrame) vh.AddTriangle(t[0], t[1], t[2]);
  // Measured from the graphic's origin: a hole 100 wide centred there maps x from -50..50 to 0..1.
  // A hole without width or height gets 0.5 instead of a division by zero.
  const auto uv = [w, h](const Vector2& p) {
    return Vector2(w > 0 ? p.x / w + 0.5f : 0.5f, h > 0 ? p.y / h + 0.5f : 0.5f);
  };
  // p is the hole's square corner, m the centre of its arc, s the arc's first point and a the
  // angle of s, from which the arc turns a quarter anticlockwise.
  struct Corner {
    Vector2 p, m, s;
    float a;
  };
  const Corner corners[4] = {{{L, B}, {L + c, B + c}, {L, B + c}, kPi},
                             {{L, T}, {L + c, T - c}, {L + c, T}, kPi / 2},
                             {{R, T}, {R - c, T - c}, {R, T - c}, 0},
                             {{R, B}, {R - c, B + c}, {R - c, B}, 3 * kPi / 2}};
  const float step = (kPi / 2) / static_cast<float>(TriangleNum);
  for (const Corner& k : corners) {
    // A fan from the square corner to the arc fills the tip outside the arc, which rounds the
    // hole. Since s is already the first arc point, i starts at 1 and now - 1 is the previous
    // point. With TriangleNum 6 each step turns 15 degrees.
    const int apex = vh.currentVertCount();
    vh.AddVert(Vector3(k.p, 0), col, uv(k.p));
    vh.AddVert(Vector3(k.s, 0), col, uv(k.s));
    for (int i = 1; i <= TriangleNum; ++i) {
      const float angle = k.a + static_cast<float>(i) * step;
      const Vector2 q = k.m + c * Vector2(std::cos(angle), std::sin(angle));
      vh.AddVert(Vector3(q, 0), col, uv(q));
      const int now = vh.currentVertCount() - 1;
      vh.AddTriangle(apex, now - 1, now);
    }
  }
}

void HollowOutMask::Describe(Engine::Class<HollowOutMask, Engine::UI::Graphic>& type) {
  type.Name("Drask", "HollowOutMask");
  type.Method<&HollowOutMask::SetTarget>("SetTarget");
  // This setter only stores the target for the next Update to pick up, while the method SetTarget
  // measures at once.
  type.Property<&HollowOutMask::Target, &HollowOutMask::SetTargetField>("Target", Engine::kScripted | Engine::kStored);
  // The two names are crossed: the member PosOffset is stored as "posOffset", and "PosOffset"
  // reads it through the getter.
  type.Property<&HollowOutMask::posOffset>("PosOffset");
  type.Field<&HollowOutMask::PosOffset>("posOffset", Engine::kStored);
  type.Method<&HollowOutMask::IsRaycastLocationValid>("IsRaycastLocationValid");
}

void HollowOutMask::SetTarget(Engine::RectTransform* t) {
  target_ = t;
  // Refresh lowers this flag and does nothing while it is down, so it must be raised before the
  // call.
  refreshAllowed_ = true;
  Refresh();
}

bool HollowOutMask::IsRaycastLocationValid(const Vector2& screenPoint, Engine::Camera* eventCamera) {
  return InsideTarget(target_.Get(), screenPoint, eventCamera);
}

void HollowOutMask::Update() {
  refreshAllowed_ = true;
  Refresh();
}

void HollowOutMask::Refresh() {
  if (!refreshAllowed_) return;
  refreshAllowed_ = false;
  Engine::RectTransform* target = target_.Get();
  Engine::RectTransform* own = rectTransform();
  if (!target || !own) {
    // Two zero corners mean "no hole", and OnPopulateMesh then falls back to the base graphic.
    ApplyBox(Vector3(0), Vector3(0));
    SetAllDirty();
    return;
  }
  Vector3 lo, hi;
  RelativeBounds(own, target, lo, hi);
  ApplyBox(lo, hi);
}

void HollowOutMask::ApplyBox(const Vector3& lo, const Vector3& hi) {
  // Squared distance: corners closer than 0.00001 count as equal, so a target at rest causes no
  // rebuild. The comparison is with the last applied box, so slow drift adds up until it counts.
  const auto same = [](const Vector3& a, const Vector3& b) { return glm::dot(a - b, a - b) < 1e-10f; };
  if (same(lo, targetMin_) && same(hi, targetMax_)) return;
  targetMin_ = lo;
  targetMax_ = hi;
  SetAllDirty();
}

void HollowOutMask::OnPopulateMesh(VertexHelper& vh) {
  if (targetMin_ == Vector3(0) && targetMax_ == Vector3(0)) {
    Graphic::OnPopulateMesh(vh);
    return;
  }
  vh.Clear();
  Engine::RectTransform* own = rectTransform();
  const Vector2 size = own->Size();
  const Vector2 pivot = own->pivot();
  // Edges relative to the pivot: a width of 200 with pivot 0.5 gives -100 and 100.
  const float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
  const float bottom = -pivot.y * size.y, top = (1 - pivot.y) * size.y;
  const float ox = PosOffset.x, oy = PosOffset.y;
  const Vector3 &m = targetMin_, &M = targetMax_;
  // Clockwise from the top left, outer corners first. The offset widens the hole on both sides: x
  // from -50..50 becomes -70..70 with the default 20.
  const Vector2 points[8] = {{left, top},          {right, top},         {right, bottom},      {left, bottom},
                             {m.x - ox, M.y + oy}, {M.x + ox, M.y + oy}, {M.x + ox, m.y - oy}, {m.x - ox, m.y - oy}};
  const Color col = Engine::UI::ToVertexColor(color());
  for (const Vector2& p : points) vh.AddVert(Vector3(p, 0), col, Vector2(0, 0));
  static constexpr int kTriangles[8][3] = {{4, 0, 1}, {4, 1, 5}, {5, 1, 2}, {5, 2, 6},
                                           {6, 2, 3}, {6, 3, 7}, {7, 3, 0}, {7, 0, 4}};
  for (const auto& t : kTriangles) vh.AddTriangle(t[0], t[1], t[2]);
}

}  // namespace Drask

void UIFlowingLight::Describe(Engine::Class<UIFlowingLight, Engine::UI::RawImage>& type) {
  type.Name("", "UIFlowingLight");
  type.Hidden();
  type.Field<&UIFlowingLight::borderSize>("borderSize");
  type.Field<&UIFlowingLight::speed>("speed");
}

void UIFlowingLight::Update() {
  Engine::Rect r = uvRect();
  r.x -= static_cast<float>(Engine::Application::Current().clock().deltaTime) * speed;
  // Adding a whole width leaves the picture unchanged for a repeating texture with a uv width of
  // 1, and keeps the offset small while `speed` is positive.
  if (r.x < -1) r.x += 1;
  SetUvRect(r);
}

void UIFlowingLight::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  if (!texture()) return;
  const Engine::Rect r = rectTransform()->rect();
  const float x0 = r.x, y0 = r.y, W = r.width, H = r.height, b = borderSize;
  const float xR = x0 + W - b, yT = y0 + H - b, D = 2 * (xR + yT);
  const float u0 = uvRect().x, uw = uvRect().width;
  const auto f = [D](float v) { return D != 0 ? v / D : 0.0f; };
  // f is the share of the way round, clockwise from the top left; v is 1 on the outer edge and 0
  // on the inner. With a centred pivot, 200 by 100 and border 10, xR is 90, yT 40 and D 260, so
  // the corners get 0, 0.346, 0.5 and 0.846. The top left appears twice, with 0 and with 1, so
  // that the left side runs on to 1 instead of back to 0.
  const struct {
    Vector2 p;
    float f, v;
  } vertices[10] = {{{x0, y0}, f(2 * xR + yT), 1},
                    {{x0, y0 + H}, 0, 1},
                    {{x0 + W, y0 + H}, f(xR), 1},
                    {{x0 + W, y0}, f(xR + yT), 1},
                    {{x0 + b, y0 + b}, f(2 * xR + yT), 0},
                    {{x0 + b, yT}, 0, 0},
                    {{xR, yT}, f(xR), 0},
                    {{xR, y0 + b}, f(xR + yT), 0},
                    {{x0 + b, yT}, 1, 0},
                    {{x0, y0 + H}, 1, 1}};
  const Color col = Engine::UI::ToVertexColor(color());
  for (const auto& v : vertices) vh.AddVert(Vector3(v.p, 0), col, Vector2((v.f + u0) * uw, v.v));
  static constexpr int kTriangles[8][3] = {{5, 1, 2}, {2, 6, 5}, {6, 2, 3}, {3, 7, 6},
                                           {7, 3, 0}, {0, 4, 7}, {4, 0, 9}, {9, 8, 4}};
  for (const auto& t : kTriangles) vh.AddTriangle(t[0], t[1], t[2]);
}

namespace Fenwrit {

void NoDrawGraphic::Describe(Engine::Class<NoDrawGraphic, Engine::UI::Graphic>& type) {
  type.Name("Fenwrit", "NoDrawGraphic");
  // Calls made by these registered names reach the empty methods.
  type.Method<&NoDrawGraphic::SetLayoutDirtyNothing>("SetLayoutDirty");
  type.Method<&NoDrawGraphic::SetMaterialDirtyNothing>("SetMaterialDirty");
  type.Method<&NoDrawGraphic::SetVerticesDirtyNothing>("SetVerticesDirty");
}

}  // namespace Fenwrit

void ImageBlink::Describe(Engine::Class<ImageBlink, Engine::Component>& type) {
  type.Name("", "ImageBlink");
  type.Method<&ImageBlink::Blink>("Blink");
  type.Field<&ImageBlink::image>("image", Engine::kStored);
  type.Field<&ImageBlink::blinkColor>("blinkColor");
  type.Field<&ImageBlink::blinkTime>("blinkTime");
  type.Field<&ImageBlink::blinkCount>("blinkCount", Engine::kStored);
  type.Field<&ImageBlink::loopType>("loopType", Engine::kStored);
  type.Field<&ImageBlink::ignoreTimeScale>("ignoreTimeScale", Engine::kStored);
}

void ImageBlink::Awake() {
  if (!image) image = static_cast<Engine::UI::Image*>(GetComponent(&Engine::TypeOf<Engine::UI::Image>()));
  // Later colour changes are not seen: each blink starts again from the colour saved here.
  if (Engine::UI::Image* i = image.Get()) defaultColor_ = i->color();
}

void ImageBlink::Blink() {
  Engine::UI::Image* i = image.Get();
  if ((tween_ && tween_->IsActive()) || !i) return;
  // Other tweens on the image are ended before the reset, so that they cannot write over the
  // colour from which the blink starts.
  Engine::Tweens::Kill(i, true);
  i->SetColor(defaultColor_);
  tween_ = Engine::Shortcuts::DOColor(i, blinkColor, blinkTime);
  // With the defaults, one loop goes to `blinkColor` and the second comes back, 1 second in all;
  // an odd count ends on `blinkColor`.
  tween_->SetLoops(blinkCount, loopType);
  tween_->SetIgnoreTimeScale(ignoreTimeScale);
  // The callback holds a handle and checks it, since the component may be gone when the tween
  // completes.
  Engine::Handle<ImageBlink> self(this);
  tween_->OnComplete([self] {
    if (ImageBlink* b = self.Get()) b->tween_ = nullptr;
  });
}

void ImageBlink::OnDestroy() {
  // The local reference keeps the tween alive until Kill returns, whatever happens to `tween_`
  // meanwhile.
  if (Engine::Ref<Engine::Tween> t = std::move(tween_)) t->Kill(true);
}

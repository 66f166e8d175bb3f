/*
 * Turns a row of points into quads for a UI mesh, as straight pieces or as a smooth curve through
 * them. Update gathers the points from the targets and marks the mesh dirty; OnPopulateMesh then
 * draws what was gathered last. For curves, ConvertBeziers places control points and leaves one
 * cubic for each pair of neighbouring points in a static list, which DrawBeziers reads and
 * DrawBezier samples into strips.
 */
#include "runtime/ui/line_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/base/error.h"

namespace XLine {

using Engine::Color;
using Engine::Vector2;
using Engine::UI::VertexHelper;

// Working lists shared by all callers: each ConvertBeziers empties and refills them, so a result
// must be used before the next call.
std::vector<VertexHelperEx::Bezier> VertexHelperEx::Beziers;
std::vector<Vector2> VertexHelperEx::MidPoints;
std::vector<Vector2> VertexHelperEx::CtrlPoints;

namespace {

constexpr float kNear = 1e-5f;

// Vectors no longer than kNear have no usable direction; the zero vector leads to a quad without
// width instead of a division by almost nothing.
Vector2 Unit(const Vector2& v) {
  const float length = glm::length(v);
  return length > kNear ? v / length : Vector2(0, 0);
}

}  // namespace

VertexHelperEx::Bezier::Bezier(const std::vector<float>& v) {
  // Numbers beyond the eighth are ignored.
  if (v.size() < 8) throw Engine::ArgumentError("参数数量错误，需要8个参数（4个Vector2）");
  _point0 = Vector2(v[0], v[1]);
  _point1 = Vector2(v[2], v[3]);
  _point2 = Vector2(v[4], v[5]);
  _point3 = Vector2(v[6], v[7]);
}

// The cubic Bernstein form: t = 0 gives _point0 and t = 1 gives _point3, while the two points
// between pull the curve towards them.
float VertexHelperEx::Bezier::X(float t) const {
  const float u = 1 - t;
  return u * u * u * _point0.x + 3 * t * u * u * _point1.x + 3 * t * t * u * _point2.x + t * t * t * _point3.x;
}
float VertexHelperEx::Bezier::Y(float t) const {
  const float u = 1 - t;
  return u * u * u * _point0.y + 3 * t * u * u * _point1.y + 3 * t * t * u * _point2.y + t * t * t * _point3.y;
}
// The derivative of X by t. DrawBezier normalizes it together with SpeedY, so there its direction
// counts and its size does not.
float VertexHelperEx::Bezier::SpeedX(float t) const {
  const float u = 1 - t;
  return -3 * u * u * _point0.x + 3 * u * u * _point1.x - 6 * u * t * _point1.x + 6 * u * t * _point2.x -
         3 * t * t * _point2.x + 3 * t * t * _point3.x;
}
float VertexHelperEx::Bezier::SpeedY(float t) const {
  const float u = 1 - t;
  return -3 * u * u * _point0.y + 3 * u * u * _point1.y - 6 * u * t * _point1.y + 6 * u * t * _point2.y -
         3 * t * t * _point2.y + 3 * t * t * _point3.y;
}

Vector2 VertexHelperEx::Direction(const Vector2& v, const Vector2& pos) { return Unit(pos - v); }

// The corners must run round the outline, since the triangles 0, 1, 2 and 2, 3, 0 share the
// diagonal between the first and the third.
void VertexHelperEx::Quad(VertexHelper& vh, const Vector2 (&corners)[4], const Color& color) {
  static constexpr Vector2 kUv[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  const Color c = Engine::UI::ToVertexColor(color);
  const int base = vh.currentVertCount();
  for (int i = 0; i < 4; ++i) vh.AddVert(Engine::Vector3(corners[i], 0), c, kUv[i]);
  vh.AddTriangle(base, base + 1, base + 2);
  vh.AddTriangle(base + 2, base + 3, base);
}

void VertexHelperEx::DrawLine(VertexHelper& vh, const Vector2& start, const Vector2& end, float width,
                              const Color& lineColor) {
  // d points from end to start, and n is d turned a quarter and scaled to half the width. From (0,
  // 0) to (10, 0) with width 2, d is (-1, 0) and n is (0, -1), so the corners are (0, -1), (10,
  // -1), (10, 1) and (0, 1).
  const Vector2 d = Direction(end, start);
  const Vector2 n = Vector2(-d.y, d.x) * width / 2.0f;
  const Vector2 corners[4] = {start + n, end + n, end - n, start - n};
  Quad(vh, corners, lineColor);
}

void VertexHelperEx::DrawLines(VertexHelper& vh, const std::vector<Vector2>& points, float width,
                               const Color& lineColor) {
  // Written with i + 1 because size() - 1 would wrap round on an empty list. A single point draws
  // nothing.
  for (size_t i = 0; i + 1 < points.size(); ++i) DrawLine(vh, points[i], points[i + 1], width, lineColor);
}

void VertexHelperEx::ConvertBeziers(const std::vector<Vector2>& points) {
  Beziers.clear();
  MidPoints.clear();
  CtrlPoints.clear();
  const size_t n = points.size();
  if (n < 2) return;
  for (size_t i = 0; i + 1 < n; ++i) MidPoints.push_back(points[i] + (points[i + 1] - points[i]) * Interpolation);
  CtrlPoints.push_back(points[0]);
  for (size_t i = 0; i + 2 < n; ++i) {
    const Vector2& corner = points[i + 1];
    // Shifting both midpoints by offset moves m onto the corner, so the two controls and the
    // corner lie on one line and the curves join without a kink. If both factors were 0.5, the
    // points (0, 0), (4, 4), (8, 0) would give midpoints (2, 2) and (6, 2), m (4, 2), offset (0,
    // 2) and controls (3, 4) and (5, 4).
    const Vector2 m = MidPoints[i] + (MidPoints[i + 1] - MidPoints[i]) * Interpolation;
    const Vector2 offset = corner - m;
    const Vector2 a = MidPoints[i] + offset;
    const Vector2 b = MidPoints[i + 1] + offset;
    CtrlPoints.push_back(corner + (a - corner) * InterpolationV2);
    CtrlPoints.push_back(corner + (b - corner) * InterpolationV2);
  }
  CtrlPoints.push_back(points[n - 1]);
  // Each curve takes two controls of its own: four points give six controls, and the last curve
  // uses the fifth and sixth.
  for (size_t k = 1; k < n; ++k)
    Beziers.emplace_back(points[k - 1], CtrlPoints[2 * k - 2], CtrlPoints[2 * k - 1], points[k]);
}

void VertexHelperEx::DrawBezier(VertexHelper& vh, const Bezier& bezier, float segment, float width,
                                const Color& color) {
  // No steps (or none that can be counted) draw nothing rather than dividing by zero.
  if (!(segment >= 1) || !std::isfinite(segment)) return;
  const float h = width / 2;
  std::vector<Vector2> left, right;
  // Both ends are sampled, so 10 steps give 11 pairs of edge points and 10 quads. Neighbouring
  // quads share a pair, which leaves no gap between them.
  for (int s = 0; static_cast<float>(s) <= segment; ++s) {
    const float t = static_cast<float>(s) / segment;
    const Vector2 tangent = Unit(Vector2(bezier.SpeedX(t), bezier.SpeedY(t)));
    const Vector2 c(bezier.X(t), bezier.Y(t));
    left.emplace_back(c.x - h * tangent.y, c.y + h * tangent.x);
    right.emplace_back(c.x + h * tangent.y, c.y - h * tangent.x);
  }
  for (size_t s = 0; s + 1 < left.size(); ++s) {
    const Vector2 corners[4] = {left[s], left[s + 1], right[s + 1], right[s]};
    Quad(vh, corners, color);
  }
}

void VertexHelperEx::DrawBeziers(VertexHelper& vh, const std::vector<Vector2>& points, float segment, float width,
                                 const Color& lineColor) {
  ConvertBeziers(points);
  for (const Bezier& b : Beziers) DrawBezier(vh, b, segment, width, lineColor);
}

void UILineDraw::Describe(Engine::Class<UILineDraw, Engine::UI::Graphic>& type) {
  type.Name("XLine", "UILineDraw");
  type.Hidden();  // scripts reach it through its watcher
  type.Field<&UILineDraw::targets>("targets");
  type.Field<&UILineDraw::lineWidth>("lineWidth");
  type.Field<&UILineDraw::segments>("segments");
  type.Field<&UILineDraw::isScreen>("isScreen");
  type.Field<&UILineDraw::uiCamera>("uiCamera");
  type.Field<&UILineDraw::openBezier>("openBezier");
  type.Field<&UILineDraw::realTimeUpdate>("realTimeUpdate");
  type.Property<&UILineDraw::Count>("Count");
  type.Method<&UILineDraw::AddTarget>("AddTarget");
  type.Method<&UILineDraw::AddTargets>("AddTargets");
  type.Method<&UILineDraw::RemoveTarget>("RemoveTarget");
  type.Method<&UILineDraw::ClearTargets>("ClearTargets");
}

void UILineDraw::AddTarget(Engine::RectTransform* target) { targets.emplace_back(target); }

void UILineDraw::AddTargets(const std::vector<Engine::RectTransform*>& transforms) {
  for (Engine::RectTransform* t : transforms) targets.emplace_back(t);
}

void UILineDraw::RemoveTarget(Engine::RectTransform* target) {
  // Finds the first match, so a target added twice stays in the list once. Null matches the first
  // entry whose target is gone.
  auto it = std::find_if(targets.begin(), targets.end(), [target](const auto& h) { return h.Get() == target; });
  if (it != targets.end()) targets.erase(it);
}

void UILineDraw::ClearTargets() { targets.clear(); }

void UILineDraw::Update() {
  // While this is off, _points keeps its last contents and a mesh rebuild draws those.
  if (!realTimeUpdate) return;
  _points.clear();
  for (const auto& handle : targets) {
    Engine::RectTransform* target = handle.Get();
    if (!target) continue;  // a destroyed target is passed over
    Vector2 p = target->anchoredPosition();
    if (isScreen) {
      Engine::Camera* cam = uiCamera.Get();
      // Without a camera the anchored position is used unchanged.
      if (cam) p = Vector2(cam->WorldToScreenPoint(Engine::Vector3(p, 0)));
    }
    _points.push_back(p);
  }
  SetVerticesDirty();
}

void UILineDraw::OnPopulateMesh(VertexHelper& vh) {
  // Clearing comes before the empty test, so a line whose points are all gone leaves no old mesh
  // behind.
  vh.Clear();
  if (_points.empty()) return;
  if (openBezier)
    VertexHelperEx::DrawBeziers(vh, _points, static_cast<float>(segments), lineWidth, color());
  else
    VertexHelperEx::DrawLines(vh, _points, lineWidth, color());
}

}  // namespace XLine

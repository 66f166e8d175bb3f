/*
 * Evaluates a path of cubic Bezier segments, or of straight lines when there are fewer than four
 * points. LocalPoint does the curve maths in local space and GetPoint moves the result to world
 * space. Length, direction and distance queries build on GetPoint, so they include the transform's
 * scale.
 */
#include "engine/graphics/bezier_path.h"

#include "engine/base/error.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"

namespace Engine {

void BezierPath::Describe(Class<BezierPath, Component>& type) {
  type.Field<&BezierPath::points>("points");
  type.Property<&BezierPath::segmentCount>("segmentCount");
  type.Property<&BezierPath::pointCount>("pointCount");
  type.Property<&BezierPath::length>("length");
  type.Method<&BezierPath::GetPoint>("GetPoint");
  type.Method<&BezierPath::GetDirection>("GetDirection");
  type.Method<&BezierPath::GetPointAtDistance>("GetPointAtDistance");
  type.Method<&BezierPath::GetPoints>("GetPoints");
}

int BezierPath::segmentCount() const {
  // Neighbouring segments share an end point: 4 points make one segment and 7 make two. With 5 or
  // 6, the surplus points stay unused.
  if (points.size() >= 4) return static_cast<int>((points.size() - 1) / 3);
  return points.size() >= 2 ? static_cast<int>(points.size() - 1) : 0;
}

Vector3 BezierPath::LocalPoint(float t) const {
  if (points.empty()) return Vector3(0);
  const int n = segmentCount();
  if (n == 0) return points[0];
  if (!std::isfinite(t)) t = 0;
  const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(n);
  // With two segments, t = 0.75 gives x = 1.5: segment 1 at u = 0.5. At t = 1, x is 2, and the
  // limit keeps segment 1 with u = 1, the exact end.
  const int seg = std::min(static_cast<int>(x), n - 1);
  const float u = x - static_cast<float>(seg);
  if (points.size() < 4) return glm::mix(points[static_cast<size_t>(seg)], points[static_cast<size_t>(seg) + 1], u);
  const size_t i = static_cast<size_t>(seg) * 3;
  const float v = 1 - u;
  return points[i] * (v * v * v) + points[i + 1] * (3 * v * v * u) + points[i + 2] * (3 * v * u * u) +
         points[i + 3] * (u * u * u);
}

Vector3 BezierPath::GetPoint(float t) const { return transform()->TransformPoint(LocalPoint(t)); }

Vector3 BezierPath::GetDirection(float t) const {
  // Takes a short chord around t; the clamping makes it one-sided at the ends. Coinciding points
  // give a zero vector instead of a division by zero.
  const float a = std::clamp(t - 0.001f, 0.0f, 1.0f), b = std::clamp(t + 0.001f, 0.0f, 1.0f);
  const Vector3 d = GetPoint(b) - GetPoint(a);
  const float l = glm::length(d);
  return l > 1e-6f ? d / l : Vector3(0);
}

float BezierPath::length() const {
  // Sums 20 chords per segment, so a curve comes out slightly short.
  const int steps = std::max(segmentCount(), 1) * 20;
  float total = 0;
  Vector3 prev = GetPoint(0);
  for (int i = 1; i <= steps; ++i) {
    const Vector3 p = GetPoint(static_cast<float>(i) / static_cast<float>(steps));
    total += glm::distance(prev, p);
    prev = p;
  }
  return total;
}

Vector3 BezierPath::GetPointAtDistance(float distance) const {
  // The same steps as in length(), so a distance equal to the total lands at the end of the path.
  const int steps = std::max(segmentCount(), 1) * 20;
  // Written as a negation so that NaN also gives the start.
  if (!(distance > 0)) return GetPoint(0);
  float walked = 0;
  Vector3 prev = GetPoint(0);
  for (int i = 1; i <= steps; ++i) {
    const Vector3 p = GetPoint(static_cast<float>(i) / static_cast<float>(steps));
    const float d = glm::distance(prev, p);
    // The test for d > 0 skips steps without movement, which would divide by zero.
    if (walked + d >= distance && d > 0) return glm::mix(prev, p, (distance - walked) / d);
    walked += d;
    prev = p;
  }
  // Distances beyond the end give the last point.
  return prev;
}

std::vector<Vector3> BezierPath::GetPoints(int count) const {
  if (count > kMaxPoints)
    throw ArgumentError("BezierPath.GetPoints: " + std::to_string(count) + " points are more than " +
                        std::to_string(kMaxPoints));
  // At least two points, start and end; a count of 1 would divide by zero below.
  count = std::max(count, 2);
  const float total = length();
  std::vector<Vector3> out;
  out.reserve(static_cast<size_t>(count));
  // Each point walks the path from its start again, so the cost grows with count times steps.
  for (int i = 0; i < count; ++i)
    out.push_back(GetPointAtDistance(total * static_cast<float>(i) / static_cast<float>(count - 1)));
  return out;
}

}  // namespace Engine

/*
 * Stateless geometry for segments, polygons and curves. The segment operations all rest on
 * Crosses, which gives a yes or no; TryGetIntersectPointV3 adds a shared-plane test and computes
 * the point. Both polygon entry points run one template, on x and y for 2D points and on x and z
 * for 3D points. Comparisons use small fixed tolerances, kept in double, while the coordinates
 * stay float.
 */
#include "runtime/core/math_utils.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/error.h"

namespace Drask::Utils {

namespace {

constexpr double kParallelLimit = 1e-6;
constexpr double kOnEdgeLimit = 0.001;

using Engine::Vector2;
using Engine::Vector3;

float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }
double Abs(float v) { return std::fabs(static_cast<double>(v)); }

float VectorCross(float px0, float py0, float px1, float py1, float px2, float py2) {
  return (px1 - px0) * (py2 - py0) - (py1 - py0) * (px2 - px0);
}

float LengthSquared(const Vector3& v) { return glm::dot(v, v); }

// The box, straddle and parallel tests shared by both segment operations.
bool Crosses(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const Vector3 ab = b - a;
  const Vector3 cd = d - c;
  // The cross product vanishes for parallel segments and for a segment of zero length, so both
  // count as not crossing, even when collinear segments overlap.
  if (static_cast<double>(LengthSquared(glm::cross(ab, cd))) <= kParallelLimit) return false;
  for (int i = 0; i < 3; ++i) {
    if (Min(a[i], b[i]) > Max(c[i], d[i]) || Max(a[i], b[i]) < Min(c[i], d[i])) return false;
  }
  // Positive only when c and d lie strictly on opposite sides of the line through a and b; an end
  // that just touches the line gives 0 and fails. The negated form also rejects NaN. The next test
  // does the same for a and b against the line through c and d.
  if (!(glm::dot(glm::cross(ab, a - c), glm::cross(ab, d - a)) > 0)) return false;
  return glm::dot(glm::cross(a - c, cd), glm::cross(cd, b - c)) > 0;
}

// One polygon test over (x, y) pairs picked from the points; `Y` chooses the
// second coordinate.
template <typename P, int Y>
bool PointInPolygon(const P& point, const std::vector<P>& polygon, int pointLength, bool axisAligned) {
  // Only an excessive count throws here; zero and negative counts go on and end in false, provided
  // the list has at least one point.
  if (pointLength > 0 && static_cast<size_t>(pointLength) > polygon.size())
    throw Engine::ArgumentError("pointLength " + std::to_string(pointLength) + " is beyond the " +
                                std::to_string(polygon.size()) + " polygon points");
  if (polygon.empty()) throw Engine::ArgumentError("no polygon points");
  const float px = point.x;
  const float py = point[Y];
  const int boxCount = std::max(pointLength, 1);
  float minX = polygon[0].x, maxX = polygon[0].x, minY = polygon[0][Y], maxY = polygon[0][Y];
  for (int i = 1; i < boxCount; ++i) {
    minX = Min(minX, polygon[i].x);
    maxX = Max(maxX, polygon[i].x);
    minY = Min(minY, polygon[i][Y]);
    maxY = Max(maxY, polygon[i][Y]);
  }
  // This exact box test comes before the tolerant ones, so the tolerances below never accept a
  // point outside the box.
  if (px < minX || px > maxX || py < minY || py > maxY) return false;
  if (pointLength <= 0) return false;

  for (int i = 0; i < pointLength; ++i) {
    if (Abs(polygon[i].x - px) < kOnEdgeLimit && Abs(polygon[i][Y] - py) < kOnEdgeLimit) return true;
  }

  bool inside = false;
  for (int i = 0; i < pointLength; ++i) {
    const float x1 = polygon[i].x;
    const float y1 = polygon[i][Y];
    // The modulo closes the outline: with four points, the edge from index 3 returns to index 0.
    const float x2 = polygon[(i + 1) % pointLength].x;
    const float y2 = polygon[(i + 1) % pointLength][Y];
    // In axis-aligned mode, only level and upright edges get an on-edge test, by comparing
    // coordinates directly. The other mode handles any slope through the cross product, whose size
    // also grows with the edge length.
    if (axisAligned) {
      if (Abs(y2 - y1) < kOnEdgeLimit && Abs(py - y1) < kOnEdgeLimit && px >= Min(x1, x2) && px <= Max(x1, x2))
        return true;
      if (Abs(x2 - x1) < kOnEdgeLimit && Abs(px - x1) < kOnEdgeLimit && py >= Min(y1, y2) && py <= Max(y1, y2))
        return true;
    } else if (Abs((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) < kOnEdgeLimit && (px - x1) * (px - x2) <= 0 &&
               (py - y1) * (py - y2) <= 0) {
      return true;
    }
    // Counts edges crossed by a ray towards larger x; an odd count means inside. Level edges fail
    // the first comparison, which keeps the division away from zero. For the square (0,0), (4,0),
    // (4,4), (0,4) and the point (1,2), only the edge at x = 4 flips the flag.
    if ((y1 > py) != (y2 > py) && px < x2 + (x1 - x2) * (py - y2) / (y1 - y2)) inside = !inside;
  }
  return inside;
}

}  // namespace

void MathUtils::Describe(Engine::Class<MathUtils>& type) {
  type.Method<&IsIntersectV3>("IsIntersectV3");
  type.Method<&IsIntersectLineRect>("IsIntersectLineRect");
  type.Method<&TryGetIntersectPointV3>("TryGetIntersectPointV3");
  type.Method<&PointInPolygonV2>("PointInPolygonV2");
  type.Method<&PointInPolygonV3>("PointInPolygonV3");
  type.Method<&IsPointOnSegment>("IsPointOnSegment");
  type.Method<&GetBezierPoint>("GetBezierPoint");
}

bool MathUtils::IsIntersectV3(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  return Crosses(a, b, c, d);
}

bool MathUtils::IsIntersectLineRect(float lineStartX, float lineStartZ, float lineEndX, float lineEndZ, float rectLeftX,
                                    float rectRightX, float rectUpZ, float rectDownZ) {
  const Vector3 start(lineStartX, 0, lineStartZ);
  const Vector3 end(lineEndX, 0, lineEndZ);
  // The rectangle is represented by its two diagonals, all at y = 0. With both ranges 0 to 4, a
  // line from (-1,1) to (5,1) meets the first diagonal at (1,1).
  return Crosses(Vector3(rectLeftX, 0, rectDownZ), Vector3(rectRightX, 0, rectUpZ), start, end) ||
         Crosses(Vector3(rectLeftX, 0, rectUpZ), Vector3(rectRightX, 0, rectDownZ), start, end);
}

bool MathUtils::TryGetIntersectPointV3(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                                       Vector3& intersectPos) {
  // Set before any early return, so a false result leaves the origin here.
  intersectPos = Vector3(0);
  const Vector3 ab = b - a;
  const Vector3 cd = d - c;
  // Crosses does not check that the segments share a plane. This triple product is zero when they
  // do.
  if (std::fabs(static_cast<double>(glm::dot(ab, glm::cross(a - c, cd)))) > kParallelLimit) return false;
  if (!Crosses(a, b, c, d)) return false;
  const Vector3 abXcd = glm::cross(ab, cd);
  // Crosses has already ruled out a near-zero divisor. For a = (0,0,0), b = (4,0,0), c = (1,0,-1),
  // d = (1,0,1), t is 16 / 64 = 0.25 and the point is (1,0,0).
  const float t = glm::dot(glm::cross(c - a, cd), abXcd) / LengthSquared(abXcd);
  intersectPos = a + t * ab;
  return true;
}

bool MathUtils::PointInPolygonV2(const Vector2& point, const std::vector<Vector2>& polygonPoints, int pointLength,
                                 bool isPolygonPointsAxisAlignment) {
  return PointInPolygon<Vector2, 1>(point, polygonPoints, pointLength, isPolygonPointsAxisAlignment);
}

bool MathUtils::PointInPolygonV3(const Vector3& point, const std::vector<Vector3>& polygonPoints, int pointLength,
                                 bool isPolygonPointsAxisAlignment) {
  return PointInPolygon<Vector3, 2>(point, polygonPoints, pointLength, isPolygonPointsAxisAlignment);
}

bool MathUtils::IsPointOnSegment(float px0, float py0, float px1, float py1, float px2, float py2) {
  // A near-zero cross product puts the point on the line; the two products, zero or less, keep it
  // between the ends, which count as on the segment.
  return Abs(VectorCross(px0, py0, px1, py1, px2, py2)) < kOnEdgeLimit && (px0 - px1) * (px0 - px2) <= 0 &&
         (py0 - py1) * (py0 - py2) <= 0;
}

Vector3 MathUtils::GetBezierPoint(float t, const Vector3& start, const Vector3& middle, const Vector3& end) {
  const float u = 1 - t;
  // The weights sum to 1: t = 0.5 gives 0.25, 0.5 and 0.25. t is not clamped, so values outside 0
  // to 1 continue the curve past its ends.
  return u * u * start + 2 * t * u * middle + t * t * end;
}

}  // namespace Drask::Utils

#pragma once
// Geometry tests that are slow or awkward to write in script: segments in 3D,
// a segment against a rectangle on the ground plane (x-z), points in polygons
// with an on-edge tolerance, points on segments, and the quadratic Bezier
// point. Single precision throughout, as the scripts' vectors are; tolerances
// are compared in double precision. Nothing allocates.

#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"

namespace Drask::Utils {

class MathUtils {
 public:
  static void Describe(Engine::Class<MathUtils>& type);

  // Segment a-b crosses segment c-d: not parallel, boxes overlap, and each
  // segment's ends lie strictly on opposite sides of the other's line. Touching
  // at an endpoint is no crossing; skew segments are not told apart.
  static bool IsIntersectV3(const Engine::Vector3& a, const Engine::Vector3& b, const Engine::Vector3& c,
                            const Engine::Vector3& d);
  // The segment crosses either diagonal of the axis-aligned rectangle (x-z).
  static bool IsIntersectLineRect(float lineStartX, float lineStartZ, float lineEndX, float lineEndZ, float rectLeftX,
                                  float rectRightX, float rectUpZ, float rectDownZ);
  // Like IsIntersectV3 for coplanar segments; the crossing point, or zero.
  static bool TryGetIntersectPointV3(const Engine::Vector3& a, const Engine::Vector3& b, const Engine::Vector3& c,
                                     const Engine::Vector3& d, Engine::Vector3& intersectPos);
  // Inside or on the boundary of the polygon of the first `pointLength`
  // points (x-y; the V3 form uses x-z). A `pointLength` beyond the array is
  // an argument error.
  static bool PointInPolygonV2(const Engine::Vector2& point, const std::vector<Engine::Vector2>& polygonPoints,
                               int pointLength, bool isPolygonPointsAxisAlignment);
  static bool PointInPolygonV3(const Engine::Vector3& point, const std::vector<Engine::Vector3>& polygonPoints,
                               int pointLength, bool isPolygonPointsAxisAlignment);
  // (px0, py0) lies on the segment (px1, py1)-(px2, py2), ends included.
  static bool IsPointOnSegment(float px0, float py0, float px1, float py1, float px2, float py2);
  // (1 - t)^2 start + 2t(1 - t) middle + t^2 end; t is not clamped.
  static Engine::Vector3 GetBezierPoint(float t, const Engine::Vector3& start, const Engine::Vector3& middle,
                                        const Engine::Vector3& end);
};

}  // namespace Drask::Utils

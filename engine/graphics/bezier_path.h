#pragma once

#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

// A path of cubic Bezier segments through `points` (object space): anchor,
// handle, handle, anchor, handle, handle, anchor... so 3n + 1 points make n
// segments; extra points are ignored, fewer than four make a polyline.
// Positions come back in world space; t runs over the whole path.
class BezierPath : public Component {
 public:
  static void Describe(Class<BezierPath, Component>& type);
  int segmentCount() const;
  int pointCount() const { return static_cast<int>(points.size()); }
  Vector3 GetPoint(float t) const;
  Vector3 GetDirection(float t) const;
  // World length, measured over 20 steps a segment.
  float length() const;
  Vector3 GetPointAtDistance(float distance) const;
  // Evenly spaced world points along the path, `count` of them (at least 2).
  // More than kMaxPoints is an argument error.
  static constexpr int kMaxPoints = 1 << 16;
  std::vector<Vector3> GetPoints(int count) const;

  std::vector<Vector3> points;

 private:
  Vector3 LocalPoint(float t) const;
};

}  // namespace Engine

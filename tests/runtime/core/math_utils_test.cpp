/*
 * Checks the geometry helpers directly from C++ and some of them again through the script host.
 * Segments and polygons are judged on the ground plane of x and z, or on x and y for Vector2, with
 * height ignored except where TryGetIntersectPointV3 also requires the segments to be coplanar.
 * Tables of cases drive several tests, and the script tests confirm that the same functions take
 * script vectors and tables and that simple queries leave the script heap alone.
 */
#include "runtime/core/math_utils.h"

#include <gtest/gtest.h>

#include "tests/runtime/core/core_script_fixture.h"

namespace {

using Drask::Utils::MathUtils;
using Engine::Vector2;
using Engine::Vector3;
using MathUtilsScripts = Tests::CoreScriptTest;

// For the diagonals, the cross products of (2, 2) with the other ends (0, 2) and (2, 0) are 4 and
// -4: opposite signs, so those ends lie on different sides. A zero, as for an end resting on the
// other segment, does not count.
TEST(Segments, CrossOnlyWhenEachStraddlesTheOther) {
  const struct {
    Vector3 a, b, c, d;
    bool crosses;
    const char* story;
  } cases[] = {
      {{0, 0, 0}, {2, 0, 2}, {0, 0, 2}, {2, 0, 0}, true, "the diagonals of a square"},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}, false, "touching at an endpoint"},
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, "collinear and overlapping"},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, false, "parallel"},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, false, "a point is no segment"},
      {{0, 0, 0}, {1, 0, 1}, {3, 0, 0}, {2, 0, 1}, false, "apart: the boxes miss"},
      {{0, 0, 0}, {2, 0, 2}, {0, 1, 2}, {2, -3, 0}, true, "skew: there is no coplanarity test"},
      {{0, 0, 0}, {1, 0, 1}, {0, 0, 2}, {2, 0, 0}, false, "ends on the other segment"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MathUtils::IsIntersectV3(c.a, c.b, c.c, c.d), c.crosses) << c.story;
    // Filled with 9 so that a zero vector afterwards must have been written by the call.
    Vector3 at(9);
    // found is not compared with crosses, because the skew pair passes the first test and still
    // has no common point.
    const bool found = MathUtils::TryGetIntersectPointV3(c.a, c.b, c.c, c.d, at);
    if (!found) {
      EXPECT_EQ(at, Vector3(0)) << c.story;
    }
  }
}

TEST(Segments, TheCrossingPointOfCoplanarSegments) {
  Vector3 at(9);
  ASSERT_TRUE(MathUtils::TryGetIntersectPointV3({0, 0, 0}, {2, 0, 2}, {0, 0, 2}, {2, 0, 0}, at));
  EXPECT_FLOAT_EQ(at.x, 1);
  EXPECT_FLOAT_EQ(at.y, 0);
  EXPECT_FLOAT_EQ(at.z, 1);
  ASSERT_TRUE(MathUtils::TryGetIntersectPointV3({0, 1, 0}, {4, 1, 0}, {1, 1, -1}, {1, 1, 3}, at));
  EXPECT_FLOAT_EQ(at.x, 1);
  EXPECT_FLOAT_EQ(at.y, 1);
  EXPECT_FLOAT_EQ(at.z, 0);
  // Skew segments pass the straddle tests but are not coplanar.
  EXPECT_FALSE(MathUtils::TryGetIntersectPointV3({0, 0, 0}, {2, 0, 2}, {0, 1, 2}, {2, -3, 0}, at));
  // Over the crossing at x = 1, z = 1 the heights are 0 and -1. at still held (1, 1, 0) from the
  // call before, so a failure resets it.
  EXPECT_EQ(at, Vector3(0));
}

TEST(Segments, ALineAgainstARectangleCountsOnlyDiagonalCrossings) {
  // Rectangle x 0..4, z 0..2.
  const struct {
    float x0, z0, x1, z1;
    bool crosses;
    const char* story;
  } cases[] = {
      {-1, 1, 5, 1, true, "straight through"},
      {2, -1, 2, 3, true, "across, top to bottom"},
      {0.5f, 1.5f, 0.6f, 1.6f, false, "short and wholly inside, off both diagonals"},
      {-1, 3, 5, 3, false, "outside"},
      {-1, -1, 0, 0, false, "only into the corner"},
  };
  // The diagonals run from (0, 0) to (4, 2) and from (0, 2) to (4, 0). At x = 0.5 they lie at z =
  // 0.25 and 1.75, so the short segment starting at z = 1.5 sits between them and misses both. The
  // limits are passed as both x values, then z with the larger first.
  for (const auto& c : cases)
    EXPECT_EQ(MathUtils::IsIntersectLineRect(c.x0, c.z0, c.x1, c.z1, 0, 4, 2, 0), c.crosses) << c.story;
}

TEST(Polygons, TheUnitSquareWithItsEdgeTolerance) {
  const std::vector<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<Vector3> ground;
  for (const Vector2& p : square) ground.emplace_back(p.x, 7, p.y);  // height is ignored
  const struct {
    Vector2 p;
    bool inside;
  } cases[] = {
      {{0.5f, 0.5f}, true},
      {{1, 0.5f}, true},
      {{0.9995f, 0.5f}, true},
      {{0, 0}, true},
      {{0.0005f, 1.0f}, true},
      {{1.0005f, 0.5f}, false},  // the box test comes first, so the tolerance reaches only
                                 // inward
      {{1.5f, 0.5f}, false},
      {{0.5f, -0.1f}, false},
  };
  for (bool axisAligned : {false, true}) {
    for (const auto& c : cases) {
      EXPECT_EQ(MathUtils::PointInPolygonV2(c.p, square, 4, axisAligned), c.inside) << c.p.x << "," << c.p.y;
      // The 2D y goes in as z; -3 is far from the polygon's height 7 to show that height plays no
      // part.
      EXPECT_EQ(MathUtils::PointInPolygonV3({c.p.x, -3, c.p.y}, ground, 4, axisAligned), c.inside)
          << c.p.x << "," << c.p.y;
    }
  }
}

TEST(Polygons, OnlyTheFirstPointsCountAndTooFewAreAnError) {
  // A concave "L": the notch (1.5, 1.5) is outside.
  const std::vector<Vector2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {3, 2}};
  EXPECT_FALSE(MathUtils::PointInPolygonV2({1.5f, 1.5f}, ell, 6, false));
  EXPECT_TRUE(MathUtils::PointInPolygonV2({0.5f, 1.5f}, ell, 6, false));
  EXPECT_TRUE(MathUtils::PointInPolygonV2({1.5f, 0.5f}, ell, 6, true));
  EXPECT_TRUE(MathUtils::PointInPolygonV2({1.5f, 1.0f}, ell, 6, true));  // on the notch's edge
  // The closing edge now runs from (3, 2) to (0, 0) and passes x = 2.25 at y = 1.5, so one edge
  // lies to the right of the point instead of none.
  EXPECT_TRUE(MathUtils::PointInPolygonV2({1.5f, 1.5f}, ell, 7, false)) << "the seventh point widens it";
  EXPECT_FALSE(MathUtils::PointInPolygonV2({0, 0}, ell, 0, false)) << "no points, nothing inside";
  EXPECT_THROW(MathUtils::PointInPolygonV2({0, 0}, ell, 8, false), Engine::ArgumentError);
  // An empty list is an error even for length 0, unlike length 0 on the filled list above.
  EXPECT_THROW(MathUtils::PointInPolygonV2({0, 0}, {}, 0, false), Engine::ArgumentError);
  EXPECT_THROW(MathUtils::PointInPolygonV3({0, 0, 0}, {}, 1, true), Engine::ArgumentError);
}

TEST(Points, OnASegmentWithinTolerance) {
  EXPECT_TRUE(MathUtils::IsPointOnSegment(1, 1, 0, 0, 2, 2));
  EXPECT_TRUE(MathUtils::IsPointOnSegment(0, 0, 0, 0, 2, 2)) << "an end";
  EXPECT_TRUE(MathUtils::IsPointOnSegment(1, 1.0002f, 0, 0, 2, 2));
  EXPECT_FALSE(MathUtils::IsPointOnSegment(1, 1.01f, 0, 0, 2, 2));
  EXPECT_FALSE(MathUtils::IsPointOnSegment(3, 3, 0, 0, 2, 2)) << "on the line, past the end";
}

TEST(Curves, TheQuadraticBezierPointIsNotClamped) {
  const Vector3 s(0, 0, 0), m(2, 4, 0), e(4, 0, 8);
  EXPECT_EQ(MathUtils::GetBezierPoint(0, s, m, e), s);
  EXPECT_EQ(MathUtils::GetBezierPoint(1, s, m, e), e);
  const Vector3 half = MathUtils::GetBezierPoint(0.5f, s, m, e);
  EXPECT_FLOAT_EQ(half.x, 2);
  EXPECT_FLOAT_EQ(half.y, 2);
  EXPECT_FLOAT_EQ(half.z, 2);
  // The middle weight is 2 * 2 * (1 - 2) = -4, times the height 4.
  EXPECT_FLOAT_EQ(MathUtils::GetBezierPoint(2, s, m, e).y, -16);  // (1-t)^2 s + 2t(1-t) m + t^2 e at t = 2
}

TEST_F(MathUtilsScripts, ScriptsTestGeometryAndReadTheCrossingPoint) {
  // A script gets the out parameter as a second return value, which is zero when nothing was
  // found.
  EXPECT_TRUE(RunBool(R"(
    local M, V3 = Host.Drask.Utils.MathUtils, Host.Engine.Vector3
    local found, at = M.TryGetIntersectPointV3(V3(0, 0, 0), V3(2, 0, 2), V3(0, 0, 2), V3(2, 0, 0))
    local none, zero = M.TryGetIntersectPointV3(V3(0, 0, 0), V3(2, 0, 2), V3(0, 1, 2), V3(2, -3, 0))
    local b = M.GetBezierPoint(0.5, V3(0, 0, 0), V3(2, 4, 0), V3(4, 0, 8))
    return found and at.x == 1 and at.z == 1 and not none and zero.x == 0 and zero.y == 0 and zero.z == 0
      and b.x == 2 and b.y == 2 and b.z == 2
  )"));
  EXPECT_TRUE(RunBool(R"(
    local M, V2, V3 = Host.Drask.Utils.MathUtils, Host.Engine.Vector2, Host.Engine.Vector3
    local square = { V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1) }
    local ground = { V3(0, 0, 0), V3(1, 0, 0), V3(1, 0, 1), V3(0, 0, 1) }
    return M.PointInPolygonV2(V2(0.5, 0.5), square, 4, false) and not M.PointInPolygonV2(V2(1.5, 0.5), square, 4, true)
      and M.PointInPolygonV3(V3(0.9995, 5, 0.5), ground, 4, false)
  )"));
  const std::string error = RunError(R"(
    local V2 = Host.Engine.Vector2
    return Host.Drask.Utils.MathUtils.PointInPolygonV2(V2(0, 0), { V2(0, 0), V2(1, 1) }, 3, false)
  )");
  EXPECT_NE(error.find("pointLength 3"), std::string::npos) << error;
}

// The three calls must hit in all 10 + 2000 rounds, hence 3 * 2010. The collector stands still
// while measuring, or a collection could hide what the calls allocated; Lua counts in KiB, so the
// growth is multiplied by 1024 to show single bytes.
TEST_F(MathUtilsScripts, PointAndSegmentTestsAllocateNothingInTheScriptHeap) {
  // The vectors are made first; then many tests run and the heap must not grow.
  EXPECT_EQ(RunInt(R"(
    local M, V3 = Host.Drask.Utils.MathUtils, Host.Engine.Vector3
    local a, b, c, d = V3(0, 0, 0), V3(2, 0, 2), V3(0, 0, 2), V3(2, 0, 0)
    local hits = 0
    local function round()
      if M.IsIntersectV3(a, b, c, d) then hits = hits + 1 end
      if M.IsIntersectLineRect(-1, 1, 5, 1, 0, 4, 2, 0) then hits = hits + 1 end
      if M.IsPointOnSegment(1, 1, 0, 0, 2, 2) then hits = hits + 1 end
    end
    -- A collection may shrink the stack, which the next calls grow again:
    -- collect and warm up first, then keep the collector still.
    collectgarbage("collect")
    collectgarbage("stop")
    for _ = 1, 10 do round() end
    local before = collectgarbage("count")
    for _ = 1, 2000 do round() end
    local grown = collectgarbage("count") - before
    collectgarbage("restart")
    assert(hits == 3 * 2010, hits)
    return math.floor(grown * 1024)
  )"),
            0);
}

}  // namespace

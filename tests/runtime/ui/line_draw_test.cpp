// Lines and curves through UI targets: the quads' corners, the curve's
// segments, refreshing and its absence, and the cases that draw nothing.

#include "runtime/ui/line_draw.h"
#include "engine/ui/canvas.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

class LineDraw : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    canvas_ = Engine::SceneObject::Create("Canvas");
    canvas_->AddComponent<Engine::RectTransform>();
    canvas_->AddComponent<Engine::Canvas>();
    Engine::SceneObject* o = Engine::SceneObject::Create("Line");
    o->AddComponent<Engine::RectTransform>();
    o->transform()->SetParent(canvas_->transform(), false);
    line_ = o->AddComponent<XLine::UILineDraw>();
    line_->SetColor(Engine::Color(1, 0.5f, 0, 1));
  }
  Engine::RectTransform* Target(float x, float y) {
    Engine::SceneObject* o = Engine::SceneObject::Create("Point");
    auto* r = o->AddComponent<Engine::RectTransform>();
    o->transform()->SetParent(canvas_->transform(), false);
    r->SetAnchoredPosition(Vector2(x, y));
    return r;
  }
  Vector3 At(int i) const { return line_->mesh().vertices[static_cast<size_t>(i)].position; }

  Engine::SceneObject* canvas_ = nullptr;
  XLine::UILineDraw* line_ = nullptr;
};

TEST_F(LineDraw, StraightSegmentsAreQuadsAcrossTheirDirection) {
  line_->AddTarget(Target(0, 0));
  Frames(1);
  EXPECT_EQ(line_->vertexCount(), 0);  // one target draws nothing
  line_->AddTarget(Target(100, 0));
  Frames(1);
  ASSERT_EQ(line_->vertexCount(), 4);
  // Direction from the end toward the start is -x; its normal (0, -1) times half the width.
  EXPECT_EQ(At(0), Vector3(0, -5, 0));
  EXPECT_EQ(At(1), Vector3(100, -5, 0));
  EXPECT_EQ(At(2), Vector3(100, 5, 0));
  EXPECT_EQ(At(3), Vector3(0, 5, 0));
  EXPECT_EQ(line_->mesh().vertices[1].uv0, Vector2(0, 1));
  EXPECT_FLOAT_EQ(line_->mesh().vertices[0].color.g, 128.0f / 255.0f);  // 127.5 rounds to the even 128

  Engine::RectTransform* same = Target(100, 0);
  line_->AddTarget(same);
  Frames(1);
  ASSERT_EQ(line_->vertexCount(), 8);
  EXPECT_EQ(At(4), At(6));  // a zero-length segment is a quad of no width

  // Destroyed targets are passed over; without refreshing the line keeps its points.
  app_.DestroyImmediate(same->sceneObject());
  Frames(1);
  EXPECT_EQ(line_->vertexCount(), 4);
  line_->realTimeUpdate = false;
  line_->targets.front().Get()->SetAnchoredPosition(Vector2(50, 50));
  Frames(1);
  EXPECT_EQ(At(0), Vector3(0, -5, 0));
}

TEST_F(LineDraw, ACurveHasSegmentsQuadsForEachPairOfTargets) {
  line_->openBezier = true;
  line_->AddTargets({Target(0, 0), Target(100, 0)});
  Frames(1);
  EXPECT_EQ(line_->vertexCount(), 10 * 4);  // two points: one straight cubic
  // The controls sit on the ends, so the tangent, and with it the width, vanish there;
  // half way the left side of a curve heading +x is above it.
  EXPECT_NEAR(At(0).y, 0, 1e-4);
  EXPECT_NEAR(At(4 * 5).y, 5, 1e-4);
  line_->AddTarget(Target(200, 100));
  Frames(1);
  EXPECT_EQ(line_->vertexCount(), 2 * 10 * 4);
  for (const auto& v : line_->mesh().vertices) EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
  line_->segments = 0;  // no steps: nothing is drawn
  Frames(1);
  EXPECT_EQ(line_->vertexCount(), 0);
}

TEST_F(LineDraw, ABezierNeedsEightNumbers) {
  EXPECT_THROW(XLine::VertexHelperEx::Bezier(std::vector<float>(7, 1.0f)), Engine::ArgumentError);
  const XLine::VertexHelperEx::Bezier b({0, 0, 1, 2, 3, 2, 4, 0, 99});
  EXPECT_FLOAT_EQ(b.X(1), 4);
  EXPECT_FLOAT_EQ(b.Y(0.5f), 1.5f);
  EXPECT_FLOAT_EQ(b.SpeedX(0), 3);
}

}  // namespace

// World placements are kept between changes: every change of a transform or
// of an ancestor must show in what is read next, and watchers hear of moves.

#include <gtest/gtest.h>

#include <vector>

#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

std::vector<Transform*>* gMoved = nullptr;

class TransformTest : public ::testing::Test {
 protected:
  TransformTest() {
    Engine::RegisterSceneClasses(Engine::Registry::Current());
    gMoved = &moved_;
    Transform::SetMovedHook([](Transform* t) { gMoved->push_back(t); });
  }
  ~TransformTest() override { gMoved = nullptr; }

  // A chain of `depth` objects, each one unit further along x than its parent.
  std::vector<Transform*> Chain(int depth) {
    std::vector<Transform*> chain;
    for (int i = 0; i < depth; ++i) {
      Transform* t = SceneObject::Create("link" + std::to_string(i))->transform();
      if (!chain.empty()) t->SetParent(chain.back(), false);
      t->SetLocalPosition(Vector3(1, 0, 0));
      chain.push_back(t);
    }
    return chain;
  }

  static void Near(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }

  Engine::Application app_;
  std::vector<Transform*> moved_;
};

TEST_F(TransformTest, AChangeAnywhereUpTheChainShowsInTheDeepestWorldPosition) {
  auto chain = Chain(16);
  Transform* leaf = chain.back();
  Near(leaf->position(), Vector3(16, 0, 0));

  chain[0]->SetLocalPosition(Vector3(5, 0, 0));
  Near(leaf->position(), Vector3(20, 0, 0));

  chain[7]->SetLocalRotation(Engine::EulerToQuaternion(Vector3(0, 90, 0)));  // +x turns to -z
  Near(leaf->position(), Vector3(12, 0, -8));
  Near(chain[6]->position(), Vector3(11, 0, 0));

  chain[3]->SetLocalScale(Vector3(2, 2, 2));
  Near(leaf->lossyScale(), Vector3(2, 2, 2));
  Near(leaf->position(), Vector3(8 + 8, 0, -16));

  // Moving a subtree elsewhere keeps its world placement; its children follow.
  Transform* elsewhere = SceneObject::Create("elsewhere")->transform();
  elsewhere->SetLocalPosition(Vector3(0, 100, 0));
  const Vector3 before = chain[10]->position();
  chain[10]->SetParent(elsewhere, true);
  Near(chain[10]->position(), before);
  elsewhere->SetLocalPosition(Vector3(0, 50, 0));
  Near(chain[10]->position(), before - Vector3(0, 50, 0));
  Near(leaf->position() - chain[10]->position(), Vector3(0, 0, -10));  // five links of scale 2
}

TEST_F(TransformTest, AWatchedTransformIsReportedOnceAMoveUntilItIsReadAgain) {
  auto chain = Chain(3);
  chain[2]->Watch(true);
  chain[1]->SetLocalPosition(Vector3(2, 0, 0));
  chain[0]->SetLocalPosition(Vector3(3, 0, 0));  // still unread: no second report
  ASSERT_EQ(moved_.size(), 1u);
  EXPECT_EQ(moved_[0], chain[2]);
  (void)chain[2]->position();
  chain[2]->SetLocalRotation(Quaternion(0, 0, 1, 0));
  EXPECT_EQ(moved_.size(), 2u);
  chain[2]->Watch(false);
  (void)chain[2]->position();
  chain[0]->SetLocalPosition(Vector3(0, 0, 0));
  EXPECT_EQ(moved_.size(), 2u);
}

}  // namespace

// Frame-stepped routines and every wait they can yield.

#include <gtest/gtest.h>

#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/scene/scene_object.h"
#include "tests/support/log_capture.h"

namespace {

// Runs routines on a component and steps the application by fixed frame times to see when each
// wait lets them go on. Coroutines append to a shared list as they advance, and the tests compare
// that list with the expected steps or their number. StartRoutine runs a body up to its first wait
// at once; Application::Frame carries it on from there.
struct Trace {
  std::vector<std::string> steps;
};

Engine::Routine Waits(Trace* t, Engine::Application* app) {
  t->steps.push_back("start@" + std::to_string(app->clock().frameCount));
  co_yield nullptr;
  t->steps.push_back("next@" + std::to_string(app->clock().frameCount));
  co_yield Engine::WaitForSeconds(1);
  t->steps.push_back("seconds@" + std::to_string(app->clock().frameCount));
  co_yield Engine::WaitForSecondsRealtime(0.5f);
  t->steps.push_back("real@" + std::to_string(app->clock().frameCount));
  co_yield Engine::WaitForEndOfFrame();
  t->steps.push_back("end@" + std::to_string(app->clock().frameCount));
}

Engine::Routine Inner(Trace* t) {
  co_yield nullptr;
  co_yield nullptr;
  t->steps.push_back("inner done");
}

Engine::Routine Outer(Trace* t) {
  // The yielded routine starts within the same step, so its first wait is already pending when
  // StartRoutine returns and two frames finish it.
  co_yield Inner(t);
  t->steps.push_back("outer after inner");
}

Engine::Routine Failing() {
  co_yield nullptr;
  throw Engine::ArgumentError("routine went wrong");
}

class Host : public Engine::Component {
 public:
  static void Describe(Engine::Class<Host, Engine::Component>& type) { type.Name("Test", "RoutineHost"); }
};

class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() {
    Engine::RegisterSceneClasses(Engine::Registry::Current());
    host_ = Engine::SceneObject::Create("host")->AddComponent<Host>();
  }
  // Declared before app_, so it is built first and destroyed last, and is there for whatever app_
  // does while starting and ending.
  Tests::LogCapture log_;
  Engine::Application app_;
  Host* host_ = nullptr;
  Trace t_;
};

TEST_F(RoutineTest, EachWaitResumesAtItsMoment) {
  host_->StartRoutine(Waits(&t_, &app_));
  for (int i = 0; i < 12; ++i) app_.Frame(0.25);
  // Frame 0 start; next frame 1; 1 s of game time from frame 1 (t=0.25) is t=1.25 (frame 5);
  // 0.5 s real from there is frame 7; the end of that same frame.
  EXPECT_EQ(t_.steps, (std::vector<std::string>{"start@0", "next@1", "seconds@5", "real@7", "end@7"}));
}

TEST_F(RoutineTest, GameTimeStopsAtTimeScaleZeroRealTimeDoesNot) {
  host_->StartRoutine(Waits(&t_, &app_));
  app_.Frame(0.25);
  app_.SetTimeScale(0);
  for (int i = 0; i < 20; ++i) app_.Frame(0.25);
  EXPECT_EQ(t_.steps.size(), 2u);
  app_.SetTimeScale(1);
  // Four frames end the 1 s wait and two more the 0.5 s one, so eight are enough.
  for (int i = 0; i < 8; ++i) app_.Frame(0.25);
  EXPECT_EQ(t_.steps.size(), 5u);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndFirstAndHandBackInTheSameFrame) {
  host_->StartRoutine(Outer(&t_));
  app_.Frame(0.1);
  EXPECT_TRUE(t_.steps.empty());
  app_.Frame(0.1);
  EXPECT_EQ(t_.steps, (std::vector<std::string>{"inner done", "outer after inner"}));
}

TEST_F(RoutineTest, RoutinesEndWithTheirOwnerOrWhenItsObjectIsDeactivated) {
  auto r = host_->StartRoutine(Outer(&t_));
  EXPECT_TRUE(app_.IsRunning(r));
  host_->sceneObject()->SetActive(false);
  EXPECT_FALSE(app_.IsRunning(r));
  host_->sceneObject()->SetActive(true);
  r = host_->StartRoutine(Outer(&t_));
  app_.DestroyImmediate(host_->sceneObject());
  // Outer needs two frames to finish, so an empty trace after five shows that neither routine was
  // resumed.
  for (int i = 0; i < 5; ++i) app_.Frame(0.1);
  EXPECT_TRUE(t_.steps.empty());
}

TEST_F(RoutineTest, ARoutineThatEndsInItsFirstStepGivesNoHandle) {
  // The trace comes in as a parameter because the coroutine frame copies parameters; a capture
  // would stay in the lambda object.
  auto done = [](Trace* t) -> Engine::Routine {
    t->steps.push_back("ran");
    // Without this co_return the lambda would be a plain function and no coroutine.
    co_return;
  };
  EXPECT_FALSE(host_->StartRoutine(done(&t_)));
  EXPECT_EQ(t_.steps.size(), 1u);
}

TEST_F(RoutineTest, AnErrorEndsTheRoutineWithALogLineAndTheFrameGoesOn) {
  log_.Expect("routine went wrong");
  host_->StartRoutine(Failing());
  app_.Frame(0.1);
  app_.Frame(0.1);
  EXPECT_TRUE(log_.Contains("routine: routine went wrong"));
  EXPECT_EQ(app_.RoutineCount(), 0u);
}

}  // namespace

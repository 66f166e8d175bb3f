// Singleton bases, the settings asset, the serializable dictionary, the
// frame wait and the tracked routine runner.

#include "runtime/core/co_util.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/serializable_dictionary.h"
#include "runtime/core/singleton.h"
#include "runtime/core/wait_for_frame.h"
#include "tests/support/runtime_fixture.h"

namespace {

// The class passes itself to its base as the template argument, so the instance handled by Inst
// and destroyed is kept per type. The name set in Describe is also the one that the scene object
// made by Inst carries, as the first test checks.
class Manager : public SingletonComponent<Manager> {
 public:
  static void Describe(Engine::Class<Manager, SingletonComponent<Manager>>& type) { type.Name("Test", "Manager"); }
};

struct Plain {
  int value = 7;
};

using CoreTest = Tests::RuntimeFixture;

TEST_F(CoreTest, SingletonComponentsAreFoundMadeAndForgotten) {
  // destroyed means that there is no live instance: it already holds before the first Inst, not
  // only after a destroy.
  EXPECT_TRUE(Manager::destroyed());
  Manager* first = Manager::Inst();
  EXPECT_FALSE(Manager::destroyed());
  EXPECT_EQ(first->sceneObject()->name(), "Manager");
  EXPECT_EQ(Manager::Inst(), first);
  // The object goes at once and no frame runs in between, so destroyed must flip with the
  // destruction itself and not with a later update.
  app_.DestroyImmediate(first->sceneObject());
  EXPECT_TRUE(Manager::destroyed());
  Manager* second = Manager::Inst();
  EXPECT_NE(second, nullptr);
  EXPECT_FALSE(Manager::destroyed());

  // An instance already on an active object of a loaded scene is found, not made.
  Engine::Application other;
  // The component is added without Inst, so only a search of the scene can find it. The instance
  // called second was not destroyed and belongs to app_, so getting placed back also shows that a
  // cached instance does not carry over to a newer application.
  auto* placed = Engine::SceneObject::Create("Placed")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Inst(), placed);
}

TEST_F(CoreTest, PlainSingletonsClearAndComeBackNew) {
  EXPECT_TRUE(Singleton<EngineSetting>::IsNull());
  EngineSetting* a = Singleton<EngineSetting>::Inst();
  EXPECT_TRUE(Singleton<EngineSetting>::ExistInstance());
  // Clear drops the instance but does not end the singleton's use: the next Inst makes one again.
  // Only non-null is asked of the new one, because an equal or different address would say nothing
  // about whether the object is new.
  Singleton<EngineSetting>::Clear();
  EXPECT_TRUE(Singleton<EngineSetting>::IsNull());
  EXPECT_NE(Singleton<EngineSetting>::Inst(), nullptr);
  (void)a;
}

TEST_F(CoreTest, TheSettingsAssetCachesAndOnlyRealChangesCount) {
  int changes = 0;
  EngineSetting* s = EngineSetting::Inst();
  EXPECT_FALSE(s->UsedAssetBundle());
  EXPECT_TRUE(s->OpenGameUpdate());
  EXPECT_TRUE(s->AssetBundleStripEngineVersion());
  EXPECT_TRUE(s->AssetBundleEncrypt());
  EXPECT_EQ(s->AndroidTargetArchitectures(), 3);
  auto c = s->OnValueChange.Add([&] { ++changes; });
  // True is already the value in force, as checked above, so this set must not raise
  // OnValueChange.
  s->SetOpenGameUpdate(true);
  // The argument is a separate string with the same text, so the setter has to compare content to
  // see that nothing changed.
  s->SetAndroidIdentifier(std::string(s->AndroidIdentifier()));
  EXPECT_EQ(changes, 0);
  s->SetUsedAssetBundle(true);
  EXPECT_EQ(changes, 1);
  // Without a stored asset, values set at run time stay in force.
  EXPECT_TRUE(EngineSetting::Inst()->UsedAssetBundle());
}

TEST_F(CoreTest, TheSettingsAssetIsReadFromTheBuiltInResources) {
  Engine::Application fresh(MakeDevice(project_));
  Drask::InstallRuntime(fresh);
  // The asset is stored before the first Inst of this test, since that call is what loads it. It
  // names only two fields, with values that differ from the defaults checked in the test above.
  project_.Write("Assets/Resources/Setting/EngineSetting.asset",
                 R"({"class": "EngineSetting", "fields": {"usedAssetBundle": true, "androidTargetArchitectures": 1}})");
  EXPECT_TRUE(EngineSetting::Inst()->UsedAssetBundle());
  EXPECT_EQ(EngineSetting::Inst()->AndroidTargetArchitectures(), 1);
  // A value set at run time wins over the stored one: the next Inst hands back the cached settings
  // and does not read the asset's true again.
  EngineSetting::Inst()->SetUsedAssetBundle(false);
  EXPECT_FALSE(EngineSetting::Inst()->UsedAssetBundle());
}

TEST_F(CoreTest, TheSerializableDictionaryKeepsParallelLists) {
  SerializableDictionary<std::string, int> d;
  d.Add("a", 1);
  // Add does not look for an existing key. The lists become keys a, a and values 1, 2, and a
  // lookup answers with the first match, hence 1.
  d.Add("a", 2);
  EXPECT_EQ(d.Count(), 2);
  EXPECT_EQ(d.GetValue("a"), 1);
  // Set overwrites the first match instead of appending: the values go from 1, 2 to 5, 2 and the
  // count stays at 2.
  d.Set("a", 5);
  EXPECT_EQ(d.Count(), 2);
  EXPECT_EQ(d["a"], 5);
  // It starts at a value other than 0 to show that a miss still writes the out parameter,
  // resetting it to the default of its type.
  int v = -1;
  EXPECT_FALSE(d.TryGetValue("zz", v));
  EXPECT_EQ(v, 0);
  // The key itself is the message of the error, and the failed Remove must leave both lists as
  // they were, so the count is read again afterwards.
  try {
    d.Remove("zz");
    FAIL();
  } catch (const Engine::KeyNotFoundError& e) {
    EXPECT_STREQ(e.what(), "zz");
  }
  EXPECT_EQ(d.Count(), 2);
  EXPECT_EQ(d.FindIndex("a"), 0);
  // The second entry for a is hidden from lookups by key, but its value 2 is still stored and is
  // found by value.
  EXPECT_TRUE(d.ContainsValue(2));
}

TEST_F(CoreTest, WaitForFrameLastsItsFramesAndCanBeYieldedAgain) {
  Launch("");
  Run(R"(
    frames = {}
    local wait = Host.Fenwrit.WaitForFrame(3)
    Host.Drask.CoUtil.StartCoroutine(function()
      frames[#frames + 1] = "start"
      coroutine.yield(wait)
      frames[#frames + 1] = "after3"
      coroutine.yield(wait)
      frames[#frames + 1] = "after6"
    end)
  )");
  // The routine writes "start" inside StartCoroutine, before any frame. A wait of 3 then ends in
  // frame 3 and the same object, yielded again, ends in frame 6: the counts are 1, 1, 2, 2, 2, 3,
  // 3. If the wait did not start its count afresh, "after6" would come too early.
  for (int i = 1; i <= 7; ++i) {
    Frames(1);
    const int64_t n = RunInt("return #frames");
    EXPECT_EQ(n, i < 3 ? 1 : (i < 6 ? 2 : 3)) << "frame " << i;
  }
}

TEST_F(CoreTest, TrackedRoutinesStopSuspendAndEndWithTheirOwner) {
  Launch("");
  Run(R"(
    steps = 0
    done = false
    owner = Host.Engine.SceneObject("owner")
    local waiter = { IsDone = function() return done end }
    r1 = Host.Drask.CoUtil.StartCoroutine(function()
      while true do steps = steps + 1 coroutine.yield(waiter) end
    end, owner)
    quick = Host.Drask.CoUtil.StartCoroutine(function() end)
  )");
  // A routine that finishes within its first step has nothing left to track, so the caller gets
  // nil instead of a handle.
  EXPECT_TRUE(Run("return quick == nil").Truthy());
  EXPECT_TRUE(Run("return Host.Drask.CoUtil.HasCoroutine(r1)").Truthy());
  Frames(3);
  EXPECT_EQ(RunInt("return steps"), 1);  // held while IsDone is false
  // The wait is over from here on, so only the suspension can still hold the routine back during
  // the next frames.
  Run("Host.Drask.CoUtil.SuspendCoroutine(r1) done = true");
  Frames(3);
  EXPECT_EQ(RunInt("return steps"), 1);
  Run("Host.Drask.CoUtil.ResumeCoroutine(r1)");
  Frames(3);
  // One step from the start plus one in each of the three frames since the resume. IsDone is now
  // true whenever it is asked, yet the loop still gives one step a frame.
  EXPECT_EQ(RunInt("return steps"), 4);
  // Without its owner the routine must end by itself: the count stays at 4 and the handle is no
  // longer tracked, though nobody called StopCoroutine.
  Run("Host.Engine.SceneObject.DestroyImmediate(owner)");
  Frames(3);
  EXPECT_EQ(RunInt("return steps"), 4);
  EXPECT_FALSE(Run("return Host.Drask.CoUtil.HasCoroutine(r1)").Truthy());
}

TEST_F(CoreTest, StoppedRoutinesLeaveTrackingAtOnceAndNeverStepAgain) {
  Launch("");
  Run(R"(
    after = 0
    for i = 1, 4 do
      last = Host.Drask.CoUtil.StartCoroutine(function()
        coroutine.yield(Host.Engine.WaitForSeconds(5))
        after = after + 1
      end)
    end
    Host.Drask.CoUtil.DelayCall(0.5, function() delayed = (delayed or 0) + 1 end)
  )");
  Frames(1, 0.25);
  // The four routines and the delayed call, which is tracked like any other routine.
  EXPECT_EQ(Drask::CoUtil::TrackedCount(), 5u);
  // The loop overwrites last on each turn, so it names the fourth routine. Stopping nil is
  // accepted and changes nothing, and no frame has to pass before the count drops to 4.
  Run("Host.Drask.CoUtil.StopCoroutine(last) Host.Drask.CoUtil.StopCoroutine(nil)");
  EXPECT_FALSE(Run("return Host.Drask.CoUtil.HasCoroutine(last)").Truthy());
  EXPECT_EQ(Drask::CoUtil::TrackedCount(), 4u);
  // Together with the first frame this makes 0.75 s, past the delay of 0.5 s but well short of the
  // 5 s waits.
  Frames(2, 0.25);
  EXPECT_EQ(RunInt("return delayed"), 1);
  Drask::CoUtil::StopAllCoroutines();
  EXPECT_EQ(Drask::CoUtil::TrackedCount(), 0u);
  // 7.5 s pass, more than the 5 s waits needed, so a routine that had outlived its stop would have
  // raised after by now.
  Frames(30, 0.25);
  EXPECT_EQ(RunInt("return after"), 0);
}

TEST_F(CoreTest, ADelayedCallWaitsWhileGameTimeStands) {
  Launch("");
  Run(R"(
    calls = 0
    Host.Engine.Time.timeScale = 0
    Host.Drask.CoUtil.DelayCall(0.5, function() calls = calls + 1 end)
  )");
  // 2.5 s go by on the real clock, five times the delay, but none of it counts as game time.
  Frames(10, 0.25);
  EXPECT_EQ(RunInt("return calls"), 0);
  Run("Host.Engine.Time.timeScale = 1");
  // Only 0.25 s of game time has passed, so the call is not due yet; the frames spent at scale 0
  // are not credited later. The two frames that follow bring it to 0.75 s.
  Frames(1, 0.25);
  EXPECT_EQ(RunInt("return calls"), 0);
  Frames(2, 0.25);
  EXPECT_EQ(RunInt("return calls"), 1);
  // Another 2 s show that the call is made once and does not repeat.
  Frames(8, 0.25);
  EXPECT_EQ(RunInt("return calls"), 1);
}

// A routine handed to another as its wait is waited for: it keeps its own one
// step a frame and its own waits, and the waiter goes on once it has ended.
TEST_F(CoreTest, ARoutineHandedAsAWaitIsWaitedForAndRunsOnlyOnce) {
  Launch("");
  Run(R"(
    local C = Host.Drask.CoUtil
    steps, stamps = 0, {}
    a = C.StartCoroutine(function() for i = 1, 10 do steps = steps + 1 coroutine.yield() end end)
    slow = C.StartCoroutine(function()
      for i = 1, 3 do coroutine.yield(Host.Engine.WaitForSeconds(1)) stamps[#stamps + 1] = Host.Engine.Time.time end
    end)
    b = C.StartCoroutine(function() coroutine.yield(a) bSaw = steps end)
    c = C.StartCoroutine(function() coroutine.yield(slow) cAt = Host.Engine.Time.time end)
  )");
  // One step at the start and one in each of five frames make 6. If b drove the routine that it
  // waits for as well, the count would be higher.
  Frames(5, 0.1);
  EXPECT_EQ(RunInt("return steps"), 6);
  EXPECT_TRUE(Run("return bSaw == nil").Truthy());
  // This makes 25 frames or 2.5 s: a has long ended after its ten steps, and slow has passed its
  // first two waits but not the third. The tolerance of 0.15 s allows for one and a half frames of
  // 0.1 s.
  Frames(20, 0.1);
  EXPECT_EQ(RunInt("return bSaw"), 10);
  EXPECT_FALSE(Run("return Host.Drask.CoUtil.HasCoroutine(b)").Truthy());
  EXPECT_EQ(RunInt("return #stamps"), 2);
  EXPECT_NEAR(Run("return stamps[1]").AsNumber(), 1.0, 0.15);
  EXPECT_NEAR(Run("return stamps[2]").AsNumber(), 2.0, 0.15);
  Frames(15, 0.1);
  EXPECT_EQ(RunInt("return #stamps"), 3);
  EXPECT_NEAR(Run("return stamps[3]").AsNumber(), 3.0, 0.15);
  // The waiter goes on with the end of the third wait, at about 3 s, and does not add a wait of
  // its own.
  EXPECT_NEAR(Run("return cAt").AsNumber(), 3.0, 0.15);
}

// A held waiter does not run the routine it waited for again, however often
// the loop resumes it; once resumed, it goes on.
TEST_F(CoreTest, AHeldWaiterNeitherRerunsNorSkipsWhatItWaitedFor) {
  Launch("");
  Run(R"(
    local C = Host.Drask.CoUtil
    steps = 0
    a = C.StartCoroutine(function() for i = 1, 10 do steps = steps + 1 coroutine.yield() end end)
    b = C.StartCoroutine(function() coroutine.yield(a) after = steps end)
  )");
  // At this point a has taken three of its ten steps, so the suspension catches b in the middle of
  // its wait.
  Frames(2);
  Run("Host.Drask.CoUtil.SuspendCoroutine(b)");
  // More than enough for a to end while b is held. A held waiter stays tracked and its code after
  // the yield has not run.
  Frames(20);
  EXPECT_EQ(RunInt("return steps"), 10);
  EXPECT_TRUE(Run("return after == nil and Host.Drask.CoUtil.HasCoroutine(b)").Truthy());
  Run("Host.Drask.CoUtil.ResumeCoroutine(b)");
  Frames(2);
  EXPECT_EQ(RunInt("return after"), 10);
  EXPECT_FALSE(Run("return Host.Drask.CoUtil.HasCoroutine(b)").Truthy());
}

// The same holds for the handle of a component's own routine, for a waiter
// that yields a routine that has already ended, and for a stop of the one waited for.
TEST_F(CoreTest, AComponentsRoutineAndAnEndedOneCanBeWaitedFor) {
  Launch("");
  Run(R"(
    local C = Host.Drask.CoUtil
    steps = 0
    local owner = Host.Engine.SceneObject("owner"):AddComponent(Host.Fenwrit.LuaBehaviour)
    own = owner:StartCoroutine(function() for i = 1, 4 do steps = steps + 1 coroutine.yield() end end)
    w1 = C.StartCoroutine(function() coroutine.yield(own) first = steps coroutine.yield(own) second = steps end)
    long = C.StartCoroutine(function() coroutine.yield(Host.Engine.WaitForSeconds(100)) longRan = true end)
    w2 = C.StartCoroutine(function() coroutine.yield(long) stoppedSeen = true end)
  )");
  // The first step ran at the start, so three frames bring own to its fourth and last step.
  Frames(3);
  EXPECT_EQ(RunInt("return steps"), 4);
  // Now own has ended. The second yield of the same handle must neither run it again nor block, so
  // both readings are 4.
  Frames(3);
  EXPECT_EQ(RunInt("return first"), 4);
  EXPECT_EQ(RunInt("return second"), 4);
  // A stop does not free the waiter at once: w2 stays held for as long as the wait that the
  // stopped routine was in would have lasted.
  Run("Host.Drask.CoUtil.StopCoroutine(long)");
  Frames(3);
  EXPECT_TRUE(Run("return stoppedSeen == nil and longRan == nil").Truthy());
  // One frame of 100 s covers that wait. The waiter then goes on, while the code behind the wait
  // in the stopped routine still does not run.
  Frames(1, 100);
  EXPECT_TRUE(Run("return stoppedSeen == true and longRan == nil").Truthy());
}

// A routine that keeps handing the loop a routine that has already ended
// goes on at once, but only so often within a frame: the rest waits for the
// next frame instead of deepening the stack without end.
TEST_F(CoreTest, WaitingAgainAndAgainOnAnEndedRoutineIsBoundedWithinAFrame) {
  Launch("");
  Run(R"(
    local owner = Host.Engine.SceneObject("owner"):AddComponent(Host.Fenwrit.LuaBehaviour)
    ended = owner:StartCoroutine(function() coroutine.yield() end)
    n = 0
  )");
  Frames(2);
  Run(R"(Host.Drask.CoUtil.StartCoroutine(function() while true do n = n + 1 coroutine.yield(ended) end end))");
  // Read before any frame, so n counts the turns made inside StartCoroutine itself. The test asks
  // only for more than one and fewer than 200, leaving the exact bound open.
  const int64_t first = RunInt("return n");
  EXPECT_GT(first, 1);
  EXPECT_LT(first, 200);
  Frames(3);
  EXPECT_GT(RunInt("return n"), first);
}

TEST_F(CoreTest, TooManyRoutinesAreReportedButStillStart) {
  Launch("");
  log_.Expect("Too Many Coroutine!");
  Run("for i = 1, 202 do Host.Drask.CoUtil.StartCoroutine(function() coroutine.yield(Host.Engine.WaitForSeconds(9)) "
      "end) end");
  // The report does not refuse the start that caused it. Each routine waits 9 s and no frame runs,
  // so all 202 are still there to be counted, with a single message for the lot.
  EXPECT_EQ(Drask::CoUtil::TrackedCount(), 202u);
  EXPECT_EQ(log_.Count("Too Many Coroutine!"), 1);
}

}  // namespace

// Tweens from Lua through the real binding, on a stepped clock.

#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Builds tweens in Lua chunks, steps frames of known length and reads the tweened values back as
// numbers or text. The constructor launches the runtime first and then sets the Lua globals that
// the tests share: the engine table, the vector constructor, an object and its transform. Lua
// globals outlive the chunk that sets them, so one chunk can count callbacks and a later one
// return the count; a local would be gone.
class TweenTest : public Tests::RuntimeFixture {
 protected:
  TweenTest() {
    Launch("");
    Run(R"(
      E = Host.Engine
      V3 = E.Vector3
      hero = E.SceneObject('Hero')
      t = hero.transform
    )");
  }
  // The chunk has to return its value, or there is no number to read.
  double Num(const std::string& chunk) { return Run(chunk).AsNumber(); }
};

TEST_F(TweenTest, AMoveReachesItsTargetThroughItsEaseAndCallsBackOnce) {
  Run(R"(
    done = 0
    tw = t:DOMove(V3(10, 0, 0), 1):SetEase(E.Ease.Linear):OnComplete(function() done = done + 1 end)
  )");
  // 30 frames of 1/60 s are half of the 1 s tween, so a linear ease stands at 5. The 40 frames
  // after that run past the end, which also shows that the completion callback is not repeated.
  Frames(30, 1.0 / 60);
  EXPECT_NEAR(Num("return t.position.x"), 5, 0.01);
  Frames(40, 1.0 / 60);
  EXPECT_NEAR(Num("return t.position.x"), 10, 1e-5);
  EXPECT_EQ(RunInt("return done"), 1);
  EXPECT_FALSE(Run("return tw:IsActive()").Truthy());
}

TEST_F(TweenTest, EasesShapeTheWayButNotTheEnds) {
  const Engine::Ease eases[] = {Engine::Ease::InQuad,  Engine::Ease::OutQuad,   Engine::Ease::InOutCubic,
                                Engine::Ease::OutBack, Engine::Ease::OutBounce, Engine::Ease::OutElastic,
                                Engine::Ease::InExpo,  Engine::Ease::InOutSine};
  for (Engine::Ease e : eases) {
    // The ends are checked for each ease because a tween must start and land exactly, even where
    // the curve leaves the range 0 to 1 on its way.
    EXPECT_NEAR(Engine::Evaluate(e, 0), 0, 1e-5) << static_cast<int>(e);
    EXPECT_NEAR(Engine::Evaluate(e, 1), 1, 1e-5) << static_cast<int>(e);
  }
  EXPECT_LT(Engine::Evaluate(Engine::Ease::InQuad, 0.5f), 0.5f);
  EXPECT_GT(Engine::Evaluate(Engine::Ease::OutQuad, 0.5f), 0.5f);
  EXPECT_GT(Engine::Evaluate(Engine::Ease::OutBack, 0.8f), 1.0f);  // overshoots
}

TEST_F(TweenTest, DelayYoyoLoopsAndIncrementalLoops) {
  Run(R"(
    steps = 0
    a = E.SceneObject('A').transform
    b = E.SceneObject('B').transform
    a:DOLocalMoveX(1, 0.5):SetEase(E.Ease.Linear):SetDelay(0.5):SetLoops(2, E.LoopType.Yoyo)
      :OnStepComplete(function() steps = steps + 1 end)
    b:DOLocalMoveX(1, 0.5):SetEase(E.Ease.Linear):SetLoops(3, E.LoopType.Incremental)
  )");
  Frames(25, 0.02);  // 0.5 s: still waiting out the delay
  EXPECT_NEAR(Num("return a.localPosition.x"), 0, 1e-5);
  Frames(25, 0.02);  // first loop out
  EXPECT_NEAR(Num("return a.localPosition.x"), 1, 1e-4);
  // 13 frames are 0.26 s of a 0.5 s loop, so x is 1 - 0.52 = 0.48. One frame moves it by 0.04,
  // more than the tolerance, so starting a frame early or late would show.
  Frames(13, 0.02);  // half way back
  EXPECT_NEAR(Num("return a.localPosition.x"), 0.48, 0.03);
  Frames(20, 0.02);
  EXPECT_NEAR(Num("return a.localPosition.x"), 0, 1e-5);
  EXPECT_EQ(RunInt("return steps"), 2);
  // Each incremental loop starts where the last one ended: 0 to 1, 1 to 2, 2 to 3. The 83 frames
  // so far are 1.66 s, past the 1.5 s that three loops take.
  EXPECT_NEAR(Num("return b.localPosition.x"), 3, 1e-4);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPausedAndTheTwinsAreUnscaled) {
  Run(R"(
    scaled = E.SceneObject('S').transform
    free = E.SceneObject('F').transform
    scaled:DOLocalMoveX(1, 1):SetEase(E.Ease.Linear)
    free:DOLocalMoveX(1, 1):SetEase(E.Ease.Linear):SetUpdate(true)
    E.Time.timeScale = 0
  )");
  Frames(30, 1.0 / 60);
  // Both tweens were made before the time scale went to 0, so the pause reaches tweens already
  // under way; only SetUpdate(true) keeps one moving, to 0.5 after half a second.
  EXPECT_NEAR(Num("return scaled.localPosition.x"), 0, 1e-6);
  EXPECT_NEAR(Num("return free.localPosition.x"), 0.5, 0.02);
}

TEST_F(TweenTest, SpeedBasedTimingTakesDistanceOverSpeed) {
  Run("t:DOMove(V3(4, 0, 0), 2):SetSpeedBased(true):SetEase(E.Ease.Linear)");  // 2 units a second
  // The second argument is read as a speed, so 4 units take 4 / 2 = 2 s and these 50 frames cover
  // the first of them.
  Frames(50, 0.02);
  EXPECT_NEAR(Num("return t.position.x"), 2, 0.01);
  Frames(60, 0.02);
  EXPECT_NEAR(Num("return t.position.x"), 4, 1e-5);
}

TEST_F(TweenTest, ASequencePlaysItsPartsInOrderWithCallbacks) {
  Run(R"(
    log = {}
    s = E.Tweens.Sequence()
    s:Append(t:DOLocalMoveX(1, 0.5):SetEase(E.Ease.Linear))
    s:AppendCallback(function() log[#log + 1] = 'x done at ' .. string.format('%.1f', t.localPosition.x) end)
    s:AppendInterval(0.5)
    s:Append(t:DOLocalMoveY(2, 0.5):SetEase(E.Ease.Linear))
    s:Join(t:DOScale(2, 0.5):SetEase(E.Ease.Linear))
    s:OnComplete(function() log[#log + 1] = 'all' end)
  )");
  // Timeline: x runs from 0 to 0.5 s, the callback fires at 0.5 s, the interval lasts to 1.0 s,
  // then y and scale run together to 1.5 s. These 50 frames end at 1.0 s, with x done and y not
  // begun.
  Frames(50, 0.02);
  EXPECT_NEAR(Num("return t.localPosition.x"), 1, 1e-4);
  EXPECT_NEAR(Num("return t.localPosition.y"), 0, 1e-4);
  Frames(13, 0.02);  // a quarter second into the joined pair
  // 0.26 s of 0.5 s is 0.52 of the way: y is 2 * 0.52 = 1.04, and the scale, which starts at 1, is
  // 1.52.
  EXPECT_NEAR(Num("return t.localPosition.y"), 1.04, 0.05);
  EXPECT_NEAR(Num("return t.localScale.x"), 1.52, 0.05);
  Frames(30, 0.02);
  EXPECT_NEAR(Num("return t.localPosition.y"), 2, 1e-4);
  // The callback logs x as 1.0, so the tween before it has written its final value by the time it
  // runs.
  EXPECT_EQ(RunText("return table.concat(log, ';')"), "x done at 1.0;all");
}

TEST_F(TweenTest, KillAndCompleteByTargetAndATargetThatDies) {
  Run(R"(
    killed, completed = 0, 0
    t:DOMoveX(5, 1):OnKill(function() killed = killed + 1 end)
    t:DOScale(3, 1):OnComplete(function() completed = completed + 1 end)
  )");
  Frames(5);
  // Completing by target takes both tweens on t, puts them at their end values at once and still
  // calls OnComplete.
  EXPECT_EQ(RunInt("return t:DOComplete()"), 2);
  EXPECT_NEAR(Num("return t.position.x"), 5, 1e-5);
  EXPECT_NEAR(Num("return t.localScale.x"), 3, 1e-5);
  EXPECT_EQ(RunInt("return completed"), 1);
  // Killing leaves the value where it stands: x is still 5 after more than the tween's whole
  // second.
  Run("t:DOMoveX(0, 1); n = t:DOKill()");
  EXPECT_EQ(RunInt("return n"), 1);
  Frames(70);
  EXPECT_NEAR(Num("return t.position.x"), 5, 1e-5);
  // A dead target ends its tweens quietly.
  Run(R"(
    calls = 0
    doomed = E.SceneObject('Doomed')
    doomed.transform:DOMoveX(9, 1):OnUpdate(function() calls = calls + 1 end):OnComplete(function() calls = 100 end)
  )");
  Frames(2);
  Run("E.SceneObject.Destroy(doomed)");
  Frames(1);  // the object goes at the end of this frame
  const int64_t before = RunInt("return calls");
  Frames(80);
  // OnUpdate would add one and OnComplete would set 100, so an equal count rules out both.
  EXPECT_EQ(RunInt("return calls"), before);
  EXPECT_EQ(Engine::Tweens::PlayingCount(), 0);
}

TEST_F(TweenTest, AZeroDurationTweenLandsAtOnceAndNaNsAreRefused) {
  Run("t:DOMove(V3(3, 2, 1), 0)");
  Frames(1);
  EXPECT_NEAR(Num("return t.position.x"), 3, 1e-6);
  // In Lua 0/0 gives NaN. The duration then counts as zero, so one frame is enough to land.
  Run("t:DOMoveX(7, 0/0)");  // a NaN duration is no duration
  Frames(1);
  EXPECT_NEAR(Num("return t.position.x"), 7, 1e-6);
  Run("t:DOScale(2, 1):SetDelay(0/0):SetEase(E.Ease.Linear)");
  // The NaN delay counts as none: the scale is half way from 1 to 2, which a delayed start would
  // not reach.
  Frames(30);
  EXPECT_NEAR(Num("return t.localScale.x"), 1.5, 0.02);
}

TEST_F(TweenTest, ShakesPunchesAndJumpsEndWhereTheyShould) {
  Run(R"(
    a = E.SceneObject('A').transform
    b = E.SceneObject('B').transform
    c = E.SceneObject('C').transform
    a:DOShakePosition(0.5, 2)
    b:DOPunchScale(V3(1, 1, 1), 0.5)
    c:DOJump(V3(4, 0, 0), 3, 2, 1):SetEase(E.Ease.Linear)
    maxOff, maxUp = 0, 0
  )");
  // The largest offset and height lie somewhere along the way, so they are sampled after each
  // frame and kept in globals between chunks.
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    Run("local p = a.localPosition; maxOff = math.max(maxOff, math.sqrt(p.x * p.x + p.y * p.y + p.z * p.z)); maxUp = "
        "math.max(maxUp, c.position.y)");
  }
  EXPECT_GT(Num("return maxOff"), 0.3);
  EXPECT_LE(Num("return maxOff"), 2.0 + 1e-4);
  EXPECT_NEAR(Num("return a.localPosition.x + a.localPosition.y + a.localPosition.z"), 0, 1e-5);
  EXPECT_NEAR(Num("return b.localScale.x"), 1, 1e-5);
  // The jump is given a height of 3; the limit is lower because a sampled frame need not fall on
  // the very top.
  EXPECT_GT(Num("return maxUp"), 2.5);
  EXPECT_NEAR(Num("return c.position.x"), 4, 1e-4);
  EXPECT_NEAR(Num("return c.position.y"), 0, 1e-4);
}

TEST_F(TweenTest, ScriptValueTweensThroughAGetterAndASetter) {
  Run(R"(
    value = 0
    E.Tweens.To(function() return value end, function(v) value = v end, 10, 1):SetEase(E.Ease.Linear)
  )");
  // The start value comes from the getter, here 0, so half of the second gives 5.
  Frames(30, 1.0 / 60);
  EXPECT_NEAR(Num("return value"), 5, 0.1);
}

// The script delegates that tweens take: a custom ease, a 3D vector's getter
// and setter, and the waypoint callback of a path.
TEST_F(TweenTest, AScriptEaseAVectorsGetterAndSetterAndAPathsWaypointsReachScripts) {
  // In Lua 0 counts as true, so the and/or expression does give 0 in the first half. The arguments
  // are kept from the first call only.
  Run(R"(
    args = nil
    -- A step ease: nothing until the half, then all the way.
    stepped = t:DOMoveX(10, 1):SetEase(function(time, duration, overshoot, period)
      args = args or {time, duration, overshoot, period}
      return time < duration / 2 and 0 or 1
    end)
    aim = V3(0, 0, 0)
    E.Tweens.To(function() return aim end, function(v) aim = v end, V3(2, 4, -6), 1):SetEase(E.Ease.Linear)
  )");
  Frames(15, 1.0 / 60);
  // At 0.25 s the step ease still gives 0, while the linear vector is a quarter of the way: y = 1,
  // z = -1.5.
  EXPECT_NEAR(Num("return t.position.x"), 0, 1e-5);
  EXPECT_NEAR(Num("return args[2]"), 1, 1e-6);
  EXPECT_NEAR(Num("return args[3]"), 1.70158, 1e-5);
  EXPECT_NEAR(Num("return aim.y"), 1, 0.1);
  EXPECT_NEAR(Num("return aim.z"), -1.5, 0.1);
  Frames(20, 1.0 / 60);
  // 35 frames are about 0.58 s, past the step, so x is at its target before the tween's time is
  // up.
  EXPECT_NEAR(Num("return t.position.x"), 10, 1e-5);
  Frames(30, 1.0 / 60);
  EXPECT_NEAR(Num("return aim.x"), 2, 1e-5);
  EXPECT_NEAR(Num("return aim.z"), -6, 1e-5);

  Run(R"(
    t.position = V3(0, 0, 0)
    reached = {}
    t:DOPath({V3(1, 0, 0), V3(1, 1, 0), V3(1, 1, 1)}, 3):SetEase(E.Ease.Linear)
      :OnWaypointChange(function(i) reached[#reached + 1] = i end)
  )");
  Frames(200, 1.0 / 60);
  // Four numbers for three waypoints: 0 comes before the first is reached, then one for each.
  EXPECT_EQ(RunText("return table.concat(reached, ' ')"), "0 1 2 3");
  EXPECT_NEAR(Num("return t.position.z"), 1, 1e-5);
  EXPECT_EQ(RunText("local ok, e = pcall(function() t:DOMoveX(1, 1):SetEase(nil) end) return tostring(ok)"), "false");
  // An ease that gives no number runs linearly; one that raises is logged, and the frame goes on.
  Run("t:DOMoveX(4, 1):SetEase(function() return 0 / 0 end)");
  Frames(70, 1.0 / 60);
  EXPECT_NEAR(Num("return t.position.x"), 4, 1e-5);
  log_.Expect("boom");
  Run("t:DOMoveX(8, 1):SetEase(function() error('boom') end)");
  Frames(3, 1.0 / 60);
  // Asks for more than zero, not an exact count, as the ease may be called more than once in three
  // frames.
  EXPECT_GT(log_.Count("boom"), 0);
}

TEST_F(TweenTest, LayoutSizesTweenTheirOwnPairAndLeaveTheOthers) {
  // The table takes over the global name of Lua's own pairs function, so chunks in this test loop
  // with ipairs.
  Run(R"(
    cell = E.SceneObject('Cell'):AddComponent(E.UI.LayoutElement)
    pairs = {'min', 'preferred', 'flexible'}
    for _, p in ipairs(pairs) do cell[p .. 'Width'], cell[p .. 'Height'] = 0, 0 end
    function Pairs()
      local out = {}
      for _, p in ipairs(pairs) do out[#out + 1] = cell[p .. 'Width'] .. ',' .. cell[p .. 'Height'] end
      return table.concat(out, ' ')
    end
  )");
  // The last member lists all three pairs in the order min, preferred, flexible, so a tween that
  // touched a foreign pair would show.
  struct Case {
    const char* shortcut;
    const char* pair;
    const char* after;
  };
  for (const Case& c : {Case{"DOMinSize", "min", "4.0,8.0 0.0,0.0 0.0,0.0"},
                        Case{"DOPreferredSize", "preferred", "0.0,0.0 4.0,8.0 0.0,0.0"},
                        Case{"DOFlexibleSize", "flexible", "0.0,0.0 0.0,0.0 4.0,8.0"}}) {
    SCOPED_TRACE(c.shortcut);
    const std::string pair = c.pair;
    Run(std::string("cell:") + c.shortcut + "(E.Vector2(4, 8), 1):SetEase(E.Ease.Linear)");
    Frames(30, 1.0 / 60);
    EXPECT_NEAR(Num("return cell." + pair + "Width"), 2, 0.1);
    EXPECT_NEAR(Num("return cell." + pair + "Height"), 4, 0.1);
    Frames(40, 1.0 / 60);
    EXPECT_EQ(Run("return Pairs()").AsString(), c.after);
    // Back to zero for the next case, whose expected text has zeros in this pair.
    Run("cell." + pair + "Width, cell." + pair + "Height = 0, 0");
  }
}

}  // namespace

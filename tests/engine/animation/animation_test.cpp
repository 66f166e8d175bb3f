// Clips, their players and skeletons, driven from Lua with a stepped clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/skeleton.h"
#include "engine/reflect/registry.h"
#include "engine/scene/scene_object.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Steps the game clock by fixed amounts and reads the resulting poses back from Lua as rounded
// text. AnimationTest launches the runtime and leaves the globals E, hero, arm, Raise and Y for
// the test bodies; SkeletonTest adds a rig and its own globals on top. Animation events reach
// EventEar, whose instances are made from Lua and so report through this pointer into the running
// fixture's heard_ list. Poses and events move on with Frames, so a test sets up, plays, calls
// Frames and only then reads.
std::vector<std::string>* gHeard = nullptr;

// Hears animation events by name; with `destroySelf` the event destroys the animated object.
class EventEar : public Engine::Component {
 public:
  // The names given here are the ones the tests use from outside: Lua reaches the class as
  // Host.Tests.EventEar, curves call it Tests.EventEar, and an event finds its handler by the
  // method name Hit.
  static void Describe(Engine::Class<EventEar, Engine::Component>& type) {
    type.Name("Tests", "EventEar");
    type.Field<&EventEar::destroySelf>("destroySelf");
    type.Method<&EventEar::Hit>("Hit");
    type.Method<&EventEar::Step>("Step");
  }
  // A plain bool without inner parts, which is why a curve on destroySelf.q finds nothing to
  // drive.
  bool destroySelf = false;
  // The entry is recorded before the object is destroyed, and no member is touched after
  // DestroyImmediate, since this component goes with its object.
  void Hit(const std::string& side) {
    gHeard->push_back("Hit " + side);
    if (destroySelf) Engine::SceneObject::DestroyImmediate(sceneObject());
  }
  void Step() { gHeard->push_back("Step"); }
};

class AnimationTest : public Tests::RuntimeFixture {
 protected:
  AnimationTest() {
    gHeard = &heard_;
    Engine::Registry::Current().Register<EventEar>();
    Launch("");
    // The names are Lua globals because later Run calls need them. Curve keys are a flat list of
    // time and value pairs, and the path 'Arm' is looked up below hero, which is why arm is made
    // its child. Y rounds to two decimals so that poses compare as text.
    Run(R"(
      E = Host.Engine
      hero = E.SceneObject('Hero')
      arm = E.SceneObject('Arm')
      arm.transform:SetParent(hero.transform, false)
      function Raise(name, seconds)  -- a clip that lifts the arm 2 units over `seconds`
        local clip = E.AnimationClip()
        clip.name = name
        clip:SetCurve('Arm', 'Engine.Transform', 'localPosition.y', {0, 0, seconds, 2})
        return clip
      end
      function Y() return string.format('%.2f', arm.transform.localPosition.y) end
    )");
  }
  ~AnimationTest() override { gHeard = nullptr; }

  // Joins the entries with '|' and empties the list, so a call covers only what was heard since
  // the one before; with nothing heard it gives an empty string.
  std::string Heard() {
    std::string all;
    for (const auto& h : heard_) all += (all.empty() ? "" : "|") + h;
    heard_.clear();
    return all;
  }

  std::vector<std::string> heard_;
};

TEST_F(AnimationTest, TheLegacyPlayerWrapsByModeAndRaisesEventsByName) {
  Run(R"(
    anim = hero:AddComponent(E.Animation)
    hero:AddComponent(Host.Tests.EventEar)
    local clip = Raise('lift', 1)
    local e = E.AnimationEvent()
    e.time = 0.5
    e.functionName = 'Hit'
    e.stringParameter = 'left'
    clip:AddEvent(e)
    anim:AddClip(clip, 'lift')
  )");
  struct Case {
    int wrapMode;
    std::vector<std::string> ys;  // after each quarter second, five of them
    bool playingAfter;
  };
  // The clip climbs 2 units in 1 s, so a quarter second adds 0.50. At 1.25 s the loop is 0.25 s
  // into its second lap (0.50), while ping-pong is on its way down at 0.75 s (1.50). Both would
  // meet the event at 0.5 s again only at 1.5 s, so five steps cross it once.
  const Case cases[] = {
      {1, {"0.50", "1.00", "1.50", "2.00", "2.00"}, false},  // once: the end pose, then stopped
      {2, {"0.50", "1.00", "1.50", "0.00", "0.50"}, true},   // loop
      {4, {"0.50", "1.00", "1.50", "2.00", "1.50"}, true},   // ping-pong
      {8, {"0.50", "1.00", "1.50", "2.00", "2.00"}, true},   // clamp forever
  };
  for (const Case& c : cases) {
    // One player serves all the cases, so each pass first stops it and puts the arm back to 0;
    // otherwise the pose held by the previous mode could be mistaken for a new one. The mode is
    // set on the state, not on the clip.
    Run("anim:Stop() arm.transform.localPosition = E.Vector3(0, 0, 0) anim:GetState('lift').wrapMode = " +
        std::to_string(c.wrapMode));
    EXPECT_TRUE(Run("return anim:Play('lift')").Truthy());
    for (const std::string& y : c.ys) {
      Frames(1, 0.25);
      EXPECT_EQ(RunText("return Y()"), y) << "wrap mode " << c.wrapMode;
    }
    EXPECT_EQ(Run("return anim.isPlaying").Truthy(), c.playingAfter) << "wrap mode " << c.wrapMode;
    // The event at 0.5 s, crossed once in these 1.25 s whatever the mode.
    EXPECT_EQ(Heard(), "Hit left") << "wrap mode " << c.wrapMode;
  }
  // Sample writes the pose of the state's own time, whatever the game clock does.
  app_.SetTimeScale(0);
  // A quarter of the 1 s clip is 0.25 s, which is 0.50 on the curve. With the time scale at 0 the
  // frames that follow add nothing, so the event at 0.5 s stays ahead and is not heard.
  Run("anim:Play('lift') local s = anim:GetState('lift') s.normalizedTime = 0.25 anim:Sample()");
  Frames(3, 0.25);
  EXPECT_EQ(RunText("return Y()"), "0.50");
  EXPECT_EQ(Heard(), "");
}

TEST_F(AnimationTest, ClipsThatNameNothingOrLastNoTimeDoNoHarm) {
  // One message lists all three curves that fail, each for its own reason: no child has the name,
  // the transform has no such property, and the bool has no part q. The fourth curve, on
  // localScale.z, is the control that must still bind.
  log_.Expect(
      "nothing to drive for Missing:Engine.Transform.localPosition.x, Arm:Engine.Transform.nosuch.x, "
      "Arm:Tests.EventEar.destroySelf.q");
  log_.Expect("has no state named");
  Run(R"(
    anim = hero:AddComponent(E.Animation)
    local clip = E.AnimationClip()
    clip.name = 'odd'
    clip:SetCurve('Missing', 'Engine.Transform', 'localPosition.x', {0, 1, 1, 2})
    clip:SetCurve('Arm', 'Engine.Transform', 'nosuch.x', {0, 1})
    arm:AddComponent(Host.Tests.EventEar)
    clip:SetCurve('Arm', 'Tests.EventEar', 'destroySelf.q', {0, 1})
    clip:SetCurve('Arm', 'Engine.Transform', 'localScale.z', {0, 3})
    anim:AddClip(clip, 'odd')
    anim:AddClip(E.AnimationClip(), 'nothing')
  )");
  EXPECT_TRUE(Run("return anim:Play('odd')").Truthy());
  Frames(2, 0.25);
  // A curve with a single key holds that key's value at later times too.
  EXPECT_EQ(RunText("return tostring(arm.transform.localScale.z)"), "3.0");  // the curve that binds still runs
  EXPECT_TRUE(Run("return anim:Play('nothing')").Truthy());
  Frames(2, 0.25);
  EXPECT_FALSE(Run("return anim.isPlaying").Truthy());  // a clip of no length ends at once
  EXPECT_FALSE(Run("return anim:Play('absent')").Truthy());
  // 0/0 is NaN in Lua. Such a key is refused when the curve is set, so it never gets as far as a
  // pose.
  EXPECT_THROW(Run("E.AnimationClip():SetCurve('', 'Engine.Transform', 'localPosition.x', {0, 0/0})"),
               Engine::ScriptError);
}

// Both events fall inside the first 0.5 s frame. The one at 0.2 s destroys hero while the player
// is still working through that frame, so the one at 0.4 s must not be called. The clip loops, so
// a player that lived on would be heard again in the two later frames.
TEST_F(AnimationTest, AnEventMayDestroyTheAnimatedObject) {
  Run(R"(
    anim = hero:AddComponent(E.Animation)
    hero:AddComponent(Host.Tests.EventEar).destroySelf = true
    local clip = Raise('lift', 1)
    clip.wrapMode = 2
    for _, t in ipairs({0.2, 0.4}) do
      local e = E.AnimationEvent()
      e.time = t
      e.functionName = 'Hit'
      e.stringParameter = tostring(t)
      clip:AddEvent(e)
    end
    anim:AddClip(clip, 'lift')
    anim:Play('lift')
  )");
  Frames(1, 0.5);
  Frames(2, 0.5);
  EXPECT_EQ(Heard(), "Hit 0.2");
  EXPECT_FALSE(Run("return E.SceneObject.Find('Hero') ~= nil").Truthy());
}

TEST_F(AnimationTest, TheAnimatorPlaysNamedStatesOnLayersAndItsOverridesSwapClips) {
  // The script calls Play('Fly') without a layer, and -1 is how the message shows that.
  log_.Expect("Animator.Play: Hero has no state named Fly on layer -1");
  Run(R"(
    ctrl = E.RuntimeAnimatorController()
    ctrl:AddState('Base', 'Idle', E.AnimationClip())
    ctrl:AddState('Base', 'Lift', Raise('lift', 1))
    ctrl:AddState('Upper', 'Rest', E.AnimationClip())  -- a layer starts in its first state
    ctrl:AddState('Upper', 'Wave', Raise('wave', 2))
    animator = hero:AddComponent(E.Animator)
    animator.runtimeAnimatorController = ctrl
  )");
  EXPECT_EQ(RunInt("return animator.layerCount"), 2);
  // States are looked up per layer: Wave exists, but only on layer 1.
  EXPECT_TRUE(Run("return animator:HasState(0, 'Lift') and not animator:HasState(0, 'Wave')").Truthy());
  EXPECT_TRUE(Run("return animator:GetCurrentAnimatorStateInfo(0):IsName('Idle')").Truthy());
  Run("animator:Play('Lift')");
  // Half a second of the 1 s lift gives 1.00. The upper layer is in Rest, whose clip has no
  // curves, so it leaves the arm to the base layer.
  Frames(2, 0.25);
  EXPECT_EQ(RunText("return Y()"), "1.00");
  Run("animator:Play('Fly')");  // unknown: a warning and no change
  EXPECT_TRUE(Run("return animator:GetCurrentAnimatorStateInfo(0):IsName('Lift')").Truthy());
  // The later layer writes over the first.
  Run("animator:Play('Wave', 1, 0.5)");
  // Wave climbs 1 unit a second for 2 s. Starting at half its length, 1 s, and moving 0.25 s gives
  // 1.25. Lift has meanwhile reached 0.75 s on the base layer and would give 1.50, so the number
  // tells which layer wrote last.
  Frames(1, 0.25);
  EXPECT_EQ(RunText("return Y()"), "1.25");
  // An override replaces the clip named 'lift' wherever the base plays it.
  Run(R"(
    local fast = Raise('fast', 0.5)
    over = E.AnimatorOverrideController(ctrl)
    over:SetOverrideClip('lift', fast)
    local only = E.RuntimeAnimatorController()
    only:AddState('Base', 'Lift', Raise('lift', 1))
    over.runtimeAnimatorController = only
    animator.runtimeAnimatorController = over
    animator:Play('Lift', 0)
  )");
  // The override was set while ctrl was the base and still holds after the base is replaced,
  // because it goes by clip name: the new base plays another clip also named 'lift'. The
  // replacement climbs 2 units in 0.5 s, so 0.25 s gives 1.00 where the original would give 0.50.
  Frames(1, 0.25);
  EXPECT_EQ(RunText("return Y()"), "1.00");
  EXPECT_EQ(RunText("return string.format('%.2f', animator:GetCurrentAnimatorStateInfo(0).length)"), "0.50");
  // Unscaled mode keeps moving while the game's time stands.
  app_.SetTimeScale(0);
  // The start time 0 restarts the state, so 0.125 s of the 0.5 s clip is a quarter of the climb,
  // 0.50.
  Run("animator:Play('Lift', 0, 0) animator.updateMode = 2");
  Frames(1, 0.125);
  EXPECT_EQ(RunText("return Y()"), "0.50");
}

TEST_F(AnimationTest, TheStatePlayerCallsEndActionsOncePerPlayOrEachLap) {
  log_.Expect("has no state named Fly");
  Run(R"(
    player = hero:AddComponent(E.ClipStatePlayer)
    player:GetOrCreateState(Raise('lift', 0.5))
    local loop = Raise('spin', 0.5)
    loop.wrapMode = 2
    player:GetOrCreateState(loop)
    ends = 0
    state = player:TryPlayAnim('lift', function() ends = ends + 1 end)
  )");
  EXPECT_EQ(RunText("return state.name"), "lift");
  // One second is twice the clip's length, so an action called on each frame past the end would
  // show up as a count above 1.
  Frames(4, 0.25);
  EXPECT_EQ(RunInt("return ends"), 1);
  EXPECT_EQ(RunText("return Y()"), "2.00");  // holds the end pose
  // Unlike the legacy player's once mode, a state that holds its end pose still counts as playing.
  EXPECT_TRUE(Run("return state.isPlaying").Truthy());
  Run("player:TryPlayAnim('spin', function() ends = ends + 1 end)");
  // Two laps of 0.5 s add 2 to the 1 already counted.
  Frames(4, 0.25);
  EXPECT_EQ(RunInt("return ends"), 3);
  // Playing again starts over and forgets the old end action.
  Run("ends = 0 player:Play('lift')");
  Frames(4, 0.25);
  EXPECT_EQ(RunInt("return ends"), 0);
  EXPECT_THROW(Run("player:TryPlayAnim('Fly', nil)"), Engine::ScriptError);
  // An end action may destroy the player's object.
  Run("player:TryPlayAnim('lift', function() E.SceneObject.Destroy(hero) end)");
  Frames(3, 0.25);
  EXPECT_FALSE(Run("return E.SceneObject.Find('Hero') ~= nil").Truthy());
}

}  // namespace

// Adds to AnimationTest a Rig object whose skeleton gets its data from C++, and a Complete handler
// that notes each finished track entry as name@track. The script that fetches state runs after the
// data is assigned.
class SkeletonTest : public AnimationTest {
 protected:
  SkeletonTest() {
    // The scale doubles the offsets, so the arm sits at (0,2) and the hand at (2,2) in the setup
    // pose. The slide animation gives no duration; its last key, at 2 s, sets its length.
    data_ = Engine::SkeletonData::Parse(R"({
      "scale": 2,
      "bones": [{"name": "root"},
                {"name": "arm", "parent": "root", "y": 1, "length": 1, "width": 0.2},
                {"name": "hand", "parent": "arm", "x": 1}],
      "animations": {"raise": {"duration": 1, "bones": {"arm": {"rotate": [[0, 0], [1, 90]]}}},
                     "slide": {"bones": {"root": {"translate": [[0, 0, 0], [2, 1, 0]]}}}}})",
                                        "hero.skeleton");
    Run("rig = E.SceneObject('Rig') skeleton = rig:AddComponent(E.Skeleton)");
    Engine::SceneObject::Find("Rig")->GetComponent<Engine::Skeleton>()->SetSkeletonDataAsset(data_.Get());
    Run(R"(
      state = skeleton.AnimationState
      completes = {}
      state.Complete:Add(function(track) completes[#completes + 1] = track.animationName .. '@' .. track.trackIndex end)
      function Hand()
        local p = skeleton:GetBonePosition('hand')
        return string.format('%.2f,%.2f', p.x, p.y)
      end
    )");
  }
  Engine::Ref<Engine::SkeletonData> data_;
  // Empties the list after reading, so each call reports only the completions since the last one.
  // An entry without an animation name shows as '@1'.
  std::string Completes() { return RunText("local s = table.concat(completes, ' ') completes = {} return s"); }
};

TEST_F(SkeletonTest, TracksPlayAnimationsAndReportEachCompletion) {
  const auto data = "local d = skeleton.skeletonDataAsset ";
  // The arm runs from (0,2) to (2,2) with a half width of 0.2, so x spans -0.2 to 2.2, which is
  // 2.4 wide. The lower edge of -0.05 comes from the root, and up to 2.2 that makes a height of
  // 2.25.
  EXPECT_EQ(RunText(std::string(data) + "return string.format('%g %g %g %g %g', d.x, d.y, d.width, d.height, d.scale)"),
            "-0.2 -0.05 2.4 2.25 2");  // positions doubled by the scale, widened by half each bone's width
  EXPECT_EQ(RunText("return Hand()"), "2.00,2.00");
  EXPECT_EQ(RunText("local t = state:SetAnimation(0, 'raise', true) return t.animationName .. ' ' .. t.animationEnd"),
            "raise 1.0");
  Frames(2, 0.25);
  // The arm is 2 long from (0,2), so the hand is at 2 cos 45 = 1.41 across and 2 + 1.41 = 3.41 up.
  EXPECT_EQ(RunText("return Hand()"), "1.41,3.41");  // 45 degrees up
  Frames(8, 0.25);
  EXPECT_EQ(Completes(), "raise@0 raise@0");  // a looping entry completes at every lap
  // Track 1 drives the root beside track 0's arm; a one-shot completes once and holds.
  Run("state:SetAnimation(1, 'slide', false)");
  // Track 0 goes from 2.5 s to 5.5 s and finishes laps at 3, 4 and 5 s. The slide starts at 2.5 s
  // and ends at 4.5 s, so its completion falls between the last two.
  Frames(12, 0.25);
  EXPECT_EQ(Completes(), "raise@0 raise@0 slide@1 raise@0");
  // Track 0 is again half way through a lap, and the held slide moves the root by 1 times the
  // scale: 1.41 + 2 = 3.41.
  EXPECT_EQ(RunText("return Hand()"), "3.41,3.41");
  // The empty animation mixes back to the setup pose and then clears the track.
  Run("state:ClearTrack(0) state:SetEmptyAnimation(1, 0.5)");
  Frames(1, 0.25);
  // With track 0 cleared the arm is level again. Half of the 0.5 s mix leaves half of the root's
  // shift of 2, so x is 2 + 1 = 3.00.
  EXPECT_EQ(RunText("return Hand()"), "3.00,2.00");
  Frames(1, 0.25);
  EXPECT_EQ(Completes(), "@1");
  EXPECT_TRUE(Run("return state:GetCurrent(1) == nil").Truthy());
  EXPECT_EQ(RunText("return Hand()"), "2.00,2.00");
}

TEST_F(SkeletonTest, UnknownAnimationsAreRefusedAndAHandlerMayDestroyTheSkeleton) {
  log_.Expect("Skeleton: Rig has no animation dance for track 0");
  EXPECT_TRUE(Run("return state:SetAnimation(0, 'dance', true) == nil").Truthy());
  // A track outside the list's limit is the script's error.
  EXPECT_TRUE(Run("return not pcall(function() state:SetAnimation(-1, 'raise', true) end)").Truthy());
  // pcall gives false when the function raises, so 'not pcall' holds only if the call was refused.
  // Index 64 is past the upper limit, as -1 is below the lower one.
  EXPECT_TRUE(Run("return not pcall(function() state:SetEmptyAnimation(64, 0) end)").Truthy());
  // Setting AnimationName starts the animation on track 0; loop is set first so that it is already
  // in force by then.
  Run("skeleton.loop = true skeleton.AnimationName = 'raise'");
  EXPECT_EQ(RunText("return skeleton.AnimationName"), "raise");
  // This handler is added after the fixture's own, which therefore still records raise@0 before
  // the rig is destroyed. The fifth frame then runs without the rig.
  Run("state.Complete:Add(function() E.SceneObject.DestroyImmediate(rig) end)");
  Frames(5, 0.25);
  EXPECT_EQ(Completes(), "raise@0");
  EXPECT_FALSE(Run("return E.SceneObject.Find('Rig') ~= nil").Truthy());
}

TEST_F(AnimationTest, SkeletonsAndClipsComeInThroughTemplatesThatNameTheirFiles) {
  // The template refers to its assets by their path below BundleResources without the extension,
  // so World/hero is this file. All three files must be written before Instantiate reads them.
  project_.Write("Assets/BundleResources/World/hero.skeleton",
                 R"({"bones": [{"name": "root", "length": 1}], "animations": {"spin": {"duration": 2}}})");
  project_.Write(
      "Assets/BundleResources/World/lift.anim",
      R"({"wrapMode": 2, "curves": [{"path": "Arm", "property": "localPosition.y", "keys": [[0, 0], [1, 2]]}]})");
  project_.Write("Assets/BundleResources/World/Rig.prefab", R"({"objects": [{"name": "Rig", "components": [
      {"class": "Engine.Skeleton", "fields": {"skeletonDataAsset": {"asset": "World/hero"}, "initialAnimation": "spin"}},
      {"class": "Engine.Animation", "fields": {"clip": {"asset": "World/lift"}}}],
      "children": [{"name": "Arm"}]}]})");
  // Y reads the global arm at the time of the call, so assigning it here makes Y follow the
  // template's child instead of the fixture's Arm.
  Run(R"(
    rig = Host.Drask.Resource.ResourceManager.Instantiate('World/Rig')
    arm = rig.transform:Find('Arm').sceneObject
  )");
  // No script calls Play: the skeleton starts from initialAnimation and the Animation component
  // starts its clip itself. Half a second of the 1 s climb to 2 gives 1.00.
  Frames(2, 0.25);
  EXPECT_EQ(RunText("return rig:GetComponent(E.Skeleton).AnimationName"), "spin");
  EXPECT_EQ(RunText("return string.format('%g', rig:GetComponent(E.Skeleton).skeletonDataAsset:GetDuration('spin'))"),
            "2");
  EXPECT_EQ(RunText("return Y()"), "1.00");
}

// The skeleton wrappers and the time-scale-free players from Lua: bounds and
// outline of a character, one callback for each play (a later play does not
// silence an earlier one, nor does an earlier one fire again), stops by
// mixing to the empty animation, and a legacy clip and a particle system
// that keep moving while the game's time scale is 0.

#include "runtime/world/skeleton_players.h"
#include "engine/animation/skeleton.h"
#include "runtime/world/movers.h"
#include "tests/runtime/world/world_fixture.h"

namespace {

class Skeletons : public Tests::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    data_ = Engine::SkeletonData::Parse(R"({
      "scale": 2,
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "y": 1, "length": 1, "width": 0.2}],
      "animations": {"raise": {"duration": 1, "bones": {"arm": {"rotate": [[0, 0], [1, 90]]}}},
                     "wave": {"duration": 0.5, "bones": {"arm": {"rotate": [[0, 0], [0.5, 30]]}}}}})",
                                        "hero.skeleton");
    Run(R"(
      hero = E.SceneObject('Hero'); hero:SetActive(false)
      skeleton = hero:AddComponent(E.Skeleton)
      local outlineObject = E.SceneObject('Outline'); outlineObject.transform:SetParent(hero.transform, false)
      outline = outlineObject:AddComponent(E.MeshRedraw); outline.source = skeleton
      heard = {}
      function note(tag) return function(track) heard[#heard + 1] = tag .. (track and (':' .. track.animationName) or '') end end
      function Heard() local s = table.concat(heard, ' '); heard = {}; return s end
    )");
    auto* skeleton = dynamic_cast<Engine::Skeleton*>(Run("return skeleton").AsObject());
    skeleton->SetSkeletonDataAsset(data_.Get());
    Attach<SkeletonAnimManager>("hero", "manager");
    Run("hero:SetActive(true)");
  }
  std::string Heard() { return RunText("return Heard()"); }
  Engine::Ref<Engine::SkeletonData> data_;
};

TEST_F(Skeletons, TheManagerReadsTheBoundsAndDrivesTheOutline) {
  // The setup box is (-0.2, -0.05, 2.4, 2.25) at data scale 2.
  EXPECT_EQ(RunText("local r = manager.skeletonBoneRect return r.x .. ' ' .. r.y .. ' ' .. r.width .. ' ' .. r.height"),
            "0.0 0.0 2.0 2.0");
  EXPECT_EQ(RunText("local a = manager.skeletonAnchor return string.format('%.2f %.2f', a.x, a.y)"), "2.20 2.20");
  EXPECT_EQ(RunText("local s = manager.skeletonScale return s.x .. ' ' .. s.y .. ' ' .. s.z"), "0.5 0.5 1.0");
  EXPECT_TRUE(Truth("manager.renderExistingMesh == outline and manager.skeletonAnimation == skeleton"));

  Run("block = E.MaterialPropertyBlock()");
  EXPECT_FALSE(Truth("outline:HasPropertyBlock()"));  // the stored colour and width wait until set
  Run("manager.strokeColor = E.Color(1, 0, 0, 1); manager.strokeSize = 5; outline:GetPropertyBlock(block)");
  EXPECT_EQ(RunText("local c = block:GetColor('_OutlineColor') return c.r .. ' ' .. block:GetFloat('_OutlineWidth')"),
            "1.0 5.0");
  Run("manager:SetStrokeSize(8); outline:GetPropertyBlock(block)");
  EXPECT_DOUBLE_EQ(Num("block:GetFloat('_OutlineWidth')"), 8);
  EXPECT_DOUBLE_EQ(Num("manager.strokeSize"), 5);                  // applied, not stored
  Run("manager.strokeSize = 5; outline:GetPropertyBlock(block)");  // the same value: not applied again
  EXPECT_DOUBLE_EQ(Num("block:GetFloat('_OutlineWidth')"), 8);
}

TEST_F(Skeletons, EachPlayWithACallbackHearsOneCompletion) {
  Run("manager:PlayAnim(0, 'raise', true, note('first'))");
  Frames(2, 0.25);
  Run("manager:PlayAnim(0, 'raise', true, note('second'))");  // replaces the first before it completes
  Frames(16, 0.25);                                           // four laps
  EXPECT_EQ(Heard(), "first:raise second:raise");

  // Through the skeleton's own animation name and loop flag; a looping play's callback comes after the first lap.
  Run("manager:PlayAnim('wave', note('wave'))");
  EXPECT_TRUE(Truth("manager.AnimationName == 'wave' and manager.AnimationLoop"));
  Frames(8, 0.25);
  EXPECT_EQ(Heard(), "wave:wave");

  // A callback may destroy the character.
  Run("manager:PlayAnim(1, 'wave', false, function() E.SceneObject.Destroy(hero) end)");
  Frames(4, 0.25);
  EXPECT_TRUE(Truth("Host.Drask.Utils.EngineUtils.IsNull(hero)"));
}

TEST_F(Skeletons, StoppingMixesTheTrackToEmptyAndNoSkeletonIsNoEffect) {
  Run("manager:PlayAnim(1, 'raise', true); manager:StopAnim(1, 0.5)");
  EXPECT_TRUE(Truth("skeleton.AnimationState:GetCurrent(1).isEmpty"));
  Frames(3, 0.25);
  EXPECT_TRUE(Truth("skeleton.AnimationState:GetCurrent(1) == nil"));

  Run("bare = E.SceneObject('Bare')");
  Attach<SkeletonAnimManager>("bare", "empty");
  Run(R"(
    empty:PlayAnim('raise', true, note('never')); empty:PlayAnim(0, 'raise', false); empty:StopAnim(0, 1)
    empty.AnimationName = 'raise'; empty.AnimationLoop = true
    player = bare:AddComponent(Host.Drask.SkeletonPlayer)
    player:PlayAnim('raise', note('never'))
  )");
  Frames(8, 0.25);
  EXPECT_EQ(Heard(), "");
  EXPECT_TRUE(Truth("empty.AnimationName == '' and not empty.AnimationLoop and player.Target == nil"));
}

TEST_F(Skeletons, ThePlayerPlaysOnTrackZeroOfItsTarget) {
  Run(R"(
    local o = E.SceneObject('Other')
    player = o:AddComponent(Host.Drask.SkeletonPlayer)  -- no skeleton of its own
  )");
  EXPECT_TRUE(Truth("player.Target == nil"));
  Run(R"(
    local o = E.SceneObject('Set'); o:SetActive(false)
    set = o:AddComponent(Host.Drask.SkeletonPlayer); set.Target = skeleton; o:SetActive(true)
    set:PlayAnim('wave', note('once'))
  )");
  EXPECT_TRUE(Truth("skeleton.AnimationState:GetCurrent(0).animationName == 'wave'"));
  EXPECT_FALSE(Truth("skeleton.AnimationState:GetCurrent(0).loop"));
  Frames(8, 0.25);
  EXPECT_EQ(Heard(), "once:wave");
  Run("set:PlayAnim('raise', true)");
  EXPECT_TRUE(Truth("skeleton.AnimationState:GetCurrent(0).loop"));
}

class RealTime : public Tests::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Run(R"(
      hero = E.SceneObject('Hero')
      arm = E.SceneObject('Arm'); arm.transform:SetParent(hero.transform, false)
      anim = hero:AddComponent(E.Animation)
      local clip = E.AnimationClip(); clip.name = 'lift'
      clip:SetCurve('Arm', 'Engine.Transform', 'localPosition.y', {0, 0, 1, 2})
      anim:AddClip(clip, 'lift')
      function Y() return string.format('%.2f', arm.transform.localPosition.y) end
    )");
    Attach<AnimationRealPlay>("hero", "real");
  }
};

TEST_F(RealTime, AClipRunsWhileTheGameIsPausedAndAOnceClipEndsAtItsFirstFrame) {
  app_.SetTimeScale(0);
  Run("real:Play('lift')");
  Frames(30);
  EXPECT_EQ(RunText("return Y()"), "1.00");
  Frames(31);  // past its end: back to the first frame and stopped
  EXPECT_EQ(RunText("return Y()"), "0.00");
  EXPECT_FALSE(Truth("anim.isPlaying"));

  Run("anim:GetState('lift').wrapMode = 4; real:Play('lift')");  // ping-pong
  Frames(90);                                                    // 1.5 s: on the way back
  EXPECT_EQ(RunText("return Y()"), "1.00");

  Run("real.unScaledTime = false");
  Frames(30);
  EXPECT_EQ(RunText("return Y()"), "1.00");  // on game time it stands still
}

TEST_F(RealTime, AParticleSystemAdvancesOnRealTime) {
  Run(R"(
    sparks = E.SceneObject('Sparks'); ps = sparks:AddComponent(E.ParticleSystem)
    ps.emission.rateOverTime = 10; sparks:SetActive(false)
  )");
  Attach<ParticleSystemRealPlay>("sparks", "realPs");
  Run("sparks:SetActive(true)");
  app_.SetTimeScale(0);
  Frames(60);
  EXPECT_NEAR(RunInt("return ps.particleCount"), 10, 1);
  Run("realPs.unScaledTime = false");
  const int64_t before = RunInt("return ps.particleCount");
  Frames(60);
  EXPECT_EQ(RunInt("return ps.particleCount"), before);
}

}  // namespace

namespace {

// A script's number that is not a place, a speed or a sane count is an
// argument error naming what it is, and nothing changes: no transform turns
// into NaN and no list grows to the size a script gave.
TEST_F(Skeletons, NumbersThatAreNoPlaceOrSizeAreArgumentErrors) {
  Run(R"(
    mover = E.SceneObject('Mover')
    camera = E.SceneObject('Rig'):AddComponent(Host.CameraController)
  )");
  Attach<MoveAgent>("mover", "agent");
  struct Case {
    const char* call;
    const char* says;
  };
  const Case cases[] = {
      {"agent:MoveTo(0/0, 0, 0, 1, false, 0.1, nil, false)", "MoveAgent.MoveTo: x must be finite"},
      {"agent:MoveTo(1, 0, 1, 1/0, false, 0.1, nil, false)", "MoveAgent.MoveTo: value must be finite"},
      {"agent:MoveDir(1, 0/0, 0, 1, false)", "MoveAgent.MoveDir: y must be finite"},
      {"camera:SetAutoRotate(true, 0/0)", "CameraController.SetAutoRotate: the speed must be finite"},
      {"manager:PlayAnim(100000000, 'wave', true)", "track 100000000 is outside 0 to 63"},
      {"manager:PlayAnim(-1, 'wave', true)", "track -1 is outside 0 to 63"},
      {"manager:StopAnim(100000000, 0.2)", "track 100000000 is outside 0 to 63"},
      {"E.Texture2D(100000, 100000)", "a side of 100000 pixels is beyond 16384"},
      {"E.SceneObject('Line'):AddComponent(E.LineRenderer).positionCount = 100000000", "more than 65536"},
      {"Host.Fenwrit.Network.RingBuffer(1 << 30)", "is beyond 16777216"},
      {"local ps = E.SceneObject('Sparks'):AddComponent(E.ParticleSystem) ps.emission.burstCount = 1000000",
       "more than 256"},
  };
  for (const Case& c : cases) {
    const std::string message =
        RunText(std::string("local ok, e = pcall(function() ") + c.call + " end) return ok and 'ok' or tostring(e)");
    EXPECT_NE(message.find(c.says), std::string::npos) << c.call << ": " << message;
  }
  Frames(3);
  EXPECT_TRUE(Truth("mover.transform.position.x == 0 and mover.transform.position.x == mover.transform.position.x"));
  EXPECT_LE(Num("skeleton.AnimationState.trackCount"), 64);
}

}  // namespace

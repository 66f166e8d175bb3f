// Effects from Lua: a particle flight waits in real time, ramps its speed,
// ends at the target and reports through the system's stop; a bolt rebuilds
// every sixth frame with bounded one-sided jitter and pulses to its own peak
// width; a moving model leaves fading copies at most every interval and a
// still one none; an arc follows its target; and the small components do
// their one thing each.

#include <set>

#include "engine/scene/random.h"
#include "engine/scene/scene.h"
#include "runtime/world/effects.h"
#include "tests/runtime/world/world_fixture.h"

namespace {

class Effects : public Tests::WorldFixture {
 protected:
  int Copies() {
    int n = 0;
    for (Engine::SceneObject* o : app_.ActiveScene()->GetRootGameObjects())
      if (o->name() == "GhostShadow") ++n;
    return n;
  }
};

TEST_F(Effects, AParticleFlightWaitsRampsArrivesAndReportsTheStop) {
  Run(R"(
    coins = E.SceneObject('Coins')
    ps = coins:AddComponent(E.ParticleSystem)
    ps.main.startSpeed = 0; ps.main.startLifetime = 100; ps.main.stopAction = 3
    ps.emission.rateOverTime = 10
  )");
  Attach<ParticleTargetMove>("coins", "flight");
  Run(R"(
    stops = 0; flight:SetStopAction(function() stops = stops + 1 end)
    flight:Play(E.Vector3(3, 0, 0), 5)
  )");
  app_.SetTimeScale(0);  // the flight runs on real time
  EXPECT_EQ(RunInt("return ps.particleCount"), 5);
  EXPECT_FALSE(Truth("ps.isEmitting"));
  Frames(60);  // 1 s: still waiting out 1.01 s
  EXPECT_FALSE(Truth("flight.isActive"));
  EXPECT_DOUBLE_EQ(Num("ps:GetParticles()[1].position.x"), 0);
  Frames(2);
  EXPECT_TRUE(Truth("flight.isActive"));
  // 0.1 units a second plus 2 more each second: 3 units take about 1.68 s.
  Frames(60);
  const double x = Num("ps:GetParticles()[1].position.x");
  EXPECT_GT(x, 1.0);
  EXPECT_LT(x, 1.3);
  EXPECT_EQ(RunInt("return stops"), 0);
  Frames(60);
  EXPECT_EQ(RunInt("return ps.particleCount"), 0);
  EXPECT_EQ(RunInt("return stops"), 1);
  EXPECT_DOUBLE_EQ(Num("ps.emission.rateOverTime"), 0);  // an arrival stops new particles

  // The next play restores the emission, emits the default count and needs a component or a point.
  Run("target = E.SceneObject('Bank'); target.transform.position = E.Vector3(0, 2, 0); flight:Play(target.transform)");
  EXPECT_EQ(RunInt("return ps.particleCount"), 25);
  EXPECT_DOUBLE_EQ(Num("ps.emission.rateOverTime"), 10);
  EXPECT_FALSE(Truth("pcall(function() flight:Play(nil) end)"));
}

TEST_F(Effects, APlayDuringAFlightRestartsItsRampAndAnEarlierDelayStillStartsIt) {
  Run(R"(
    coins = E.SceneObject('Coins')
    ps = coins:AddComponent(E.ParticleSystem)
    ps.main.startSpeed = 0; ps.main.startLifetime = 100; ps.emission.rateOverTime = 0
  )");
  Attach<ParticleTargetMove>("coins", "flight");
  Run("flight:Play(E.Vector3(100, 0, 0), 3)");
  Frames(90);
  EXPECT_TRUE(Truth("flight.isActive and flight.speedAdd > 0.9"));
  Run("flight:Play(E.Vector3(-100, 0, 0), 3)");
  EXPECT_TRUE(Truth("not flight.isActive and flight.speedAdd == 0"));
  EXPECT_EQ(RunInt("return ps.particleCount"), 6);
  // Half a second into the new delay a second play: the first delay still ends at 1.01 s.
  Frames(30);
  Run("flight:Play(E.Vector3(0, 0, 100), 0)");
  Frames(32);
  EXPECT_TRUE(Truth("flight.isActive"));
  Frames(1);
  EXPECT_GT(Num("ps:GetParticles()[1].position.z"), 0);  // toward the last point
}

TEST_F(Effects, ASingleBurstFlightKeepsItsBurstAndAnIconGoesOnTheBaseMap) {
  Run(R"(
    gems = E.SceneObject('Gems'); gems:SetActive(false)
    ps = gems:AddComponent(E.ParticleSystem)
  )");
  Attach<ParticleTargetMove>("gems", "flight");
  Run(R"(
    flight.oncePar = true
    gems:SetActive(true)
    icon = E.Texture2D(2, 2)
    flight:SetIcon(icon)
  )");
  EXPECT_EQ(RunInt("return ps.emission.burstCount"), 1);
  EXPECT_DOUBLE_EQ(Num("flight.originEmissionRate"), 30);
  Run("b = E.MaterialPropertyBlock(); gems:GetComponent(E.ParticleSystemRenderer):GetPropertyBlock(b)");
  EXPECT_TRUE(Truth("b:GetTexture('_BaseMap') == icon"));
}

TEST_F(Effects, ABoltRebuildsEverySixthFrameWithOneSidedBoundedJitter) {
  Engine::Random::InitState(7);
  Run(R"(
    local o = E.SceneObject('Bolt')
    line = o:AddComponent(E.LineRenderer)
    bolt = o:AddComponent(Host.ShakeLight)
    far = E.SceneObject('Far').transform; far.position = E.Vector3(20, 0, 0)
    bolt:StartLight(far)
  )");
  std::set<double> seen;
  for (int frame = 0; frame < 12; ++frame) {
    Frames(1);
    seen.insert(Num("line:GetPosition(1).y"));
  }
  EXPECT_EQ(seen.size(), 2u);  // frames 1 and 7
  // Longer than 30 points at 0.5: 30 segments at 20 / 30.
  ASSERT_EQ(RunInt("return line.positionCount"), 31);
  EXPECT_TRUE(Truth("line:GetPosition(30) == far.position"));
  Run(R"(
    sided = true
    for i = 1, 29 do
      local p = line:GetPosition(i); local base = E.Vector3(i * 20 / 30, 0, 0)
      local d = {p.x - base.x, p.y - base.y, p.z - base.z}
      for _, v in ipairs(d) do if math.abs(v) > 1 + 1e-4 then sided = false end end
      if (d[1] > 1e-6 and (d[2] < -1e-6 or d[3] < -1e-6)) or (d[1] < -1e-6 and (d[2] > 1e-6 or d[3] > 1e-6)) then sided = false end
    end
  )");
  EXPECT_TRUE(Truth("sided"));
  // A shorter bolt keeps the wider spacing: 5 units at 0.667 make 8 segments.
  Run("far.position = E.Vector3(5, 0, 0)");
  Frames(6);
  EXPECT_EQ(RunInt("return line.positionCount"), 9);
}

TEST_F(Effects, ThePulsePeaksAtItsOwnWidthAndNoFarEndIsNoFailure) {
  Run(R"(
    local o = E.SceneObject('Bolt')
    line = o:AddComponent(E.LineRenderer)
    bolt = o:AddComponent(Host.ShakeLight)
    bolt:Show(99, 0.6)  -- d = 0.1 s
  )");
  struct Sample {
    int frame;  // at 100 frames a second
    double start, end;
  };
  const Sample samples[] = {{15, 2, -1}, {25, -1, 2}, {45, 0, -1}, {55, 0, 0}};
  int at = 0;
  for (const Sample& s : samples) {
    Frames(s.frame - at, 0.01);
    at = s.frame;
    if (s.start >= 0) {
      EXPECT_NEAR(Num("line.startWidth"), s.start, 1e-4) << s.frame;
    }
    if (s.end >= 0) {
      EXPECT_NEAR(Num("line.endWidth"), s.end, 1e-4) << s.frame;
    }
  }
  // Rebuilding stays on without a far end, and disabling kills the tweens.
  Run("bolt:Show(1, 1); bolt.enabled = false; bolt.enabled = true");
  Frames(30, 0.01);
  EXPECT_DOUBLE_EQ(Num("line.startWidth"), 0);
}

TEST_F(Effects, AMovingModelLeavesFadingCopiesAndAStillOneNone) {
  Run(R"(
    model = E.SceneObject('Hero')
    local skin = E.SceneObject('Skin'); skin.transform:SetParent(model.transform, false)
    local r = skin:AddComponent(E.SkinnedMeshRenderer)
    local mesh = E.Mesh(); mesh.vertices = {E.Vector3(0, 0, 0), E.Vector3(1, 0, 0), E.Vector3(0, 1, 0)}; mesh.triangles = {0, 1, 2}
    r.sharedMesh = mesh; r.sharedMaterial = E.Material()
    ghost = model:AddComponent(Host.GhostShadow)
    ghost.duration = 0.5
  )");
  Frames(60);
  EXPECT_EQ(Copies(), 0);
  // Moving every frame for half a second: a bake on the first frame at or after 0.1 s since the last.
  int most = 0;
  for (int i = 0; i < 30; ++i) {
    Run("model.transform.position = model.transform.position + E.Vector3(0.1, 0, 0)");
    Frames(1);
    most = std::max(most, Copies());
  }
  EXPECT_EQ(most, 5);
  EXPECT_EQ(
      RunText("local o = E.SceneObject.Find('GhostShadow') local m = o:GetComponent(E.MeshRenderer).sharedMaterial "
              "return m.shader.name .. ' ' .. m:GetFloat('_power')"),
      "Shader Graphs/XrayGhost 2.0");
  Frames(40);
  EXPECT_EQ(Copies(), 0);
}

TEST_F(Effects, AnArcRisesToItsFollowedTargetAndMarchesItsTexture) {
  Run(R"(
    arcObject = E.SceneObject('Arc'); arcObject:SetActive(false)
    line = arcObject:AddComponent(E.LineRenderer)
  )");
  Attach<Drask::LineRendererUtil>("arcObject", "arc");
  Run(R"(
    arc.openMarchingAnts = true
    arcObject:SetActive(true)
    from = E.SceneObject('From').transform; from.position = E.Vector3(0, 1, 0)
    to = E.SceneObject('To').transform; to.position = E.Vector3(4, 1, 0)
    arc:SetStartTarget(from)
  )");
  EXPECT_EQ(RunText("local p = line:GetPosition(2) return p.x .. ' ' .. p.y"), "0.0 1.0");
  Frames(1);
  EXPECT_EQ(RunText("local p = line:GetPosition(2) return p.x .. ' ' .. p.y"), "0.0 1.0");  // nothing followed yet
  Run("arc:SetFollowTarget(to)");
  Frames(2);
  EXPECT_EQ(RunText("local p = line:GetPosition(1) return p.x .. ' ' .. p.y"), "2.0 1.5");
  EXPECT_EQ(RunText("local p = line:GetPosition(2) return p.x .. ' ' .. p.y"), "4.0 1.0");
  const double arcLength = 2 * std::sqrt(2 * 2 + 0.5 * 0.5);
  EXPECT_NEAR(Num("line.material.mainTextureScale.x"), arcLength * 0.5, 1e-4);
  EXPECT_NEAR(Num("line.material.mainTextureOffset.x"), 0.04, 1e-6);  // one step after 0.033 s

  Run("arc:Clear()");
  Frames(3);
  EXPECT_FALSE(Truth("arc.enabled or line.enabled"));
  EXPECT_TRUE(Truth("line:GetPosition(1) == E.Vector3(0, 0, 0)"));
}

TEST_F(Effects, SmallComponentsDoTheirOneThing) {
  log_.Expect("----没有mat");
  Run(R"(
    bare = E.SceneObject('Bare')
    fence = E.SceneObject('Fence')
    fenceLine = E.SceneObject('FenceLine'):AddComponent(E.LineRenderer)
    fenceLine.positions = {E.Vector3(1, 2, 3), E.Vector3(4, 5, 6)}
    edge = E.SceneObject('Edge'):AddComponent(E.EdgeCollider2D)
    water = E.SceneObject('Water'); water:AddComponent(E.MeshRenderer).sharedMaterial = E.Material()
  )");
  Attach<UVMove>("bare", "bareMove");
  Frames(1);  // no material: a warning, nothing else
  Run("E.SceneObject.Destroy(bare)");
  Attach<UVMove>("water", "uv");
  Run("uv.USpeed = 6; uv.UCount = 2; uv.VCount = 3");
  Frames(10);
  EXPECT_NEAR(Num("uv.mat.mainTextureOffset.x"), 1, 1e-4);
  EXPECT_EQ(RunText("local s = uv.mat.mainTextureScale return s.x .. ' ' .. s.y"), "2.0 3.0");
  EXPECT_TRUE(Truth("uv.mat == water:GetComponent(E.MeshRenderer).material"));

  Attach<UVscroll>("water", "scroll");
  Frames(30);
  EXPECT_NEAR(Num("water:GetComponent(E.MeshRenderer).material.mainTextureOffset.y"), 0.5 * Num("E.Time.time"), 1e-4);

  Attach<LineFenceRange>("fence", "fenceRange");
  Run("fenceRange.lineRenderer = fenceLine; fenceRange.edgeCollider2D = edge; fenceRange:SetEdgeColliderPoints()");
  EXPECT_EQ(RunText("local p = edge.points[2] return p.x .. ' ' .. p.y"), "4.0 5.0");
  Run("fenceRange:SetObjActive(false)");
  EXPECT_FALSE(Truth("fenceLine.sceneObject.activeSelf or edge.sceneObject.activeSelf"));
  Run("fenceRange:ResetPoint()");
  EXPECT_EQ(RunInt("return fenceLine.positionCount + #edge.points"), 0);

  // Hidden when created, shown after its game time.
  Run("holder = E.SceneObject('Holder'); holder:SetActive(false); popup = E.SceneObject('Popup')");
  Attach<DelayShow>("holder", "delayed");
  Run("delayed.root = popup.transform; delayed.delayTime = 0.5; holder:SetActive(true)");
  EXPECT_FALSE(Truth("popup.activeSelf"));
  Frames(29);
  EXPECT_FALSE(Truth("popup.activeSelf"));
  Frames(2);
  EXPECT_TRUE(Truth("popup.activeSelf"));

  // A trail is hidden on enable and shown again, emptied, at the end of that frame.
  Run(R"(
    runner = E.SceneObject('Runner'); trail = runner:AddComponent(E.TrailRenderer)
    trail:AddPosition(E.Vector3(1, 0, 0)); trail:AddPosition(E.Vector3(2, 0, 0))
    runner:SetActive(false)
  )");
  Attach<TrailClear>("runner", "clearer");
  Run("runner:SetActive(true)");
  EXPECT_FALSE(Truth("trail.enabled"));
  Frames(1);
  EXPECT_TRUE(Truth("trail.enabled"));
  EXPECT_LE(RunInt("return trail.positionCount"), 1);  // at most the point of this frame

  // A particle system plays whenever its player is enabled.
  Run("sparks = E.SceneObject('Sparks'); ps = sparks:AddComponent(E.ParticleSystem); ps:Stop(); "
      "sparks:SetActive(false)");
  Attach<ParticlePlay>("sparks", "player");
  Run("sparks:SetActive(true)");
  EXPECT_TRUE(Truth("ps.isPlaying"));
}

}  // namespace

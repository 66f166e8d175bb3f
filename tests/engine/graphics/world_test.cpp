// Particle systems, renderers, paths and their tweens, from Lua with a stepped clock.

#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/world_drawing.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Drives the engine's world components through short Lua chunks and a clock that each test steps
// by hand, so counts and positions can be worked out exactly. The chunks leave their objects in
// Lua globals; Frames then advances the application, and RunInt, RunText or Run read the state
// back for the C++ checks. Order matters within a test, since later steps build on the particles,
// points or tweens left by earlier ones. Most checks stay on the script side, while the last test
// calls the draw list builder directly.
class WorldTest : public Tests::RuntimeFixture {
 protected:
  // E and System are globals because the chunks run later reach them by name. System stops and
  // clears the new component before setting it up, so a test starts from zero particles. At 10
  // births a second for a duration of 1 second, the rate alone yields 10 particles, and their
  // lifetime of 10 seconds outlasts the time these tests step through.
  WorldTest() {
    Launch("");
    Run(R"(
      E = Host.Engine
      function System(name)
        local o = E.SceneObject(name)
        local ps = o:AddComponent(E.ParticleSystem)
        ps:Stop() ps:Clear()
        local main = ps.main
        main.loop = false main.duration = 1 main.startLifetime = 10 main.startSpeed = 1
        ps.emission.rateOverTime = 10
        return o, ps
      end
    )");
  }
};

TEST_F(WorldTest, ParticlesComeByRateBurstsAndEmitUpToTheirMaximum) {
  Run(R"(
    _, ps = System('Sparks')
    local em = ps.emission
    em:SetBurst(0, E.ParticleBurst(0.5, 30))
    ps:Play()
  )");
  // Two steps of 0.25 s reach 0.5 s: 10 x 0.5 = 5 births by rate. The burst set for exactly 0.5 s
  // isn't counted yet; it falls in the step that starts there.
  Frames(2, 0.25);
  EXPECT_EQ(RunInt("return ps.particleCount"), 5);
  // At 0.75 s the rate has earned 7.5 births, of which 7 are whole, and the burst adds 30, making
  // 37.
  Frames(1, 0.25);
  EXPECT_EQ(RunInt("return ps.particleCount"), 37);  // the burst at 0.5 s joins the rate
  // These steps run past the 1 s duration, so the rate stops at 10 births: 10 + 30 = 40.
  Frames(4, 0.25);
  EXPECT_EQ(RunInt("return ps.particleCount"), 40);  // the duration ended: no more births
  EXPECT_FALSE(Run("return ps.isEmitting").Truthy());
  EXPECT_TRUE(Run("return ps:IsAlive()").Truthy());
  // Emit is cut off by the maximum: of the 100 asked for, 5 fit on top of the 40 alive.
  Run("ps.main.maxParticles = 45 ps:Emit(100)");
  EXPECT_EQ(RunInt("return ps.particleCount"), 45);
  EXPECT_EQ(RunInt("return math.floor(ps.emission:GetBurst(0).count)"), 30);
  // Index 0 holds the one burst that was set, so index 3 is out of range and must raise a script
  // error instead of returning an empty burst.
  EXPECT_THROW(Run("ps.emission:GetBurst(3)"), Engine::ScriptError);
  // Particles fly from the object along its up axis and fall with gravity.
  Run("ps:Clear() ps:Emit(1)");
  // At a start speed of 1, half a second carries the particle about 0.5 up, which clears the 0.4
  // limit with some room.
  Frames(1, 0.5);
  EXPECT_GT(RunInt("local p = ps:GetParticles()[1] return p.position.y > 0.4 and 1 or 0"), 0);
}

// GetParticles hands out a list that the script edits and writes back with SetParticles; a
// remaining lifetime of 0 marks a particle as dead. The handler destroys its own object, so the
// system has to survive being destroyed during its own report.
TEST_F(WorldTest, WrittenParticlesThatDieBringTheStopReportWhichMayDestroyTheObject) {
  Run("sparks, ps = System('Sparks')");
  Frames(1);  // the stop that System made is reported, with no action yet
  Run(R"(
    ps.main.stopAction = 3  -- callback
    reports = 0
    ps.stopped:Add(function() reports = reports + 1 E.SceneObject.Destroy(sparks) end)
    ps:Emit(5)
  )");
  Frames(1);
  Run(R"(
    local list = ps:GetParticles()
    for i, p in ipairs(list) do
      p.position = E.Vector3(i, 0, 0)
      if i > 2 then p.remainingLifetime = 0 end
    end
    ps:SetParticles(list, #list)
  )");
  // Particles 3 to 5 were written back with no lifetime left, so 2 of the 5 remain. While those
  // live the system hasn't stopped, hence no report yet.
  EXPECT_EQ(RunInt("return ps.particleCount"), 2);
  EXPECT_EQ(RunText("return tostring(ps:GetParticles()[2].position.x)"), "2.0");
  EXPECT_EQ(RunInt("return reports"), 0);
  Run("local list = ps:GetParticles() for _, p in ipairs(list) do p.remainingLifetime = 0 end ps:SetParticles(list)");
  // The report comes with the frames, not from within SetParticles. The count must end at exactly
  // 1, and the object must be gone by then.
  Frames(2);
  EXPECT_EQ(RunInt("return reports"), 1);
  EXPECT_FALSE(Run("return E.SceneObject.Find('Sparks') ~= nil").Truthy());
}

TEST_F(WorldTest, UnscaledSystemsAndSimulateRunWhileTheGameStands) {
  Run(R"(
    _, scaled = System('Scaled')
    _, unscaled = System('Unscaled')
    unscaled.main.useUnscaledTime = true
    _, driven = System('Driven')
    scaled:Play() unscaled:Play()
  )");
  // With a time scale of 0 the frames still pass 4 x 0.25 = 1 s of unscaled time, enough for 10
  // births in the unscaled system and none in the scaled one.
  app_.SetTimeScale(0);
  Frames(4, 0.25);
  EXPECT_EQ(RunInt("return scaled.particleCount"), 0);
  EXPECT_EQ(RunInt("return unscaled.particleCount"), 10);
  // The last argument restarts the system: 0.5 s from zero gives 5 particles. Simulate leaves the
  // system paused, so later frames don't move it on.
  Run("driven:Simulate(0.5, true, true)");
  EXPECT_EQ(RunInt("return driven.particleCount"), 5);
  EXPECT_TRUE(Run("return driven.isPaused").Truthy());
  // Without a restart the time becomes 0.5 + 0.2 = 0.7 s and the count 7; a restart would have
  // left 2.
  Run("driven:Simulate(0.2, true, false)");  // goes on from where it stood
  EXPECT_EQ(RunInt("return driven.particleCount"), 7);
  EXPECT_EQ(RunText("return string.format('%.1f', driven.time)"), "0.7");
  Run("driven:Simulate(0/0, true, false)");  // a time that is no number advances nothing
  EXPECT_EQ(RunInt("return driven.particleCount"), 7);
}

// Draw returns three particle velocities followed by one plain random number, as text. Comparing
// the whole string checks that emission repeats and that the draws after it repeat too.
TEST_F(WorldTest, ASeededSourceRepeatsItsParticlesAndItsShakes) {
  Run(R"(
  function Draw(seed)
    E.Random.InitState(seed)
    local o, ps = System('Draw')
    ps:Emit(3)
    local out = {}
    for _, p in ipairs(ps:GetParticles()) do out[#out + 1] = string.format('%.4f', p.velocity.x) end
    E.SceneObject.DestroyImmediate(o)
    out[#out + 1] = string.format('%.4f', E.Random.Range(0.0, 1.0))
    return table.concat(out, ' ')
  end
  )");
  const std::string first = RunText("return Draw(7)");
  EXPECT_EQ(RunText("return Draw(7)"), first);
  EXPECT_NE(RunText("return Draw(8)"), first);
  // With integer arguments the upper bound is left out: Range(2, 5) may give 2, 3 or 4. The chunk
  // counts the results outside that span over 200 draws.
  EXPECT_EQ(RunInt("E.Random.InitState(1) local n = 0 for i = 1, 200 do local v = E.Random.Range(2, 5) "
                   "if v < 2 or v > 4 then n = n + 1 end end return n"),
            0);
  // Equal bounds leave nothing to choose from, and the answer is the bound itself.
  EXPECT_EQ(RunInt("return E.Random.Range(3, 3)"), 3);
}

TEST_F(WorldTest, LinesTrailsPathsAndSkinnedMeshesKeepTheirShapes) {
  Run(R"(
    local o = E.SceneObject('Line')
    line = o:AddComponent(E.LineRenderer)
    line.positionCount = 3
    line:SetPosition(2, E.Vector3(4, 0, 0))
  )");
  EXPECT_EQ(RunText("return tostring(line:GetPosition(2).x)"), "4.0");
  // Three positions mean indices 0 to 2. Writing index 3 is an error and doesn't lengthen the
  // line.
  EXPECT_THROW(Run("line:SetPosition(3, E.Vector3(0, 0, 0))"), Engine::ScriptError);
  // A trail keeps the places its object passed for `time` seconds.
  Run(R"(
    runner = E.SceneObject('Runner')
    trail = runner:AddComponent(E.TrailRenderer)
    trail.time = 1
  )");
  // Each pass moves the object and then steps 0.25 s, so the four places left behind are all still
  // within the trail's 1 s.
  for (int i = 0; i < 4; ++i) {
    Run("runner.transform.position = E.Vector3(" + std::to_string(i) + ", 0, 0)");
    Frames(1, 0.25);
  }
  EXPECT_EQ(RunInt("return trail.positionCount"), 4);
  Frames(4, 0.25);  // standing still: the points older than a second leave
  EXPECT_EQ(RunInt("return trail.positionCount"), 1);
  // A cubic path through its anchors.
  Run(R"(
    path = E.SceneObject('Path'):AddComponent(E.BezierPath)
    path.points = {E.Vector3(0, 0, 0), E.Vector3(1, 2, 0), E.Vector3(3, 2, 0), E.Vector3(4, 0, 0)}
    path.transform.position = E.Vector3(10, 0, 0)
  )");
  // Half-way along the cubic, x = (0 + 3 x 1 + 3 x 3 + 4) / 8 = 2 and y = (3 x 2 + 3 x 2) / 8 =
  // 1.5. The object's position adds 10 to x, so GetPoint answers in world space.
  EXPECT_EQ(RunText("local p = path:GetPoint(0.5) return string.format('%.2f,%.2f', p.x, p.y)"), "12.00,1.50");
  EXPECT_EQ(RunText("local p = path:GetPoint(1) return string.format('%.2f', p.x)"), "14.00");
  EXPECT_GT(RunInt("return math.floor(path.length * 100)"), 500);
  // A skinned strip bent by its second bone, baked into a mesh of its own.
  Run(R"(
    local body = E.SceneObject('Body')
    local root = E.SceneObject('Root') root.transform:SetParent(body.transform, false)
    local tip = E.SceneObject('Tip') tip.transform:SetParent(root.transform, false)
    tip.transform.localPosition = E.Vector3(1, 0, 0)
    skin = body:AddComponent(E.SkinnedMeshRenderer)
    local mesh = E.Mesh()
    mesh.vertices = {E.Vector3(0, 0, 0), E.Vector3(2, 0, 0)}
    mesh.boneIndices = {E.Vector4(0, 0, 0, 0), E.Vector4(1, 0, 0, 0)}
    mesh.boneWeights = {E.Vector4(1, 0, 0, 0), E.Vector4(1, 0, 0, 0)}
    skin.sharedMesh = mesh
    skin.bones = {root.transform, tip.transform}
    baked = E.Mesh()
    skin:BakeMesh(baked)  -- the first skinning takes the bind pose
    tip.transform.localEulerAngles = E.Vector3(0, 0, 90)
    skin:BakeMesh(baked)
  )");
  // The second vertex lies 1 to the right of the tip bone in the bind pose. Turning that bone by
  // 90 degrees about z swings the offset (1, 0) to (0, 1), and the bone's own place at (1, 0)
  // makes it (1, 1).
  EXPECT_EQ(RunText("local p = baked:GetPositions()[2] return string.format('%.2f,%.2f', p.x, p.y)"), "1.00,1.00");
  // Indices come in threes and may not be negative; both lists are refused when they are assigned.
  EXPECT_THROW(Run("E.Mesh().triangles = {0, 1}"), Engine::ScriptError);
  EXPECT_THROW(Run("E.Mesh().triangles = {0, -1, 2}"), Engine::ScriptError);
}

TEST_F(WorldTest, MaterialsAreSharedUntilARendererTakesItsOwnAndBlocksAreCopies) {
  Run(R"(
    shared = E.Material('Stone')
    shared.color = E.Color(1, 0, 0, 1)
    a = E.SceneObject('A'):AddComponent(E.MeshRenderer)
    b = E.SceneObject('B'):AddComponent(E.MeshRenderer)
    a.sharedMaterial = shared b.sharedMaterial = shared
    a.material.color = E.Color(0, 1, 0, 1)
    block = E.MaterialPropertyBlock()
    block:SetColor('_Color', E.Color(0, 0, 1, 1))
    b:SetPropertyBlock(block)
    block:SetColor('_Color', E.Color(1, 1, 1, 1))
    back = E.MaterialPropertyBlock()
    b:GetPropertyBlock(back)
  )");
  // Reading a.material gave the renderer an instance of its own, which then also became its shared
  // material. The green went to that instance, so the original stays red and b still uses it.
  EXPECT_EQ(RunText("return a.material.name .. ' ' .. tostring(a.sharedMaterial == shared)"), "Stone (Instance) false");
  EXPECT_EQ(RunText("return tostring(shared.color.g) .. ' ' .. tostring(b.sharedMaterial == shared)"), "0.0 true");
  // Setting a block copies it: turning it white afterwards doesn't reach b, which still answers
  // blue 1.0 and red 0.0. The two texts are joined without a space.
  EXPECT_EQ(RunText("return tostring(back:GetColor('_Color').b) .. tostring(back:GetColor('_Color').r)"), "1.00.0");
  EXPECT_TRUE(Run("return b:HasPropertyBlock() and not a:HasPropertyBlock()").Truthy());
  EXPECT_TRUE(Run("local m = E.Material('X') m.shader = E.Shader.Find('Ghost') return m.shaderName == 'Ghost' and "
                  "E.Shader.Find('Ghost') == m.shader")
                  .Truthy());
}

TEST_F(WorldTest, LightLineAndTrailShortcutsAndTheirTwinsOnUnscaledTime) {
  Run(R"(
    local o = E.SceneObject('Lamp')
    lamp = o:AddComponent(E.Light)
    line = o:AddComponent(E.LineRenderer)
    trail = o:AddComponent(E.TrailRenderer)
    lamp:DOIntensity(3, 1)
    lamp:DOShadowStrength1(0, 1)
    line:DOColor1(E.Color(0, 0, 0, 1), E.Color(0, 0, 0, 0), 1)
    trail:DOTime(1, 1)
    trail:DOResize1(0, 2, 1)
    lamp:DOColor1(E.Color(0, 0, 1, 1), 1)
  )");
  app_.SetTimeScale(0);
  // At t = 0.5 the default ease gives 1 - 0.5 x 0.5 = 0.75. A value going from 1 to 0 therefore
  // reads 0.25, and the end width going from 0 to 2 reads 1.50. The intensity and the trail time
  // still show their starting values of 1 and 5, as their tweens follow the scaled clock.
  Frames(2, 0.25);  // the twins are half-way in time, three quarters of the way by the default ease
  EXPECT_EQ(RunText("return string.format('%.2f %.2f %.2f %.2f %.2f %.2f', lamp.intensity, lamp.shadowStrength, "
                    "line.endColor.a, trail.time, trail.endWidth, lamp.color.r)"),
            "1.00 0.25 0.25 5.00 1.50 0.25");
  app_.SetTimeScale(1);
  // Five steps make 1.25 s, more than the 1 s that the scaled tweens need from their standing
  // start.
  Frames(5, 0.25);
  EXPECT_EQ(RunText("return string.format('%.2f %.2f %.2f', lamp.intensity, line.startColor.r, trail.time)"),
            "3.00 0.00 1.00");
}

TEST_F(WorldTest, ObjectsKeptAcrossSceneLoadsAreDrawnToo) {
  Run(R"(
    local eye = E.SceneObject('Eye'); eye:AddComponent(E.Camera); eye.transform.position = E.Vector3(0, 0, -5)
    kept = E.SceneObject('Kept')
    local mesh = E.Mesh(); mesh.vertices = {E.Vector3(0, 0, 0), E.Vector3(1, 0, 0), E.Vector3(0, 1, 0)}; mesh.triangles = {0, 1, 2}
    kept:AddComponent(E.MeshFilter).sharedMesh = mesh
    kept:AddComponent(E.MeshRenderer)
  )");
  Engine::WorldDrawList list;
  Engine::WorldDrawing::Build(list);
  const size_t inScene = list.items.size();
  // Without this check the comparison below would also hold for two empty lists.
  ASSERT_GT(inScene, 0u);
  app_.DontDestroyOnLoad(Engine::SceneObject::Find("Kept"));
  // The same list is passed again. Equal sizes show both that the kept object is still found and
  // that Build replaces the old items instead of adding to them.
  Engine::WorldDrawing::Build(list);
  EXPECT_EQ(list.items.size(), inScene);
}

}  // namespace

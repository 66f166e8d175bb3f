// Object pools from Lua through the real binding: groups, preloads spread
// over frames, caps, culling by game time, handlers, and templates placed in
// the scene. The clock is stepped.

#include "runtime/resource/pool_group.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Each test gets a fresh runtime with the shared pieces kept as Lua globals: it builds a pool with
// `pool`, hands it to `group` and reads the outcome through `counts`. A pool uses `spark` unless
// given another Prefab, and a group refuses a second pool for a template it already holds. Two
// pools side by side therefore need different templates, or the first must be released.
class Pools : public Tests::RuntimeFixture {
 protected:
  Pools() {
    // `pairs` gives the fields in no fixed order, so none may depend on another having been set
    // first. `counts` answers spawned/despawned: '0/5' is five idle instances. `actives` sees the
    // children of the pool's Group and misses instances spawned under another parent.
    Launch(R"(
      P = Host.Fenwrit.Pool E = Host.Engine
      spark = E.SceneObject('Spark').transform  -- a template placed in the scene
      group = P.PoolManager.CreateGroup('fx')
      function pool(fields)
        local p = P.ObjectPool()
        p.Prefab = spark
        for k, v in pairs(fields or {}) do p[k] = v end
        return p
      end
      function counts(p) return p.SpawnedCount .. '/' .. p.DespawnedCount end
      function actives(p) local n = 0
        for i = 0, p.Group.childCount - 1 do if p.Group:GetChild(i).sceneObject.activeSelf then n = n + 1 end end
        return n end)");
  }
  std::string Text(const std::string& chunk) { return RunText(chunk); }
};

TEST_F(Pools, PreloadsAreImmediateDelayedOrSpreadOverFrames) {
  Run("now = pool({PreloadCount = 5}) group:InitializeObjectPool(now)");
  EXPECT_FALSE(Run("return spark.sceneObject.activeSelf").Truthy());  // so that copies start inactive
  EXPECT_EQ(Text("return counts(now)"), "0/5");
  EXPECT_EQ(RunInt("return actives(now)"), 0);
  EXPECT_EQ(Text("return now.Group.name .. ' under ' .. now.Group.parent.name"), "Spark under fx");
  EXPECT_TRUE(Run("return now.UseCustomGroup and now.WorldPositionStays").Truthy());

  Run("later = pool({PreloadCount = 4, PreloadDelay = 1}) later.Prefab = E.SceneObject('Other').transform "
      "group:InitializeObjectPool(later)");
  EXPECT_EQ(Text("return counts(later)"), "0/0");
  // Nine frames reach 0.9 s, short of the 1 s delay. The next two reach 1.1 s, so the check does
  // not hang on ten steps of 0.1 adding up to exactly 1.
  Frames(9, 0.1);
  EXPECT_EQ(Text("return counts(later)"), "0/0");
  Frames(2, 0.1);
  EXPECT_EQ(Text("return counts(later)"), "0/4");

  // 10 capped to 6 over 2 frames: 3 and 3.
  Run("spread = pool({PreloadCount = 10, SpawnCountMax = 6, PreloadFrames = 2}) "
      "spread.Prefab = E.SceneObject('Third').transform group:InitializeObjectPool(spread)");
  // The cap is written back into PreloadCount. Three instances exist when the call returns and
  // three more come with the next frame.
  EXPECT_EQ(RunInt("return spread.PreloadCount"), 6);
  EXPECT_EQ(RunInt("return spread.TotalCount"), 3);
  Frames(1);
  EXPECT_EQ(RunInt("return spread.TotalCount"), 6);
  Frames(3);
  EXPECT_EQ(RunInt("return spread.TotalCount"), 6);
}

TEST_F(Pools, AFewOverManyFramesWaitBetweenThem) {
  // 3 over 10 frames: one, then waits of 4, 3 and 3 frames.
  Run("slow = pool({PreloadCount = 3, PreloadFrames = 10}) group:InitializeObjectPool(slow)");
  std::string made;
  // The count is read before the frame is stepped, so the first digit shows what the call itself
  // made. The second instance appears after 4 frames (fifth digit), the third after 4 + 3 = 7
  // (eighth digit).
  for (int i = 0; i < 9; ++i) {
    made += std::to_string(RunInt("return slow.TotalCount"));
    Frames(1);
  }
  EXPECT_EQ(made, "111122233");
}

TEST_F(Pools, ACapRefusesOrRecyclesTheOldestWithFreshNotices) {
  Run(R"(capped = pool({SpawnCountMax = 2}) group:InitializeObjectPool(capped)
    one = group:Spawn(spark) two = group:Spawn(spark) three = group:Spawn(spark))");
  EXPECT_TRUE(Run("return one ~= nil and two ~= nil and three == nil").Truthy());
  // The first pool must go before another can take `spark`. With UseFIFO the third spawn takes
  // back `one`, the oldest still out, so the total stays at 2.
  Run(R"(group:ReleaseObjectPool(capped)
    fifo = pool({SpawnCountMax = 2, UseFIFO = true}) group:InitializeObjectPool(fifo)
    one = group:Spawn(spark) two = group:Spawn(spark)
    one.sceneObject.name = 'first' three = group:Spawn(spark))");
  EXPECT_TRUE(Run("return three == one and three.sceneObject.activeSelf").Truthy());
  EXPECT_EQ(Text("return counts(fifo)"), "2/0");
  // The group answers false for an object that none of its pools owns. Below, a second despawn of
  // `one` is refused too; were it counted, the idle count would come to 3.
  EXPECT_TRUE(Run("return group:Despawn(two.sceneObject) and not group:Despawn(E.SceneObject('stranger'))").Truthy());
  EXPECT_TRUE(Run("return fifo:Despawn(one) == true and fifo:Despawn(one) == false").Truthy());
  EXPECT_EQ(Text("return counts(fifo)"), "0/2");
}

TEST_F(Pools, IdleInstancesAboveTheThresholdAreCulledOneAStepByGameTime) {
  // All six are taken before the first goes back. Spawning and despawning in turn would reuse one
  // idle instance and leave the total at 1.
  Run(R"(culled = pool({CullThrehold = 3}) group:InitializeObjectPool(culled)
    spawned = {} for i = 1, 6 do spawned[i] = culled:Spawn() end
    for i = 1, 6 do culled:Despawn(spawned[i]) end)");
  EXPECT_EQ(RunInt("return culled.TotalCount"), 6);
  std::string totals;
  for (int i = 0; i < 9; ++i) {  // 0.25 s a frame
    Frames(1, 0.25);
    totals += std::to_string(RunInt("return culled.TotalCount"));
  }
  // At one instance every 0.5 s, frames 2, 4 and 6 bring the total from 6 to 5, 4 and 3. There it
  // equals the threshold and culling stops.
  EXPECT_EQ(totals, "655443333");
  EXPECT_NEAR(Run("return culled.CullInterval").AsNumber(), 0.5, 1e-6);
  EXPECT_EQ(RunInt("return culled.CullCountPerFrame"), 1);
}

TEST_F(Pools, SpawnsArePlacedUnderALiveParentOrAtAWorldPlaceInTheGroup) {
  Run(R"(group:InitializeObjectPool(pool())
    holder = E.SceneObject('Holder') holder.transform.position = E.Vector3(10, 0, 0)
    under = group:Spawn(spark, holder.transform, E.Vector3(1, 0, 0))
    byName = group:Spawn('Spark', E.Vector3(0, 5, 0))
    gone = E.SceneObject('Gone').transform E.SceneObject.DestroyImmediate(gone.sceneObject))");
  // With a parent the vector is a local place: the holder's 10 plus 1 gives x = 11.
  EXPECT_TRUE(Run("return under.transform.parent == holder.transform and under.transform.position.x == 11").Truthy());
  EXPECT_TRUE(Run("return byName.transform.position.y == 5").Truthy());
  // A destroyed parent counts as none: the instance goes under the pool's Group, which is named
  // after the template.
  Run("lost = group:Spawn(spark, gone, E.Vector3(0, 0, 9))");
  EXPECT_TRUE(Run("return lost.transform.parent.name == 'Spark' and lost.transform.position.z == 9").Truthy());
  EXPECT_TRUE(Run("return group:Spawn('Nothing') == nil").Truthy());
}

TEST_F(Pools, IdleInstancesDestroyedWithTheirParentLeaveThePoolAndSpawnsSkipThem) {
  // A despawn leaves the instance under the holder it was spawned to, so destroying the holder
  // takes both idle ones with it.
  Run(R"(p = pool() group:InitializeObjectPool(p)
    holder = E.SceneObject('Holder')
    a = group:Spawn(spark, holder.transform) b = group:Spawn(spark, holder.transform)
    group:Despawn(a) group:Despawn(b)
    E.SceneObject.Destroy(holder))");
  // Destroy takes effect at the end of the frame, so the two still count here.
  EXPECT_EQ(Text("return counts(p)"), "0/2");
  Frames(1);
  EXPECT_EQ(Text("return counts(p)"), "0/0");
  Run("c = group:Spawn(spark)");
  EXPECT_TRUE(Run("return c ~= nil and c.sceneObject.activeSelf").Truthy());
  EXPECT_EQ(Text("return counts(p)"), "1/0");
}

TEST_F(Pools, HandlersAndNoticesMayReleaseTheirOwnPool) {
  // The object that InstantiateHandle returns is moved under the pool's Group by the pool itself.
  // DestroyHandle runs on release even for an instance that is still spawned, as `x` is here.
  Run(R"(p = pool() made, disposed = 0, 0
    p.InstantiateHandle = function(t) made = made + 1 return E.SceneObject('Custom' .. made).transform end
    p.DestroyHandle = function(o) disposed = disposed + 1 E.SceneObject.Destroy(o) end
    group:InitializeObjectPool(p)
    x = group:Spawn(spark))");
  EXPECT_TRUE(Run("return x.sceneObject.name == 'Custom1' and x.transform.parent == p.Group").Truthy());
  Run("group:ReleaseObjectPool(p)");
  EXPECT_EQ(RunInt("return disposed"), 1);
  EXPECT_TRUE(Run("return p.PoolGroup == nil and p.Group == nil").Truthy());
  Frames(1);
  // A pool released from inside a spawn's own handler.
  Run(R"(q = pool()
    q.InstantiateHandle = function(t) local o = E.SceneObject('Made') group:ReleaseObjectPool(q) return o.transform end
    group:InitializeObjectPool(q) y = q:Spawn())");
  // The handler released `q` while its spawn was under way. The spawn still hands out and counts
  // the instance, but with the Group gone it has no parent.
  Frames(1);
  EXPECT_EQ(RunInt("return q.TotalCount"), 1);  // the one handed out after the release
  EXPECT_TRUE(Run("return y.sceneObject.name == 'Made' and y.transform.parent == nil").Truthy());
  EXPECT_THROW(Run("P.ObjectPool():Spawn()"), Engine::ScriptError);  // no template
  EXPECT_THROW(Run("group:InitializeObjectPool(P.ObjectPool())"), Engine::ScriptError);
  try {
    Run("p.InstantiateHandle = 5");
    ADD_FAILURE() << "a number was taken as a handler";
  } catch (const Engine::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("InstantiateHandle"), std::string::npos) << e.what();
  }
}

// A pooled effect plays at once and comes back by itself only when its last
// particle has died, not when its emission ends.
TEST_F(Pools, APooledEffectDespawnsItselfOnceItsParticlesHaveDied) {
  // playOnAwake is off, so a playing instance was started by the pool. Emission ends at 0.5 s and
  // a particle lives 1 s, so the last dies by about 1.5 s: the first 40 frames must end between
  // those times, and the 60 after them past the second.
  Run(R"(burst = E.SceneObject('Burst'):AddComponent(E.ParticleSystem)
    local m = burst.main m.duration = 0.5 m.loop = false m.startLifetime = 1 m.playOnAwake = false
    bursts = pool() bursts.Prefab = burst group:InitializeObjectPool(bursts)
    once = group:Spawn(burst))");
  EXPECT_TRUE(Run("return once ~= burst and once.isPlaying and counts(bursts) == '1/0'").Truthy());
  Frames(40);  // past the emission, particles still in flight
  EXPECT_TRUE(Run("return not once.isPlaying and once.particleCount > 0 and counts(bursts) == '1/0'").Truthy());
  Frames(60);  // the last of them has died
  EXPECT_EQ(Text("return counts(bursts)"), "0/1");
  EXPECT_FALSE(Run("return once.sceneObject.activeSelf").Truthy());
  Run("again = group:Spawn(burst)");  // the idle instance comes out playing again
  EXPECT_TRUE(Run("return again == once and again.isPlaying and counts(bursts) == '1/0'").Truthy());
  Run("group:Despawn(again)");  // despawned by hand, the watch ends with no second despawn
  Frames(100);
  EXPECT_EQ(Text("return counts(bursts)"), "0/1");
}

// Native callers get the instance's component as the template's own type.
TEST_F(Pools, NativeSpawnsAnswerTheTemplatesType) {
  Run("group:InitializeObjectPool(pool()) E.SceneObject('Holder')");
  Fenwrit::Pool::PoolGroup* fx = Fenwrit::Pool::PoolManager::GetGroup("fx");
  // The cast holds because `pool` sets Prefab to `spark`, a Transform.
  auto* prefab = static_cast<Engine::Transform*>(fx->PoolOf("Spark")->Prefab.Get());
  Engine::Transform* parent = Engine::SceneObject::Find("Holder")->transform();
  Engine::Transform* spawned = fx->Spawn(prefab, parent, Engine::Vector3(1, 2, 3));
  ASSERT_NE(spawned, nullptr);
  EXPECT_NE(spawned, prefab);
  EXPECT_EQ(spawned->parent(), parent);
  EXPECT_EQ(spawned->localPosition(), Engine::Vector3(1, 2, 3));
  EXPECT_EQ(Text("return counts(group['Spark'])"), "1/0");
}

TEST_F(Pools, GroupsRegisterByNameAndLeaveAtTheEndOfTheFrame) {
  // A taken name answers nil, not the existing group.
  EXPECT_TRUE(Run("return P.PoolManager.CreateGroup('fx') == nil").Truthy());
  EXPECT_TRUE(Run("local ok, g = P.PoolManager.TryGetGroup('fx') return ok and g == group").Truthy());
  EXPECT_TRUE(Run("return P.PoolManager.GetGroup('fx') == group and group.Name == 'fx'").Truthy());
  EXPECT_TRUE(Run("return group.sceneObject.transform.parent == P.PoolManager.Group").Truthy());
  EXPECT_THROW(Run("P.PoolManager.GetGroup('none')"), Engine::ScriptError);
  Run("group:InitializeObjectPool(pool())");
  EXPECT_TRUE(Run("return group[spark] ~= nil and group['Spark'] == group[spark]").Truthy());
  EXPECT_THROW(Run("return group['Nothing']"), Engine::ScriptError);
  EXPECT_THROW(Run("group:InitializeObjectPool(pool())"), Engine::ScriptError);  // the same template again
  Run("inst = group:Spawn(spark)");
  // DestroyGroup answers true at once, but the group keeps its name until the frame ends, so
  // creating it again in the same chunk fails.
  EXPECT_TRUE(Run("return P.PoolManager.DestroyGroup('fx') and P.PoolManager.CreateGroup('fx') == nil").Truthy());
  EXPECT_FALSE(Run("return P.PoolManager.DestroyGroup('none')").Truthy());
  Frames(1);
  EXPECT_TRUE(Run("return Host.Drask.Utils.EngineUtils.IsNull(inst)").Truthy());  // released with its group
  EXPECT_TRUE(Run("return P.PoolManager.CreateGroup('fx') ~= nil").Truthy());
}

}  // namespace

// Spawning and despawning stay constant time: one spawn and one despawn with
// 100,000 instances in use against the same with 1,000, with and without
// recycling of the oldest at the cap.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_ratios.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "runtime/bootstrap.h"
#include "runtime/resource/pool_group.h"

namespace {

using Fenwrit::Pool::ObjectPool;
using Fenwrit::Pool::PooledObject;

// A fresh Application with one group and a pool of a scene template, and
// `live` instances in use.
struct World {
  World(int live, bool fifo) {
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsEditor;
    app = std::make_unique<Engine::Application>(d);
    Drask::InstallRuntime(*app);
    Fenwrit::Pool::PoolGroup* group = Fenwrit::Pool::PoolManager::CreateGroup("units");
    pool = Engine::New<ObjectPool>();
    pool->Prefab = Engine::Handle<Engine::Component>(Engine::SceneObject::Create("Unit")->transform());
    pool->UseFIFO = fifo;
    if (fifo) pool->SpawnCountMax = live;
    group->InitializeObjectPool(pool.Get());
    for (int i = 0; i < live; ++i) pool->Spawn();
    app->Frame(1.0 / 60);
  }
  ~World() {
    pool->Release();
    pool.Reset();
    app->Frame(1.0 / 60);
    app.reset();
  }
  std::unique_ptr<Engine::Application> app;
  Engine::Ref<ObjectPool> pool;
};

void BM_SpawnDespawn(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), false);
  ObjectPool& pool = *world.pool;
  for (auto _ : state) {
    PooledObject* po = pool.Spawn();
    pool.Despawn(po);
  }
}

// At the cap, each spawn despawns the oldest instance and spawns it again;
// the despawn of the newest follows, so the next spawn is at the cap again.
void BM_SpawnDespawnFifo(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), true);
  ObjectPool& pool = *world.pool;
  for (auto _ : state) {
    PooledObject* po = pool.Spawn();
    pool.Despawn(po);
    pool.Spawn();
  }
}

BENCHMARK(BM_SpawnDespawn)->Arg(1000)->Arg(100000);
BENCHMARK(BM_SpawnDespawnFifo)->Arg(1000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
  return Bench::RunAndCompare(
      argc, argv,
      {{"spawn+despawn 100k/1k", "BM_SpawnDespawn/100000", "BM_SpawnDespawn/1000", 2.0},
       {"spawn+despawn fifo 100k/1k", "BM_SpawnDespawnFifo/100000", "BM_SpawnDespawnFifo/1000", 2.0}});
}

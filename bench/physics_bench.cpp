// Ray casts among 10,000 resting colliders against the same query on the
// collision library alone, and a fixed step with 10,000 resting colliders
// against one with as many plain objects.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include "bench/bench_ratios.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/register.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr int kSide = 100;  // 100 x 100 boxes, two units apart
constexpr int kRays = 64;

Engine::Vector3 Place(int i) { return {static_cast<float>(i % kSide) * 2, 0, static_cast<float>(i / kSide) * 2}; }

// Rays from above the grid, slanting down through it.
Engine::Vector3 RayOrigin(int k) { return {static_cast<float>(k * 3 % 200), 20, static_cast<float>(k * 7 % 200)}; }
const Engine::Vector3 kDown = glm::normalize(Engine::Vector3(0.3f, -1, 0.2f));

struct Worlds {
  Worlds() {
    Engine::RegisterSceneClasses(Engine::Registry::Current());
    Engine::RegisterPhysicsClasses(Engine::Registry::Current());
    for (int i = 0; i < kSide * kSide; ++i) {
      Engine::SceneObject* o = Engine::SceneObject::Create("box");
      o->transform()->SetPosition(Place(i));
      o->AddComponent<Engine::BoxCollider>();
      boxes.push_back(o);
      Engine::SceneObject* plain = Engine::SceneObject::Create("plain");
      plain->transform()->SetPosition(Place(i));
      plain->SetActive(false);
      plains.push_back(plain);
    }
    app.Frame(0.02);
    // The same boxes in a bare collision world.
    shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    objects.resize(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i) {
      const Engine::Vector3 p = Place(i);
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(p.x, p.y, p.z));
      objects[i].setCollisionShape(shape.get());
      objects[i].setWorldTransform(t);
      bare.addCollisionObject(&objects[i]);
    }
    bare.updateAabbs();
    broadphase.optimize();  // both trees built the same way: one rebuild after loading
  }
  Engine::Application app;
  std::vector<Engine::SceneObject*> boxes;
  std::vector<Engine::SceneObject*> plains;
  // Declared so that the bare world goes first, its objects and shape after it.
  std::unique_ptr<btBoxShape> shape;
  std::vector<btCollisionObject> objects;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld bare{&dispatcher, &broadphase, &config};
};

Worlds* gWorlds = nullptr;

void BM_RayOurs(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    auto hit = Engine::Physics::RaycastNearest(RayOrigin(k++ % kRays), kDown, 1000, -1);
    benchmark::DoNotOptimize(hit);
  }
}

void BM_RayBullet(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    const Engine::Vector3 o = RayOrigin(k++ % kRays);
    const Engine::Vector3 e = o + kDown * 1000.0f;
    btCollisionWorld::ClosestRayResultCallback nearest(btVector3(o.x, o.y, o.z), btVector3(e.x, e.y, e.z));
    gWorlds->bare.rayTest(nearest.m_rayFromWorld, nearest.m_rayToWorld, nearest);
    benchmark::DoNotOptimize(nearest.m_collisionObject);
  }
}

// Fixed steps with the colliders resting, against the same world with them
// switched off and as many plain objects on instead (registered after this
// one, so it runs after it).
void BM_StepWithColliders(benchmark::State& state) {
  for (auto _ : state) gWorlds->app.Frame(0.02);
}

BENCHMARK(BM_RayOurs);
BENCHMARK(BM_RayBullet);
BENCHMARK(BM_StepWithColliders);

}  // namespace

int main(int argc, char** argv) {
  Worlds worlds;
  gWorlds = &worlds;
  // The fixed-step reference: a frame of the same world with no collider taking part.
  benchmark::RegisterBenchmark("BM_StepWithout", [](benchmark::State& state) {
    static bool switched = false;
    if (!switched) {
      for (Engine::SceneObject* o : gWorlds->boxes) o->SetActive(false);
      for (Engine::SceneObject* p : gWorlds->plains) p->SetActive(true);
      switched = true;
    }
    for (auto _ : state) gWorlds->app.Frame(0.02);
  });
  return Bench::RunAndCompare(argc, argv,
                              {{"ray cast / bare collision world", "BM_RayOurs", "BM_RayBullet", 1.5},
                               {"fixed step, resting colliders", "BM_StepWithColliders", "BM_StepWithout", 1.1}});
}

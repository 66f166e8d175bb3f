// Reading the world position of an unmoved object 16 levels deep against
// reading that of a root: world placements are kept between changes.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_ratios.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// Sixteen links, each one unit along x from its parent: the root reads (1, 0, 0) and the deepest
// link (16, 0, 0). `app` is a member, so it exists before the constructor body creates the
// objects.
struct World {
  World() {
    Engine::RegisterSceneClasses(Engine::Registry::Current());
    Engine::Transform* parent = nullptr;
    for (int i = 0; i < 16; ++i) {
      Engine::Transform* t = Engine::SceneObject::Create("link")->transform();
      if (parent) t->SetParent(parent, false);
      t->SetLocalPosition(Engine::Vector3(1, 0, 0));
      parent = t;
    }
    deep = parent;
    root = deep->root();
  }
  Engine::Application app;
  Engine::Transform* deep = nullptr;
  Engine::Transform* root = nullptr;
};

World* gWorld = nullptr;

// Nothing moves `t` during the loop, so later reads can use a kept placement. DoNotOptimize stops
// the compiler from dropping the unused result.
void Read(benchmark::State& state, Engine::Transform* t) {
  for (auto _ : state) {
    Engine::Vector3 p = t->position();
    benchmark::DoNotOptimize(p);
  }
}

void BM_RootPosition(benchmark::State& s) { Read(s, gWorld->root); }
void BM_DeepPosition(benchmark::State& s) { Read(s, gWorld->deep); }
BENCHMARK(BM_RootPosition);
BENCHMARK(BM_DeepPosition);

}  // namespace

int main(int argc, char** argv) {
  World world;
  // Must be set before the benchmarks run, since they dereference it.
  gWorld = &world;
  return Bench::RunAndCompare(argc, argv,
                              {{"world position 16 deep / root", "BM_DeepPosition", "BM_RootPosition", 2.0}});
}

// The scene-object handles from Lua against a static call that does nothing,
// with the bytes the calls allocate; and a range query over 10,000 findable
// items against a bare loop over their positions.

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>

#include "bench/bench_ratios.h"
#include "bench/lua_loop.h"
#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "runtime/boot/lua_module.h"
#include "runtime/bootstrap.h"
#include "runtime/resource/object_dic_item.h"
#include "runtime/resource/scene_object_dic.h"

namespace {

// The reference: a static function of the same arguments that does nothing.
class Idle {
 public:
  static void Describe(Engine::Class<Idle>& type) {
    type.Name("Bench", "Idle");
    type.Method<&Idle::Call>("Call");
  }
  static void Call(int, float, float, float) {}
};

constexpr int kItems = 10000;

struct World {
  World() {
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsEditor;
    app = std::make_unique<Engine::Application>(d);
    Drask::InstallRuntime(*app);
    Engine::Registry::Current().Register<Idle>();
    env = Engine::New<Engine::LuaEnv>();
    const int id = Drask::SceneObjectDic::Register(Engine::SceneObject::Create("Unit"));
    env->DoString("D = Host.Drask.SceneObjectDic Idle = Host.Bench.Idle id = " + std::to_string(id), "setup");
    // Items on a 100 x 100 grid, one metre apart; the searcher in a corner.
    for (int i = 0; i < kItems; ++i) {
      auto* o = Engine::SceneObject::Create("Item");
      o->transform()->SetPosition(Engine::Vector3(static_cast<float>(i % 100), static_cast<float>(i / 100), 0));
      items.push_back(o->transform());
      o->AddComponent<Drask::ObjectDicItem>();
    }
    searcher = Engine::SceneObject::Create("Searcher")->AddComponent<Drask::ObjectDicItem>();
    app->Frame(1.0 / 60);
  }
  ~World() {
    env->Dispose();
    env.Reset();
    app.reset();
  }
  std::unique_ptr<Engine::Application> app;
  Engine::Ref<Engine::LuaEnv> env;
  std::vector<Engine::Transform*> items;
  Drask::ObjectDicItem* searcher = nullptr;
};

World* gWorld = nullptr;
double gBytes[3] = {-1, -1, -1};  // Lua bytes a call: set, get, reference

void RunLoop(benchmark::State& state, const char* body, int slot) {
  gBytes[slot] = Bench::RunLuaLoop(state, gWorld->env->State(), body);
}

void BM_DicSetPosition(benchmark::State& s) { RunLoop(s, "D.SetPosition(id, i, 2, 3)", 0); }
void BM_DicGetPosition(benchmark::State& s) { RunLoop(s, "local x, y, z = D.GetPosition(id)", 1); }
void BM_StaticNothing(benchmark::State& s) { RunLoop(s, "Idle.Call(id, i, 2, 3)", 2); }

// A quarter circle of radius 50 from the corner: about 2,000 of the items.
void BM_RangeQuery(benchmark::State& state) {
  size_t found = 0;
  for (auto _ : state) {
    auto list = gWorld->searcher->Find(50, 0, nullptr, false, 0.001f, 0, 0, false, "", "");
    found = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["found"] = static_cast<double>(found);
}

void BM_BarePositionLoop(benchmark::State& state) {
  for (auto _ : state) {
    float sum = 0;
    for (Engine::Transform* t : gWorld->items) {
      const Engine::Vector3 p = t->position();
      sum += p.x + p.y;
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_DicSetPosition);
BENCHMARK(BM_DicGetPosition);
BENCHMARK(BM_StaticNothing);
BENCHMARK(BM_RangeQuery);
BENCHMARK(BM_BarePositionLoop);

}  // namespace

int main(int argc, char** argv) {
  World world;
  gWorld = &world;
  int status = Bench::RunAndCompare(argc, argv,
                                    {{"SetPosition / no-op static", "BM_DicSetPosition", "BM_StaticNothing", 2.0},
                                     {"GetPosition / no-op static", "BM_DicGetPosition", "BM_StaticNothing", 2.0},
                                     {"range query / bare loop", "BM_RangeQuery", "BM_BarePositionLoop", 3.0}});
  // The handle calls allocate nothing in the script heap.
  const char* names[2] = {"SetPosition", "GetPosition"};
  for (int i = 0; i < 2; ++i) {
    if (gBytes[i] < 0) {
      status = 1;
      continue;
    }
    Bench::Report(std::string("Lua bytes a ") + names[i], Bench::Format("%.3f", gBytes[i]), "0", gBytes[i] == 0);
  }
  return status;
}

// The frame cost of script components, against a bare loop of protected
// calls over the same functions; and the cost of making many of them.

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "bench/bench_ratios.h"
#include "bench/counted_new.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "runtime/boot/lua_behaviour.h"
#include "runtime/boot/lua_module.h"
#include "runtime/bootstrap.h"

namespace {

// An Application with a Lua environment and `n` objects whose LuaBehaviour
// registered "Update".
struct Scene {
  // Sets up in order of need: the runtime on the Application, the Lua environment, the tick
  // function, then the objects that call it. The closing Frame keeps the work of starting them out
  // of the measured frames.
  explicit Scene(int n) {
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsEditor;
    app = std::make_unique<Engine::Application>(d);
    Drask::InstallRuntime(*app);
    env = Engine::New<Engine::LuaEnv>();
    Drask::LuaModule::Inst();
    env->DoString("ticks = 0 function tick() ticks = ticks + 1 end", "setup");
    fn = env->GlobalFunction("tick");
    for (int i = 0; i < n; ++i) Spawn();
    app->Frame(1.0 / 60);  // starts them
  }
  // Takes things down in reverse: the function handle belongs to the environment, so it goes
  // before Dispose, and the Application goes last.
  ~Scene() {
    fn.Reset();
    env->Dispose();
    env.Reset();
    app.reset();
  }
  // Needs fn to be set, since the new component's callback wraps it. All spawned objects share
  // that one Lua function.
  Engine::SceneObject* Spawn() {
    auto* o = Engine::SceneObject::Create("unit");
    auto* b = o->AddComponent<Fenwrit::LuaBehaviour>();
    b->RegisterCallback("Update", Engine::Delegate<void()>(fn));
    return o;
  }
  std::unique_ptr<Engine::Application> app;
  Engine::Ref<Engine::LuaEnv> env;
  Engine::Ref<Engine::ScriptFunction> fn;
};

constexpr int kUnits = 10000;

void BM_FrameWithScriptComponents(benchmark::State& state) {
  Scene scene(kUnits);
  int64_t news = 0;
  for (auto _ : state) {
    const int64_t before = Bench::gNews.load();
    scene.app->Frame(1.0 / 60);
    // Only allocations made during Frame are added up; the counter below is their average, so 30
    // over 10 frames reports 3.
    news += Bench::gNews.load() - before;
  }
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(news) / static_cast<double>(state.iterations()));
}

// The floor for BM_FrameWithScriptComponents: the same 10,000 calls of tick, each fetched from the
// registry and run under lua_pcall, with no components or frame around them.
void BM_BarePcallLoop(benchmark::State& state) {
  Scene scene(0);
  lua_State* L = scene.env->State();
  std::vector<int> refs;
  for (int i = 0; i < kUnits; ++i) {
    lua_getglobal(L, "tick");
    refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }
  for (auto _ : state) {
    for (int ref : refs) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      // A failed call leaves its error message on the stack; popping it keeps the stack level over
      // the whole loop.
      if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
  }
}

// Components with no callback registered. Set against BM_EmptyFrame, this shows what 10,000 idle
// ones add to a frame.
void BM_FrameWithQuietComponents(benchmark::State& state) {
  Scene scene(0);
  for (int i = 0; i < kUnits; ++i) Engine::SceneObject::Create("quiet")->AddComponent<Fenwrit::LuaBehaviour>();
  scene.app->Frame(1.0 / 60);
  for (auto _ : state) scene.app->Frame(1.0 / 60);
}

void BM_EmptyFrame(benchmark::State& state) {
  Scene scene(0);
  for (auto _ : state) scene.app->Frame(1.0 / 60);
}

// Create, enable and destroy `count` script components; time per object.
void Lifecycle(benchmark::State& state, int count) {
  Scene scene(0);
  for (auto _ : state) {
    std::vector<Engine::SceneObject*> made;
    made.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) made.push_back(scene.Spawn());
    // Lets the new components go through a frame before they are destroyed.
    scene.app->Frame(1.0 / 60);
    for (auto* o : made) scene.app->DestroyImmediate(o);
    // Runs inside the timed loop, so any work that destruction leaves for the next frame is
    // charged to this round.
    scene.app->Frame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_Lifecycle1k(benchmark::State& s) { Lifecycle(s, 1000); }
void BM_Lifecycle100k(benchmark::State& s) { Lifecycle(s, 100000); }

// Recorded times are in each benchmark's own unit, so the two sides of a ratio must be registered
// with the same one.
BENCHMARK(BM_FrameWithScriptComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePcallLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithQuietComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lifecycle1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lifecycle100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The last two numbers of the lifecycle ratio turn times per iteration into times per object: 300
// ms over 100,000 is 3 us, 2 ms over 1,000 is 2 us, and the ratio 1.5 meets the goal of 2.0.
int main(int argc, char** argv) {
  Engine::Log::SetEnabled(false);
  return Bench::RunAndCompare(
      argc, argv,
      {{"frame of 10,000 scripts", "BM_FrameWithScriptComponents", "BM_BarePcallLoop", 1.5},
       {"10,000 without frame steps", "BM_FrameWithQuietComponents", "BM_EmptyFrame", 1.1},
       {"each of 100,000 vs of 1,000", "BM_Lifecycle100k/iterations:3", "BM_Lifecycle1k", 2.0, 100000, 1000}},
      {{"heap allocations a frame", "BM_FrameWithScriptComponents", "allocations_per_frame", 0}});
}

// Calls from Lua into described classes against a hand-written binding of
// the same class (luaL_checkudata and luaL_checknumber), in one Lua state.

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>

#include "bench/bench_ratios.h"
#include "bench/lua_loop.h"
#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"

namespace {

// The class under test, bound through its description alone. Its value, Add and Twice do the same
// work as the HandCounter functions below, so a timing pair differs in the binding and not in the
// work.
class Counter : public Engine::Object {
 public:
  static void Describe(Engine::Class<Counter, Engine::Object>& type) {
    type.Name("Bench", "Counter");
    type.Constructor<>();
    type.Field<&Counter::value>("value");
    type.Method<&Counter::Add>("Add");
    type.Method<&Counter::Twice>("Twice");
  }
  void Add(double d) { value += d; }
  static double Twice(double d) { return d * 2; }
  double value = 0;
};

// The hand-written counterpart.
struct HandCounter {
  double value = 0;
};

// luaL_checkudata compares the metatable of argument 1 with the registered one and raises a Lua
// error on a mismatch, so the cast is reached only with a HandCounter.
int HandAdd(lua_State* L) {
  auto* c = static_cast<HandCounter*>(luaL_checkudata(L, 1, "HandCounter"));
  c->value += luaL_checknumber(L, 2);
  return 0;
}
// Serves fields and methods alike. "value" is answered from the struct; any other key is looked up
// in the method table held as upvalue 1, so hand:Add passes through here before HandAdd runs, and
// an unknown key gives nil.
int HandIndex(lua_State* L) {
  auto* c = static_cast<HandCounter*>(luaL_checkudata(L, 1, "HandCounter"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "value") == 0) {
    lua_pushnumber(L, c->value);
    return 1;
  }
  lua_getfield(L, lua_upvalueindex(1), key);
  return 1;
}
int HandTwice(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) * 2);
  return 1;
}

void RegisterHand(lua_State* L) {
  luaL_newmetatable(L, "HandCounter");
  lua_newtable(L);
  lua_pushcfunction(L, &HandAdd);
  lua_setfield(L, -2, "Add");
  // Takes the method table off the stack as the closure's upvalue, so that table must be on top
  // here. The closure then goes into the metatable at -2, which the pop below removes from the
  // stack.
  lua_pushcclosure(L, &HandIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  // The object is built inside memory that Lua owns and frees. HandCounter has a trivial
  // destructor, so the metatable needs no __gc.
  new (lua_newuserdata(L, sizeof(HandCounter))) HandCounter();
  luaL_setmetatable(L, "HandCounter");
  lua_setglobal(L, "hand");
  lua_newtable(L);
  lua_pushcfunction(L, &HandTwice);
  lua_setfield(L, -2, "Twice");
  lua_setglobal(L, "HandLib");
}

// Holds the one Lua state that all benchmarks share. Counter is registered before the setup script
// names it. The destructor body disposes of the environment while app still exists, and as env is
// declared after app, its reference also goes first.
struct World {
  World() {
    Engine::RegisterSceneClasses(Engine::Registry::Current());
    Engine::Registry::Current().Register<Counter>();
    env = Engine::New<Engine::LuaEnv>();
    RegisterHand(env->State());
    // ours is an instance, for the method and field calls; OursLib is the class itself, for the
    // static call.
    env->DoString("ours = Host.Bench.Counter() OursLib = Host.Bench.Counter", "setup");
  }
  ~World() { env->Dispose(); }
  Engine::Application app;
  Engine::Ref<Engine::LuaEnv> env;
};

// Benchmark functions receive nothing but their state, so they reach the World through this
// pointer. Main sets it before running them and keeps the World alive until they are done.
World* gWorld = nullptr;

void RunLoop(benchmark::State& state, const char* body) { Bench::RunLuaLoop(state, gWorld->env->State(), body); }

void BM_MethodOurs(benchmark::State& s) { RunLoop(s, "ours:Add(1.5)"); }
void BM_MethodHand(benchmark::State& s) { RunLoop(s, "hand:Add(1.5)"); }
void BM_FieldOurs(benchmark::State& s) { RunLoop(s, "local v = ours.value"); }
void BM_FieldHand(benchmark::State& s) { RunLoop(s, "local v = hand.value"); }
void BM_StaticOurs(benchmark::State& s) { RunLoop(s, "local v = OursLib.Twice(1.5)"); }
void BM_StaticHand(benchmark::State& s) { RunLoop(s, "local v = HandLib.Twice(1.5)"); }

BENCHMARK(BM_MethodOurs);
BENCHMARK(BM_MethodHand);
BENCHMARK(BM_FieldOurs);
BENCHMARK(BM_FieldHand);
BENCHMARK(BM_StaticOurs);
BENCHMARK(BM_StaticHand);

}  // namespace

int main(int argc, char** argv) {
  World world;
  gWorld = &world;
  // A goal of 1.0 asks that a described call take no longer than the hand-written one. 1.2 leaves
  // a fifth more: 60 ns against 50 ns just meets it.
  return Bench::RunAndCompare(argc, argv,
                              {{"method call", "BM_MethodOurs", "BM_MethodHand", 1.0},
                               {"field read", "BM_FieldOurs", "BM_FieldHand", 1.0},
                               {"static call", "BM_StaticOurs", "BM_StaticHand", 1.2}},
                              {{"Lua bytes a method call", "BM_MethodOurs", "lua_bytes_per_call", 0},
                               {"Lua bytes a field read", "BM_FieldOurs", "lua_bytes_per_call", 0},
                               {"Lua bytes a static call", "BM_StaticOurs", "lua_bytes_per_call", 0}});
}

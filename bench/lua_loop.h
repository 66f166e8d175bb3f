#pragma once
// Runs a Lua loop body 10,000 times an iteration, with the collector stopped,
// and reports the Lua heap bytes each pass of the body allocated (also as the
// counter "lua_bytes_per_call").

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdint>
#include <string>

namespace Bench {

inline double RunLuaLoop(benchmark::State& state, lua_State* L, const char* body) {
  const std::string chunk = std::string("local n = ... for i = 1, n do ") + body + " end";
  luaL_loadstring(L, chunk.c_str());
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  constexpr int kCalls = 10000;
  int64_t allocated = 0;
  for (auto _ : state) {
    lua_gc(L, LUA_GCSTOP, 0);
    const int before = lua_gc(L, LUA_GCCOUNTB, 0) + lua_gc(L, LUA_GCCOUNT, 0) * 1024;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, kCalls);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    allocated += lua_gc(L, LUA_GCCOUNTB, 0) + lua_gc(L, LUA_GCCOUNT, 0) * 1024 - before;
    lua_gc(L, LUA_GCRESTART, 0);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  const double bytes = state.iterations() > 0
                           ? static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * kCalls)
                           : 0.0;
  state.counters["lua_bytes_per_call"] = benchmark::Counter(bytes);
  return bytes;
}

}  // namespace Bench

#pragma once
// One Lua environment and the binding between its values and the described
// classes. Scripts see every registered class under the global `Host`.
//
// Lifetimes: scene objects and components keep their script proxy until they
// are destroyed; counted objects are held by their proxy, which is cached
// weakly. Script references (functions, tables) made by this environment test
// as dead once it is disposed, and calling them does nothing. Dropping one on
// another thread only queues its release for the maintenance tick.
//
// Main thread only, except the release of script references.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/class.h"

struct lua_State;

namespace Engine {

class LuaEnv : public Object {
 public:
  LuaEnv();
  ~LuaEnv() override;
  static void Describe(Class<LuaEnv, Object>& type);

  // The live environment, or none.
  static LuaEnv* Current();

  lua_State* State() const;
  bool Alive() const;
  // Closes the state; every reference it made turns dead. Idempotent.
  void Dispose();

  // A module searcher: given the module name, the chunk's bytes, or none to
  // let the next searcher try. It may rewrite the name used as chunk name;
  // when it finds nothing it may say where it looked, for the not-found error.
  using Loader = std::function<std::optional<std::string>(std::string& moduleName, std::string& lookedIn)>;
  void AddLoader(Loader loader);
  // A native module that `require(name)` opens with `open`, before any loader is asked.
  void AddBuildIn(const char* name, int (*open)(lua_State*));

  // Runs a chunk; its results. Throws ScriptError with the traceback.
  std::vector<Value> DoString(std::string_view chunk, std::string_view chunkName, std::span<const Value> args = {});
  // Loads a chunk as a function without running it.
  Ref<ScriptFunction> Load(std::string_view chunk, std::string_view chunkName);
  Value Global(std::string_view name);
  void SetGlobal(std::string_view name, const Value& value);
  Ref<ScriptFunction> GlobalFunction(std::string_view name);
  Ref<ScriptTable> NewTable();

  // Releases what other threads dropped and the proxies of destroyed objects.
  void Tick();
  void FullCollect();
  void SetCollector(int pause, int stepMultiplier);
  // The Lua heap in kilobytes.
  int64_t MemoryKB() const;

  struct Impl;
  Impl* impl() const { return impl_; }

 private:
  Impl* impl_;
};

// Registers the native extension modules ("rapidjson", "lpeg", "pb") as
// modules that `require` finds.
extern "C" int luaopen_extlibs(lua_State* L);
// The openers of those modules, one each: each pushes its module's table.
extern "C" int luaopen_rapidjson(lua_State* L);
extern "C" int luaopen_pb(lua_State* L);

}  // namespace Engine

// The parsing-expression module's opener, from its own library.
extern "C" int luaopen_lpeg(lua_State* L);

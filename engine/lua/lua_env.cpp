/*
 * Owns a Lua state from creation to closing and moves chunks, globals and modules in and out of
 * it. The constructor sets up the registry's weak cache before it builds the `Host` tables from
 * the class registry. Later calls get the state through State(), which is null after Dispose:
 * running or loading a chunk then throws, while the other calls do nothing or return an empty
 * result. Registry references queued in `dropped` under a mutex wait for Tick, which frees them.
 */
#include "engine/lua/lua_env.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/lua/binding_impl.h"
#include "engine/reflect/registry.h"

namespace Engine {

namespace {

// The environment constructed last, until it is disposed; disposing an older one leaves this
// pointer alone.
LuaEnv* gCurrent = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// The environment

namespace {

int Print(lua_State* L) {
  std::string line;
  const int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    size_t len = 0;
    // Pushes the text as a new stack value, honouring `__tostring`, so it is copied into the line
    // before the pop.
    const char* s = luaL_tolstring(L, i, &len);
    if (i > 1) line += '\t';
    line.append(s, len);
    lua_pop(L, 1);
  }
  Log::Info(line);
  return 0;
}

// package.searchers entry: upvalue 1 is the loader's index.
int Searcher(lua_State* L) {
  LuaEnv::Impl* impl = ImplOf(L);
  // An index stays valid when the vector of loaders grows and moves its elements; a pointer to a
  // loader would not.
  const auto index = static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)));
  std::string name = luaL_checkstring(L, 1);
  std::optional<std::string> bytes;
  std::string error;
  std::string lookedIn;
  {
    // An exception must not pass through Lua's frames, so its text is kept and raised as a Lua
    // error after the handler is left.
    try {
      if (index < impl->loaders.size()) bytes = impl->loaders[index](name, lookedIn);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (!error.empty()) return luaL_error(L, "%s", error.c_str());
  if (!bytes) {
    // Returning a string instead of a function tells `require` to try the next searcher and add
    // this text to its error. The name comes from the stack because the loader may have rewritten
    // `name`.
    lua_pushfstring(L, "\n\tno module '%s' in the project's loader%s%s", lua_tostring(L, 1),
                    lookedIn.empty() ? "" : ": ", lookedIn.c_str());
    return 1;
  }
  // The leading "@" makes Lua treat the chunk name as a file name in messages and tracebacks.
  if (luaL_loadbuffer(L, bytes->data(), bytes->size(), ("@" + name).c_str()) != LUA_OK) return lua_error(L);
  lua_pushstring(L, name.c_str());
  return 2;
}

// With no live environment the stored reference number means nothing, so it is only zeroed.
// Otherwise freeing the registry slot lets the collector take the proxy.
void OnObjectRemoved(Object* o) {
  if (o->scriptProxy == 0 || !gCurrent || !gCurrent->Alive()) {
    o->scriptProxy = 0;
    return;
  }
  luaL_unref(gCurrent->State(), LUA_REGISTRYINDEX, o->scriptProxy);
  o->scriptProxy = 0;
}

void BuildHost(lua_State* L, LuaEnv::Impl* impl) {
  lua_newtable(L);
  const int host = lua_gettop(L);
  for (const ClassInfo* cls : Registry::Current().Classes()) {
    if (!cls->exported) continue;
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
      const size_t dot = cls->fullName.find('.', pos);
      parts.push_back(cls->fullName.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
      if (dot == std::string::npos) break;
      pos = dot + 1;
    }
    lua_pushvalue(L, host);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      lua_getfield(L, -1, parts[i].c_str());
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setfield consumes one copy; the other becomes the parent for the next part, and the
        // old parent beneath it is removed.
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, parts[i].c_str());
      }
      lua_remove(L, -2);
    }
    PushClassTable(L, cls);
    // A namespace table made earlier under this name: its entries move into the class table.
    lua_getfield(L, -2, parts.back().c_str());
    // A table without kClassKey is a plain namespace, left when "A.B.C" was seen before "A.B". Raw
    // sets copy its entries without running the class table's `__newindex`.
    if (lua_istable(L, -1) && lua_rawgetp(L, -1, &kClassKey) == LUA_TNIL) {
      lua_pop(L, 1);
      lua_pushnil(L);
      while (lua_next(L, -2)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
      }
    } else if (lua_istable(L, -1)) {
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_setfield(L, -2, parts.back().c_str());
    lua_pop(L, 1);
  }
  lua_setglobal(L, "Host");
  (void)impl;
}

}  // namespace

LuaEnv::LuaEnv() : impl_(new Impl) {
  impl_->AddRef();
  lua_State* L = luaL_newstate();
  if (!L) throw ScriptError("cannot create a Lua state");
  impl_->L = L;
  impl_->alive = true;
  // Comes before `print` is replaced below, since opening the base library would put the stock one
  // back.
  luaL_openlibs(L);
  *static_cast<Impl**>(lua_getextraspace(L)) = impl_;
  // The outer table is the cache and the inner one its metatable. Weak values mean that an entry
  // doesn't keep a counted object's proxy alive.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kWeakCacheKey);
  lua_pushcfunction(L, &Print);
  lua_setglobal(L, "print");
  if (Statics::Current()) ObjectTable::Current().onRemove = &OnObjectRemoved;
  gCurrent = this;
  BuildHost(L, impl_);
}

LuaEnv::~LuaEnv() {
  Dispose();
  impl_->ReleaseRef();
}

void LuaEnv::Describe(Class<LuaEnv, Object>& type) {
  type.Name("Engine", "LuaEnv");
  type.Method<&LuaEnv::Tick>("Tick");
  type.Method<&LuaEnv::FullCollect>("FullCollect");
  type.Method<&LuaEnv::MemoryKB>("MemoryKB");
}

LuaEnv* LuaEnv::Current() { return gCurrent; }
lua_State* LuaEnv::State() const { return impl_->alive ? impl_->L : nullptr; }
bool LuaEnv::Alive() const { return impl_->alive; }

void LuaEnv::Dispose() {
  if (!impl_->alive) return;
  lua_State* L = impl_->L;
  impl_->alive = false;  // every reference turns dead before the state goes
  // These numbers refer to the registry about to be closed; left in place, a later environment
  // would take them for its own.
  for (auto& h : impl_->trackedProxies)
    if (Object* o = h.Get()) o->scriptProxy = 0;
  impl_->trackedProxies.clear();
  impl_->closures.clear();
  impl_->classTables.clear();
  impl_->metatables.clear();
  impl_->loaders.clear();
  if (gCurrent == this) gCurrent = nullptr;
  // Closing runs the `__gc` of remaining proxies, which gives back the references they hold on
  // counted objects.
  lua_close(L);
  impl_->L = nullptr;
  std::lock_guard lock(impl_->dropMutex);
  impl_->dropped.clear();
}

void LuaEnv::AddLoader(Loader loader) {
  lua_State* L = State();
  if (!L) return;
  impl_->loaders.push_back(std::move(loader));
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  // The project's loaders come right after the preloaded modules and before
  // Lua's own path searchers, so no file elsewhere can stand in for a module.
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  // With four stock searchers the first loader goes to 2 and the old 2 to 4 become 3 to 5; a
  // second loader goes to 3, so loaders are asked in the order they were added.
  const auto at = static_cast<lua_Integer>(impl_->loaders.size()) + 1;
  // Runs from the end down so that no searcher is overwritten before it has been moved.
  for (lua_Integer i = n; i >= at; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushinteger(L, static_cast<lua_Integer>(impl_->loaders.size() - 1));
  lua_pushcclosure(L, &Searcher, 1);
  lua_rawseti(L, -2, at);
  lua_pop(L, 2);
}

void LuaEnv::AddBuildIn(const char* name, int (*open)(lua_State*)) {
  lua_State* L = State();
  if (!L || !name || !open) return;
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  lua_pushcfunction(L, open);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

std::vector<Value> LuaEnv::DoString(std::string_view chunk, std::string_view chunkName, std::span<const Value> args) {
  lua_State* L = State();
  if (!L) throw ScriptError("the Lua environment has been disposed");
  const int top = lua_gettop(L);
  // The handler sits at top + 1 and the chunk at top + 2. The call replaces chunk and arguments
  // with its results, so these start at top + 2 as well.
  lua_pushcfunction(L, &Traceback);
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), std::string(chunkName).c_str()) != LUA_OK) {
    std::string msg = ErrorText(L, -1);
    lua_settop(L, top);
    throw ScriptError(msg);
  }
  for (const Value& a : args) PushValue(L, a);
  if (lua_pcall(L, static_cast<int>(args.size()), LUA_MULTRET, top + 1) != LUA_OK) {
    std::string msg = ErrorText(L, -1);
    lua_settop(L, top);
    throw ScriptError(msg);
  }
  std::vector<Value> results;
  // Strings are copied, because lua_settop below removes the slots that hold them.
  for (int i = top + 2; i <= lua_gettop(L); ++i) results.push_back(OwnedValue(L, i));
  lua_settop(L, top);
  return results;
}

Ref<ScriptFunction> LuaEnv::Load(std::string_view chunk, std::string_view chunkName) {
  lua_State* L = State();
  if (!L) throw ScriptError("the Lua environment has been disposed");
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), std::string(chunkName).c_str()) != LUA_OK) {
    std::string msg = ErrorText(L, -1);
    lua_pop(L, 1);
    throw ScriptError(msg);
  }
  Ref<ScriptFunction> f(new LuaFunction(impl_, L, -1));
  lua_pop(L, 1);
  return f;
}

// An unset global and a disposed environment both give a nil Value.
Value LuaEnv::Global(std::string_view name) {
  lua_State* L = State();
  if (!L) return {};
  lua_getglobal(L, std::string(name).c_str());
  Value v = OwnedValue(L, -1);
  lua_pop(L, 1);
  return v;
}

void LuaEnv::SetGlobal(std::string_view name, const Value& value) {
  lua_State* L = State();
  if (!L) return;
  // A function or table that belongs to another environment, or is dead, is pushed as nil.
  PushValue(L, value);
  lua_setglobal(L, std::string(name).c_str());
}

Ref<ScriptFunction> LuaEnv::GlobalFunction(std::string_view name) {
  Value v = Global(name);
  return v.kind() == Value::Kind::Function ? Ref<ScriptFunction>(v.AsFunction()) : nullptr;
}

Ref<ScriptTable> LuaEnv::NewTable() {
  lua_State* L = State();
  if (!L) return nullptr;
  lua_newtable(L);
  Ref<ScriptTable> t(new LuaTable(impl_, L, -1));
  lua_pop(L, 1);
  return t;
}

void LuaEnv::Tick() {
  lua_State* L = State();
  if (!L) return;
  std::vector<int> refs;
  {
    std::lock_guard lock(impl_->dropMutex);
    // Swapping keeps the lock short: other threads can queue again while the references are freed
    // on this one.
    refs.swap(impl_->dropped);
  }
  for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
  auto& list = impl_->trackedProxies;
  // Handles of destroyed objects test false; without this the list would grow with each tracked
  // object ever pushed.
  list.erase(std::remove_if(list.begin(), list.end(), [](const Handle<Object>& h) { return !h; }), list.end());
}

void LuaEnv::FullCollect() {
  if (lua_State* L = State()) lua_gc(L, LUA_GCCOLLECT, 0);
}

void LuaEnv::SetCollector(int pause, int stepMultiplier) {
  lua_State* L = State();
  if (!L) return;
  lua_gc(L, LUA_GCSETSTEPMUL, stepMultiplier);
  lua_gc(L, LUA_GCSETPAUSE, pause);
  // Turns the collector on again if it had been stopped.
  lua_gc(L, LUA_GCRESTART, 0);
}

int64_t LuaEnv::MemoryKB() const {
  lua_State* L = State();
  return L ? lua_gc(L, LUA_GCCOUNT, 0) : 0;
}

}  // namespace Engine

// Script functions, tables and routines held by native code. Each holds a
// registry reference of its environment and tests dead once that is disposed;
// dropping one on another thread queues the reference for the maintenance tick.

#include <string>

#include "engine/lua/binding_impl.h"
#include "engine/scene/routine.h"

namespace Engine {

void LuaEnv::Impl::Unref(int ref) {
  // These two values stand for no registry slot, so there is nothing to give back.
  if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
  if (std::this_thread::get_id() != mainThread) {
    // Only the queue is touched here, never L, because a Lua state must not be used by two threads
    // at once.
    std::lock_guard lock(dropMutex);
    dropped.push_back(ref);
    return;
  }
  if (alive) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// ---- functions

LuaFunction::LuaFunction(LuaEnv::Impl* env, lua_State* L, int idx) : env_(env) {
  // luaL_ref pops what it stores, so a copy is pushed and the caller's slot at idx stays. The
  // identity pointer has to be read before that pop.
  lua_pushvalue(L, idx);
  identity_ = lua_topointer(L, -1);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaFunction::~LuaFunction() { env_->Unref(ref_); }

// The registry is shared by a state and its coroutines, so L may be a coroutine's own stack, as
// LuaRoutine uses it.
void LuaFunction::Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

// Stack layout with top = 5: Traceback at 6, the function at 7, arguments from 8. lua_pcall
// replaces function and arguments with the results, so two results sit at 7 and 8 and n = 8 - 5 -
// 1 = 2. On a dead environment nothing runs and results keeps its old content.
void LuaFunction::Call(std::span<const Value> args, std::vector<Value>* results) {
  if (!env_->alive) return;
  lua_State* L = env_->L;
  const int top = lua_gettop(L);
  lua_pushcfunction(L, &Traceback);
  Push(L);
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw ScriptError("stack overflow");
  for (const Value& a : args) PushValue(L, a);
  const int status = lua_pcall(L, static_cast<int>(args.size()), results ? LUA_MULTRET : 0, top + 1);
  if (status != LUA_OK) {
    // Copy the text before lua_settop drops the Lua string it comes from.
    std::string msg = ErrorText(L, -1);
    lua_settop(L, top);
    throw ScriptError(msg);
  }
  if (results) {
    const int n = lua_gettop(L) - top - 1;
    results->clear();
    for (int i = 0; i < n; ++i) results->push_back(OwnedValue(L, top + 2 + i));
  }
  lua_settop(L, top);
}

// ---- tables

LuaTable::LuaTable(LuaEnv::Impl* env, lua_State* L, int idx) : env_(env) {
  lua_pushvalue(L, idx);
  identity_ = lua_topointer(L, -1);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaTable::~LuaTable() { env_->Unref(ref_); }

void LuaTable::Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

Value LuaTable::GetAt(const Value& key) const {
  if (!env_->alive || key.IsNil()) return {};
  lua_State* L = env_->L;
  Push(L);
  PushValue(L, key);
  lua_gettable(L, -2);
  Value v = OwnedValue(L, -1);
  // lua_gettable has put the value in the key's place, so the value and the table are left to pop.
  lua_pop(L, 2);
  return v;
}

void LuaTable::SetAt(const Value& key, const Value& value) {
  // Lua raises an error when a nil key is assigned, so such a call is dropped here.
  if (!env_->alive || key.IsNil()) return;
  lua_State* L = env_->L;
  Push(L);
  PushValue(L, key);
  PushValue(L, value);
  lua_settable(L, -3);
  lua_pop(L, 1);
}

// Returns false when the environment is dead or the field holds no function; an error inside the
// function throws instead.
bool LuaTable::Call(std::string_view name, bool method, std::span<const Value> args, std::vector<Value>* results) {
  if (!env_->alive) return false;
  lua_State* L = env_->L;
  const int top = lua_gettop(L);
  lua_pushcfunction(L, &Traceback);
  Push(L);
  lua_pushlstring(L, name.data(), name.size());
  lua_gettable(L, -2);
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  // The table, now above the function, is the first argument of a method call: two args then give
  // nargs = 3. A plain call pops it and passes 2.
  lua_insert(L, -2);  // function, table
  if (!method) lua_pop(L, 1);
  for (const Value& a : args) PushValue(L, a);
  const int nargs = static_cast<int>(args.size()) + (method ? 1 : 0);
  if (lua_pcall(L, nargs, LUA_MULTRET, top + 1) != LUA_OK) {
    std::string msg = ErrorText(L, -1);
    lua_settop(L, top);
    throw ScriptError(msg);
  }
  if (results) {
    results->clear();
    for (int i = top + 2; i <= lua_gettop(L); ++i) results->push_back(OwnedValue(L, i));
  }
  lua_settop(L, top);
  return true;
}

// ---- routines

namespace {

// A Lua function run as a coroutine; each yielded value is a wait.
class LuaRoutine final : public Enumerator {
 public:
  // Nothing runs yet: the function and its arguments wait on the coroutine's stack for the first
  // MoveNext. The registry reference keeps the coroutine from being collected between resumes.
  LuaRoutine(LuaEnv::Impl* env, const LuaFunction& fn, std::span<const Value> args) : env_(env) {
    lua_State* L = env->L;
    co_ = lua_newthread(L);
    threadRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    fn.Push(co_);
    for (const Value& a : args) PushValue(co_, a);
    nargs_ = static_cast<int>(args.size());
  }
  ~LuaRoutine() override { env_->Unref(threadRef_); }
  static void Describe(Class<LuaRoutine, Enumerator>& type) { type.Hidden(); }

  bool MoveNext() override {
    if (done_ || !env_->alive) return false;
    current_ = Wait{};
    int nres = 0;
    const int status = lua_resume(co_, env_->L, nargs_);
    // Only the first resume passes arguments; later ones make the yield return nothing.
    nargs_ = 0;
    if (status == LUA_YIELD) {
      nres = lua_gettop(co_);
      // Only the first yielded value counts: after a yield of two, nres is 2 and index -2 is the
      // first.
      current_ = WaitOf(nres > 0 ? OwnedValue(co_, -nres) : Value());
      lua_settop(co_, 0);
      return true;
    }
    // Set before the error path, so after a throw the next MoveNext returns false and does not
    // resume a failed coroutine.
    done_ = true;
    if (status != LUA_OK) {
      std::string msg = ErrorText(co_, -1);
      // A failed resume leaves the coroutine's stack unwound, so the traceback must be taken
      // before it is cleared.
      luaL_traceback(env_->L, co_, msg.c_str(), 0);
      msg = lua_tostring(env_->L, -1);
      lua_pop(env_->L, 1);
      lua_settop(co_, 0);
      throw ScriptError(msg);
    }
    lua_settop(co_, 0);
    return false;
  }
  Wait Current() const override { return current_; }

 private:
  Ref<LuaEnv::Impl> env_;
  lua_State* co_ = nullptr;
  int threadRef_ = LUA_NOREF;
  int nargs_ = 0;
  bool done_ = false;
  Wait current_;
};

}  // namespace

Ref<Enumerator> LuaFunction::AsRoutine(std::span<const Value> args) {
  if (!env_->alive) return nullptr;
  return New<LuaRoutine>(env_.Get(), *this, args);
}

}  // namespace Engine

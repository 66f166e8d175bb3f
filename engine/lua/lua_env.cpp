#include "engine/lua/lua_env.h"

#include <lua.hpp>

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/base/log.h"
#include "engine/lua/lua_values.h"
#include "engine/reflect/registry.h"
#include "engine/scene/routine.h"

namespace Engine {

namespace {

constexpr uint32_t kProxyMagic = 0x51504F58;  // marks userdata made by this binding
constexpr int kMaxArgs = 24;
const char kClassKey = 0;      // light-userdata key of a class table's ClassInfo
const char kWeakCacheKey = 0;  // registry: proxies of counted objects, weak values

struct Proxy {
  uint32_t magic;
  uint32_t slot;
  uint32_t generation;
  uint32_t isStruct;
  const ClassInfo* cls;
  Object* object;  // tracked: valid while slot and generation match; counted: one reference held
  alignas(8) unsigned char bytes[Value::kStructBytes];
};

}  // namespace

// ---------------------------------------------------------------------------

struct LuaEnv::Impl : RefCounted {
  lua_State* L = nullptr;
  bool alive = false;
  std::thread::id mainThread = std::this_thread::get_id();
  std::mutex dropMutex;
  std::vector<int> dropped;  // registry references released off the main thread
  std::vector<LuaEnv::Loader> loaders;
  std::vector<const void*> metatables;  // by ClassInfo::id
  std::vector<int> classTables;         // registry reference of each class's Host table, by id
  std::unordered_map<const Member*, int> closures;
  std::vector<Handle<Object>> trackedProxies;

  void Unref(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (std::this_thread::get_id() != mainThread) {
      std::lock_guard lock(dropMutex);
      dropped.push_back(ref);
      return;
    }
    if (alive) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  }
};

namespace {

LuaEnv* gCurrent = nullptr;

// Every state of an environment (its coroutines copy it) carries the Impl in
// the state's extra space, so finding it costs no lookup.
LuaEnv::Impl* ImplOf(lua_State* L) { return *static_cast<LuaEnv::Impl**>(lua_getextraspace(L)); }

// ---- script references

class LuaFunction final : public ScriptFunction {
 public:
  LuaFunction(LuaEnv::Impl* env, lua_State* L, int idx) : env_(env) {
    lua_pushvalue(L, idx);
    identity_ = lua_topointer(L, -1);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~LuaFunction() override { env_->Unref(ref_); }
  bool Alive() const override { return env_->alive; }
  const void* Identity() const override { return identity_; }
  const void* Environment() const override { return env_.Get(); }
  void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

  void Call(std::span<const Value> args, std::vector<Value>* results) override {
    if (!env_->alive) return;
    lua_State* L = env_->L;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &Traceback);
    Push(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw ScriptError("stack overflow");
    for (const Value& a : args) PushValue(L, a);
    const int status = lua_pcall(L, static_cast<int>(args.size()), results ? LUA_MULTRET : 0, top + 1);
    if (status != LUA_OK) {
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

  Ref<Enumerator> AsRoutine(std::span<const Value> args) override;

 private:
  Ref<LuaEnv::Impl> env_;
  int ref_ = LUA_NOREF;
  const void* identity_ = nullptr;
};

class LuaTable final : public ScriptTable {
 public:
  LuaTable(LuaEnv::Impl* env, lua_State* L, int idx) : env_(env) {
    lua_pushvalue(L, idx);
    identity_ = lua_topointer(L, -1);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~LuaTable() override { env_->Unref(ref_); }
  bool Alive() const override { return env_->alive; }
  const void* Identity() const override { return identity_; }
  const void* Environment() const override { return env_.Get(); }
  void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

  Value Get(std::string_view key) const override { return GetAt(Value::FromBorrowedString(key)); }
  void Set(std::string_view key, const Value& value) override { SetAt(Value::FromBorrowedString(key), value); }
  Value GetAt(const Value& key) const override {
    if (!env_->alive || key.IsNil()) return {};
    lua_State* L = env_->L;
    Push(L);
    PushValue(L, key);
    lua_gettable(L, -2);
    Value v = OwnedValue(L, -1);
    lua_pop(L, 2);
    return v;
  }
  void SetAt(const Value& key, const Value& value) override {
    if (!env_->alive || key.IsNil()) return;
    lua_State* L = env_->L;
    Push(L);
    PushValue(L, key);
    PushValue(L, value);
    lua_settable(L, -3);
    lua_pop(L, 1);
  }
  bool Call(std::string_view name, bool method, std::span<const Value> args, std::vector<Value>* results) override {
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

 private:
  Ref<LuaEnv::Impl> env_;
  int ref_ = LUA_NOREF;
  const void* identity_ = nullptr;
};

// A Lua function run as a coroutine; each yielded value is a wait.
class LuaRoutine final : public Enumerator {
 public:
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
    nargs_ = 0;
    if (status == LUA_YIELD) {
      nres = lua_gettop(co_);
      current_ = WaitOf(nres > 0 ? OwnedValue(co_, -nres) : Value());
      lua_settop(co_, 0);
      return true;
    }
    done_ = true;
    if (status != LUA_OK) {
      std::string msg = ErrorText(co_, -1);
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

Ref<Enumerator> LuaFunction::AsRoutine(std::span<const Value> args) {
  if (!env_->alive) return nullptr;
  return New<LuaRoutine>(env_.Get(), *this, args);
}

}  // namespace

// ---------------------------------------------------------------------------
// Marshalling

int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = luaL_tolstring(L, 1, nullptr);  // a non-string error value
  luaL_traceback(L, L, msg, 1);
  return 1;
}

static int ToStringProtected(lua_State* L) {
  luaL_tolstring(L, 1, nullptr);
  return 1;
}

std::string ErrorText(lua_State* L, int idx) {
  size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  if (s) return std::string(s, n);
  // Its __tostring may fail too: ask under protection.
  idx = lua_absindex(L, idx);
  lua_pushcfunction(L, &ToStringProtected);
  lua_pushvalue(L, idx);
  if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_isstring(L, -1)) {
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }
  lua_pop(L, 1);
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

static Proxy* ToProxy(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) != sizeof(Proxy)) return nullptr;
  auto* p = static_cast<Proxy*>(lua_touserdata(L, idx));
  if (p->magic != kProxyMagic || !p->cls) return nullptr;
  // The class recorded in the block must own the userdata's metatable.
  if (!lua_getmetatable(L, idx)) return nullptr;
  const void* mt = lua_topointer(L, -1);
  lua_pop(L, 1);
  LuaEnv::Impl* impl = ImplOf(L);
  if (p->cls->id >= impl->metatables.size() || impl->metatables[p->cls->id] != mt) return nullptr;
  return p;
}

static Object* ProxyObject(const Proxy* p) {
  if (p->isStruct) return nullptr;
  if (p->slot != 0) return Statics::Current() ? ObjectTable::Current().Resolve(p->slot, p->generation) : nullptr;
  return p->object;
}

static Value ReadValue(lua_State* L, int idx, bool borrow) {
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
    case LUA_TNONE:
      return Value();
    case LUA_TBOOLEAN:
      return Value::FromBool(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) return Value::FromInt(lua_tointeger(L, idx));
      return Value::FromNumber(lua_tonumber(L, idx));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return borrow ? Value::FromBorrowedString(std::string_view(s, n)) : Value::FromString(std::string(s, n));
    }
    case LUA_TUSERDATA: {
      Proxy* p = ToProxy(L, idx);
      if (!p) return Value();
      if (p->isStruct) return Value::FromStruct(p->cls, p->bytes, p->cls->structSize);
      Object* o = ProxyObject(p);
      if (!o) return Value::FromDeadObject(p->cls);
      return Value::FromObject(o, p->cls);
    }
    case LUA_TTABLE: {
      if (lua_rawgetp(L, idx, &kClassKey) == LUA_TLIGHTUSERDATA) {
        auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return Value::FromType(cls);
      }
      lua_pop(L, 1);
      return Value::FromTable(Ref<ScriptTable>(new LuaTable(ImplOf(L), L, idx)));
    }
    case LUA_TFUNCTION:
      return Value::FromFunction(Ref<ScriptFunction>(new LuaFunction(ImplOf(L), L, idx)));
    default:
      return Value();
  }
}

Value BorrowedValue(lua_State* L, int idx) { return ReadValue(L, idx, true); }
Value OwnedValue(lua_State* L, int idx) { return ReadValue(L, idx, false); }

static void PushClassTable(lua_State* L, const ClassInfo* cls);
static void EnsureMetatable(lua_State* L, LuaEnv::Impl* impl, const ClassInfo* cls);

// A new proxy of the class on the stack, zeroed but for its mark and class,
// with the class's instance metatable.
static Proxy* NewProxy(lua_State* L, LuaEnv::Impl* impl, const ClassInfo* cls) {
  EnsureMetatable(L, impl, cls);
  auto* p = static_cast<Proxy*>(lua_newuserdata(L, sizeof(Proxy)));
  std::memset(p, 0, sizeof(Proxy));
  p->magic = kProxyMagic;
  p->cls = cls;
  lua_rawgeti(L, LUA_REGISTRYINDEX, impl->classTables[cls->id]);
  lua_getmetatable(L, -1);  // the class table's metatable holds the instance metatable under "__instance"
  lua_getfield(L, -1, "__instance");
  lua_setmetatable(L, -4);
  lua_pop(L, 2);
  return p;
}

static void PushProxy(lua_State* L, LuaEnv::Impl* impl, Object* o, const ClassInfo* cls) {
  if (o->IsTracked()) {
    if (o->scriptProxy != 0) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, o->scriptProxy);
      return;
    }
  } else {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kWeakCacheKey);
    if (lua_rawgetp(L, -1, o) == LUA_TUSERDATA) {
      lua_remove(L, -2);
      return;
    }
    lua_pop(L, 2);
  }
  Proxy* p = NewProxy(L, impl, cls);
  if (o->IsTracked()) {
    p->slot = o->Slot();
    p->generation = o->Generation();
    p->object = o;
    lua_pushvalue(L, -1);
    o->scriptProxy = luaL_ref(L, LUA_REGISTRYINDEX);
    impl->trackedProxies.emplace_back(o);
  } else {
    p->object = o;
    o->AddRef();
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kWeakCacheKey);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, o);
    lua_pop(L, 1);
  }
}

void PushValue(lua_State* L, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Nil:
      lua_pushnil(L);
      return;
    case Value::Kind::Bool:
      lua_pushboolean(L, v.AsBool());
      return;
    case Value::Kind::Int:
      lua_pushinteger(L, v.AsInt());
      return;
    case Value::Kind::Number:
      lua_pushnumber(L, v.AsNumber());
      return;
    case Value::Kind::String: {
      std::string_view s = v.AsString();
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case Value::Kind::Object: {
      Object* o = v.AsObject();
      if (!o || o->IsDestroyed()) {
        // A dead handle: a proxy that resolves to nothing.
        LuaEnv::Impl* impl = ImplOf(L);
        const ClassInfo* cls = v.ObjectClass() ? v.ObjectClass() : &TypeOf<Object>();
        NewProxy(L, impl, cls)->slot = 0xFFFFFFFFu;  // never a live slot
        return;
      }
      PushProxy(L, ImplOf(L), o, o->Type() && o->Type()->DerivesFrom(v.ObjectClass()) ? o->Type() : v.ObjectClass());
      return;
    }
    case Value::Kind::Struct: {
      Proxy* p = NewProxy(L, ImplOf(L), v.StructClass());
      p->isStruct = 1;
      std::memcpy(p->bytes, v.StructBytes(), Value::kStructBytes);
      return;
    }
    case Value::Kind::Type:
      PushClassTable(L, v.AsType());
      return;
    case Value::Kind::Function: {
      auto* f = dynamic_cast<LuaFunction*>(v.AsFunction());
      if (f && f->Alive() && f->Environment() == ImplOf(L))
        f->Push(L);
      else
        lua_pushnil(L);
      return;
    }
    case Value::Kind::Table: {
      auto* t = dynamic_cast<LuaTable*>(v.AsTable());
      if (t && t->Alive() && t->Environment() == ImplOf(L))
        t->Push(L);
      else
        lua_pushnil(L);
      return;
    }
    case Value::Kind::List: {
      const auto& items = v.AsList();
      lua_createtable(L, static_cast<int>(items.size()), 0);
      for (size_t i = 0; i < items.size(); ++i) {
        PushValue(L, items[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
      }
      return;
    }
  }
  lua_pushnil(L);
}

// ---------------------------------------------------------------------------
// Calls from scripts into members

namespace {

// Arguments live in a stack buffer; only `argc` of them are constructed.
class ArgBuffer {
 public:
  ArgBuffer() = default;
  ~ArgBuffer() {
    for (int i = 0; i < built_; ++i) std::launder(reinterpret_cast<Value*>(buf_) + i)->~Value();
  }
  ArgBuffer(const ArgBuffer&) = delete;
  ArgBuffer& operator=(const ArgBuffer&) = delete;
  void Add(Value v) {
    new (reinterpret_cast<Value*>(buf_) + built_) Value(std::move(v));
    ++built_;
  }
  const Value* Data() const { return std::launder(reinterpret_cast<const Value*>(buf_)); }
  int Size() const { return built_; }

 private:
  alignas(Value) unsigned char buf_[kMaxArgs * sizeof(Value)];
  int built_ = 0;
};

const char* ClassNameOf(const Member* m) { return m->owner ? m->owner->fullName.c_str() : "?"; }

// Resolves the receiver of an instance member at `idx` into the frame, or
// leaves an error message.
bool Receiver(lua_State* L, int idx, const Member* m, Frame& f, std::string& error) {
  Proxy* p = ToProxy(L, idx);
  const ClassInfo* want = m->owner;
  if (!p) {
    error = std::string(ClassNameOf(m)) + "." + m->name + ": argument 1 (self): expected " + ClassNameOf(m) + ", got " +
            luaL_typename(L, idx) + " (call it with ':')";
    return false;
  }
  if (!p->cls->DerivesFrom(want)) {
    error = std::string(ClassNameOf(m)) + "." + m->name + ": argument 1 (self): expected " + ClassNameOf(m) + ", got " +
            p->cls->fullName;
    return false;
  }
  if (p->isStruct) {
    f.structSelf = p->bytes;
    return true;
  }
  Object* o = ProxyObject(p);
  if (!o) {
    error = std::string(ClassNameOf(m)) + "." + m->name + ": the " + p->cls->fullName +
            " has been destroyed but you are still trying to access it";
    return false;
  }
  f.object = o;
  return true;
}

// Runs the thunk; on failure leaves the message and returns false. No Lua
// error is raised inside the handler: the caller raises it afterwards.
bool RunThunk(const Member* m, Thunk thunk, Frame& f, std::string& error) {
  try {
    thunk(f);
    return true;
  } catch (const ArgumentMismatch& e) {
    error = DescribeCallError(m->owner, *m, e);
  } catch (const MissingObjectError& e) {
    error = std::string(ClassNameOf(m)) + "." + m->name + ": " + e.what();
  } catch (const std::exception& e) {
    error = std::string(ClassNameOf(m)) + "." + m->name + ": " + e.what();
  }
  return false;
}

int PushResults(lua_State* L, Frame& f) {
  luaL_checkstack(L, f.resultCount, "too many results");
  for (int i = 0; i < f.resultCount; ++i) PushValue(L, f.Result(i));
  return f.resultCount;
}

// Argument `idx` as a numbers-only overload takes it: an integer parameter
// takes a Lua integer or a float that is a whole number in range. False when
// it does not fit; the general path then reports or converts it.
inline bool ReadFastArg(lua_State* L, int idx, bool integer, FastArg& arg) {
  if (lua_type(L, idx) != LUA_TNUMBER) return false;
  if (!integer) {
    arg.d = lua_tonumberx(L, idx, nullptr);
    return true;
  }
  int isInt = 0;
  arg.i = lua_tointegerx(L, idx, &isInt);
  return isInt != 0;
}

// The `argc` arguments from `first`; bit i of `integers` marks parameter i as
// an integer.
inline bool ReadFastArgs(lua_State* L, uint8_t integers, int first, int argc, FastArg* args) {
  for (int i = 0; i < argc; ++i)
    if (!ReadFastArg(L, first + i, ((integers >> i) & 1) != 0, args[i])) return false;
  return true;
}

inline int PushFastResult(lua_State* L, const FastResult& out) {
  switch (out.kind) {
    case FastResult::Number:
      lua_pushnumber(L, out.d);
      return 1;
    case FastResult::Integer:
      lua_pushinteger(L, out.i);
      return 1;
    case FastResult::Boolean:
      lua_pushboolean(L, out.i != 0);
      return 1;
    default:
      return 0;
  }
}

// Numbers only, exactly as many as the one overload takes: no Values at all.
// Returns -1 when the call does not qualify, else the number of results.
// An integer parameter takes a Lua integer, or a float that is a whole number
// in range; anything else goes the slow way, which cuts or reports it.
int TryFastCall(lua_State* L, const Member* m, int first, Object* self, void* structSelf, std::string& error) {
  if (m->overloads.size() != 1) return -1;
  const Overload& o = m->overloads.front();
  if (!o.fast) return -1;
  const int argc = lua_gettop(L) - first + 1;
  if (argc != o.fastArgc) return -1;
  FastArg args[8];
  if (!ReadFastArgs(L, o.fastIntegers, first, argc, args)) return -1;
  FastResult out;
  try {
    o.fast(self ? static_cast<void*>(self) : structSelf, args, out);
  } catch (const ArgumentMismatch& e) {
    error = DescribeCallError(m->owner, *m, e);
    return -2;
  } catch (const std::exception& e) {
    error = std::string(ClassNameOf(m)) + "." + m->name + ": " + e.what();
    return -2;
  }
  return PushFastResult(L, out);
}

// A call of member `m`; instance members take the receiver as argument 1.
int CallMemberOf(lua_State* L, const Member* m) {
  std::string error;
  int pushed = 0;
  if (m->IsStatic() && m->kind != MemberKind::Constructor) {
    const int n = TryFastCall(L, m, 1, nullptr, nullptr, error);
    if (n >= 0) return n;
    if (n == -2) goto fail;
  }
  {
    Frame f;
    int first = 1;
    if (!m->IsStatic() && m->kind != MemberKind::Constructor) {
      if (!Receiver(L, 1, m, f, error)) goto fail;
      first = 2;
      const int n = TryFastCall(L, m, 2, f.object, f.structSelf, error);
      if (n >= 0) return n;
      if (n == -2) goto fail;
    }
    {
      const int argc = lua_gettop(L) - first + 1;
      if (argc > kMaxArgs) {
        error = std::string(ClassNameOf(m)) + "." + m->name + ": too many arguments";
        goto fail;
      }
      ArgBuffer args;
      for (int i = 0; i < argc; ++i) args.Add(BorrowedValue(L, first + i));
      const Overload* o = ChooseOverload(*m, std::span<const Value>(args.Data(), static_cast<size_t>(args.Size())));
      if (!o) {
        error = DescribeNoOverload(m->owner, *m, std::span<const Value>(args.Data(), static_cast<size_t>(args.Size())));
        goto fail;
      }
      f.args = args.Data();
      f.argc = args.Size();
      f.overload = o;
      if (!RunThunk(m, o->call, f, error)) goto fail;
      pushed = PushResults(L, f);
    }
    return pushed;
  }
fail:
  return luaL_error(L, "%s", error.c_str());
}

// Upvalue 1: the Member.
int CallMember(lua_State* L) {
  return CallMemberOf(L, static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1))));
}

// What a call of a static method whose one overload takes and gives only
// numbers needs, read once from its Member. `call` is the reader for its
// number of arguments and kind of result.
struct NumberStatic;
using NumberStaticCall = int (*)(lua_State* L, const NumberStatic& s);
struct NumberStatic {
  NumberStaticCall call = nullptr;
  const Member* member = nullptr;
  FastThunk fast = nullptr;
  uint8_t argc = 0;
  uint8_t integers = 0;
};

// Inside a handler of what the thunk threw: the message of the Lua error to
// raise once the handler is left. Anything but a described failure or a
// standard exception goes on unchanged.
[[gnu::cold, gnu::noinline]] void DescribeNumberStaticFailure(const Member* m, char* error, size_t size) {
  try {
    throw;
  } catch (const ArgumentMismatch& e) {
    std::snprintf(error, size, "%s", DescribeCallError(m->owner, *m, e).c_str());
  } catch (const std::exception& e) {
    std::snprintf(error, size, "%s.%s: %s", ClassNameOf(m), m->name.c_str(), e.what());
  }
}

template <FastResult::Kind K>
inline int PushFastResultOf(lua_State* L, const FastResult& out) {
  if constexpr (K == FastResult::Number) {
    lua_pushnumber(L, out.d);
    return 1;
  } else if constexpr (K == FastResult::Integer) {
    lua_pushinteger(L, out.i);
    return 1;
  } else {
    return 0;
  }
}

// Runs the read arguments through the thunk and pushes what it gives.
template <FastResult::Kind K>
[[gnu::always_inline]] inline int RunNumberStatic(lua_State* L, const NumberStatic& s, const FastArg* args) {
  FastResult out;
  // The message is written only on failure: a string here would cost every call.
  char error[512];
  bool failed = false;
  try {
    s.fast(nullptr, args, out);
  } catch (...) {
    DescribeNumberStaticFailure(s.member, error, sizeof error);
    failed = true;
  }
  if (failed) [[unlikely]]
    return luaL_error(L, "%s", error);
  if constexpr (K == FastResult::Boolean)
    return PushFastResult(L, out);  // not known until the call
  else
    return PushFastResultOf<K>(L, out);
}

// A call with exactly sizeof...(I) number arguments and a result of kind K,
// its reads unrolled. The common call costs no Value and no string; whatever
// does not fit (a wrong count or kind, a float for an integer) goes the
// general way, which reports or converts it.
template <FastResult::Kind K, size_t... I>
int CallStaticNumbersWith(lua_State* L, const NumberStatic& s) {
  constexpr int kArgc = static_cast<int>(sizeof...(I));
  FastArg args[kArgc == 0 ? 1 : kArgc];
  if (lua_gettop(L) != kArgc ||
      !(ReadFastArg(L, static_cast<int>(I) + 1, ((s.integers >> I) & 1) != 0, args[I]) && ...))
    return CallMemberOf(L, s.member);
  return RunNumberStatic<K>(L, s, args);
}

// More arguments than the unrolled readers take: read in a loop.
int CallStaticNumbersMany(lua_State* L, const NumberStatic& s) {
  const int argc = lua_gettop(L);
  FastArg args[8];
  if (argc != s.argc || !ReadFastArgs(L, s.integers, 1, argc, args)) return CallMemberOf(L, s.member);
  return RunNumberStatic<FastResult::Boolean>(L, s, args);
}

template <FastResult::Kind K, size_t... I>
constexpr NumberStaticCall NumberStaticCallFor(std::index_sequence<I...>) {
  return &CallStaticNumbersWith<K, I...>;
}

template <FastResult::Kind K>
constexpr std::array<NumberStaticCall, 4> kUnrolledNumberStatics = {
    NumberStaticCallFor<K>(std::make_index_sequence<0>{}), NumberStaticCallFor<K>(std::make_index_sequence<1>{}),
    NumberStaticCallFor<K>(std::make_index_sequence<2>{}), NumberStaticCallFor<K>(std::make_index_sequence<3>{})};

NumberStatic NumberStaticOf(const Member* m) {
  const Overload& o = m->overloads.front();
  NumberStaticCall call = &CallStaticNumbersMany;
  if (o.fastArgc < 4) {
    switch (o.fastResult) {
      case FastResult::None:
        call = kUnrolledNumberStatics<FastResult::None>[o.fastArgc];
        break;
      case FastResult::Number:
        call = kUnrolledNumberStatics<FastResult::Number>[o.fastArgc];
        break;
      case FastResult::Integer:
        call = kUnrolledNumberStatics<FastResult::Integer>[o.fastArgc];
        break;
      case FastResult::Boolean:
        break;
    }
  }
  return {call, m, o.fast, o.fastArgc, o.fastIntegers};
}

// Upvalue 1: the NumberStatic, as a full userdata.
int CallStaticNumbers(lua_State* L) {
  const auto* s = static_cast<const NumberStatic*>(lua_touserdata(L, lua_upvalueindex(1)));
  return s->call(L, *s);
}

// Number-only statics of described classes get a plain function of their own
// from a fixed pool: it knows its member by its place in the pool, so a call
// reads no upvalue, as a hand-written function would. Class descriptions live
// for the process, so a place is never given back; when the pool is used up,
// the closure above serves.
constexpr size_t kNumberStaticSlots = 512;
NumberStatic gNumberStatics[kNumberStaticSlots];

template <size_t N>
int CallNumberStaticSlot(lua_State* L) {
  return gNumberStatics[N].call(L, gNumberStatics[N]);
}

template <size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> NumberStaticSlots(std::index_sequence<I...>) {
  return {&CallNumberStaticSlot<I>...};
}
constexpr std::array<lua_CFunction, kNumberStaticSlots> kNumberStaticFunctions =
    NumberStaticSlots(std::make_index_sequence<kNumberStaticSlots>{});

// The pool's function for `m`, or none when the pool is full.
lua_CFunction NumberStaticFunction(const Member* m) {
  static std::mutex mutex;
  static std::unordered_map<const Member*, size_t> places;
  std::lock_guard lock(mutex);
  if (auto it = places.find(m); it != places.end()) return kNumberStaticFunctions[it->second];
  if (places.size() == kNumberStaticSlots) return nullptr;
  const size_t place = places.size();
  gNumberStatics[place] = NumberStaticOf(m);
  places.emplace(m, place);
  return kNumberStaticFunctions[place];
}

// Reads the number field `m` of `self` onto the stack.
inline int PushFastGet(lua_State* L, const Member* m, void* self) {
  FastResult out;
  m->fastGet(self, out);
  if (out.kind == FastResult::Number)
    lua_pushnumber(L, out.d);
  else
    lua_pushinteger(L, out.i);
  return 1;
}

// A member read the fast way cannot serve: a field of a subclass's object or
// of a value type, a field that is not a number, or a receiver that is wrong.
// Kept apart so that the common read below needs no string and no unwinding.
[[gnu::noinline]] int IndexMember(lua_State* L, const Member* m) {
  std::string error;
  {
    Frame f;
    if (m->fastGet && Receiver(L, 1, m, f, error))
      return PushFastGet(L, m, f.object ? static_cast<void*>(f.object) : f.structSelf);
    if (!m->fastGet && Receiver(L, 1, m, f, error) && RunThunk(m, m->get, f, error)) {
      if (f.resultCount == 0) return 0;
      PushValue(L, f.Result(0));
      return 1;
    }
  }
  return luaL_error(L, "%s", error.c_str());
}

// obj[key] through the class's indexer `m` (its first overload reads); a
// string that names no member is a key too.
[[gnu::noinline]] int IndexByIndexer(lua_State* L, const Member* m) {
  std::string error;
  {
    Frame f;
    if (Receiver(L, 1, m, f, error)) {
      Value key = BorrowedValue(L, 2);
      f.args = &key;
      f.argc = 1;
      f.overload = &m->overloads[0];
      if (RunThunk(m, m->overloads[0].call, f, error)) {
        PushValue(L, f.resultCount ? f.Result(0) : Value());
        return 1;
      }
    }
  }
  return luaL_error(L, "%s", error.c_str());
}

// Upvalues: 1 getters and methods table, 2 indexer member or nil, 3 the
// class's instance metatable. A class without an indexer needs its key only
// for the look-up, which may take it off the stack.
template <bool kIndexer>
int IndexInstance(lua_State* L) {
  if constexpr (kIndexer) lua_pushvalue(L, 2);
  const int t = lua_rawget(L, lua_upvalueindex(1));
  if (t == LUA_TFUNCTION) return 1;
  if (t == LUA_TLIGHTUSERDATA) {
    const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
    // A number field of an object of exactly this class: a proxy block under
    // this class's own metatable needs no look-up of the class's metatable.
    // Only a full userdata has a length; a light one has none.
    const auto* p = static_cast<const Proxy*>(lua_touserdata(L, 1));
    if (m->fastGet && p && lua_rawlen(L, 1) == sizeof(Proxy) && lua_getmetatable(L, 1)) {
      // Both are tables: their identities compare without the metamethod-aware equality.
      const bool ours = lua_topointer(L, -1) == lua_topointer(L, lua_upvalueindex(3));
      lua_pop(L, 1);
      if (ours && p->magic == kProxyMagic) {
        void* self = p->isStruct ? static_cast<void*>(const_cast<Proxy*>(p)->bytes) : ProxyObject(p);
        if (self) return PushFastGet(L, m, self);
      }
    }
    return IndexMember(L, m);
  }
  if constexpr (kIndexer) {
    lua_pop(L, 1);
    return IndexByIndexer(L, static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(2))));
  }
  return 0;
}

// Upvalues: 1 setters table, 2 class name, 3 indexer member or nil.
int NewIndexInstance(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
    std::string error;
    {
      Frame f;
      if (Receiver(L, 1, m, f, error)) {
        Value v = BorrowedValue(L, 3);
        f.args = &v;
        f.argc = 1;
        if (RunThunk(m, m->set, f, error)) return 0;
      }
    }
    return luaL_error(L, "%s", error.c_str());
  }
  if (lua_type(L, 2) != LUA_TSTRING && !lua_isnil(L, lua_upvalueindex(3))) {
    const auto* m = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(3)));
    if (m->overloads.size() > 1) {
      std::string error;
      {
        Frame f;
        if (Receiver(L, 1, m, f, error)) {
          Value kv[2] = {BorrowedValue(L, 2), BorrowedValue(L, 3)};
          f.args = kv;
          f.argc = 2;
          f.overload = &m->overloads[1];
          if (RunThunk(m, m->overloads[1].call, f, error)) return 0;
        }
      }
      return luaL_error(L, "%s", error.c_str());
    }
  }
  const char* key = lua_tostring(L, 2);
  return luaL_error(L, "%s: no writable member '%s'", lua_tostring(L, lua_upvalueindex(2)), key ? key : "?");
}

int GcProxy(lua_State* L) {
  auto* p = static_cast<Proxy*>(lua_touserdata(L, 1));
  if (p && p->magic == kProxyMagic && !p->isStruct && p->slot == 0 && p->object) {
    Object* o = p->object;
    p->object = nullptr;
    o->ReleaseRef();
  }
  return 0;
}

int EqProxy(lua_State* L) {
  Proxy* a = ToProxy(L, 1);
  Proxy* b = ToProxy(L, 2);
  if (!a || !b) {
    lua_pushboolean(L, 0);
    return 1;
  }
  if (a->isStruct || b->isStruct) {
    lua_pushboolean(
        L, a->isStruct && b->isStruct && a->cls == b->cls && std::memcmp(a->bytes, b->bytes, a->cls->structSize) == 0);
    return 1;
  }
  lua_pushboolean(L, ProxyObject(a) == ProxyObject(b) && a->slot == b->slot && a->generation == b->generation);
  return 1;
}

int ToStringProxy(lua_State* L) {
  Proxy* p = ToProxy(L, 1);
  if (!p) {
    lua_pushstring(L, "?");
    return 1;
  }
  if (p->isStruct) {
    lua_pushfstring(L, "%s", p->cls->fullName.c_str());
    return 1;
  }
  Object* o = ProxyObject(p);
  if (!o)
    lua_pushfstring(L, "%s (destroyed)", p->cls->fullName.c_str());
  else
    lua_pushfstring(L, "%s: %p", p->cls->fullName.c_str(), static_cast<void*>(o));
  return 1;
}

// Class tables: upvalue 1 static getters, 2 class.
int IndexClass(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
    std::string error;
    {
      Frame f;
      if (RunThunk(m, m->get, f, error)) {
        PushValue(L, f.resultCount ? f.Result(0) : Value());
        return 1;
      }
    }
    return luaL_error(L, "%s", error.c_str());
  }
  return 0;
}

int NewIndexClass(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
    std::string error;
    {
      Frame f;
      Value v = BorrowedValue(L, 3);
      f.args = &v;
      f.argc = 1;
      if (RunThunk(m, m->set, f, error)) return 0;
    }
    return luaL_error(L, "%s", error.c_str());
  }
  lua_pop(L, 1);
  lua_rawset(L, 1);  // scripts may add their own entries to a class table
  return 0;
}

int CallClass(lua_State* L) {
  // Upvalue 1: the constructor member (or nil).
  if (lua_isnil(L, lua_upvalueindex(1))) {
    return luaL_error(L, "%s cannot be constructed from scripts", lua_tostring(L, lua_upvalueindex(2)));
  }
  lua_remove(L, 1);  // the class table
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

void PushMemberClosure(lua_State* L, LuaEnv::Impl* impl, const Member* m) {
  auto it = impl->closures.find(m);
  if (it != impl->closures.end()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
    return;
  }
  const bool numbersOnly = m->IsStatic() && m->kind == MemberKind::Method && m->overloads.size() == 1 &&
                           m->overloads.front().fast != nullptr;
  // Only a class's own members live as long as the process; extensions
  // belong to a registry.
  const bool described = m->owner && !m->owner->members.empty() && m >= m->owner->members.data() &&
                         m < m->owner->members.data() + m->owner->members.size();
  const lua_CFunction own = numbersOnly && described ? NumberStaticFunction(m) : nullptr;
  if (own) {
    lua_pushcfunction(L, own);
  } else if (numbersOnly) {
    new (lua_newuserdata(L, sizeof(NumberStatic))) NumberStatic(NumberStaticOf(m));
    lua_pushcclosure(L, &CallStaticNumbers, 1);
  } else {
    lua_pushlightuserdata(L, const_cast<Member*>(m));
    lua_pushcclosure(L, &CallMember, 1);
  }
  lua_pushvalue(L, -1);
  impl->closures[m] = luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace

// Builds the class's Host table and instance metatable once per environment.
static void EnsureMetatable(lua_State* L, LuaEnv::Impl* impl, const ClassInfo* cls) {
  if (cls->id < impl->classTables.size() && impl->classTables[cls->id] != 0) return;
  if (impl->classTables.size() <= cls->id) {
    impl->classTables.resize(cls->id + 1, 0);
    impl->metatables.resize(cls->id + 1, nullptr);
  }
  Registry& reg = Registry::Current();
  // Flatten members, nearest class first.
  lua_newtable(L);  // getters and methods (instance)      -4
  lua_newtable(L);  // setters (instance)                   -3
  lua_newtable(L);  // static getters                       -2
  lua_newtable(L);  // class table                          -1
  const int getters = lua_gettop(L) - 3, setters = getters + 1, sgetters = getters + 2, ctable = getters + 3;
  const Member* ctor = nullptr;
  const Member* indexer = nullptr;
  std::vector<const Member*> arith;
  for (const ClassInfo* c = cls; c; c = c->base) {
    auto visit = [&](const Member& m) {
      if (!(m.flags & kScripted)) return;
      if (m.kind == MemberKind::Constructor) {
        if (c == cls && !ctor) ctor = &m;
        return;
      }
      if (m.kind == MemberKind::Indexer) {
        if (!indexer) indexer = &m;
        return;
      }
      if (m.name.size() > 2 && m.name[0] == '_' && m.name[1] == '_') {
        arith.push_back(&m);
        return;
      }
      const bool isStatic = m.IsStatic();
      const int target = isStatic ? (m.kind == MemberKind::Method ? ctable : sgetters) : getters;
      lua_pushlstring(L, m.name.data(), m.name.size());
      if (lua_rawget(L, target) != LUA_TNIL) {
        lua_pop(L, 1);
        return;  // a nearer class declared it
      }
      lua_pop(L, 1);
      lua_pushlstring(L, m.name.data(), m.name.size());
      if (m.kind == MemberKind::Method) {
        PushMemberClosure(L, impl, &m);
      } else {
        lua_pushlightuserdata(L, const_cast<Member*>(&m));
      }
      lua_rawset(L, target);
      if (m.set && m.kind != MemberKind::Method) {
        lua_pushlstring(L, m.name.data(), m.name.size());
        lua_pushlightuserdata(L, const_cast<Member*>(&m));
        lua_rawset(L, isStatic ? sgetters + 0 : setters);
      }
    };
    for (const Member& m : c->members) visit(m);
    if (const auto* ext = reg.ExtensionsOf(c))
      for (const Member& m : *ext) visit(m);
  }
  // Static setters share the static getters' table; a static member whose
  // setter exists is found there too. Separate them for writes:
  lua_newtable(L);  // static setters  (top)
  const int ssetters = lua_gettop(L);
  for (const ClassInfo* c = cls; c; c = c->base)
    for (const Member& m : c->members)
      if ((m.flags & kScripted) && m.IsStatic() && m.set && m.kind != MemberKind::Method) {
        lua_pushlstring(L, m.name.data(), m.name.size());
        lua_pushlightuserdata(L, const_cast<Member*>(&m));
        lua_rawset(L, ssetters);
      }
  // Enumerations: names as integers in the class table.
  for (const auto& [name, value] : cls->enumValues) {
    lua_pushinteger(L, value);
    lua_setfield(L, ctable, name.c_str());
  }
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
  lua_rawsetp(L, ctable, &kClassKey);

  // Instance metatable.
  lua_newtable(L);
  const int mt = lua_gettop(L);
  lua_pushvalue(L, getters);
  if (indexer)
    lua_pushlightuserdata(L, const_cast<Member*>(indexer));
  else
    lua_pushnil(L);
  lua_pushvalue(L, mt);
  lua_pushcclosure(L, indexer ? &IndexInstance<true> : &IndexInstance<false>, 3);
  lua_setfield(L, mt, "__index");
  lua_pushvalue(L, setters);
  lua_pushstring(L, cls->fullName.c_str());
  if (indexer)
    lua_pushlightuserdata(L, const_cast<Member*>(indexer));
  else
    lua_pushnil(L);
  lua_pushcclosure(L, &NewIndexInstance, 3);
  lua_setfield(L, mt, "__newindex");
  lua_pushcfunction(L, &GcProxy);
  lua_setfield(L, mt, "__gc");
  lua_pushcfunction(L, &EqProxy);
  lua_setfield(L, mt, "__eq");
  lua_pushcfunction(L, &ToStringProxy);
  lua_setfield(L, mt, "__tostring");
  lua_pushstring(L, cls->fullName.c_str());
  lua_setfield(L, mt, "__name");
  for (const Member* m : arith) {
    if (m->name == "__eq") continue;  // identity and byte equality above
    PushMemberClosure(L, impl, m);
    lua_setfield(L, mt, m->name.c_str());
  }
  impl->metatables[cls->id] = lua_topointer(L, mt);

  // Class table metatable: statics, construction, and the instance metatable.
  lua_newtable(L);
  const int cmt = lua_gettop(L);
  lua_pushvalue(L, sgetters);
  lua_pushcclosure(L, &IndexClass, 1);
  lua_setfield(L, cmt, "__index");
  lua_pushvalue(L, ssetters);
  lua_pushcclosure(L, &NewIndexClass, 1);
  lua_setfield(L, cmt, "__newindex");
  if (ctor)
    PushMemberClosure(L, impl, ctor);
  else
    lua_pushnil(L);
  lua_pushstring(L, cls->fullName.c_str());
  lua_pushcclosure(L, &CallClass, 2);
  lua_setfield(L, cmt, "__call");
  lua_pushvalue(L, mt);
  lua_setfield(L, cmt, "__instance");
  lua_pushstring(L, cls->fullName.c_str());
  lua_setfield(L, cmt, "__name");
  lua_setmetatable(L, ctable);
  lua_pop(L, 1);  // mt
  lua_pushvalue(L, ctable);
  impl->classTables[cls->id] = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, getters - 1);
}

static void PushClassTable(lua_State* L, const ClassInfo* cls) {
  LuaEnv::Impl* impl = ImplOf(L);
  EnsureMetatable(L, impl, cls);
  lua_rawgeti(L, LUA_REGISTRYINDEX, impl->classTables[cls->id]);
}

// ---------------------------------------------------------------------------
// The environment

namespace {

int Print(lua_State* L) {
  std::string line;
  const int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    size_t len = 0;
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
  const auto index = static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)));
  std::string name = luaL_checkstring(L, 1);
  std::optional<std::string> bytes;
  std::string error;
  std::string lookedIn;
  {
    try {
      if (index < impl->loaders.size()) bytes = impl->loaders[index](name, lookedIn);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (!error.empty()) return luaL_error(L, "%s", error.c_str());
  if (!bytes) {
    lua_pushfstring(L, "\n\tno module '%s' in the project's loader%s%s", lua_tostring(L, 1),
                    lookedIn.empty() ? "" : ": ", lookedIn.c_str());
    return 1;
  }
  if (luaL_loadbuffer(L, bytes->data(), bytes->size(), ("@" + name).c_str()) != LUA_OK) return lua_error(L);
  lua_pushstring(L, name.c_str());
  return 2;
}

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
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, parts[i].c_str());
      }
      lua_remove(L, -2);
    }
    PushClassTable(L, cls);
    // A namespace table made earlier under this name: its entries move into the class table.
    lua_getfield(L, -2, parts.back().c_str());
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
  luaL_openlibs(L);
  *static_cast<Impl**>(lua_getextraspace(L)) = impl_;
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
  for (auto& h : impl_->trackedProxies)
    if (Object* o = h.Get()) o->scriptProxy = 0;
  impl_->trackedProxies.clear();
  impl_->closures.clear();
  impl_->classTables.clear();
  impl_->metatables.clear();
  impl_->loaders.clear();
  if (gCurrent == this) gCurrent = nullptr;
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
  const auto at = static_cast<lua_Integer>(impl_->loaders.size()) + 1;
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
    refs.swap(impl_->dropped);
  }
  for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
  auto& list = impl_->trackedProxies;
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
  lua_gc(L, LUA_GCRESTART, 0);
}

int64_t LuaEnv::MemoryKB() const {
  lua_State* L = State();
  return L ? lua_gc(L, LUA_GCCOUNT, 0) : 0;
}

}  // namespace Engine

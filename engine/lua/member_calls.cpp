// Calls from scripts into described members: the closures of methods, the
// instance and class metatables that read and write fields, and the choice of
// overload. Errors are raised only after every native frame has been left.

#include <array>
#include <string>
#include <utility>

#include "engine/lua/binding_impl.h"
#include "engine/reflect/registry.h"

namespace Engine {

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
  if (p && p->magic == kProxyMagic && !p->isStruct && p->holdsRef && p->object) {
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
void EnsureMetatable(lua_State* L, LuaEnv::Impl* impl, const ClassInfo* cls) {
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
    // Extensions first: one named like an own method holds its overloads too.
    if (const auto* ext = reg.ExtensionsOf(c))
      for (const Member& m : *ext) visit(m);
    for (const Member& m : c->members) visit(m);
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

void PushClassTable(lua_State* L, const ClassInfo* cls) {
  LuaEnv::Impl* impl = ImplOf(L);
  EnsureMetatable(L, impl, cls);
  lua_rawgeti(L, LUA_REGISTRYINDEX, impl->classTables[cls->id]);
}

}  // namespace Engine

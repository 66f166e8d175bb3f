#pragma once
// What the binding's files share: the proxy block that a script holds for an
// object or value, the environment's own state, the script-reference classes
// and the few calls that cross from one file to another. Only for the files
// of this folder.
//
//   script_refs.cpp   script functions, tables and routines held by native code
//   marshal.cpp       Values to and from the Lua stack; proxies
//   member_calls.cpp  calls from scripts into described members; class tables
//   lua_env.cpp       the environment: state, Host, loaders, maintenance

#include <lua.hpp>

#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/lua/lua_env.h"
#include "engine/lua/lua_values.h"

namespace Engine {

inline constexpr uint32_t kProxyMagic = 0x51504F58;  // marks userdata made by this binding
inline constexpr int kMaxArgs = 24;
inline const char kClassKey = 0;      // light-userdata key of a class table's ClassInfo
inline const char kWeakCacheKey = 0;  // registry: proxies of counted objects, weak values

struct Proxy {
  uint32_t magic;
  uint32_t slot;  // a tracked object's: the object is valid while slot and generation match
  uint32_t generation;
  uint8_t isStruct;
  uint8_t holdsRef;  // the proxy holds one reference on `object`, given back when it is collected
  uint16_t unused;
  const ClassInfo* cls;
  Object* object;
  alignas(8) unsigned char bytes[Value::kStructBytes];
};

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

  // Gives a registry reference back; off the main thread it is queued for the tick.
  void Unref(int ref);
};

// Every state of an environment (its coroutines copy it) carries the Impl in
// the state's extra space, so finding it costs no lookup.
inline LuaEnv::Impl* ImplOf(lua_State* L) { return *static_cast<LuaEnv::Impl**>(lua_getextraspace(L)); }

// ---- script references (script_refs.cpp)

// A Lua function held by native code: a registry reference of its environment.
class LuaFunction final : public ScriptFunction {
 public:
  LuaFunction(LuaEnv::Impl* env, lua_State* L, int idx);
  ~LuaFunction() override;
  bool Alive() const override { return env_->alive; }
  const void* Identity() const override { return identity_; }
  const void* Environment() const override { return env_.Get(); }
  void Push(lua_State* L) const;

  void Call(std::span<const Value> args, std::vector<Value>* results) override;
  Ref<Enumerator> AsRoutine(std::span<const Value> args) override;

 private:
  Ref<LuaEnv::Impl> env_;
  int ref_ = LUA_NOREF;
  const void* identity_ = nullptr;
};

// A Lua table held by native code.
class LuaTable final : public ScriptTable {
 public:
  LuaTable(LuaEnv::Impl* env, lua_State* L, int idx);
  ~LuaTable() override;
  bool Alive() const override { return env_->alive; }
  const void* Identity() const override { return identity_; }
  const void* Environment() const override { return env_.Get(); }
  void Push(lua_State* L) const;

  Value Get(std::string_view key) const override { return GetAt(Value::FromBorrowedString(key)); }
  void Set(std::string_view key, const Value& value) override { SetAt(Value::FromBorrowedString(key), value); }
  Value GetAt(const Value& key) const override;
  void SetAt(const Value& key, const Value& value) override;
  bool Call(std::string_view name, bool method, std::span<const Value> args, std::vector<Value>* results) override;

 private:
  Ref<LuaEnv::Impl> env_;
  int ref_ = LUA_NOREF;
  const void* identity_ = nullptr;
};

// ---- proxies (marshal.cpp)

// The binding's proxy at `idx`, or none: the block must carry the mark and sit
// under its own class's metatable, which a script cannot forge.
inline Proxy* ToProxy(lua_State* L, int idx) {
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

// The object a proxy stands for, or none once it is destroyed.
inline Object* ProxyObject(const Proxy* p) {
  if (p->isStruct) return nullptr;
  if (p->slot != 0) return Statics::Current() ? ObjectTable::Current().Resolve(p->slot, p->generation) : nullptr;
  return p->object;
}
// A new proxy of the class on the stack, zeroed but for its mark and class,
// with the class's instance metatable.
Proxy* NewProxy(lua_State* L, LuaEnv::Impl* impl, const ClassInfo* cls);

// ---- class tables (member_calls.cpp)

// Builds the class's Host table and instance metatable once per environment.
void EnsureMetatable(lua_State* L, LuaEnv::Impl* impl, const ClassInfo* cls);
void PushClassTable(lua_State* L, const ClassInfo* cls);

}  // namespace Engine

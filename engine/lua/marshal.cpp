// Values to and from the Lua stack. An object gets one proxy an environment:
// scene objects and components keep theirs in the registry until they are
// destroyed; counted objects are found through a cache with weak values.

#include <cstring>
#include <string>

#include "engine/lua/binding_impl.h"

namespace Engine {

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

Proxy* NewProxy(lua_State* L, LuaEnv::Impl* impl, const ClassInfo* cls) {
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

// Only scene objects and components keep their proxy in the registry until
// they are destroyed. Every other object, counted assets among them, finds its
// proxy through the weak cache: the proxy holds one reference while a script
// can reach it, and once the collector has taken it the object is free to go.
static void PushProxy(lua_State* L, LuaEnv::Impl* impl, Object* o, const ClassInfo* cls) {
  const ClassInfo* type = o->Type() ? o->Type() : cls;
  const bool keepsProxy = o->IsTracked() && type->kind == ClassKind::Tracked;
  if (keepsProxy) {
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
  p->object = o;
  if (o->IsTracked()) {
    p->slot = o->Slot();
    p->generation = o->Generation();
  }
  if (keepsProxy) {
    lua_pushvalue(L, -1);
    o->scriptProxy = luaL_ref(L, LUA_REGISTRYINDEX);
    impl->trackedProxies.emplace_back(o);
  } else {
    p->holdsRef = 1;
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

}  // namespace Engine

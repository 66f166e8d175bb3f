// The native extension modules that `luaopen_extlibs` makes available:
// "rapidjson" (encode and decode over the engine's JSON library), "lpeg" and
// "pb" (protocol buffers, in protobuf_module.cpp).

#include <lua.hpp>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/lua/lua_env.h"

namespace Engine {
namespace {

using Json = nlohmann::ordered_json;

// The outermost value has depth 0, so a value at depth 200 passes and one at 201 raises. A table
// that contains itself ends here too, instead of recursing without limit.
constexpr int kMaxDepth = 200;

Json Encode(lua_State* L, int idx, int depth) {
  if (depth > kMaxDepth) luaL_error(L, "rapidjson.encode: nesting too deep");
  // A relative index such as -1 would name another slot once the loops below push keys and values.
  idx = lua_absindex(L, idx);
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
      return nullptr;
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) return static_cast<int64_t>(lua_tointeger(L, idx));
      {
        const double d = lua_tonumber(L, idx);
        // The library's `dump` would write NaN or an infinity as null, so both are refused here.
        if (!std::isfinite(d)) luaL_error(L, "rapidjson.encode: a number that JSON cannot hold");
        return d;
      }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return std::string(s, n);
    }
    case LUA_TTABLE: {
      // A table whose keys are exactly 1..n (n > 0) is an array; else an object
      // with string keys (numbers become their text).
      const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
      // `{10, 20, x = 1}` has length 2 but three pairs, so it becomes an object with the keys "1",
      // "2" and "x". An empty table has length 0 and becomes `{}`, not `[]`.
      lua_Integer count = 0;
      lua_pushnil(L);
      while (lua_next(L, idx)) {
        ++count;
        lua_pop(L, 1);
      }
      if (n > 0 && count == n) {
        Json arr = Json::array();
        for (lua_Integer i = 1; i <= n; ++i) {
          lua_rawgeti(L, idx, i);
          arr.push_back(Encode(L, -1, depth + 1));
          lua_pop(L, 1);
        }
        return arr;
      }
      Json obj = Json::object();
      lua_pushnil(L);
      while (lua_next(L, idx)) {
        std::string key;
        if (lua_type(L, -2) == LUA_TSTRING) {
          key = lua_tostring(L, -2);
        } else if (lua_type(L, -2) == LUA_TNUMBER) {
          // lua_tostring turns a number into a string in its own stack slot, which would confuse
          // the next lua_next, so a copy of the key is converted.
          lua_pushvalue(L, -2);
          key = lua_tostring(L, -1);
          lua_pop(L, 1);
        } else {
          luaL_error(L, "rapidjson.encode: a key of type %s", luaL_typename(L, -2));
        }
        obj[key] = Encode(L, -1, depth + 1);
        lua_pop(L, 1);
      }
      return obj;
    }
    default:
      luaL_error(L, "rapidjson.encode: a value of type %s", luaL_typename(L, idx));
      return nullptr;
  }
}

// Leaves exactly one value on the stack, so the array and object cases can store a child right
// after decoding it.
void Decode(lua_State* L, const Json& j, int depth) {
  if (depth > kMaxDepth) luaL_error(L, "rapidjson.decode: nesting too deep");
  // Each level keeps its table, and for an object the key, on the stack while a child decodes;
  // deep input would outgrow the slots a C function starts with.
  luaL_checkstack(L, 4, "rapidjson.decode");
  switch (j.type()) {
    case Json::value_t::null:
      // Storing nil makes no entry: `[1,null,3]` decodes with nothing at index 2, and an object
      // member that is null is absent.
      lua_pushnil(L);
      break;
    case Json::value_t::boolean:
      lua_pushboolean(L, j.get<bool>());
      break;
    case Json::value_t::number_integer:
      lua_pushinteger(L, j.get<int64_t>());
      break;
    case Json::value_t::number_unsigned:
      lua_pushinteger(L, static_cast<lua_Integer>(j.get<uint64_t>()));
      break;
    case Json::value_t::number_float:
      lua_pushnumber(L, j.get<double>());
      break;
    case Json::value_t::string: {
      const auto& s = j.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case Json::value_t::array: {
      lua_createtable(L, static_cast<int>(j.size()), 0);
      lua_Integer i = 1;
      for (const Json& e : j) {
        Decode(L, e, depth + 1);
        lua_rawseti(L, -2, i++);
      }
      break;
    }
    case Json::value_t::object: {
      lua_createtable(L, 0, static_cast<int>(j.size()));
      for (auto it = j.begin(); it != j.end(); ++it) {
        lua_pushlstring(L, it.key().data(), it.key().size());
        Decode(L, it.value(), depth + 1);
        lua_rawset(L, -3);
      }
      break;
    }
    default:
      lua_pushnil(L);
  }
}

int JsonEncode(lua_State* L) {
  std::string text;
  {
    Json j = Encode(L, 1, 0);
    text = j.dump();
  }
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int JsonDecode(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  std::string error;
  {
    Json j = Json::parse(s, s + n, nullptr, false);
    if (j.is_discarded()) {
      error = "rapidjson.decode: malformed JSON";
    } else {
      Decode(L, j, 0);
      return 1;
    }
  }
  // Malformed text gives nil and a message, while the valid text `null` gives nil alone, so
  // callers tell them apart by the second result. Nesting past the limit raises instead.
  lua_pushnil(L);
  lua_pushstring(L, error.c_str());
  return 2;
}

int OpenJson(lua_State* L) {
  lua_newtable(L);
  lua_pushcfunction(L, &JsonEncode);
  lua_setfield(L, -2, "encode");
  lua_pushcfunction(L, &JsonDecode);
  lua_setfield(L, -2, "decode");
  return 1;
}

}  // namespace

extern "C" int luaopen_rapidjson(lua_State* L) { return OpenJson(L); }

// Only fills the preload table, which `require` consults first; each opener runs when its module
// is first required. Nothing is returned to the caller.
extern "C" int luaopen_extlibs(lua_State* L) {
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  lua_pushcfunction(L, &luaopen_rapidjson);
  lua_setfield(L, -2, "rapidjson");
  lua_pushcfunction(L, &luaopen_lpeg);
  lua_setfield(L, -2, "lpeg");
  lua_pushcfunction(L, &luaopen_pb);
  lua_setfield(L, -2, "pb");
  lua_pop(L, 1);
  return 0;
}

}  // namespace Engine

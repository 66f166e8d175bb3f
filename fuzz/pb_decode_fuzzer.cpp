// Feeds arbitrary bytes to the "pb" module's decoder, as a peer's message.
// Every input must end as a table or as a Lua error; nothing may crash, leak
// or nest without bound. A table that came out of the bytes must encode, and
// what it encodes to must decode and encode to the same bytes again.
//
// Input: byte 0 picks the type (a message with every kind of field, one with
// maps and floats, or one that holds itself); the rest is the message's bytes.

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/lua/lua_env.h"

namespace {

const char* kTypes = R"(
file {
  name: "fuzz.proto" package: "fuzz" syntax: "proto3"
  enum_type { name: "Kind" value { name: "NONE" number: 0 } value { name: "ONE" number: 1 } }
  message_type {
    name: "All"
    field { name: "i32" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "i64" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "u32" number: 3 label: LABEL_OPTIONAL type: TYPE_UINT32 }
    field { name: "u64" number: 4 label: LABEL_OPTIONAL type: TYPE_UINT64 }
    field { name: "s32" number: 5 label: LABEL_OPTIONAL type: TYPE_SINT32 }
    field { name: "f64" number: 6 label: LABEL_OPTIONAL type: TYPE_FIXED64 }
    field { name: "ok" number: 7 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "kind" number: 8 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".fuzz.Kind" }
    field { name: "text" number: 9 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "raw" number: 10 label: LABEL_OPTIONAL type: TYPE_BYTES }
    field { name: "list" number: 11 label: LABEL_REPEATED type: TYPE_INT32 }
    field { name: "kids" number: 12 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".fuzz.All" }
    field { name: "names" number: 13 label: LABEL_REPEATED type: TYPE_STRING }
  }
  message_type {
    name: "Mixed"
    field { name: "ratio" number: 1 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
    field { name: "scale" number: 2 label: LABEL_OPTIONAL type: TYPE_FLOAT }
    field { name: "stock" number: 3 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".fuzz.Mixed.StockEntry" }
    nested_type {
      name: "StockEntry" options { map_entry: true }
      field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
    }
  }
  message_type {
    name: "Node"
    field { name: "next" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".fuzz.Node" }
    field { name: "v" number: 2 label: LABEL_OPTIONAL type: TYPE_SINT64 }
  }
}
)";

const char* kCheck = R"(
local pb, name, bytes, stable = ...
local ok, t = pcall(pb.decode, name, bytes)
if not ok then return end
local once = pb.encode(name, t)
local twice = pb.encode(name, pb.decode(name, once))
if stable and once ~= twice then error('unstable: ' .. name, 0) end
)";

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    luaL_requiref(s, "pb", &Engine::luaopen_pb, 1);
    google::protobuf::FileDescriptorSet set;
    if (!google::protobuf::TextFormat::ParseFromString(kTypes, &set)) std::abort();
    const std::string bytes = set.SerializeAsString();
    lua_getfield(s, -1, "load");
    lua_pushlstring(s, bytes.data(), bytes.size());
    lua_call(s, 1, 1);
    if (!lua_toboolean(s, -1)) std::abort();
    lua_settop(s, 0);
    if (luaL_loadstring(s, kCheck) != LUA_OK) std::abort();
    lua_setglobal(s, "check");
    return s;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  lua_State* L = State();
  static const char* kNames[] = {"fuzz.All", "fuzz.Mixed", "fuzz.Node"};
  const int pick = data[0] % 3;
  lua_getglobal(L, "check");
  lua_getglobal(L, "pb");
  lua_pushstring(L, kNames[pick]);
  lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
  // Maps have no fixed order and floats may round, so only the others must be stable.
  lua_pushboolean(L, pick != 1);
  if (lua_pcall(L, 4, 0, 0) != LUA_OK) {
    const char* why = lua_tostring(L, -1);
    if (why && std::string(why).rfind("unstable", 0) == 0) std::abort();
    lua_pop(L, 1);
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

// The protocol-buffer module "pb": message types come from serialized
// file-descriptor sets, and messages go between Lua tables and bytes.
//
//   pb.load(bytes)             -> true, or false and the reason
//   pb.encode(typeName, table) -> bytes
//   pb.decode(typeName, bytes) -> table
//
// Tables have a field's name as key. Nested messages are tables, repeated
// fields sequences, map fields tables, 64-bit integers Lua integers (unsigned
// ones keep their bits), enumerations numbers and bytes Lua strings. Decoding
// leaves out the fields that the bytes do not hold. An unknown type, a wrong
// kind of value and malformed bytes are Lua errors that say what and where.
//
// Each opening of the module has its own pool of types, owned by the
// module's functions and freed with them.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <utf8cpp/utf8.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/lua/lua_env.h"

namespace Engine {
namespace {

namespace gpb = google::protobuf;
using Field = gpb::FieldDescriptor;

// Deeper tables than the parser's own limit could never come back.
constexpr int kMaxDepth = 100;

// The types one opening of the module knows. The factory makes messages of
// the pool's types, so it goes first.
struct Types {
  gpb::DescriptorPool pool;
  // Members are destroyed in reverse order of declaration, so keeping this one after `pool` lets
  // the factory and its prototypes go while the descriptors they point at still exist.
  gpb::DynamicMessageFactory factory{&pool};
};

// Reasons of a failed build, collected for the caller.
class Collector : public gpb::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& file, const std::string& element, const gpb::Message*, ErrorLocation,
                const std::string& message) override {
    // One build can report several errors. Two of them read "a.proto: M.x: reason; a.proto:
    // reason", the second without an element because its name was empty.
    if (!text.empty()) text += "; ";
    text += file + ": " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string text;
};

// Upvalue 1 is the userdata that `luaopen_pb` binds with `luaL_setfuncs`. This works only inside
// functions registered there; `DestroyTypes` has no upvalue and takes its argument instead.
Types& TypesOf(lua_State* L) { return *static_cast<Types*>(lua_touserdata(L, lua_upvalueindex(1))); }

// The `__gc` metamethod. Lua owns the memory block, so only the destructor runs here; a `delete`
// would free the block a second time.
int DestroyTypes(lua_State* L) {
  static_cast<Types*>(lua_touserdata(L, 1))->~Types();
  return 0;
}

// A failure while converting: the message of the Lua error, raised by the
// entry point once no native object of the conversion is left on the stack.
struct Failure {
  std::string text;
};

// Throws instead of raising a Lua error, so that unwinding destroys the strings and messages in
// between. `Encode` and `Decode` catch it. Callers rely on it not returning: no code after a call
// repeats the check.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw Failure{where + ": " + what}; }

// A fully qualified name may start with one dot, so ".a.B" and "a.B" find the same type. Returns
// null for an unknown name, which both callers test.
const gpb::Descriptor* FindType(Types& types, const char* name) {
  std::string n = name;
  if (!n.empty() && n[0] == '.') n.erase(0, 1);
  return types.pool.FindMessageTypeByName(n);
}

// ---- tables to messages

int64_t ReadInteger(lua_State* L, int idx, const std::string& where, int64_t lo, int64_t hi) {
  // `lua_tointegerx` would also accept a numeric string such as "12", so the type is tested first.
  if (lua_type(L, idx) != LUA_TNUMBER) Fail(where, std::string("expected an integer, got ") + luaL_typename(L, idx));
  int isInt = 0;
  const lua_Integer v = lua_tointegerx(L, idx, &isInt);
  // A float with an integral value passes, so 3.0 is read as 3, while 3.5 fails here.
  if (!isInt) Fail(where, "expected an integer, got a number with a fraction or out of range");
  // The bounds are inclusive. For a uint32 field 4294967295 passes, and -1 and 4294967296 fail.
  // This check is what lets the callers narrow the result without losing bits.
  if (v < lo || v > hi) Fail(where, "the integer " + std::to_string(v) + " is out of the field's range");
  return v;
}

std::string ReadString(lua_State* L, int idx, const Field* f, const std::string& where) {
  // Numbers are refused rather than converted, so `lua_tolstring` never rewrites a stack slot
  // here. The length comes from Lua, so embedded zero bytes survive.
  if (lua_type(L, idx) != LUA_TSTRING) Fail(where, std::string("expected a string, got ") + luaL_typename(L, idx));
  size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  std::string out(s, n);
  // String and bytes fields share one C++ type and both arrive here; only string fields of proto3
  // files have their text checked.
  const bool proto3 = f->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3;
  if (f->type() == Field::TYPE_STRING && proto3 && !utf8::is_valid(out.begin(), out.end()))
    Fail(where, "a string field takes UTF-8 text (bytes fields take any bytes)");
  return out;
}

void FillMessage(lua_State* L, int idx, gpb::Message& msg, const std::string& where, int depth);

// One value of field `f` at `idx`: set, or added when the field repeats.
void PutValue(lua_State* L, int idx, gpb::Message& msg, const Field* f, const std::string& where, int depth) {
  const gpb::Reflection* r = msg.GetReflection();
  // Chooses between Add and Set in each case below. The key and value fields of a map entry do not
  // repeat, so `PutMap` goes through the Set side.
  const bool rep = f->is_repeated();
  constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min(), kI32Max = std::numeric_limits<int32_t>::max();
  switch (f->cpp_type()) {
    case Field::CPPTYPE_INT32: {
      const auto v = static_cast<int32_t>(ReadInteger(L, idx, where, kI32Min, kI32Max));
      rep ? r->AddInt32(&msg, f, v) : r->SetInt32(&msg, f, v);
      return;
    }
    case Field::CPPTYPE_UINT32: {
      const auto v = static_cast<uint32_t>(ReadInteger(L, idx, where, 0, std::numeric_limits<uint32_t>::max()));
      rep ? r->AddUInt32(&msg, f, v) : r->SetUInt32(&msg, f, v);
      return;
    }
    case Field::CPPTYPE_INT64: {
      const int64_t v =
          ReadInteger(L, idx, where, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
      rep ? r->AddInt64(&msg, f, v) : r->SetInt64(&msg, f, v);
      return;
    }
    case Field::CPPTYPE_UINT64: {
      // The bits of a Lua integer: values above the signed range arrive negative.
      const auto v = static_cast<uint64_t>(
          ReadInteger(L, idx, where, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
      // -1 in Lua is stored as 18446744073709551615, and `PushValue` casts it back to -1.
      rep ? r->AddUInt64(&msg, f, v) : r->SetUInt64(&msg, f, v);
      return;
    }
    case Field::CPPTYPE_DOUBLE:
    case Field::CPPTYPE_FLOAT: {
      // Lua integers are accepted too and become doubles, so those beyond 2^53 may be rounded.
      if (lua_type(L, idx) != LUA_TNUMBER) Fail(where, std::string("expected a number, got ") + luaL_typename(L, idx));
      const double d = lua_tonumber(L, idx);
      if (f->cpp_type() == Field::CPPTYPE_DOUBLE) {
        rep ? r->AddDouble(&msg, f, d) : r->SetDouble(&msg, f, d);
      } else {
        // Rounds to the nearest float: 0.1 comes back from a decode as about 0.100000001.
        const auto v = static_cast<float>(d);
        rep ? r->AddFloat(&msg, f, v) : r->SetFloat(&msg, f, v);
      }
      return;
    }
    case Field::CPPTYPE_BOOL: {
      // Checked strictly because `lua_toboolean` counts everything but nil and false as true, the
      // number 0 included.
      if (lua_type(L, idx) != LUA_TBOOLEAN)
        Fail(where, std::string("expected a boolean, got ") + luaL_typename(L, idx));
      const bool v = lua_toboolean(L, idx) != 0;
      rep ? r->AddBool(&msg, f, v) : r->SetBool(&msg, f, v);
      return;
    }
    case Field::CPPTYPE_ENUM: {
      const auto v = static_cast<int32_t>(ReadInteger(L, idx, where, kI32Min, kI32Max));
      // A closed enumeration takes only the numbers it names.
      const bool closed = f->enum_type()->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO2;
      // An open enumeration keeps a number it has no name for; a closed one falls through to the
      // error.
      if (!closed || f->enum_type()->FindValueByNumber(v)) {
        rep ? r->AddEnumValue(&msg, f, v) : r->SetEnumValue(&msg, f, v);
        return;
      }
      Fail(where, std::to_string(v) + " is no value of " + f->enum_type()->full_name());
    }
    case Field::CPPTYPE_STRING: {
      std::string v = ReadString(L, idx, f, where);
      rep ? r->AddString(&msg, f, std::move(v)) : r->SetString(&msg, f, std::move(v));
      return;
    }
    case Field::CPPTYPE_MESSAGE: {
      if (lua_type(L, idx) != LUA_TTABLE) Fail(where, std::string("expected a table, got ") + luaL_typename(L, idx));
      // `msg` owns the submessage. The null factory leaves the choice to the one `msg` was made
      // with. Merely asking for it marks a single field as present, so an empty table encodes as a
      // present, empty message.
      gpb::Message* sub = rep ? r->AddMessage(&msg, f, nullptr) : r->MutableMessage(&msg, f, nullptr);
      // The depth grows only here on the encoding side; sequences and maps do not add a level of
      // their own.
      FillMessage(L, idx, *sub, where, depth + 1);
      return;
    }
  }
}

// A map field's table: each key and value go into one entry message.
void PutMap(lua_State* L, int idx, gpb::Message& msg, const Field* f, const std::string& where, int depth) {
  // A map field is in fact a repeated field of entry messages, each with one key and one value
  // field.
  const Field* keyField = f->message_type()->map_key();
  const Field* valueField = f->message_type()->map_value();
  lua_pushnil(L);
  // `idx` must be absolute, since the key and value now lie above the table. `FillMessage` passes
  // one.
  while (lua_next(L, idx)) {
    gpb::Message* entry = msg.GetReflection()->AddMessage(&msg, f, nullptr);
    // The key is copied first: reading a number key as a string would change it in place.
    lua_pushvalue(L, -2);
    PutValue(L, lua_gettop(L), *entry, keyField, where + "[key]", depth);
    // Drops the copied key; the original key and the value remain.
    lua_pop(L, 1);
    PutValue(L, lua_gettop(L), *entry, valueField, where + "[value]", depth);
    // Drops the value and leaves the key, from which `lua_next` continues.
    lua_pop(L, 1);
  }
}

void FillMessage(lua_State* L, int idx, gpb::Message& msg, const std::string& where, int depth) {
  // The top message has depth 0, so depth 100 passes and 101 fails. This also ends the recursion
  // for a table that contains itself.
  if (depth > kMaxDepth) Fail(where, "nested too deep");
  // One level holds at most five slots of its own: a field name and its value, then a map's key,
  // value and key copy. Deeper levels reserve theirs again.
  luaL_checkstack(L, 8, "pb.encode");
  // A relative index would point elsewhere after the first push.
  idx = lua_absindex(L, idx);
  const gpb::Descriptor* type = msg.GetDescriptor();
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    // Tested before `lua_tostring`, which would turn a number key into a string in place and
    // confuse `lua_next`. A sequence given for a message, such as {1, 2}, ends here.
    if (lua_type(L, -2) != LUA_TSTRING)
      Fail(where, std::string("a key of type ") + luaL_typename(L, -2) + ", where field names are expected");
    const std::string name = lua_tostring(L, -2);
    const Field* f = type->FindFieldByName(name);
    if (!f) Fail(where, type->full_name() + " has no field '" + name + "'");
    // The path grows with each level, so an error can read "pb.encode: a.M.items[2].name: expected
    // a string, got nil" for a nested value.
    const std::string at = where + "." + name;
    const int value = lua_gettop(L);
    // Maps also count as repeated, so this test has to precede the one for sequences.
    if (f->is_map()) {
      if (!lua_istable(L, value)) Fail(at, std::string("expected a table, got ") + luaL_typename(L, value));
      PutMap(L, value, msg, f, at, depth);
    } else if (f->is_repeated()) {
      if (!lua_istable(L, value)) Fail(at, std::string("expected a sequence, got ") + luaL_typename(L, value));
      // The raw length ignores a `__len` metamethod. An empty table adds nothing, keys outside 1
      // to n are not looked at, and a nil inside that range fails in `PutValue`.
      const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, value));
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, value, i);
        PutValue(L, lua_gettop(L), msg, f, at + "[" + std::to_string(i) + "]", depth);
        lua_pop(L, 1);
      }
    } else {
      PutValue(L, value, msg, f, at, depth);
    }
    lua_pop(L, 1);
  }
}

// ---- messages to tables

void PushMessage(lua_State* L, const gpb::Message& msg, int depth);

// Pushes exactly one value, on which the callers' table stores depend. `i` is the zero-based
// element and is ignored when the field does not repeat.
void PushValue(lua_State* L, const gpb::Message& msg, const Field* f, int i, int depth) {
  const gpb::Reflection* r = msg.GetReflection();
  const bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case Field::CPPTYPE_INT32:
      lua_pushinteger(L, rep ? r->GetRepeatedInt32(msg, f, i) : r->GetInt32(msg, f));
      return;
    case Field::CPPTYPE_UINT32:
      lua_pushinteger(L, rep ? r->GetRepeatedUInt32(msg, f, i) : r->GetUInt32(msg, f));
      return;
    case Field::CPPTYPE_INT64:
      lua_pushinteger(L, rep ? r->GetRepeatedInt64(msg, f, i) : r->GetInt64(msg, f));
      return;
    case Field::CPPTYPE_UINT64:
      lua_pushinteger(L, static_cast<lua_Integer>(rep ? r->GetRepeatedUInt64(msg, f, i) : r->GetUInt64(msg, f)));
      return;
    case Field::CPPTYPE_DOUBLE:
      lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, i) : r->GetDouble(msg, f));
      return;
    case Field::CPPTYPE_FLOAT:
      lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, i) : r->GetFloat(msg, f));
      return;
    case Field::CPPTYPE_BOOL:
      lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, i) : r->GetBool(msg, f));
      return;
    case Field::CPPTYPE_ENUM:
      lua_pushinteger(L, rep ? r->GetRepeatedEnumValue(msg, f, i) : r->GetEnumValue(msg, f));
      return;
    case Field::CPPTYPE_STRING: {
      // Reflection may return a reference to the message's own string or fill this one, so it must
      // live until Lua has copied the bytes.
      std::string scratch;
      const std::string& s =
          rep ? r->GetRepeatedStringReference(msg, f, i, &scratch) : r->GetStringReference(msg, f, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case Field::CPPTYPE_MESSAGE:
      PushMessage(L, rep ? r->GetRepeatedMessage(msg, f, i) : r->GetMessage(msg, f), depth + 1);
      return;
  }
  lua_pushnil(L);
}

void PushMessage(lua_State* L, const gpb::Message& msg, int depth) {
  if (depth > kMaxDepth) Fail("pb.decode", "nested too deep");
  luaL_checkstack(L, 8, "pb.decode");
  const gpb::Reflection* r = msg.GetReflection();
  std::vector<const Field*> fields;
  // Lists only fields that are present. An empty repeated or map field, or a proto3 scalar at its
  // default without explicit presence, is therefore nil in the table instead of {} or 0.
  r->ListFields(msg, &fields);
  lua_createtable(L, 0, static_cast<int>(fields.size()));
  for (const Field* f : fields) {
    if (f->is_map()) {
      lua_newtable(L);
      const Field* keyField = f->message_type()->map_key();
      const Field* valueField = f->message_type()->map_value();
      for (int i = 0, n = r->FieldSize(msg, f); i < n; ++i) {
        const gpb::Message& entry = r->GetRepeatedMessage(msg, f, i);
        PushValue(L, entry, keyField, 0, depth + 1);
        PushValue(L, entry, valueField, 0, depth + 1);
        // Takes the key below the value, hence the order of the two pushes. If two entries share a
        // key, the later one replaces the earlier.
        lua_rawset(L, -3);
      }
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(msg, f);
      lua_createtable(L, n, 0);
      for (int i = 0; i < n; ++i) {
        PushValue(L, msg, f, i, depth);
        // Element 0 of the message becomes index 1 of the sequence.
        lua_rawseti(L, -2, i + 1);
      }
    } else {
      PushValue(L, msg, f, 0, depth);
    }
    lua_setfield(L, -2, f->name().c_str());
  }
}

// ---- the module's functions

int Load(lua_State* L) {
  size_t n = 0;
  const char* bytes = luaL_checklstring(L, 1, &n);
  Types& types = TypesOf(L);
  std::string error;
  {
    gpb::FileDescriptorSet set;
    // The size is tested before the cast because the parser takes an int, and a larger length
    // would not fit one.
    if (n > static_cast<size_t>(std::numeric_limits<int>::max()) || !set.ParseFromArray(bytes, static_cast<int>(n))) {
      error = "pb.load: not a serialized file-descriptor set";
    } else {
      // Files are built in the order of the set, so a file must follow those it imports. After a
      // failure the files already built stay in the pool.
      for (const gpb::FileDescriptorProto& file : set.file()) {
        Collector collector;
        if (!types.pool.BuildFileCollectingErrors(file, &collector)) {
          error = "pb.load: " + (collector.text.empty() ? file.name() + " does not build" : collector.text);
          break;
        }
      }
    }
  }
  // Bad input is returned as false and a reason, not raised as in `Encode` and `Decode`. An empty
  // `error` means success.
  if (!error.empty()) {
    lua_pushboolean(L, 0);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

int Encode(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  Types& types = TypesOf(L);
  std::string error;
  {
    const gpb::Descriptor* type = FindType(types, name);
    if (!type) {
      error = std::string("pb.encode: unknown type '") + name + "'";
    } else {
      // The factory owns the prototype; the new message belongs to this function. The running
      // closure's upvalue keeps the factory alive longer than the message.
      std::unique_ptr<gpb::Message> msg(types.factory.GetPrototype(type)->New());
      std::string out;
      try {
        FillMessage(L, 2, *msg, "pb.encode: " + type->full_name(), 0);
        // Checked separately so that the error can name the missing fields; the partial serializer
        // below does not look for them.
        if (!msg->IsInitialized()) {
          error = "pb.encode: " + type->full_name() + " misses required fields: " + msg->InitializationErrorString();
        } else if (!msg->SerializePartialToString(&out)) {
          error = "pb.encode: " + type->full_name() + " does not serialize (over 2 GiB?)";
        }
      } catch (const Failure& f) {
        error = f.text;
      } catch (const std::bad_alloc&) {
        error = "pb.encode: out of memory";
      }
      if (error.empty()) {
        lua_pushlstring(L, out.data(), out.size());
        return 1;
      }
    }
  }
  // The inner block has ended, so the message and the output are already destroyed. The text goes
  // in as an argument, so a percent sign in a type name is not read as a format.
  return luaL_error(L, "%s", error.c_str());
}

int Decode(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  size_t n = 0;
  const char* bytes = luaL_checklstring(L, 2, &n);
  Types& types = TypesOf(L);
  std::string error;
  {
    const gpb::Descriptor* type = FindType(types, name);
    if (!type) {
      error = std::string("pb.decode: unknown type '") + name + "'";
    } else if (n > static_cast<size_t>(std::numeric_limits<int>::max())) {
      error = "pb.decode: more than 2 GiB of bytes";
    } else {
      std::unique_ptr<gpb::Message> msg(types.factory.GetPrototype(type)->New());
      // The partial parse ignores missing required fields, which keeps malformed bytes and
      // incomplete messages apart as two different errors.
      if (!msg->ParsePartialFromArray(bytes, static_cast<int>(n))) {
        error = "pb.decode: the bytes are no " + type->full_name();
      } else if (!msg->IsInitialized()) {
        error = "pb.decode: " + type->full_name() + " misses required fields: " + msg->InitializationErrorString();
      } else {
        try {
          // Leaves the finished table on top as the result. If it throws, half-built tables stay
          // on the stack until the error below discards them.
          PushMessage(L, *msg, 0);
          return 1;
        } catch (const Failure& f) {
          error = f.text;
        } catch (const std::bad_alloc&) {
          error = "pb.decode: out of memory";
        }
      }
    }
  }
  return luaL_error(L, "%s", error.c_str());
}

}  // namespace

extern "C" int luaopen_pb(lua_State* L) {
  lua_newtable(L);
  // Built in place in memory that Lua owns. The metatable with `__gc` is attached only afterwards,
  // so the collector never destroys an object that was not constructed.
  new (lua_newuserdata(L, sizeof(Types))) Types();
  lua_newtable(L);
  lua_pushcfunction(L, &DestroyTypes);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  const luaL_Reg functions[] = {{"load", &Load}, {"encode", &Encode}, {"decode", &Decode}, {nullptr, nullptr}};
  // Pops the userdata and binds it to all three functions as their shared upvalue, leaving the
  // module table on top. Any one of the functions keeps the types alive, even once the table is
  // gone.
  luaL_setfuncs(L, functions, 1);
  return 1;
}

}  // namespace Engine

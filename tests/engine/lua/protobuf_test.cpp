// The "pb" module from Lua: types loaded from the descriptor set that protoc
// writes, bytes checked against protoc's own encoder and decoder, and what a
// script or a peer may get wrong.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/lua/lua_env.h"
#include "engine/scene/application.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks the script module against protoc itself. The fixture writes two schema files into a
// temporary folder, has protoc compile them into one descriptor set and gives those bytes to a new
// Lua environment as the global "set". Its constructor only requires the module, so a test that
// needs the types calls pb.load(set) first. The tests then compare encoded bytes and decoded
// fields with protoc's, go through bad input and deep nesting, and show that a second environment
// does not see the types loaded in the first.
const char* kProto = R"(
syntax = "proto3";
package game;
import "common.proto";

enum Rank { RANK_NONE = 0; RANK_GOLD = 2; }

message Unit {
  int32 id = 1;
  string name = 2;
  int64 gold = 3;
  uint64 token = 4;
  double speed = 5;
  float scale = 6;
  bool alive = 7;
  Rank rank = 8;
  bytes blob = 9;
  common.Point at = 10;
  repeated int32 path = 11;
  repeated common.Point marks = 12;
  map<string, int32> stock = 13;
  sint32 drift = 14;
  fixed64 stamp = 15;
}

message Node { Node next = 1; int32 v = 2; }
)";

// Kept as proto2 because its required x is what lets the error tests provoke the "misses required
// fields" messages, both directly and through Unit.at.
const char* kCommon = R"(
syntax = "proto2";
package common;
message Point { required int32 x = 1; optional int32 y = 2; }
)";

// The text form of the same unit as the script's table below.
const char* kUnitText = R"(id: 7 name: "Kaya" gold: -9000000000 token: 18446744073709551615 speed: 1.5 scale: 2
alive: true rank: RANK_GOLD blob: "\000\377" at { x: 3 y: -4 } path: 1 path: 2 path: 3
marks { x: 1 } marks { x: 2 y: 5 } stock { key: "wood" value: 12 } drift: -3 stamp: 42
)";

// Lua integers are signed 64-bit, so token = -1 carries the same bits as 18446744073709551615 in
// the text form. Lua's "\255" is decimal where the text form's "\377" is octal; both are the byte
// 0xFF. The map holds a single entry, so the order of map entries cannot change the bytes.
const char* kUnitTable = R"({id = 7, name = "Kaya", gold = -9000000000, token = -1, speed = 1.5, scale = 2,
  alive = true, rank = 2, blob = "\0\255", at = {x = 3, y = -4}, path = {1, 2, 3},
  marks = {{x = 1}, {x = 2, y = 5}}, stock = {wood = 12}, drift = -3, stamp = 42})";

class Protobuf : public ::testing::Test {
 protected:
  // Both schema files must be on disk before protoc runs, since unit.proto imports common.proto.
  // The result is checked with EXPECT because a fatal gtest assertion cannot be used in a
  // constructor.
  Protobuf() {
    folder_.Write("unit.proto", kProto);
    folder_.Write("common.proto", kCommon);
    EXPECT_EQ(Protoc("--include_imports --descriptor_set_out=" + Tests::Quote(folder_ / "set.pb") + " unit.proto"), 0);
    env_ = Engine::New<Engine::LuaEnv>();
    Engine::luaopen_extlibs(env_->State());
    env_->SetGlobal("set", Engine::Value::FromString(Read("set.pb")));
    Run("pb = require 'pb'");
  }
  // Disposes of the environment in the destructor body, while the application and the log capture,
  // which are members, still exist.
  ~Protobuf() override { env_->Dispose(); }

  // Runs inside the temporary folder, so plain file names and shell redirects in args resolve
  // there. Callers take 0 as success; out, when given, receives the command's output.
  int Protoc(const std::string& args, std::string* out = nullptr) {
    return Tests::RunCommand("cd " + Tests::Quote(folder_.Path()) + " && protoc -I. " + args, out);
  }
  // Opened in binary mode because the files hold serialized messages. A file that cannot be opened
  // gives an empty string.
  std::string Read(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Only the chunk's first result is kept, so chunks that check several things join them into one
  // string. A chunk without results gives a default Value.
  Engine::Value Run(const std::string& chunk) {
    auto r = env_->DoString(chunk, "test");
    return r.empty() ? Engine::Value() : r[0];
  }
  // Copies the text while the temporary Value returned by Run is still alive.
  std::string Text(const std::string& chunk) { return std::string(Run(chunk).AsString()); }

  // Members are destroyed in reverse order, so the log capture, declared first, outlasts the
  // application, the folder and the environment reference.
  Tests::LogCapture log_;
  Engine::Application app_;
  Tests::TempFolder folder_;
  Engine::Ref<Engine::LuaEnv> env_;
};

TEST_F(Protobuf, ATableEncodesToProtocsBytesAndDecodesBackFieldByField) {
  ASSERT_TRUE(Run("return pb.load(set)").Truthy());
  folder_.Write("unit.txt", kUnitText);
  ASSERT_EQ(Protoc("--encode=game.Unit unit.proto < unit.txt > unit.bin"), 0);
  const std::string theirs = Read("unit.bin");
  env_->SetGlobal("theirs", Engine::Value::FromString(theirs));
  // The table literal is spliced into the chunk as source text, so its escapes are read by Lua and
  // not by C++.
  const std::string ours = Text(std::string("return pb.encode('game.Unit', ") + kUnitTable + ")");
  EXPECT_EQ(ours, theirs);

  // protoc reads our bytes as the same unit.
  folder_.Write("ours.bin", ours);
  std::string decoded;
  ASSERT_EQ(Protoc("--decode=game.Unit unit.proto < ours.bin", &decoded), 0);
  EXPECT_NE(decoded.find("token: 18446744073709551615"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("rank: RANK_GOLD"), std::string::npos) << decoded;

  // The leading dot in '.game.Unit' is accepted as the same type name. Values that may be boolean
  // or nil go through tostring, because table.concat refuses them. The float 2 prints as 2.0 while
  // the enum comes back as the integer 2, which the closing math.type calls confirm.
  EXPECT_EQ(Text(R"(
    local u = pb.decode('.game.Unit', theirs)
    return table.concat({u.id, u.name, u.gold, u.token, u.speed, u.scale, tostring(u.alive), u.rank, #u.blob,
      u.blob:byte(2), u.at.x, u.at.y, table.concat(u.path, ','), #u.marks, u.marks[2].y, tostring(u.marks[1].y),
      u.stock.wood, u.drift, u.stamp, math.type(u.gold), math.type(u.rank)}, ' ')
  )"),
            "7 Kaya -9000000000 -1 1.5 2.0 true 2 2 255 3 -4 1,2,3 2 5 nil 12 -3 42 integer integer");
  // Missing fields stay absent; an empty message is an empty table.
  EXPECT_EQ(Text("local u = pb.decode('game.Unit', pb.encode('game.Unit', {name = 'x'})) "
                 "return tostring(u.id) .. tostring(u.at) .. tostring(next(pb.decode('game.Unit', ''))) .. u.name"),
            "nilnilnilx");
}

TEST_F(Protobuf, BadTypesKindsAndBytesAreLuaErrorsThatSayWhat) {
  // A failed load returns false and a reason instead of raising an error, so no pcall is needed
  // here, unlike for encode and decode below.
  EXPECT_EQ(Text("local ok, why = pb.load('not a descriptor set') return tostring(ok) .. ' ' .. why"),
            "false pb.load: not a serialized file-descriptor set");
  // Without its import the file does not build, and the reason names it.
  ASSERT_EQ(Protoc("--descriptor_set_out=" + Tests::Quote(folder_ / "alone.pb") + " unit.proto"), 0);
  env_->SetGlobal("alone", Engine::Value::FromString(Read("alone.pb")));
  const std::string alone = Text("local ok, why = pb.load(alone) return tostring(ok) .. ' ' .. why");
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(alone.rfind("false pb.load: unit.proto", 0), 0u) << alone;
  EXPECT_NE(alone.find("common.proto"), std::string::npos) << alone;
  EXPECT_TRUE(Run("return pb.load('')").Truthy());  // an empty set loads nothing, and is fine
  ASSERT_TRUE(Run("return pb.load(set)").Truthy());
  EXPECT_TRUE(Run("return pb.load(set)").Truthy());  // the same files again are the same types
  // Each row pairs a Lua expression with a fragment its error must contain. 2^31 is 2147483648,
  // one above the int32 maximum, and has no fraction, so it is refused for range and not for type.
  // List positions in messages count from 1 as in Lua, hence path[2] for the second item.
  const struct {
    const char* call;
    const char* says;
  } cases[] = {
      {"pb.encode('game.Nothing', {})", "unknown type 'game.Nothing'"},
      {"pb.decode('game.Nothing', '')", "unknown type 'game.Nothing'"},
      {"pb.encode('game.Unit', {id = 'seven'})", "game.Unit.id: expected an integer, got string"},
      {"pb.encode('game.Unit', {id = 1.5})", "game.Unit.id: expected an integer"},
      {"pb.encode('game.Unit', {id = 2^31})", "out of the field's range"},
      {"pb.encode('game.Unit', {alive = 1})", "game.Unit.alive: expected a boolean"},
      {"pb.encode('game.Unit', {name = '\\xff'})", "UTF-8"},
      {"pb.encode('game.Unit', {at = 3})", "game.Unit.at: expected a table"},
      {"pb.encode('game.Unit', {path = {1, 'x'}})", "game.Unit.path[2]: expected an integer"},
      {"pb.encode('game.Unit', {stock = {wood = 'x'}})", "game.Unit.stock[value]: expected an integer"},
      {"pb.encode('game.Unit', {speed = {}})", "expected a number"},
      {"pb.encode('game.Unit', {nope = 1})", "game.Unit has no field 'nope'"},
      {"pb.encode('game.Unit', {[1] = 1})", "a key of type number"},
      {"pb.encode('game.Unit', {at = {y = 1}})", "misses required fields: at.x"},
      {"pb.encode('common.Point', {x = 1, y = 0.5})", "common.Point.y: expected an integer"},
      {"pb.decode('game.Unit', '\\255\\255\\255')", "the bytes are no game.Unit"},
      {"pb.decode('common.Point', '')", "misses required fields: x"},
      {"pb.encode('game.Unit')", "bad argument #2"},
      {"pb.decode('game.Unit')", "bad argument #2"},
      {"pb.encode(nil, {})", "bad argument #1"},
  };
  for (const auto& c : cases) {
    // The call is wrapped in a function so that pcall catches its error; the text then starts with
    // "false " only if the call failed.
    const std::string said = Text(std::string("local ok, e = pcall(function() return ") + c.call +
                                  " end) return tostring(ok) .. ' ' .. tostring(e)");
    EXPECT_EQ(said.rfind("false ", 0), 0u) << c.call << ": " << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.call << ": " << said;
  }
  // A table that holds itself, and bytes nested deeper than the parser
  // goes, end at the nesting limit and not in a crash.
  EXPECT_NE(Text("local n = {v = 1} n.next = n return select(2, pcall(pb.encode, 'game.Node', n))").find("too deep"),
            std::string::npos);
  // Builds nested nodes by hand: byte 10 is the tag of field 1 with a length-delimited value (1 *
  // 8 + 2), followed by the length as a varint, low seven bits first. A length of 300 becomes 172,
  // 2. Wrapping 50 times must still decode, giving 50 next links, while 300 levels must fail.
  EXPECT_EQ(Text(R"(
    local function varint(n) local s = '' repeat local b = n % 128 n = n // 128
      s = s .. string.char(n > 0 and b + 128 or b) until n == 0 return s end
    local bytes = ''
    for i = 1, 300 do bytes = '\10' .. varint(#bytes) .. bytes end
    local shallow = ''
    for i = 1, 50 do shallow = '\10' .. varint(#shallow) .. shallow end
    local depth, node = 0, pb.decode('game.Node', shallow)
    while node.next do depth, node = depth + 1, node.next end
    return tostring(pcall(pb.decode, 'game.Node', bytes)) .. ' ' .. depth
  )"),
            "false 50");
}

TEST_F(Protobuf, EachEnvironmentHasItsOwnTypes) {
  ASSERT_TRUE(Run("return pb.load(set)").Truthy());
  // The second environment requires the module but never loads the set, so the type known to the
  // first must be unknown here.
  auto other = Engine::New<Engine::LuaEnv>();
  Engine::luaopen_extlibs(other->State());
  const std::string said(
      other->DoString("local pb = require 'pb' return select(2, pcall(pb.encode, 'game.Unit', {}))", "t")[0]
          .AsString());
  EXPECT_NE(said.find("unknown type"), std::string::npos) << said;
  // The fixture disposes only of its own environment, so this one is disposed of by hand.
  other->Dispose();
}

}  // namespace

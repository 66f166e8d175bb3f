#pragma once
// What a described class offers: its name, its place in the hierarchy, and
// its members as Lua-independent thunks. One description, beside the class,
// serves scripts, scene files, copying of templates and calls by name.

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/reflect/value.h"

namespace Engine {

class ClassInfo;
struct Overload;

enum class ClassKind : uint8_t {
  Static,     // only static members
  Counted,    // plain objects held by Ref
  Tracked,    // scene objects and components, held by Handle
  Struct,     // value types copied in and out
  Enum,       // integers with names
  Interface,  // implemented by system classes or by script tables
};

enum class MemberKind : uint8_t { Field, Property, Method, Event, Constructor, Indexer };

// Member flags.
inline constexpr uint32_t kStored = 1;    // read and written by scene files and copied with templates
inline constexpr uint32_t kScripted = 2;  // visible to scripts
inline constexpr uint32_t kReadOnly = 4;  // scripts may read but not write
inline constexpr uint32_t kStatic = 8;

// One call in progress. The binding fills the receiver and the arguments;
// the thunk fills the results (return value first, then out arguments).
struct Frame {
  static constexpr int kMaxResults = 8;

  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame() {
    for (int i = 0; i < resultCount; ++i) Result(i).~Value();
  }

  Object* object = nullptr;     // checked receiver of an instance member of a class
  void* structSelf = nullptr;   // receiver storage of an instance member of a struct
  const Value* args = nullptr;  // arguments, receiver excluded
  int argc = 0;
  const Overload* overload = nullptr;
  int resultCount = 0;

  // Results are built in place: a call pays only for the results it has.
  void Return(Value v) { new (results_ + sizeof(Value) * static_cast<size_t>(resultCount++)) Value(std::move(v)); }
  Value& Result(int i) {
    return *std::launder(reinterpret_cast<Value*>(results_ + sizeof(Value) * static_cast<size_t>(i)));
  }
  // The argument, the overload's default, or nil.
  const Value& Arg(int i) const { return i < argc ? args[i] : DefaultArg(i); }

 private:
  const Value& DefaultArg(int i) const;
  alignas(Value) unsigned char results_[sizeof(Value) * kMaxResults];
};

using Thunk = void (*)(Frame&);

// The fast path of members whose parameters and result are plain numbers:
// a binding that sees only numbers calls this instead of building Values.
// A number argument of the fast path: `d` for a floating-point parameter, `i`
// for an integer one (the caller knows which from Overload::fastIntegers).
struct FastArg {
  double d;
  int64_t i;
};
struct FastResult {
  enum Kind : uint8_t { None, Number, Integer, Boolean } kind = None;
  double d = 0;
  int64_t i = 0;
};
using FastThunk = void (*)(void* self, const FastArg* args, FastResult& out);
using Matcher = int (*)(const Value&);  // 0: cannot take it; larger: better fit

struct Overload {
  Thunk call = nullptr;
  FastThunk fast = nullptr;                        // set when every parameter and the result are numbers
  uint8_t fastArgc = 0;                            // parameters of `fast`
  uint8_t fastIntegers = 0;                        // bit i: parameter i of `fast` is an integer
  FastResult::Kind fastResult = FastResult::None;  // what `fast` gives
  std::vector<Matcher> params;                     // script-visible parameters
  std::vector<const char*> paramNames;             // kind names for messages
  // The described class of each object or value parameter (of its elements,
  // for lists); none for plain kinds. The script reference names them.
  std::vector<const ClassInfo* (*)()> paramClasses;
  std::vector<Value> defaults;  // for the trailing parameters
  int minArgs = 0;
  int maxArgs = 0;
  int outCount = 0;
  bool isStatic = false;
  bool variadic = false;  // takes any number of trailing arguments
};

struct Member {
  std::string name;
  MemberKind kind = MemberKind::Method;
  uint32_t flags = kScripted;
  const ClassInfo* owner = nullptr;
  std::vector<Overload> overloads;                         // methods, constructors
  Thunk get = nullptr;                                     // fields, properties, events, indexers
  void (*fastGet)(void* self, FastResult& out) = nullptr;  // a number field or property, read without Values
  Thunk set = nullptr;
  const char* typeName = "";  // for messages and documentation
  // The described class of an object, record or struct field (or of its
  // elements, for lists); none for plain values. Scene files need it.
  const ClassInfo* (*valueClass)() = nullptr;
  std::string doc;

  bool IsStatic() const { return (flags & kStatic) != 0; }
};

class ClassInfo {
 public:
  std::string name;       // "LuaBehaviour"
  std::string nameSpace;  // "Fenwrit"; empty for the global namespace
  std::string fullName;   // "Fenwrit.LuaBehaviour"
  std::string doc;
  uint32_t id = 0;  // small and dense: bindings index per-class tables by it
  ClassKind kind = ClassKind::Counted;
  const ClassInfo* base = nullptr;
  std::vector<const ClassInfo*> ancestors;  // root first, this class last
  bool exported = true;                     // reachable under Host by name
  bool shared = false;                      // instances (and those of derived classes) are shared, never copied
  // Shared here or by an ancestor: a template's copy refers to the same instance.
  bool IsShared() const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c->shared) return true;
    return false;
  }

  // Counted and tracked classes that scripts or scenes may create.
  Object* (*create)() = nullptr;
  // Structs.
  size_t structSize = 0;
  void (*structFromList)(std::span<const Value> numbers, void* out) = nullptr;
  // Enums.
  std::vector<std::pair<std::string, int64_t>> enumValues;
  // Room for the layers above: the scene keeps its frame-step table here.
  uint32_t stepMask = 0;
  const void* layerData = nullptr;

  std::vector<Member> members;

  size_t Depth() const { return ancestors.size() - 1; }
  bool DerivesFrom(const ClassInfo* other) const {
    return other && other->ancestors.size() <= ancestors.size() && ancestors[other->ancestors.size() - 1] == other;
  }
  // The member of this class or the nearest ancestor that declares the name.
  const Member* Find(std::string_view memberName) const;
  const Member* FindOwn(std::string_view memberName) const;

  // Visits this class's members and every ancestor's, nearest first.
  template <typename F>
  void ForEachMember(F&& f) const {
    for (const ClassInfo* c = this; c; c = c->base)
      for (const Member& m : c->members) f(m);
  }
};

// Thrown by a conversion; the binding adds the class, member and argument number.
class ArgumentMismatch : public ArgumentError {
 public:
  ArgumentMismatch(int argIndex, std::string expectedKind, std::string givenKind)
      : ArgumentError("expected " + expectedKind + ", got " + givenKind),
        index(argIndex),
        expected(std::move(expectedKind)),
        given(std::move(givenKind)) {}
  int index;
  std::string expected;
  std::string given;
};

// Picks the overload that the arguments fit best: the count decides first,
// then the kinds. None when nothing fits.
const Overload* ChooseAmongOverloads(const Member& member, std::span<const Value> args);
inline const Overload* ChooseOverload(const Member& member, std::span<const Value> args) {
  if (member.overloads.size() == 1) {
    const Overload& o = member.overloads.front();
    const int argc = static_cast<int>(args.size());
    return argc >= o.minArgs && argc <= o.maxArgs ? &o : nullptr;
  }
  return ChooseAmongOverloads(member, args);
}

// "Class.Member: argument N: expected X, got Y" and the like.
std::string DescribeCallError(const ClassInfo* cls, const Member& member, const ArgumentMismatch& e);
std::string DescribeNoOverload(const ClassInfo* cls, const Member& member, std::span<const Value> args);

}  // namespace Engine

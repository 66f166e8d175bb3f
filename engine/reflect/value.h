#pragma once
// The small tagged value that crosses between the described classes and any
// script binding. The binding reads script values into `Value`s, a thunk
// converts them to the member's C++ types, and results come back the same way.
// Nothing here knows Lua.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"
#include "engine/reflect/object.h"

namespace Engine {

class ClassInfo;
class Value;
class Enumerator;

// A script function held by the system. Once its environment is disposed it
// tests as not alive, and calls do nothing.
class ScriptFunction : public RefCounted {
 public:
  virtual bool Alive() const = 0;
  // Throws ScriptError with the script's traceback.
  virtual void Call(std::span<const Value> args, std::vector<Value>* results) = 0;
  // A routine that runs the function as a coroutine; each yielded value is a wait.
  virtual Ref<Enumerator> AsRoutine(std::span<const Value> args) = 0;
  // Equal for the same script function of the same environment.
  virtual const void* Identity() const = 0;
  virtual const void* Environment() const = 0;
};

// A script table held by the system (script objects implementing an interface,
// instance tables, argument tables).
class ScriptTable : public RefCounted {
 public:
  virtual bool Alive() const = 0;
  virtual Value Get(std::string_view key) const = 0;
  virtual void Set(std::string_view key, const Value& value) = 0;
  // Keys of any kind: an integer key addresses the sequence part.
  virtual Value GetAt(const Value& key) const = 0;
  virtual void SetAt(const Value& key, const Value& value) = 0;
  // Calls the function under `name` with the table as its first argument when
  // `method`; returns false when there is no such function.
  virtual bool Call(std::string_view name, bool method, std::span<const Value> args, std::vector<Value>* results) = 0;
  virtual const void* Identity() const = 0;
  virtual const void* Environment() const = 0;
};

class Value {
 public:
  enum class Kind : uint8_t { Nil, Bool, Int, Number, String, Object, Struct, Type, Function, Table, List };
  static constexpr size_t kStructBytes = 24;

  Value() = default;
  Value(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  static Value FromBool(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.b_ = b;
    return v;
  }
  static Value FromInt(int64_t i) {
    Value v;
    v.kind_ = Kind::Int;
    v.i_ = i;
    return v;
  }
  static Value FromNumber(double d) {
    Value v;
    v.kind_ = Kind::Number;
    v.d_ = d;
    return v;
  }
  // A view that stays valid for the duration of the call that reads it.
  static Value FromBorrowedString(std::string_view s) {
    Value v;
    v.kind_ = Kind::String;
    v.s_ = {s.data(), s.size()};
    return v;
  }
  static Value FromString(std::string s);
  // `cls` is the object's class as the receiver of members; a dead handle is
  // an Object value without an object.
  static Value FromObject(Object* object, const ClassInfo* cls);
  static Value FromDeadObject(const ClassInfo* cls) {
    Value v;
    v.kind_ = Kind::Object;
    v.o_ = {nullptr, cls};
    return v;
  }
  static Value FromStruct(const ClassInfo* cls, const void* bytes, size_t size);
  static Value FromType(const ClassInfo* cls) {
    Value v;
    v.kind_ = Kind::Type;
    v.t_ = cls;
    return v;
  }
  static Value FromFunction(const Ref<ScriptFunction>& f);
  static Value FromTable(const Ref<ScriptTable>& t);
  static Value FromList(std::vector<Value> items);

  Kind kind() const { return kind_; }
  bool IsNil() const { return kind_ == Kind::Nil; }
  // Script truth: nil and false are false.
  bool Truthy() const { return !(kind_ == Kind::Nil || (kind_ == Kind::Bool && !b_)); }

  bool AsBool() const { return b_; }
  int64_t AsInt() const { return i_; }
  double AsNumber() const { return kind_ == Kind::Int ? static_cast<double>(i_) : d_; }
  std::string_view AsString() const { return {s_.p, s_.n}; }
  Object* AsObject() const { return o_.object; }
  const ClassInfo* ObjectClass() const { return o_.cls; }
  const ClassInfo* StructClass() const { return st_.cls; }
  const void* StructBytes() const { return st_.bytes; }
  void* MutableStructBytes() { return st_.bytes; }
  const ClassInfo* AsType() const { return t_; }
  ScriptFunction* AsFunction() const { return static_cast<ScriptFunction*>(box_.Get()); }
  ScriptTable* AsTable() const { return static_cast<ScriptTable*>(box_.Get()); }
  const std::vector<Value>& AsList() const;

  // "nil", "boolean", "integer", "number", "string", the class name, ...
  std::string KindName() const;

 private:
  struct StrView {
    const char* p;
    size_t n;
  };
  struct ObjRef {
    Object* object;
    const ClassInfo* cls;
  };
  struct StructData {
    const ClassInfo* cls;
    alignas(8) unsigned char bytes[kStructBytes];
  };

  Kind kind_ = Kind::Nil;
  union {
    bool b_;
    int64_t i_;
    double d_;
    StrView s_;
    ObjRef o_;
    StructData st_;
    const ClassInfo* t_ = nullptr;
  };
  Ref<RefCounted> box_;  // owns strings, lists, script references and counted objects
};

}  // namespace Engine

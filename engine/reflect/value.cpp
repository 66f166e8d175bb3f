/*
 * Builds the values that need more than a plain assignment, and reads lists and kind names back.
 * Strings and lists move into a counted box held by box_, functions and tables put their own
 * counted object there, and structs are copied inline into the union. AsList relies on kind_ to
 * know what box_ holds, so a factory must set both together.
 */
#include "engine/reflect/value.h"

#include "engine/reflect/class_info.h"

namespace Engine {
namespace {

struct StringBox final : RefCounted {
  explicit StringBox(std::string s) : text(std::move(s)) {}
  std::string text;
};

struct ListBox final : RefCounted {
  explicit ListBox(std::vector<Value> v) : items(std::move(v)) {}
  std::vector<Value> items;
};

// Gives AsList something to return by reference when the value isn't a list.
const std::vector<Value> kEmptyList;

}  // namespace

Value Value::FromString(std::string s) {
  Value v;
  auto* box = new StringBox(std::move(s));
  v.box_ = Ref<RefCounted>(box);
  v.kind_ = Kind::String;
  // The view points into the box, not into the moved-from argument, so it stays valid while box_
  // holds the box.
  v.s_ = {box->text.data(), box->text.size()};
  return v;
}

Value Value::FromObject(Object* object, const ClassInfo* cls) {
  Value v;
  v.kind_ = Kind::Object;
  v.o_ = {object, cls};
  // A counted object keeps itself alive while a value names it; so does a
  // counted class that is also tracked (assets), which may have no other
  // owner yet when a loader hands it over. Scene objects belong to their scene.
  if (object && (!object->IsTracked() || (cls && cls->kind == ClassKind::Counted))) v.box_ = Ref<RefCounted>(object);
  return v;
}

Value Value::FromStruct(const ClassInfo* cls, const void* bytes, size_t size) {
  Value v;
  v.kind_ = Kind::Struct;
  v.st_.cls = cls;
  // Cleared first because a short struct fills part of the buffer: 12 bytes copied leave the other
  // 12 zero. Input beyond kStructBytes is cut off.
  std::memset(v.st_.bytes, 0, kStructBytes);
  std::memcpy(v.st_.bytes, bytes, size < kStructBytes ? size : kStructBytes);
  return v;
}

Value Value::FromFunction(const Ref<ScriptFunction>& f) {
  Value v;
  // An empty reference becomes nil, so a Function value made here has a target.
  if (!f) return v;
  v.kind_ = Kind::Function;
  v.box_ = Ref<RefCounted>(f.Get());
  return v;
}

Value Value::FromTable(const Ref<ScriptTable>& t) {
  Value v;
  if (!t) return v;
  v.kind_ = Kind::Table;
  v.box_ = Ref<RefCounted>(t.Get());
  return v;
}

Value Value::FromList(std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::List;
  v.box_ = Ref<RefCounted>(new ListBox(std::move(items)));
  return v;
}

const std::vector<Value>& Value::AsList() const {
  if (kind_ != Kind::List) return kEmptyList;
  return static_cast<ListBox*>(box_.Get())->items;
}

std::string Value::KindName() const {
  switch (kind_) {
    case Kind::Nil:
      return "nil";
    case Kind::Bool:
      return "boolean";
    case Kind::Int:
      return "integer";
    case Kind::Number:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Object:
      // A dead handle keeps its class, so the message can still name what was destroyed.
      if (!o_.object) return (o_.cls ? o_.cls->fullName : std::string("object")) + " (destroyed)";
      return o_.cls ? o_.cls->fullName : "object";
    case Kind::Struct:
      return st_.cls ? st_.cls->fullName : "value";
    case Kind::Type:
      return "type";
    case Kind::Function:
      return "function";
    case Kind::Table:
      return "table";
    case Kind::List:
      return "table";
  }
  return "?";
}

}  // namespace Engine

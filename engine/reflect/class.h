/*
 * Turns a C++ class into a ClassInfo that scripts and scene files can use, with the templates
 * doing the work at compile time. TypeOf builds the info on first use: BuildClass describes the
 * base, sets the kind and runs Describe with a Class builder, which appends a Member for a field,
 * property, method or event. Each member holds plain function pointers to thunks. At a call, a
 * thunk reads the arguments from a Frame through Convert, calls the C++ function and returns the
 * result the same way. Numeric functions and fields also get a fast path that skips Value.
 */
#pragma once
// Describing a class once. Each class has
//
//   static void Describe(Engine::Class<Self, DirectBase>& type);
//
// beside it (or a `Describer<T>` specialisation for types that cannot carry a
// member, such as the maths types). The description lists members with their
// names and flags; templates here turn each into a thunk over `Value`s, which
// every binding, the scene reader and template copying share.

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/event.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/delegate.h"
#include "engine/reflect/type_name.h"
#include "engine/reflect/value_types.h"

namespace Engine {

// Declared ahead because Describe functions and the base lookup below name it before the builder
// is defined.
template <typename T, typename Base>
class Class;

// BuildClass goes through this template, so a type that cannot hold a static Describe is described
// by specialising it and nothing else changes.
template <typename T>
struct Describer {
  template <typename C>
  static void Describe(C& type) {
    T::Describe(type);
  }
};

namespace detail {

// Has no body and is only used inside decltype: the compiler deduces B, the direct base, from the
// type of the Describe function.
template <typename T, typename B>
B BaseOfDescribe(void (*)(Class<T, B>&));

// A type without a Describe member has no known base, and `void` stands for that.
template <typename T>
struct DescribedBase {
  using type = void;
};
template <typename T>
requires requires { &T::Describe; }
// T is given explicitly, so a Describe inherited from a parent, which takes Class<Parent, ...>,
// does not match. That stops the compile instead of describing the child as its parent.
struct DescribedBase<T> {
  using type = decltype(BaseOfDescribe<T>(&T::Describe));
};

const ClassInfo* NewClassInfo();
void FinishClassInfo(ClassInfo& info, std::string_view qualified, const ClassInfo* base);

}  // namespace detail

// Declared here because the conversions below need class infos, while its definition needs the
// builder at the end.
template <typename T>
const ClassInfo& TypeOf();

// ---------------------------------------------------------------------------
// Conversions between Values and C++ types.

template <typename T, typename Enable = void>
struct Convert {
  // The condition depends on T, so it fails only when some member really uses an unsupported type,
  // not when this header is read.
  static_assert(sizeof(T) == 0, "this type cannot cross into scripts; describe it or add a Convert");
};

[[noreturn]] void ThrowMismatch(const char* expected, const Value& given);
int64_t NumberToInteger(const Value& v, const char* expected);
// Whether a number has no fraction (and is finite).
bool IsWholeNumber(const Value& v);
// The score of a parameter that takes its argument only with loss: a boolean
// of a value that is none, an integer of a number with a fraction. Overloads
// that take every argument without loss are chosen first.
inline constexpr int kLossyMatch = 1;

namespace detail {
// The enum case is a separate specialisation because std::underlying_type is only valid for enums.
template <typename T, bool = std::is_enum_v<T>>
struct IntegerOf {
  using type = T;
};
template <typename T>
struct IntegerOf<T, true> {
  using type = std::underlying_type_t<T>;
};
}  // namespace detail

// A script integer for a parameter of type T. One outside T's range is an
// error, never a wrapped value; an unsigned type also takes the negative
// numbers of its width by their bits (a mask of all ones written as -1), and
// 64-bit types take every integer as it is.
template <typename T>
T NarrowInteger(int64_t i, int argIndex = 0) {
  using U = typename detail::IntegerOf<T>::type;
  // 64-bit types skip the check, since each int64_t already fits their width.
  if constexpr (sizeof(U) < sizeof(int64_t)) {
    // For uint8_t the range is -128 to 255: -1 passes and becomes 255, while -129 and 256 throw.
    // For int8_t it is the usual -128 to 127.
    constexpr int64_t kMax = static_cast<int64_t>(std::numeric_limits<U>::max());
    constexpr int64_t kMin =
        std::is_signed_v<U> ? static_cast<int64_t>(std::numeric_limits<U>::min()) : -static_cast<int64_t>(kMax / 2) - 1;
    if (i < kMin || i > kMax)
      throw ArgumentMismatch(argIndex, "integer", "integer out of range (" + std::to_string(i) + ")");
  }
  return static_cast<T>(i);
}

// The conversion never throws: a value that is no boolean is judged by Truthy. Match scores it as
// lossy, so an overload that fits better is preferred.
template <>
struct Convert<bool> {
  static constexpr const char* kName = "boolean";
  static int Match(const Value& v) { return v.kind() == Value::Kind::Bool ? 10 : kLossyMatch; }
  static bool From(const Value& v) { return v.Truthy(); }
  static Value To(bool b) { return Value::FromBool(b); }
};

template <typename T>
struct Convert<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static constexpr const char* kName = "integer";
  // A number with a fraction fits only with loss (it is cut towards zero):
  // an overload that takes it whole, such as a float one, wins.
  static int Match(const Value& v) {
    // The scores rank the overloads: an integer gives 10, the number 3.0 gives 9 and 2.5 gives 1.
    // A value that is no number gives 0, which matches the kinds From refuses.
    if (v.kind() == Value::Kind::Int) return 10;
    if (v.kind() == Value::Kind::Number) return IsWholeNumber(v) ? 9 : kLossyMatch;
    return 0;
  }
  // Both paths end in NarrowInteger, so a whole number too large for T is refused just as an
  // integer is.
  static T From(const Value& v) {
    if (v.kind() == Value::Kind::Int) return NarrowInteger<T>(v.AsInt());
    if (v.kind() == Value::Kind::Number) return NarrowInteger<T>(NumberToInteger(v, kName));
    ThrowMismatch(kName, v);
  }
  static Value To(T i) {
    if constexpr (std::is_enum_v<T>)
      return Value::FromInt(static_cast<int64_t>(i));
    else
      return Value::FromInt(static_cast<int64_t>(i));
  }
};

template <typename T>
struct Convert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr const char* kName = "number";
  // An integer scores 8 here but 10 for an integer parameter, so with overloads on int and float
  // the argument 3 rates the int one higher, while 2.5 rates the float one higher (8 against 1).
  static int Match(const Value& v) { return v.kind() == Value::Kind::Number || v.kind() == Value::Kind::Int ? 8 : 0; }
  static T From(const Value& v) {
    if (v.kind() == Value::Kind::Number || v.kind() == Value::Kind::Int) return static_cast<T>(v.AsNumber());
    ThrowMismatch(kName, v);
  }
  static Value To(T d) { return Value::FromNumber(static_cast<double>(d)); }
};

// Nil is taken as an empty string, so the C++ side cannot tell the two apart. Use
// std::optional<std::string> where the difference matters.
template <>
struct Convert<std::string> {
  static constexpr const char* kName = "string";
  static int Match(const Value& v) {
    if (v.kind() == Value::Kind::String) return 10;
    return v.IsNil() ? 6 : 0;
  }
  static std::string From(const Value& v) {
    if (v.kind() == Value::Kind::String) return std::string(v.AsString());
    if (v.IsNil()) return {};
    ThrowMismatch(kName, v);
  }
  static Value To(const std::string& s) { return Value::FromString(s); }
};

template <>
struct Convert<std::string_view> {
  static constexpr const char* kName = "string";
  static int Match(const Value& v) { return Convert<std::string>::Match(v); }
  // The result owns no text: it is valid only as long as the text behind the Value. A function
  // that keeps the string must copy it.
  static std::string_view From(const Value& v) {
    if (v.kind() == Value::Kind::String) return v.AsString();
    if (v.IsNil()) return {};
    ThrowMismatch(kName, v);
  }
  static Value To(std::string_view s) { return Value::FromString(std::string(s)); }
};

// Byte arrays are script strings.
template <>
struct Convert<std::vector<uint8_t>> {
  static constexpr const char* kName = "string";
  static int Match(const Value& v) { return Convert<std::string>::Match(v); }
  static std::vector<uint8_t> From(const Value& v) {
    // Nil gives an empty vector, as it gives an empty string. The bytes are copied, so the vector
    // may outlive the Value.
    std::string_view s = Convert<std::string_view>::From(v);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  static Value To(const std::vector<uint8_t>& b) { return Value::FromString(std::string(b.begin(), b.end())); }
};

template <>
struct Convert<Value> {
  static constexpr const char* kName = "any";
  // Takes whatever is given, but scores below the exact conversions, so a typed overload that fits
  // is rated higher. It stays above kLossyMatch, since nothing is lost.
  static int Match(const Value&) { return 2; }
  static Value From(const Value& v) { return v; }
  static Value To(const Value& v) { return v; }
};

// The rest of a call's arguments, as given: the last parameter of a
// variadic function.
struct VarArgs {
  // Has no Convert of its own: ReadParam collects the values and ParamInfo marks the overload as
  // variadic.
  std::vector<Value> values;
};

template <>
struct Convert<Ref<ScriptFunction>> {
  static constexpr const char* kName = "function";
  // Nil is accepted and arrives as a null Ref, so a function that takes one must be ready for
  // null.
  static int Match(const Value& v) {
    if (v.kind() == Value::Kind::Function) return 10;
    return v.IsNil() ? 5 : 0;
  }
  static Ref<ScriptFunction> From(const Value& v) {
    if (v.kind() == Value::Kind::Function) return Ref<ScriptFunction>(v.AsFunction());
    if (v.IsNil()) return nullptr;
    ThrowMismatch(kName, v);
  }
  static Value To(const Ref<ScriptFunction>& f) { return f ? Value::FromFunction(f) : Value(); }
};

// Follows the same rules as the function conversion: nil and a null Ref stand for each other, and
// other kinds throw.
template <>
struct Convert<Ref<ScriptTable>> {
  static constexpr const char* kName = "table";
  static int Match(const Value& v) {
    if (v.kind() == Value::Kind::Table) return 10;
    return v.IsNil() ? 5 : 0;
  }
  static Ref<ScriptTable> From(const Value& v) {
    if (v.kind() == Value::Kind::Table) return Ref<ScriptTable>(v.AsTable());
    if (v.IsNil()) return nullptr;
    ThrowMismatch(kName, v);
  }
  static Value To(const Ref<ScriptTable>& t) { return t ? Value::FromTable(t) : Value(); }
};

template <typename Sig>
struct Convert<Delegate<Sig>> {
  static constexpr const char* kName = "function";
  static int Match(const Value& v) { return Convert<Ref<ScriptFunction>>::Match(v); }
  // Nil becomes an empty delegate, and calling that does nothing or returns a default result.
  static Delegate<Sig> From(const Value& v) {
    Ref<ScriptFunction> f = Convert<Ref<ScriptFunction>>::From(v);
    return f ? Delegate<Sig>(std::move(f)) : Delegate<Sig>();
  }
  // Only a delegate made from a script function can go back to scripts; one that holds a native
  // function reads as nil.
  static Value To(const Delegate<Sig>& d) { return d.IsScript() ? Value::FromFunction(d.Script()) : Value(); }
};

template <>
struct Convert<const ClassInfo*> {
  static constexpr const char* kName = "type";
  // Nil is accepted and arrives as a null class pointer.
  static int Match(const Value& v) {
    if (v.kind() == Value::Kind::Type) return 10;
    return v.IsNil() ? 4 : 0;
  }
  static const ClassInfo* From(const Value& v) {
    if (v.kind() == Value::Kind::Type) return v.AsType();
    if (v.IsNil()) return nullptr;
    ThrowMismatch(kName, v);
  }
  static Value To(const ClassInfo* c) { return c ? Value::FromType(c) : Value(); }
};

namespace detail {

// The depth makes the closest class win: if an object fits overloads on a class of depth 1 and one
// of depth 3, they score 21 and 23. Nil fits each object parameter with the same low score.
template <typename T>
int MatchObject(const Value& v) {
  if (v.kind() == Value::Kind::Object && v.ObjectClass() && v.ObjectClass()->DerivesFrom(&TypeOf<T>()))
    return 20 + static_cast<int>(TypeOf<T>().Depth());
  return v.IsNil() ? 4 : 0;
}

// The static_cast is sound only because DerivesFrom was checked just before. Nil gives null, so
// functions that take object pointers must expect it.
template <typename T>
T* ObjectFrom(const Value& v) {
  if (v.IsNil()) return nullptr;
  if (v.kind() == Value::Kind::Object && v.ObjectClass() && v.ObjectClass()->DerivesFrom(&TypeOf<T>()))
    return static_cast<T*>(v.AsObject());
  ThrowMismatch(TypeOf<T>().fullName.c_str(), v);
}

template <typename T>
Value ObjectTo(T* p) {
  if (!p) return Value();
  // Prefers the class recorded on the object, so a derived object returned through a base pointer
  // still shows its own members to scripts. T is used only when none was recorded.
  const ClassInfo* cls = p->Type() ? p->Type() : &TypeOf<T>();
  // A destroyed object crosses as a dead value that still knows its class, without the pointer.
  if (p->IsDestroyed()) return Value::FromDeadObject(cls);
  return Value::FromObject(p, cls);
}

}  // namespace detail

template <typename T>
struct Convert<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static constexpr const char* kName = "object";
  static int Match(const Value& v) { return detail::MatchObject<std::remove_const_t<T>>(v); }
  static T* From(const Value& v) { return detail::ObjectFrom<std::remove_const_t<T>>(v); }
  // Scripts have no const, so it is stripped here: a script can call non-const methods on an
  // object returned as const.
  static Value To(T* p) { return detail::ObjectTo<std::remove_const_t<T>>(const_cast<std::remove_const_t<T>*>(p)); }
};

template <typename T>
struct Convert<Handle<T>> {
  static constexpr const char* kName = "object";
  static int Match(const Value& v) { return detail::MatchObject<T>(v); }
  static Handle<T> From(const Value& v) { return Handle<T>(detail::ObjectFrom<T>(v)); }
  // Goes through the same path as a raw pointer, so an empty handle gives nil.
  static Value To(const Handle<T>& h) { return detail::ObjectTo<T>(h.Get()); }
};

template <typename T>
struct Convert<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static constexpr const char* kName = "object";
  static int Match(const Value& v) { return detail::MatchObject<T>(v); }
  // The Ref made here shares ownership, so a function may keep it after the call.
  static Ref<T> From(const Value& v) { return Ref<T>(detail::ObjectFrom<T>(v)); }
  static Value To(const Ref<T>& r) { return detail::ObjectTo<T>(r.Get()); }
};

template <typename T>
struct Convert<T, std::enable_if_t<IsValueType<T>::value>> {
  static constexpr const char* kName = "value";
  // Values of this kind are stored as raw bytes inside the Value and copied with memcpy, which is
  // only valid for trivially copyable types that fit.
  static_assert(sizeof(T) <= Value::kStructBytes && std::is_trivially_copyable_v<T>);
  static int Match(const Value& v) {
    // The class must be the very same one; there is no matching by base, since the bytes are read
    // back as exactly T.
    if (v.kind() == Value::Kind::Struct && v.StructClass() == &TypeOf<T>()) return 20;
    return v.kind() == Value::Kind::List ? 5 : 0;
  }
  static T From(const Value& v) {
    T out{};
    if (v.kind() == Value::Kind::Struct && v.StructClass() == &TypeOf<T>()) {
      std::memcpy(&out, v.StructBytes(), sizeof(T));
      return out;
    }
    // Lets scripts write a list where a value type is expected. A type that has no structFromList
    // refuses lists.
    if (v.kind() == Value::Kind::List && TypeOf<T>().structFromList) {
      TypeOf<T>().structFromList(v.AsList(), &out);
      return out;
    }
    ThrowMismatch(TypeOf<T>().fullName.c_str(), v);
  }
  static Value To(const T& s) { return Value::FromStruct(&TypeOf<T>(), &s, sizeof(T)); }
};

// Byte vectors are left out because they cross as strings above.
template <typename T>
struct Convert<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  static constexpr const char* kName = "table";
  static int Match(const Value& v) {
    if (v.kind() == Value::Kind::List) return 10;
    if (v.kind() == Value::Kind::Table) return 8;
    return v.IsNil() ? 3 : 0;
  }
  static std::vector<T> From(const Value& v) {
    std::vector<T> out;
    if (v.IsNil()) return out;
    // `items` points either into the given Value or at `seq`, so `seq` has to live until the loop
    // below is done.
    std::vector<Value> seq;
    const std::vector<Value>* items = nullptr;
    if (v.kind() == Value::Kind::List) {
      items = &v.AsList();
    } else if (v.kind() == Value::Kind::Table) {
      seq = SequenceOf(v);
      items = &seq;
    } else {
      ThrowMismatch(kName, v);
    }
    out.reserve(items->size());
    // One item that does not convert throws, so the caller gets the whole vector or nothing.
    for (const Value& item : *items) out.push_back(Convert<T>::From(item));
    return out;
  }
  static Value To(const std::vector<T>& items) {
    std::vector<Value> out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(Convert<T>::To(item));
    return Value::FromList(std::move(out));
  }
  static std::vector<Value> SequenceOf(const Value& v);
};

std::vector<Value> TableSequence(ScriptTable* table);

// Written outside the class so that TableSequence is declared by the time the body names it.
template <typename T>
std::vector<Value> Convert<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>>::SequenceOf(const Value& v) {
  return TableSequence(v.AsTable());
}

template <typename T>
struct Convert<std::optional<T>> {
  static constexpr const char* kName = Convert<T>::kName;
  // Nil is a full match here, unlike for the plain type. So std::optional<std::string> keeps nil
  // as "no value", where std::string would turn it into empty text.
  static int Match(const Value& v) { return v.IsNil() ? 10 : Convert<T>::Match(v); }
  static std::optional<T> From(const Value& v) {
    if (v.IsNil()) return std::nullopt;
    return Convert<T>::From(v);
  }
  static Value To(const std::optional<T>& o) { return o ? Convert<T>::To(*o) : Value(); }
};

// Defined here and not beside the class because it needs Convert. A native function is preferred;
// a script one is called only while it is alive. With neither, the call does nothing and gives a
// default R.
template <typename R, typename... Args>
R Delegate<R(Args...)>::operator()(Args... args) const {
  if (native_) return native_(std::forward<Args>(args)...);
  if (script_ && script_->Alive()) {
    const std::array<Value, sizeof...(Args)> values{Convert<std::decay_t<Args>>::To(args)...};
    if constexpr (std::is_void_v<R>) {
      script_->Call(values, nullptr);
      return;
    } else {
      std::vector<Value> results;
      script_->Call(values, &results);
      // A script that returns nothing gives a default R, and results after the first are ignored.
      // A result of the wrong kind throws from Convert.
      if (results.empty()) return R{};
      return Convert<std::decay_t<R>>::From(results[0]);
    }
  }
  if constexpr (!std::is_void_v<R>) return R{};
}

// The described class behind a field type, for readers of stored data.
template <typename T, typename Enable = void>
struct ValueClassOf {
  // Null means that the type has no described class behind it, as for numbers and strings. The
  // others hold a function and not the ClassInfo itself, so describing a member does not describe
  // its class at once. Two classes can then have fields of each other without TypeOf being entered
  // again while it still builds.
  static constexpr const ClassInfo* (*kGet)() = nullptr;
};
template <typename T>
struct ValueClassOf<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static const ClassInfo* Get() { return &TypeOf<std::remove_const_t<T>>(); }
  static constexpr const ClassInfo* (*kGet)() = &Get;
};
template <typename T>
struct ValueClassOf<Handle<T>> : ValueClassOf<T*> {};
template <typename T>
struct ValueClassOf<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> : ValueClassOf<T*> {};
template <typename T>
struct ValueClassOf<T, std::enable_if_t<IsValueType<T>::value>> {
  static const ClassInfo* Get() { return &TypeOf<T>(); }
  static constexpr const ClassInfo* (*kGet)() = &Get;
};
// A vector reports the class of its items, so a reader knows what to make for each entry.
template <typename T>
struct ValueClassOf<std::vector<T>> : ValueClassOf<T> {};

// ---------------------------------------------------------------------------
// Function traits and thunks.

namespace detail {

// `int&` is an out parameter, `const int&` and `int` are inputs. Out parameters take no script
// argument and come back as extra results.
template <typename P>
inline constexpr bool kIsOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

// The type a thunk keeps for a parameter during the call: `const std::string&` is held as a
// std::string, `int&` as an int that the function can write to.
template <typename P>
using Stored = std::conditional_t<kIsOut<P>, std::remove_reference_t<P>, std::remove_cvref_t<P>>;

template <typename F>
struct FnTraits;

// A free function has Self `void` and kMember false; the thunks use kMember to decide whether a
// receiver is needed.
template <typename R, typename... P>
struct FnTraits<R (*)(P...)> {
  using Result = R;
  using Self = void;
  using Params = std::tuple<P...>;
  static constexpr bool kMember = false;
};
template <typename R, typename... P>
struct FnTraits<R (*)(P...) noexcept> : FnTraits<R (*)(P...)> {};
// The const and noexcept forms below inherit from this one, because a thunk calls them in the same
// way.
template <typename R, typename C, typename... P>
struct FnTraits<R (C::*)(P...)> {
  using Result = R;
  using Self = C;
  using Params = std::tuple<P...>;
  static constexpr bool kMember = true;
};
template <typename R, typename C, typename... P>
struct FnTraits<R (C::*)(P...) const> : FnTraits<R (C::*)(P...)> {};
template <typename R, typename C, typename... P>
struct FnTraits<R (C::*)(P...) noexcept> : FnTraits<R (C::*)(P...)> {};
template <typename R, typename C, typename... P>
struct FnTraits<R (C::*)(P...) const noexcept> : FnTraits<R (C::*)(P...)> {};

// Objects travel as Object*, so the cast can adjust the address for the class; structs travel as a
// bare pointer. Nothing is checked here: the caller must have put a receiver of the right class in
// the frame.
template <typename C>
C* Receiver(Frame& f) {
  if constexpr (std::is_base_of_v<Object, C>)
    return static_cast<C*>(f.object);
  else
    return static_cast<C*>(f.structSelf);
}

// Script argument position of each parameter, or -1 for an out parameter.
template <typename Tuple, size_t Skip>
struct ArgMap;
// For f(int a, int& out, float b) with Skip 0 the map is {0, -1, 1}: b is the third parameter but
// the script's second argument. With Skip 1 the first parameter gets -1 too, as it is the
// receiver.
template <typename... P, size_t Skip>
struct ArgMap<std::tuple<P...>, Skip> {
  static constexpr std::array<int, sizeof...(P)> Make() {
    std::array<int, sizeof...(P)> map{};
    // The extra `false` keeps the array from having zero length when there are no parameters.
    constexpr bool out[] = {kIsOut<P>..., false};
    int next = 0;
    for (size_t i = 0; i < sizeof...(P); ++i) map[i] = (i < Skip || out[i]) ? -1 : next++;
    return map;
  }
  static constexpr auto kMap = Make();
  static constexpr int kInputs = [] {
    int n = 0;
    for (int m : kMap)
      if (m >= 0) ++n;
    return n;
  }();
};

// Handles three cases: a VarArgs takes the arguments from its position to the end, an out
// parameter starts as a default value, and an input is converted from its argument.
template <typename P, int Index>
Stored<P> ReadParam(Frame& f) {
  if constexpr (std::is_same_v<Stored<P>, VarArgs>) {
    VarArgs rest;
    for (int i = Index; i < f.argc; ++i) rest.values.push_back(f.args[i]);
    return rest;
  } else if constexpr (Index < 0) {
    return Stored<P>{};
  } else {
    try {
      return Convert<Stored<P>>::From(f.Arg(Index));
    } catch (ArgumentMismatch& e) {
      // Convert does not know which argument it was given, so the position is filled in here,
      // counted from 1 for the error message.
      e.index = Index + 1;
      throw;
    }
  }
}

template <typename P>
void ReturnOut(Frame& f, Stored<P>& v) {
  if constexpr (kIsOut<P>) f.Return(Convert<std::remove_cvref_t<P>>::To(v));
}

template <typename T>
decltype(auto) Pass(T& v) {
  return v;
}

// Skip = 1 for extension methods, whose first parameter is the receiver.
template <auto F, size_t Skip>
struct CallThunk {
  using Tr = FnTraits<decltype(F)>;
  using Params = typename Tr::Params;
  using Map = ArgMap<Params, Skip>;

  static void Call(Frame& f) { Invoke(f, std::make_index_sequence<std::tuple_size_v<Params>>{}); }

  template <size_t... I>
  static void Invoke(Frame& f, std::index_sequence<I...>) {
    // The converted arguments live in this tuple until the end, because references passed to the
    // function point into it and the out values are read from it afterwards.
    auto args = ReadAll(f, std::index_sequence<I...>{});
    using R = typename Tr::Result;
    if constexpr (std::is_void_v<R>) {
      Do(f, args, std::index_sequence<I...>{});
    } else {
      // The function's own result is returned first and the out values after it, in parameter
      // order: `bool Find(int key, int& value)` gives a script two results, the boolean and then
      // the value.
      f.Return(Convert<std::remove_cvref_t<R>>::To(Do(f, args, std::index_sequence<I...>{})));
    }
    (ReturnOut<std::tuple_element_t<I, Params>>(f, std::get<I>(args)), ...);
  }

  template <size_t... I>
  static auto ReadAll(Frame& f, std::index_sequence<I...>) {
    if constexpr (Skip == 1) {
      using First = std::tuple_element_t<0, Params>;
      using Recv = std::remove_cvref_t<std::remove_pointer_t<First>>;
      Recv* self = Receiver<Recv>(f);
      // The braces matter: they guarantee conversion from left to right, so with two bad arguments
      // the first is the one reported.
      return std::tuple<Stored<std::tuple_element_t<I, Params>>...>{
          PickFirst<I, std::tuple_element_t<I, Params>>(f, self)...};
    } else {
      return std::tuple<Stored<std::tuple_element_t<I, Params>>...>{
          ReadParam<std::tuple_element_t<I, Params>, Map::kMap[I]>(f)...};
    }
  }

  template <size_t I, typename P, typename Recv>
  static Stored<P> PickFirst(Frame& f, Recv* self) {
    if constexpr (I == 0) {
      // The receiver comes from the frame and not from the arguments, so it can only be handed on
      // as a pointer.
      static_assert(std::is_pointer_v<P>, "an extension method takes its receiver by pointer");
      return self;
    } else {
      return ReadParam<P, Map::kMap[I]>(f);
    }
  }

  // decltype(auto) keeps a returned reference a reference, so the result is not copied before
  // Convert sees it.
  template <typename Tuple, size_t... I>
  static decltype(auto) Do(Frame& f, Tuple& args, std::index_sequence<I...>) {
    if constexpr (Tr::kMember) {
      return (Receiver<typename Tr::Self>(f)->*F)(std::get<I>(args)...);
    } else {
      return F(std::get<I>(args)...);
    }
  }
};

template <typename Tuple, size_t Skip>
struct ParamInfo;
template <typename... P, size_t Skip>
struct ParamInfo<std::tuple<P...>, Skip> {
  // To begin with, each input is required, so both limits equal the parameter count;
  // MemberBuilder::Defaults lowers the minimum later. A variadic overload may take up to 255
  // arguments.
  static void Fill(Overload& o) {
    FillAll(o, std::index_sequence_for<P...>{});
    o.minArgs = static_cast<int>(o.params.size());
    o.maxArgs = o.variadic ? 255 : o.minArgs;
  }
  template <size_t... I>
  static void FillAll(Overload& o, std::index_sequence<I...>) {
    (Add<I, std::tuple_element_t<I, std::tuple<P...>>>(o), ...);
  }
  template <size_t I, typename Q>
  static void Add(Overload& o) {
    // The order of the cases counts: the receiver is skipped first, then out parameters are
    // counted, and only real inputs reach the three lists below, which run in parallel by input
    // position.
    if constexpr (I < Skip) {
      return;
    } else if constexpr (kIsOut<Q>) {
      ++o.outCount;
    } else if constexpr (std::is_same_v<Stored<Q>, VarArgs>) {
      o.variadic = true;
    } else {
      o.params.push_back(&Convert<Stored<Q>>::Match);
      o.paramNames.push_back(Convert<Stored<Q>>::kName);
      o.paramClasses.push_back(ValueClassOf<Stored<Q>>::kGet);
    }
  }
};

// bool is left out because FastWrite has only integers and numbers to offer, and a script would
// get 1 instead of true.
template <typename T>
inline constexpr bool kFastNumber = (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>;

// The range check of the slow path applies here too. The argument number is passed along because
// no ReadParam is there to fill it in.
template <typename T>
T FastRead(const FastArg& a, [[maybe_unused]] int argIndex) {
  if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(a.d);
  else
    return NarrowInteger<T>(a.i, argIndex);
}

template <typename R>
void FastWrite(FastResult& out, R r) {
  if constexpr (std::is_floating_point_v<R>) {
    out.kind = FastResult::Number;
    out.d = static_cast<double>(r);
  } else {
    out.kind = FastResult::Integer;
    out.i = static_cast<int64_t>(r);
  }
}

template <auto F, typename Tuple>
struct FastThunkOf;
template <auto F, typename... P>
struct FastThunkOf<F, std::tuple<P...>> {
  using Tr = FnTraits<decltype(F)>;
  using R = std::remove_cvref_t<typename Tr::Result>;
  // Eight is the limit because IntegerMask has one bit for each parameter in a uint8_t. Reference
  // parameters are ruled out, so out values never take this path. A function that does not qualify
  // still has its ordinary thunk.
  static constexpr bool kEligible = sizeof...(P) <= 8 && (kFastNumber<std::remove_cvref_t<P>> && ...) &&
                                    (std::is_void_v<R> || kFastNumber<R>)&&(!std::is_reference_v<P> && ...);
  static constexpr FastResult::Kind kResult = std::is_void_v<R>             ? FastResult::None
                                              : std::is_floating_point_v<R> ? FastResult::Number
                                                                            : FastResult::Integer;
  // Bit i is set when parameter i is an integer or an enum: for (int, float, int) the mask is 1 +
  // 4 = 5. The caller can tell from it which field of each FastArg to fill.
  static constexpr uint8_t IntegerMask() {
    uint8_t mask = 0;
    uint8_t bit = 1;
    ((mask |= std::is_floating_point_v<std::remove_cvref_t<P>> ? 0 : bit, bit = static_cast<uint8_t>(bit << 1)), ...);
    return mask;
  }
  static void Call(void* self, const FastArg* args, FastResult& out) {
    Invoke(self, args, out, std::index_sequence_for<P...>{});
  }
  template <size_t... I>
  static void Invoke([[maybe_unused]] void* self, [[maybe_unused]] const FastArg* args, FastResult& out,
                     std::index_sequence<I...>) {
    auto run = [&]() -> decltype(auto) {
      if constexpr (Tr::kMember) {
        using C = typename Tr::Self;
        // `self` must have been an Object* before it became void*. Casting back through Object*
        // lets the compiler adjust the address when C has Object at another offset.
        C* c;
        if constexpr (std::is_base_of_v<Object, C>)
          c = static_cast<C*>(static_cast<Object*>(self));
        else
          c = static_cast<C*>(self);
        return (c->*F)(FastRead<std::remove_cvref_t<P>>(args[I], static_cast<int>(I) + 1)...);
      } else {
        return F(FastRead<std::remove_cvref_t<P>>(args[I], static_cast<int>(I) + 1)...);
      }
    };
    if constexpr (std::is_void_v<R>) {
      run();
      out.kind = FastResult::None;
    } else {
      FastWrite(out, run());
    }
  }
};

// Fills the overload with the ordinary thunk, the fast one where it applies, and the parameter
// lists. Extensions get no fast thunk, since their first parameter is a receiver and not an
// argument.
template <auto F, size_t Skip>
Overload MakeOverload(bool isStatic) {
  Overload o;
  o.call = &CallThunk<F, Skip>::Call;
  using Fast = FastThunkOf<F, typename FnTraits<decltype(F)>::Params>;
  if constexpr (Skip == 0 && Fast::kEligible) {
    o.fast = &Fast::Call;
    o.fastArgc = static_cast<uint8_t>(std::tuple_size_v<typename FnTraits<decltype(F)>::Params>);
    o.fastIntegers = Fast::IntegerMask();
    o.fastResult = Fast::kResult;
  }
  o.isStatic = isStatic;
  ParamInfo<typename FnTraits<decltype(F)>::Params, Skip>::Fill(o);
  return o;
}

template <typename T>
struct MemberPtrTraits;
template <typename C, typename M>
struct MemberPtrTraits<M C::*> {
  using Self = C;
  using Type = M;
};

template <auto M>
struct FieldThunk {
  using Tr = MemberPtrTraits<decltype(M)>;
  using C = typename Tr::Self;
  using T = typename Tr::Type;
  static void Get(Frame& f) { f.Return(Convert<T>::To(Receiver<C>(f)->*M)); }
  // Only instantiated for number and enum fields, and called without a Frame. As with fast calls,
  // `self` must be an Object* for object classes.
  static void FastGet(void* self, FastResult& out) {
    C* c;
    if constexpr (std::is_base_of_v<Object, C>)
      c = static_cast<C*>(static_cast<Object*>(self));
    else
      c = static_cast<C*>(self);
    FastWrite(out, c->*M);
  }
  // The value is converted before it is stored, so after a mismatch the field keeps its old value.
  // The error always names argument 1, the only one a setter has.
  static void Set(Frame& f) {
    try {
      Receiver<C>(f)->*M = Convert<T>::From(f.Arg(0));
    } catch (ArgumentMismatch& e) {
      e.index = 1;
      throw;
    }
  }
};

template <auto G>
struct GetterThunk {
  using Tr = FnTraits<decltype(G)>;
  // A getter that returns a reference is fine: its value is converted right away and the reference
  // is not kept.
  static void Get(Frame& f) {
    if constexpr (Tr::kMember)
      f.Return(Convert<std::remove_cvref_t<typename Tr::Result>>::To((Receiver<typename Tr::Self>(f)->*G)()));
    else
      f.Return(Convert<std::remove_cvref_t<typename Tr::Result>>::To(G()));
  }
};

template <auto S>
struct SetterThunk {
  using Tr = FnTraits<decltype(S)>;
  using P = std::remove_cvref_t<std::tuple_element_t<0, typename Tr::Params>>;
  // The type to convert to is the setter's first parameter without const and reference, so `const
  // std::string&` is read as a std::string.
  static void Set(Frame& f) {
    try {
      if constexpr (Tr::kMember)
        (Receiver<typename Tr::Self>(f)->*S)(Convert<P>::From(f.Arg(0)));
      else
        S(Convert<P>::From(f.Arg(0)));
    } catch (ArgumentMismatch& e) {
      e.index = 1;
      throw;
    }
  }
};

template <typename T, typename... A>
struct CtorThunk {
  // Turns a constructor into an ordinary static function, so that MakeOverload can treat it like
  // the others.
  static T* Make(Stored<A>... a) {
    T* p = new T(std::move(a)...);
    // The class is recorded after construction and before the object reaches a script, so its
    // Value carries the right class.
    p->SetType(&TypeOf<T>());
    return p;
  }
};

}  // namespace detail

// Picks one of a set of overloaded functions: `Pick<void(bool)>(&Watcher::OnValueChanged)`.
template <typename Sig, typename C>
constexpr auto Pick(Sig C::*member) {
  return member;
}
template <typename Sig>
constexpr auto Pick(Sig* function) {
  return function;
}

// Hands a member's last-added overload its defaults and documentation.
class MemberBuilder {
 public:
  explicit MemberBuilder(Member& m) : m_(&m) {}
  // Values for the trailing parameters, in order; scripts may leave them out.
  template <typename... V>
  MemberBuilder& Defaults(V&&... values) {
    // Only the last overload is touched. After a Method with several functions, defaults go to the
    // last one listed.
    Overload& o = m_->overloads.back();
    (o.defaults.push_back(Convert<std::decay_t<V>>::To(std::forward<V>(values))), ...);
    // With three parameters and one default the minimum becomes 2, so a script may leave out the
    // last argument.
    o.minArgs = static_cast<int>(o.params.size()) - static_cast<int>(o.defaults.size());
    return *this;
  }
  MemberBuilder& Doc(std::string text) {
    m_->doc = std::move(text);
    return *this;
  }

 private:
  // Points into the class's vector of members, and adding another member may move them. Chain the
  // calls straight onto Field or Method and do not keep the builder.
  Member* m_;
};

// The builder handed to Describe.
template <typename T, typename Base>
class Class {
 public:
  // With a target, the members are collected in that vector instead of the class's own list, while
  // they still name this class as their owner.
  explicit Class(ClassInfo& info, std::vector<Member>* target = nullptr)
      : info_(info), members_(target ? *target : info.members) {}

  // A stored field: read and written by scene files and scripts.
  template <auto M>
  MemberBuilder Field(std::string_view name, uint32_t flags = kStored | kScripted) {
    Member& m = Add(name, MemberKind::Field, flags);
    m.get = &detail::FieldThunk<M>::Get;
    // A read-only field has no setter at all, so readers must check `set` before calling it.
    if (!(flags & kReadOnly)) m.set = &detail::FieldThunk<M>::Set;
    using FieldType = typename detail::MemberPtrTraits<decltype(M)>::Type;
    if constexpr (detail::kFastNumber<FieldType>) m.fastGet = &detail::FieldThunk<M>::FastGet;
    m.typeName = Convert<FieldType>::kName;
    m.valueClass = ValueClassOf<FieldType>::kGet;
    return MemberBuilder(m);
  }

  // A property of a getter and an optional setter (member functions or free functions).
  template <auto Get, auto Set = nullptr>
  MemberBuilder Property(std::string_view name, uint32_t flags = kScripted) {
    Member& m = Add(name, MemberKind::Property, flags);
    m.get = &detail::GetterThunk<Get>::Get;
    // nullptr is the default for Set and means that the property can only be read.
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) m.set = &detail::SetterThunk<Set>::Set;
    // A free function as getter has no receiver, so the property belongs to the class itself.
    if (!detail::FnTraits<decltype(Get)>::kMember) m.flags |= kStatic;
    using PropType = std::remove_cvref_t<typename detail::FnTraits<decltype(Get)>::Result>;
    m.typeName = Convert<PropType>::kName;
    m.valueClass = ValueClassOf<PropType>::kGet;
    return MemberBuilder(m);
  }

  // A method; several functions give overloads chosen by the arguments.
  // A name given again joins the overloads it has.
  template <auto... Fs>
  MemberBuilder Method(std::string_view name, uint32_t flags = kScripted) {
    Member& m = JoinMethod(name, flags);
    // Remembers how many overloads were there before, so that CheckJoined looks only at the new
    // ones.
    const size_t first = m.overloads.size();
    (m.overloads.push_back(detail::MakeOverload<Fs, 0>(!detail::FnTraits<decltype(Fs)>::kMember)), ...);
    CheckJoined(m, first);
    return MemberBuilder(m);
  }

  // A free function whose first parameter is the receiver, called as a method.
  template <auto... Fs>
  MemberBuilder Extension(std::string_view name, uint32_t flags = kScripted) {
    Member& m = JoinMethod(name, flags);
    const size_t first = m.overloads.size();
    (m.overloads.push_back(detail::MakeOverload<Fs, 1>(false)), ...);
    CheckJoined(m, first);
    return MemberBuilder(m);
  }

  // A multicast event member: scripts call Add and Remove on it.
  template <auto E>
  MemberBuilder Event(std::string_view name, uint32_t flags = kScripted);

  // A script constructor: calling the class table makes an instance.
  template <typename... A>
  MemberBuilder Constructor() {
    // Constructor and Factory share the name "__new", so calls to either add up to one overload
    // set.
    Member& m = FindOrAdd("__new", MemberKind::Constructor);
    m.flags |= kStatic;
    m.overloads.push_back(detail::MakeOverload<&detail::CtorThunk<T, A...>::Make, 0>(true));
    return MemberBuilder(m);
  }

  // A script constructor made of static functions that return the new object.
  template <auto... Fs>
  MemberBuilder Factory() {
    Member& m = FindOrAdd("__new", MemberKind::Constructor);
    m.flags |= kStatic;
    (m.overloads.push_back(detail::MakeOverload<Fs, 0>(true)), ...);
    return MemberBuilder(m);
  }

  // obj[key] and obj[key] = value for keys that are not member names.
  template <auto Get, auto Set = nullptr>
  void Indexer() {
    // One member holds both directions: overload 0 reads, and overload 1, if present, writes.
    Member& m = Add("__index", MemberKind::Indexer, kScripted);
    m.overloads.push_back(detail::MakeOverload<Get, 0>(false));
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>)
      m.overloads.push_back(detail::MakeOverload<Set, 0>(false));
  }

  // An enumeration's named value.
  void Enum(std::string_view name, T value) {
    info_.enumValues.emplace_back(std::string(name), static_cast<int64_t>(value));
  }

  // Overrides the name taken from C++ ("Main.FuncBool" for a nested type).
  void Name(std::string_view nameSpace, std::string_view name) {
    info_.nameSpace = std::string(nameSpace);
    info_.name = std::string(name);
    // Name("Main", "FuncBool") gives "Main.FuncBool"; with an empty namespace the full name is
    // just the name, without a leading dot.
    info_.fullName = info_.nameSpace.empty() ? info_.name : info_.nameSpace + "." + info_.name;
  }
  void Hidden() { info_.exported = false; }
  // Copies of templates share instances of this class and of classes derived from it.
  void Shared() { info_.shared = true; }
  void Doc(std::string text) { info_.doc = std::move(text); }
  ClassInfo& Info() { return info_; }

 private:
  Member& Add(std::string_view name, MemberKind kind, uint32_t flags) {
    // The reference is good only until the next member is added, since the vector may then grow
    // and move its items.
    Member& m = members_.emplace_back();
    m.name = std::string(name);
    m.kind = kind;
    m.flags = flags;
    m.owner = &info_;
    return m;
  }
  // The method of this name, or a new one. A name that is taken by another
  // kind of member cannot be one overload set: that is a fault of the
  // description, reported when the class is first described.
  Member& JoinMethod(std::string_view name, uint32_t flags) {
    for (Member& m : members_) {
      // A member of another kind under the same name is passed over if scripts cannot see it, so a
      // stored field and a script method may share a name.
      if (m.name != name || (m.kind != MemberKind::Method && !(m.flags & kScripted))) continue;
      if (m.kind != MemberKind::Method)
        throw ArgumentError(info_.fullName + "." + std::string(name) + ": a method cannot share the name of a " +
                            MemberKindText(m.kind));
      // Flags add up over the calls. kStatic is held back because CheckJoined sets it from the
      // overloads themselves.
      m.flags |= flags & ~kStatic;
      return m;
    }
    return Add(name, MemberKind::Method, flags);
  }
  // The overloads from `first` on were just added: all of one set are static, or none.
  void CheckJoined(Member& m, size_t first) {
    // The first overload sets the rule for the whole set, including overloads that later calls add
    // under the same name.
    const bool isStatic = m.overloads.front().isStatic;
    for (size_t i = first; i < m.overloads.size(); ++i)
      if (m.overloads[i].isStatic != isStatic)
        throw ArgumentError(info_.fullName + "." + m.name + ": static and instance overloads in one set");
    if (isStatic) m.flags |= kStatic;
  }
  static const char* MemberKindText(MemberKind kind) {
    switch (kind) {
      case MemberKind::Field:
        return "field";
      case MemberKind::Property:
        return "property";
      case MemberKind::Event:
        return "event";
      case MemberKind::Constructor:
        return "constructor";
      case MemberKind::Indexer:
        return "indexer";
      default:
        return "method";
    }
  }
  // Looks at the name alone, so the kind is used only when the member is new.
  Member& FindOrAdd(std::string_view name, MemberKind kind) {
    for (Member& m : members_)
      if (m.name == name) return m;
    return Add(name, kind, kScripted);
  }

  ClassInfo& info_;
  std::vector<Member>& members_;
};

namespace detail {

// Builds the info of one class, in an order that counts: base, kind, name, then Describe. Called
// only by TypeOf, which keeps the result; it is not freed here.
template <typename T>
ClassInfo* BuildClass() {
  using Base = typename DescribedBase<T>::type;
  static_assert(
      !std::is_base_of_v<Object, T> || requires { &T::Describe; } || !std::is_same_v<Base, void>,
      "a described object class needs its own static Describe(Engine::Class<Self, Base>&)");
  auto* info = const_cast<ClassInfo*>(NewClassInfo());
  const ClassInfo* base = nullptr;
  if constexpr (!std::is_same_v<Base, void>) {
    static_assert(std::is_base_of_v<Base, T>, "the described base must be a base class");
    // Describes the base first if that has not happened yet, and so on up the chain.
    base = &TypeOf<Base>();
  }
  // The first case that fits decides, so an abstract class derived from Object is an object class
  // and not an interface.
  if constexpr (std::is_enum_v<T>) {
    info->kind = ClassKind::Enum;
  } else if constexpr (IsValueType<T>::value) {
    info->kind = ClassKind::Struct;
    info->structSize = sizeof(T);
  } else if constexpr (std::is_base_of_v<Object, T>) {
    // The kind comes down from the base, and a class without a described base is counted. Only a
    // class that can be built without arguments gets `create`.
    info->kind = base ? base->kind : ClassKind::Counted;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info->create = [] { return static_cast<Object*>(new T()); };
  } else if constexpr (std::is_abstract_v<T>) {
    info->kind = ClassKind::Interface;
  } else {
    info->kind = ClassKind::Static;
  }
  // Done before Describe, so that a call to Name there replaces the name taken from C++.
  FinishClassInfo(*info, QualifiedTypeName<T>(), base);
  // An optional hook: a class that has a FillClassInfo template may set further info before its
  // members are described.
  if constexpr (requires { T::template FillClassInfo<T>(*info); }) T::template FillClassInfo<T>(*info);
  Class<T, Base> builder(*info);
  Describer<T>::Describe(builder);
  return info;
}

}  // namespace detail

// The static makes one info for each type, so classes can be compared by address. If Describe
// throws, C++ leaves the static unset and the next call builds again. Describe must not ask for
// the TypeOf of its own class, which would enter this initialisation a second time.
template <typename T>
const ClassInfo& TypeOf() {
  static const ClassInfo* info = detail::BuildClass<T>();
  return *info;
}

// A counted object made with its class recorded.
template <typename T, typename... Args>
Ref<T> New(Args&&... args) {
  // The Ref takes the object before anything else can throw. The class is recorded only after the
  // constructor has run, so a constructor cannot rely on it.
  Ref<T> r(new T(std::forward<Args>(args)...));
  r->SetType(&TypeOf<T>());
  return r;
}

}  // namespace Engine

namespace Engine {

// What a script gets for an event member: Add and Remove take script functions.
// It keeps the event's owner alive (counted) or checks it (tracked) first.
class EventAccessor : public Object {
 public:
  using AddFn = void (*)(void* event, const Ref<ScriptFunction>& f);
  using RemoveFn = bool (*)(void* event, const Ref<ScriptFunction>& f);

  // A static event has no owner and passes null here.
  EventAccessor(Object* owner, void* event, AddFn add, RemoveFn remove);
  static void Describe(Class<EventAccessor, Object>& type);

  void Add(const Ref<ScriptFunction>& f);
  bool Remove(const Ref<ScriptFunction>& f);

 private:
  void* Target() const;

  Handle<Object> tracked_;
  Ref<Object> counted_;
  // A bare pointer into the owner, or to a static event. It says nothing about whether the event
  // still exists, so the owner has to be checked before it is used.
  void* event_;
  // Both functions know the event's real type, which this class does not: they cast the bare
  // pointer back.
  AddFn add_;
  RemoveFn remove_;
};

namespace detail {

template <typename E>
struct EventOps;
template <typename... Args>
struct EventOps<Engine::Event<Args...>> {
  using Ev = Engine::Event<Args...>;
  static void Add(void* event, const Ref<ScriptFunction>& f) {
    // Adding nil is an error that the script sees, while removing nil just reports false.
    if (!f) throw ArgumentMismatch(1, "function", "nil");
    // The listener holds its own Ref to the script function and checks on each firing that it is
    // still alive, so a dead one is skipped quietly. Results of the script function are dropped.
    static_cast<Ev*>(event)->Add(
        [f](Args... args) {
          if (!f->Alive()) return;
          const std::array<Value, sizeof...(Args)> values{Convert<std::remove_cvref_t<Args>>::To(args)...};
          f->Call(values, nullptr);
        },
        {f->Environment(), f->Identity()});
  }
  static bool Remove(void* event, const Ref<ScriptFunction>& f) {
    if (!f) return false;
    // Finds the listener by environment and identity, the same pair that Add stored. It need not
    // be the same Ref, so a function that crossed from the script a second time can still be
    // removed.
    return static_cast<Ev*>(event)->Remove({f->Environment(), f->Identity()});
  }
};

template <auto E>
struct EventThunk {
  using Tr = MemberPtrTraits<decltype(E)>;
  using C = typename Tr::Self;
  using Ev = typename Tr::Type;
  static void Get(Frame& f) {
    C* self = Receiver<C>(f);
    // A new accessor is made at each read of the member. That is harmless for removal, since the
    // listeners are kept in the event and not in the accessor.
    Ref<EventAccessor> acc = New<EventAccessor>(self, &(self->*E), &EventOps<Ev>::Add, &EventOps<Ev>::Remove);
    f.Return(Convert<Ref<EventAccessor>>::To(acc));
  }
};

template <auto E>
struct StaticEventThunk {
  using Ev = std::remove_pointer_t<decltype(E())>;
  static void Get(Frame& f) {
    // E is called at each read to get the event's address.
    Ref<EventAccessor> acc = New<EventAccessor>(nullptr, E(), &EventOps<Ev>::Add, &EventOps<Ev>::Remove);
    f.Return(Convert<Ref<EventAccessor>>::To(acc));
  }
};

}  // namespace detail

// Defined this far down because the thunks need EventAccessor, which itself needs Class and
// Convert.
template <typename T, typename Base>
template <auto E>
MemberBuilder Class<T, Base>::Event(std::string_view name, uint32_t flags) {
  // Always read-only, whatever flags are given: scripts may add and remove listeners but not
  // replace the event.
  Member& m = Add(name, MemberKind::Event, flags | kReadOnly);
  if constexpr (std::is_member_object_pointer_v<decltype(E)>) {
    m.get = &detail::EventThunk<E>::Get;
  } else {
    // A static event: E is a function returning the event's address.
    m.get = &detail::StaticEventThunk<E>::Get;
    m.flags |= kStatic;
  }
  m.typeName = "event";
  return MemberBuilder(m);
}

}  // namespace Engine

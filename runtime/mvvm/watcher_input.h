#pragma once
// How a script value reaches a watcher's `OnValueChanged`.
//
// A watcher writes one typed function per input it takes and describes them
// together: `ValueInputs<&W::SetOn, &W::SetCount>::Describe(type)`. With one
// input the value is converted loosely (a bool takes script truth, a string
// takes nil as null); with several, the kind of the value picks the input,
// tested in this order: a boolean the bool input; a number the int input, or
// the float one where there is no int input; a string or nil the string
// input; a table or nil the table input; an object of the right class (or a
// colour) its own input. A value that fits none is an error that reaches the
// script and names the watcher; the watcher is not called.
//
// Numbers: an int input takes a number cut towards zero; one that is not
// finite or does not fit 32 bits is an error, as is a float input that is
// not finite or does not fit a float.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/value.h"
#include "engine/reflect/values.h"

namespace Fenwrit::MVVM::Watcher {

// The 32-bit integer of a script number, cut towards zero; else an ArgumentError.
int ScriptInt(const Engine::Value& value);
int ScriptInt(int64_t value);
// The float of a script number; else an ArgumentError.
float ScriptFloat(double value);
// "N0": the whole number with commas between groups of three digits.
std::string GroupedNumber(int64_t value);

namespace detail {

[[noreturn]] void ThrowNoInput(const Engine::Value& value, const char* takes);

// Rank of an input kind in the order of the tests.
enum class Rank { Bool, Int, Float, String, Table, Object };

template <typename P, typename Enable = void>
struct Input;

template <>
struct Input<bool> {
  static constexpr Rank kRank = Rank::Bool;
  static constexpr const char* kName = "boolean";
  static bool Fits(const Engine::Value& v) { return v.kind() == Engine::Value::Kind::Bool; }
  static bool FitsAlone(const Engine::Value&) { return true; }
  static bool Read(const Engine::Value& v) { return v.Truthy(); }
};

inline bool IsNumber(const Engine::Value& v) {
  return v.kind() == Engine::Value::Kind::Int || v.kind() == Engine::Value::Kind::Number;
}

template <>
struct Input<int> {
  static constexpr Rank kRank = Rank::Int;
  static constexpr const char* kName = "integer";
  static bool Fits(const Engine::Value& v) { return IsNumber(v); }
  static bool FitsAlone(const Engine::Value& v) { return IsNumber(v); }
  static int Read(const Engine::Value& v) { return ScriptInt(v); }
};

template <>
struct Input<float> {
  static constexpr Rank kRank = Rank::Float;
  static constexpr const char* kName = "number";
  static bool Fits(const Engine::Value& v) { return IsNumber(v); }
  static bool FitsAlone(const Engine::Value& v) { return IsNumber(v); }
  static float Read(const Engine::Value& v) { return ScriptFloat(v.AsNumber()); }
};

// A string, or none for nil.
template <>
struct Input<std::optional<std::string>> {
  static constexpr Rank kRank = Rank::String;
  static constexpr const char* kName = "string";
  static bool Fits(const Engine::Value& v) { return v.kind() == Engine::Value::Kind::String || v.IsNil(); }
  static bool FitsAlone(const Engine::Value& v) { return Fits(v); }
  static std::optional<std::string> Read(const Engine::Value& v) {
    if (v.IsNil()) return std::nullopt;
    return std::string(v.AsString());
  }
};

// A script table, or none for nil.
template <>
struct Input<Engine::Ref<Engine::ScriptTable>> {
  static constexpr Rank kRank = Rank::Table;
  static constexpr const char* kName = "table";
  static bool Fits(const Engine::Value& v) { return v.kind() == Engine::Value::Kind::Table || v.IsNil(); }
  static bool FitsAlone(const Engine::Value& v) { return Fits(v); }
  static Engine::Ref<Engine::ScriptTable> Read(const Engine::Value& v) {
    if (v.IsNil()) return nullptr;
    return Engine::Ref<Engine::ScriptTable>(v.AsTable());
  }
};

template <>
struct Input<Engine::Color> {
  static constexpr Rank kRank = Rank::Object;
  static constexpr const char* kName = "Color";
  static bool Fits(const Engine::Value& v) {
    return v.kind() == Engine::Value::Kind::Struct && v.StructClass() == &Engine::TypeOf<Engine::Color>();
  }
  static bool FitsAlone(const Engine::Value& v) { return Fits(v); }
  static Engine::Color Read(const Engine::Value& v) { return Engine::Convert<Engine::Color>::From(v); }
};

// An object of class T; a destroyed one (a dead handle) and, alone, nil arrive as none.
template <typename T>
struct Input<T*, std::enable_if_t<std::is_base_of_v<Engine::Object, T>>> {
  static constexpr Rank kRank = Rank::Object;
  static constexpr const char* kName = "object";
  static bool Fits(const Engine::Value& v) {
    return v.kind() == Engine::Value::Kind::Object && v.ObjectClass() &&
           v.ObjectClass()->DerivesFrom(&Engine::TypeOf<T>());
  }
  static bool FitsAlone(const Engine::Value& v) { return v.IsNil() || Fits(v); }
  static T* Read(const Engine::Value& v) { return v.IsNil() ? nullptr : static_cast<T*>(v.AsObject()); }
};

template <auto F>
using InputOf =
    Input<std::remove_cvref_t<std::tuple_element_t<0, typename Engine::detail::FnTraits<decltype(F)>::Params>>>;

}  // namespace detail

template <auto First, auto... Rest>
struct ValueInputs {
  using Self = typename Engine::detail::FnTraits<decltype(First)>::Self;

  // Describes `OnValueChanged` for scripts.
  template <typename C>
  static void Describe(C& type) {
    type.template Extension<&Call>("OnValueChanged");
  }

  static void Call(Self* self, const Engine::Value& value) {
    if constexpr (sizeof...(Rest) == 0) {
      if (!detail::InputOf<First>::FitsAlone(value)) detail::ThrowNoInput(value, detail::InputOf<First>::kName);
      (self->*First)(detail::InputOf<First>::Read(value));
    } else {
      int best = -1;
      int bestRank = 99;
      int index = 0;
      Consider<First>(value, index++, best, bestRank);
      (Consider<Rest>(value, index++, best, bestRank), ...);
      if (best < 0) detail::ThrowNoInput(value, Takes().c_str());
      index = 0;
      Run<First>(self, value, index++, best);
      (Run<Rest>(self, value, index++, best), ...);
    }
  }

 private:
  template <auto F>
  static void Consider(const Engine::Value& value, int index, int& best, int& bestRank) {
    const int rank = static_cast<int>(detail::InputOf<F>::kRank);
    if (rank < bestRank && detail::InputOf<F>::Fits(value)) {
      best = index;
      bestRank = rank;
    }
  }
  template <auto F>
  static void Run(Self* self, const Engine::Value& value, int index, int best) {
    if (index == best) (self->*F)(detail::InputOf<F>::Read(value));
  }
  static std::string Takes() {
    std::string out = detail::InputOf<First>::kName;
    ((out += std::string(" or ") + detail::InputOf<Rest>::kName), ...);
    return out;
  }
};

}  // namespace Fenwrit::MVVM::Watcher

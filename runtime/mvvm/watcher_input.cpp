/*
 * Turns script numbers into the 32-bit integers and floats that watchers take, and throws
 * ArgumentError instead of wrapping or passing on an infinity. The Value overload hands whole
 * numbers to the int64_t one and cuts the others itself, so both accept the same range.
 */
#include "runtime/mvvm/watcher_input.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/base/error.h"
#include "engine/base/format.h"

namespace Fenwrit::MVVM::Watcher {

int ScriptInt(int64_t value) {
  if (value < INT_MIN || value > INT_MAX)
    throw Engine::ArgumentError("the number " + std::to_string(value) + " does not fit 32 bits");
  return static_cast<int>(value);
}

int ScriptInt(const Engine::Value& value) {
  if (value.kind() == Engine::Value::Kind::Int) return ScriptInt(value.AsInt());
  const double d = value.AsNumber();
  if (!std::isfinite(d)) throw Engine::ArgumentError("the number " + Engine::ShortestText(d) + " is not finite");
  // Cut before the range test: 2147483647.9 passes as 2147483647, 2147483648.0 is refused, and the
  // cast below is always in range.
  const double cut = std::trunc(d);
  if (cut < INT_MIN || cut > INT_MAX)
    throw Engine::ArgumentError("the number " + Engine::ShortestText(d) + " does not fit 32 bits");
  return static_cast<int>(cut);
}

float ScriptFloat(double value) {
  if (!std::isfinite(value))
    throw Engine::ArgumentError("the number " + Engine::ShortestText(value) + " is not finite");
  // A double just above FLT_MAX is refused even where the cast would round it down to FLT_MAX.
  if (std::fabs(value) > FLT_MAX)
    throw Engine::ArgumentError("the number " + Engine::ShortestText(value) + " does not fit a float");
  return static_cast<float>(value);
}

std::string GroupedNumber(int64_t value) { return Engine::FormatValue(Engine::FormatArg(value), "N0"); }

namespace detail {

void ThrowNoInput(const Engine::Value& value, const char* takes) {
  throw Engine::ArgumentError("takes " + std::string(takes) + ", not " + value.KindName());
}

}  // namespace detail

}  // namespace Fenwrit::MVVM::Watcher

#pragma once
// The composite formatter of the runtime's messages and string tables:
// "{0}", "{1,-8}", "{0:F2}", "{0:N0}", "{0:0.00}", doubled braces for literal
// ones. Numbers without a format use their shortest round-trip text with an
// exponent only for very large or small values ("1E+15", "1E-05"); a float is
// shortened as a float. Booleans print "True" and "False".

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class FormatArg {
 public:
  using Storage = std::variant<std::monostate, bool, int64_t, uint64_t, float, double, std::string>;

  FormatArg() = default;
  FormatArg(bool v) : v_(v) {}                               // NOLINT(google-explicit-constructor)
  FormatArg(int v) : v_(int64_t{v}) {}                       // NOLINT
  FormatArg(long v) : v_(int64_t{v}) {}                      // NOLINT
  FormatArg(long long v) : v_(int64_t{v}) {}                 // NOLINT
  FormatArg(unsigned v) : v_(uint64_t{v}) {}                 // NOLINT
  FormatArg(unsigned long v) : v_(uint64_t{v}) {}            // NOLINT
  FormatArg(unsigned long long v) : v_(uint64_t{v}) {}       // NOLINT
  FormatArg(float v) : v_(v) {}                              // NOLINT
  FormatArg(double v) : v_(v) {}                             // NOLINT
  FormatArg(std::string v) : v_(std::move(v)) {}             // NOLINT
  FormatArg(std::string_view v) : v_(std::string(v)) {}      // NOLINT
  FormatArg(const char* v) : v_(std::string(v ? v : "")) {}  // NOLINT

  const Storage& Get() const { return v_; }

 private:
  Storage v_;
};

// Throws FormatError for a malformed format or an index beyond the arguments.
std::string Format(std::string_view format, std::span<const FormatArg> args);

inline std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// One value as "{0}" or "{0:pattern}" would print it.
std::string FormatValue(const FormatArg& arg, std::string_view pattern = {});

// Shortest round-trip text of a number, as an unformatted "{0}" prints it.
std::string ShortestText(double value);
std::string ShortestText(float value);

}  // namespace Engine

/*
 * Turns numbers, booleans and text into strings, through a composite format or one value at a
 * time. Format splits its input into literals and items and hands each item to FormatValue, which
 * picks plain text, a standard letter format or a custom digit pattern. ShortestDigits feeds both
 * the shortest layout and the fixed-place rounding, so these work on decimal digits instead of
 * binary fractions. Signs mostly travel apart from the digits until the end, because grouping and
 * zero padding must see digits alone.
 */
#include "engine/base/format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/base/error.h"

namespace Engine {
namespace {

// Mantissa digits and decimal exponent: value = 0.d1d2d3... * 10^point.
struct Digits {
  bool negative = false;
  std::string digits;  // no leading zeros; "0" for zero
  int point = 0;       // position of the decimal point relative to the digits
};

template <typename F>
Digits ShortestDigits(F value) {
  Digits d;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
  if (!s.empty() && s[0] == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  const size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  const int exp = std::atoi(std::string(s.substr(e + 1)).c_str());
  for (char c : mant)
    if (c != '.') d.digits.push_back(c);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  d.point = exp + 1;
  if (d.digits == "0") d.point = 1;
  return d;
}

// The value's shortest round-trip digits (as a float's when it is one),
// rounded half away from zero to `decimals` places: 1.005 reads as 1.01.
std::string FixedDigits(double value, int decimals, bool& negative, bool isFloat = false) {
  // The sign is reported through `negative` and is not part of the returned text; the digits come
  // from the absolute value.
  negative = std::signbit(value) && value != 0;
  const Digits d = isFloat ? ShortestDigits(static_cast<float>(std::fabs(value))) : ShortestDigits(std::fabs(value));
  std::string intPart, frac;
  const int len = static_cast<int>(d.digits.size());
  // Three cases place the point: before the digits (0.05 is "5" with point -1, so the fraction is
  // "05"), at or after their end (1500 gets two zeros appended), or among them.
  if (d.point <= 0) {
    intPart = "0";
    frac = std::string(static_cast<size_t>(-d.point), '0') + d.digits;
  } else if (d.point >= len) {
    intPart = d.digits + std::string(static_cast<size_t>(d.point - len), '0');
  } else {
    intPart = d.digits.substr(0, static_cast<size_t>(d.point));
    frac = d.digits.substr(static_cast<size_t>(d.point));
  }
  if (frac.size() < static_cast<size_t>(decimals)) frac.append(static_cast<size_t>(decimals) - frac.size(), '0');
  std::string keep = intPart + frac.substr(0, static_cast<size_t>(decimals));
  // The first dropped digit alone decides. For 1.005 at two places `keep` is "100" and the dropped
  // digit is '5', so the result is 1.01, although the binary value lies slightly below the tie.
  const bool roundUp = frac.size() > static_cast<size_t>(decimals) && frac[static_cast<size_t>(decimals)] >= '5';
  if (roundUp) {
    // The carry runs leftwards through nines. 9.99 at one place keeps "99", turns it into "00" and
    // runs off the front, so a '1' is inserted and "100" becomes "10.0".
    int i = static_cast<int>(keep.size()) - 1;
    while (i >= 0) {
      if (keep[static_cast<size_t>(i)] == '9') {
        keep[static_cast<size_t>(i)] = '0';
        --i;
      } else {
        ++keep[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) keep.insert(keep.begin(), '1');
  }
  // Reinsert the point.
  std::string out;
  // Counted from the right, because the carry may have made the integer part one digit longer.
  const size_t intLen = keep.size() - static_cast<size_t>(decimals);
  out = keep.substr(0, intLen);
  if (out.empty()) out = "0";
  size_t nz = 0;
  while (nz + 1 < out.size() && out[nz] == '0') ++nz;
  out.erase(0, nz);
  if (decimals > 0) out += "." + keep.substr(intLen);
  // A value that rounds to zero loses its sign: -0.001 at two places reads "0.00", not "-0.00".
  bool allZero = true;
  for (char c : out)
    if (c != '0' && c != '.') allZero = false;
  if (allZero) negative = false;
  return out;
}

// Puts a comma wherever a multiple of three digits remains: "1234567" becomes "1,234,567". The
// input must carry no sign, since "-123" would count as four digits and gain a comma.
std::string Group(const std::string& intDigits) {
  std::string out;
  const size_t n = intDigits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(intDigits[i]);
  }
  return out;
}

// Pads the exponent to at least `minDigits` and writes its sign even when positive: 5 with three
// digits gives "E+005". Longer exponents are not cut.
std::string ExponentText(int exp, bool upper, int minDigits) {
  std::string digits = std::to_string(std::abs(exp));
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  return std::string(1, upper ? 'E' : 'e') + (exp < 0 ? "-" : "+") + digits;
}

std::string LayoutShortest(const Digits& d, int maxIntDigits) {
  std::string out = d.negative ? "-" : "";
  // The point is one more than the scientific exponent. With a limit of 15, 1e14 is still written
  // out, while 1e15 has point 16 and becomes "1E+15". At the small end 0.0001 has point -3 and
  // stays plain; 0.00001 has point -4 and becomes "1E-05".
  if (d.point > maxIntDigits || d.point < -3) {
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    out += ExponentText(d.point - 1, true, 2);
    return out;
  }
  if (d.point <= 0) {
    out += "0." + std::string(static_cast<size_t>(-d.point), '0') + d.digits;
  } else if (static_cast<size_t>(d.point) >= d.digits.size()) {
    out += d.digits + std::string(static_cast<size_t>(d.point) - d.digits.size(), '0');
  } else {
    out += d.digits.substr(0, static_cast<size_t>(d.point)) + "." + d.digits.substr(static_cast<size_t>(d.point));
  }
  return out;
}

bool IsInteger(const FormatArg::Storage& v) {
  return std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v);
}

// Integers beyond 2^53 may be rounded here, so callers that need them exact go through PlainText
// instead. Text, booleans and the empty value throw.
double AsDouble(const FormatArg::Storage& v) {
  if (auto p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<uint64_t>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<float>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v)) return *p;
  throw FormatError("Format: not a number");
}

// Float and double keep separate overloads so that 0.1f prints "0.1" and not the longer digits of
// its value widened to double. An empty argument prints nothing.
std::string PlainText(const FormatArg::Storage& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(uint64_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return ShortestText(f); }
    std::string operator()(double d) const { return ShortestText(d); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, v);
}

// Custom numeric formats: "0.00", "#,##0.0#", "00", "0%", with literal text around.
std::string CustomNumber(const FormatArg::Storage& v, std::string_view pattern) {
  double value = AsDouble(v);
  size_t first = pattern.find_first_of("0#");
  size_t last = pattern.find_last_of("0#");
  // Without a digit placeholder the pattern itself is the result and the value does not appear.
  if (first == std::string_view::npos) return std::string(pattern);
  std::string prefix(pattern.substr(0, first));
  std::string suffix(pattern.substr(last + 1));
  std::string_view body = pattern.substr(first, last - first + 1);
  // A percent sign on either side scales the value before rounding, so 0.256 with "0%" gives
  // "26%".
  if (prefix.find('%') != std::string::npos || suffix.find('%') != std::string::npos) value *= 100;
  const size_t dot = body.find('.');
  std::string_view intPattern = body.substr(0, dot);
  std::string_view fracPattern = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
  // A comma anywhere in the integer pattern turns on grouping by threes; its position does not
  // matter.
  const bool group = intPattern.find(',') != std::string_view::npos;
  int minInt = 0;
  for (char c : intPattern)
    if (c == '0') ++minInt;
  // '0' demands a digit and '#' permits one, so the value is rounded to `maxFrac` places and
  // trailing zeros are then trimmed down to `minFrac`.
  int minFrac = 0, maxFrac = 0;
  for (char c : fracPattern) {
    if (c == '0') {
      ++minFrac;
      ++maxFrac;
    } else if (c == '#') {
      ++maxFrac;
    }
  }
  bool negative = false;
  std::string text = FixedDigits(value, maxFrac, negative, std::holds_alternative<float>(v));
  std::string intDigits = text.substr(0, text.find('.'));
  std::string frac = text.find('.') == std::string::npos ? std::string() : text.substr(text.find('.') + 1);
  while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
  // With no '0' before the point, a zero integer part vanishes: 0.5 with "#.##" gives ".5".
  if (intDigits == "0" && minInt == 0) intDigits.clear();
  while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(intDigits.begin(), '0');
  // Grouping follows the zero padding, so padded zeros are counted and separated too.
  if (group) intDigits = Group(intDigits);
  // The sign goes before the literal prefix: -5 with "$0" reads "-$5".
  std::string out = negative ? "-" : "";
  out += prefix + intDigits;
  if (!frac.empty()) out += "." + frac;
  // Keeps a zero value visible when the pattern has nothing but optional digits, as with "#".
  if (intDigits.empty() && frac.empty()) out += "0";
  out += suffix;
  return out;
}

std::string StandardNumber(const FormatArg::Storage& v, char kind, int precision) {
  const bool upper = kind >= 'A' && kind <= 'Z';
  // The letter's case matters for the digits of X and the exponent mark of E; the format is chosen
  // regardless of case.
  const char k = static_cast<char>(upper ? kind : kind - 'a' + 'A');
  switch (k) {
    case 'F':
    case 'N':
    case 'P': {
      double value = AsDouble(v);
      if (k == 'P') value *= 100;
      const int decimals = precision < 0 ? 2 : precision;
      bool negative = false;
      // An integer without decimals skips the double, which would change large values:
      // 9007199254740993 as N0 keeps its final 3, where a double would give 2. The sign is then
      // taken off the text by hand, as FixedDigits does for the other branch.
      std::string text = IsInteger(v) && k != 'P' && decimals == 0
                             ? PlainText(v)
                             : FixedDigits(value, decimals, negative, std::holds_alternative<float>(v));
      if (IsInteger(v) && k != 'P' && decimals == 0) {
        negative = !text.empty() && text[0] == '-';
        if (negative) text.erase(0, 1);
      }
      if (k == 'N' || k == 'P') {
        const size_t dot = text.find('.');
        text = Group(text.substr(0, dot)) + (dot == std::string::npos ? "" : text.substr(dot));
      }
      return (negative ? "-" : "") + text + (k == 'P' ? " %" : "");
    }
    case 'D': {
      if (!IsInteger(v)) throw FormatError("Format: D needs an integer");
      std::string text = PlainText(v);
      const bool negative = text[0] == '-';
      if (negative) text.erase(0, 1);
      while (static_cast<int>(text.size()) < precision) text.insert(text.begin(), '0');
      return (negative ? "-" : "") + text;
    }
    case 'X': {
      if (!IsInteger(v)) throw FormatError("Format: X needs an integer");
      // Negative values show their 64-bit two's complement. Since FormatArg widens an int to
      // int64_t, -1 gives sixteen F digits whatever the argument's width.
      uint64_t bits =
          std::holds_alternative<int64_t>(v) ? static_cast<uint64_t>(std::get<int64_t>(v)) : std::get<uint64_t>(v);
      char buf[32];
      auto res = std::to_chars(buf, buf + sizeof buf, bits, 16);
      std::string text(buf, static_cast<size_t>(res.ptr - buf));
      if (upper)
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      while (static_cast<int>(text.size()) < precision) text.insert(text.begin(), '0');
      return text;
    }
    case 'E': {
      const double value = AsDouble(v);
      const int decimals = precision < 0 ? 6 : precision;
      // FormatValue passes at most two precision digits, so 99 decimals plus sign, point and
      // exponent fit in this buffer.
      char buf[128];
      auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, decimals);
      std::string s(buf, static_cast<size_t>(res.ptr - buf));
      const size_t e = s.find('e');
      // The exponent is rewritten with at least three digits: 1234.5 as E2 turns "1.23e+03" into
      // "1.23E+003".
      return s.substr(0, e) + ExponentText(std::atoi(s.c_str() + e + 1), upper, 3);
    }
    case 'G':
    case 'R':
      if (precision <= 0) return PlainText(v);
      {
        char buf[128];
        auto res = std::to_chars(buf, buf + sizeof buf, AsDouble(v), std::chars_format::general, precision);
        return std::string(buf, static_cast<size_t>(res.ptr - buf));
      }
    default:
      throw FormatError(std::string("Format: unknown format ") + kind);
  }
}

}  // namespace

std::string ShortestText(double value) {
  // NaN and infinities are named here because their text has no exponent for ShortestDigits to
  // split off.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return LayoutShortest(ShortestDigits(value), 15);
}

std::string ShortestText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The lower limit suits a float's precision: 1e7f has point 8 and prints "1E+07", while the same
  // double prints "10000000".
  return LayoutShortest(ShortestDigits(value), 7);
}

std::string FormatValue(const FormatArg& arg, std::string_view pattern) {
  const auto& v = arg.Get();
  if (pattern.empty()) return PlainText(v);
  const bool numeric = !std::holds_alternative<std::string>(v) && !std::holds_alternative<bool>(v) &&
                       !std::holds_alternative<std::monostate>(v);
  // A pattern on text, a boolean or an empty argument is ignored, not rejected.
  if (!numeric) return PlainText(v);
  const char c = pattern[0];
  if (std::isalpha(static_cast<unsigned char>(c))) {
    bool digitsOnly = true;
    for (char d : pattern.substr(1))
      if (!std::isdigit(static_cast<unsigned char>(d))) digitsOnly = false;
    // One letter and up to two digits is a standard format: "F2" has precision 2, and a bare "F"
    // passes -1 for the format's default. Anything else is treated as a custom pattern.
    if (digitsOnly && pattern.size() <= 3) {
      const int precision = pattern.size() > 1 ? std::atoi(std::string(pattern.substr(1)).c_str()) : -1;
      return StandardNumber(v, c, precision);
    }
  }
  return CustomNumber(v, pattern);
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    // A closing brace outside an item must be doubled; a single one throws.
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        i += 2;
        continue;
      }
      throw FormatError("Input string was not in a correct format.");
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    // The item ends at the first closing brace, so a pattern cannot contain one.
    const size_t close = format.find('}', i);
    if (close == std::string_view::npos) throw FormatError("Input string was not in a correct format.");
    std::string_view item = format.substr(i + 1, close - i - 1);
    i = close + 1;
    std::string_view pattern;
    // The pattern is split off before the alignment is sought; otherwise the comma in "{0:#,##0}"
    // would be taken for an alignment.
    if (const size_t colon = item.find(':'); colon != std::string_view::npos) {
      pattern = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int align = 0;
    if (const size_t comma = item.find(','); comma != std::string_view::npos) {
      std::string a(item.substr(comma + 1));
      char* end = nullptr;
      align = static_cast<int>(std::strtol(a.c_str(), &end, 10));
      if (a.empty() || *end != '\0') throw FormatError("Input string was not in a correct format.");
      item = item.substr(0, comma);
    }
    size_t index = 0;
    auto res = std::from_chars(item.data(), item.data() + item.size(), index);
    // The index must fill the whole item, so "{}" and "{ 0}" are both malformed.
    if (item.empty() || res.ptr != item.data() + item.size())
      throw FormatError("Input string was not in a correct format.");
    if (index >= args.size())
      throw FormatError(
          "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    std::string text = FormatValue(args[index], pattern);
    // Alignment is a minimum width in bytes: "{0,5}" pads on the left, "{0,-5}" on the right, and
    // longer text is kept whole.
    const size_t width = static_cast<size_t>(std::abs(align));
    if (text.size() < width) {
      if (align > 0)
        text.insert(0, width - text.size(), ' ');
      else
        text.append(width - text.size(), ' ');
    }
    out += text;
  }
  return out;
}

}  // namespace Engine

/*
 * Splits a dotted text and reads its first three pieces strictly, giving a result only when all
 * three pass.
 */
#include "runtime/resource/version_text.h"

#include <charconv>

#include "engine/base/text.h"

namespace Drask::Resource {

std::optional<std::array<int32_t, 3>> ParseVersionText(const std::string& text) {
  const std::vector<std::string> pieces = Engine::Split(text, '.');
  if (pieces.size() < 3) return std::nullopt;
  std::array<int32_t, 3> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) {
    const std::string digits = Engine::Trim(pieces[i]);
    if (digits.empty()) continue;
    const char* end = digits.data() + digits.size();
    const auto [at, ec] = std::from_chars(digits.data(), end, numbers[i]);
    // Both tests are needed: from_chars stops at a foreign character without an error, so "3b"
    // reads as 3 and only `at != end` rejects it.
    if (ec != std::errc() || at != end) return std::nullopt;
  }
  return numbers;
}

}  // namespace Drask::Resource

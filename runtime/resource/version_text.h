#pragma once
// The rule that tells a version text ("1.2.3") from anything else, shared by
// the version files' readers and the version check.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Drask::Resource {

// The text split at every "."; the first three pieces read as decimal
// integers (white space around the digits allowed, an empty piece counts as
// 0), pieces after the third ignored. None for fewer than three pieces or a
// piece that is not a number.
std::optional<std::array<int32_t, 3>> ParseVersionText(const std::string& text);

}  // namespace Drask::Resource

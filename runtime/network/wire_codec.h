#pragma once
// Byte-level helpers of the game-server wire format: Base64 (standard
// alphabet, "=" padding), MD5, and little-endian 64-bit integers.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Fenwrit::Network {

std::string Base64Encode(std::span<const uint8_t> bytes);
// Throws FormatError for anything but whole, padded Base64.
std::vector<uint8_t> Base64Decode(std::string_view text);

std::array<uint8_t, 16> Md5(std::span<const uint8_t> bytes);

std::array<uint8_t, 8> ToLittleEndianUInt64(uint64_t value);
// The first 8 bytes of `bytes`, little-endian. Throws FormatError for fewer.
uint64_t FromLittleEndianUInt64(std::span<const uint8_t> bytes);

// Decimal text of the whole of `text`, no sign, no spaces; false when it is
// not one or does not fit.
bool ParseUInt64(std::string_view text, uint64_t& value);
// An optional "-" then decimal digits; false when it does not fit.
bool ParseInt64(std::string_view text, int64_t& value);

}  // namespace Fenwrit::Network

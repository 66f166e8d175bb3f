/*
 * Turns handshake fields into bytes and back: Base64 text for binary values, little-endian byte
 * arrays for 64-bit numbers and decimal text for counts, with an MD5 digest beside them. The
 * functions share no state and can be called in any order. Malformed Base64 or a short key throws
 * FormatError, while the decimal parsers return false and leave their output untouched.
 */
#include "runtime/network/wire_codec.h"

#include <openssl/evp.h>

#include <limits>

#include "engine/base/error.h"

namespace Fenwrit::Network {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for "=" as well, so padding that the decoder has not already set aside fails like any
// foreign character.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups of three bytes: 8 bytes reserve (8 + 2) / 3 * 4 = 12 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t left = bytes.size() - i;
  if (left > 0) {
    // One or two left-over bytes sit at the top of the 24-bit group with zeros below. The single
    // byte 0x4D gives sextets 19 and 16, so "TQ==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (left == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) throw Engine::FormatError("Base64 text of " + std::to_string(text.size()) + " characters");
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may be padded, and a third-place "=" counts only when the fourth is "="
    // too. "AA=A" therefore gets pad 0 and is thrown out by Sextet.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    int v[4];
    for (int k = 0; k < 4 - pad; ++k) {
      v[k] = Sextet(text[i + static_cast<size_t>(k)]);
      if (v[k] < 0) throw Engine::FormatError("not Base64: '" + std::string(text) + "'");
    }
    for (int k = 4 - pad; k < 4; ++k) v[k] = 0;
    const uint32_t w = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    out.push_back(static_cast<uint8_t>(w >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(w >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(w));
  }
  return out;
}

std::array<uint8_t, 16> Md5(std::span<const uint8_t> bytes) {
  std::array<uint8_t, 16> digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 || size != 16)
    throw Engine::Error("MD5 is not available");
  return digest;
}

std::array<uint8_t, 8> ToLittleEndianUInt64(uint64_t value) {
  std::array<uint8_t, 8> out{};
  // Shifting instead of copying memory keeps the result the same on any host: 0x0102 becomes 02 01
  // and six zeros.
  for (int k = 0; k < 8; ++k) out[static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
  return out;
}

uint64_t FromLittleEndianUInt64(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) throw Engine::FormatError("a 64-bit key needs 8 bytes, not " + std::to_string(bytes.size()));
  uint64_t value = 0;
  for (int k = 7; k >= 0; --k) value = value << 8 | bytes[static_cast<size_t>(k)];
  return value;
}

bool ParseUInt64(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. With v at
    // 1844674407370955161 a further 5 still fits and a 6 is refused.
    if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

bool ParseInt64(std::string_view text, int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  uint64_t magnitude = 0;
  if (!ParseUInt64(negative ? text.substr(1) : text, magnitude)) return false;
  // The negative range reaches one further, so -9223372036854775808 parses while the same digits
  // without a sign do not. A lone "-" leaves an empty string, which ParseUInt64 refuses.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return false;
  // The negation is done in unsigned arithmetic because the magnitude 2^63 has no positive int64_t
  // to negate.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

}  // namespace Fenwrit::Network

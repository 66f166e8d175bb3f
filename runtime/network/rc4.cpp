#include "runtime/network/rc4.h"

#include <bit>
#include <cstring>
#include <string>

#include "engine/base/error.h"
#include "engine/reflect/class.h"

namespace Fenwrit::Crypto {

void RC4::Describe(Engine::Class<RC4, Engine::Object>& type) {
  type.Constructor<std::vector<uint8_t>>();
  type.Method<Engine::Pick<std::vector<uint8_t>(const std::vector<uint8_t>&)>(&RC4::XORKeyStream)>("XORKeyStream");
}

RC4::RC4(std::span<const uint8_t> key) {
  if (key.empty() || key.size() > 256)
    throw Engine::ArgumentError("RC4 key must be 1 to 256 bytes, not " + std::to_string(key.size()));
  for (uint32_t k = 0; k < 256; ++k) s_[k] = k;
  uint32_t j = 0;
  const size_t length = key.size();
  for (size_t i = 0; i < 256; ++i) {
    j = (j + s_[i] + key[i % length]) & 0xFF;
    const uint32_t t = s_[i];
    s_[i] = s_[j];
    s_[j] = t;
  }
}

namespace {

// One keystream byte.
inline uint32_t Step(uint32_t* s, uint32_t& m, uint32_t& n) {
  m = (m + 1) & 0xFF;
  const uint32_t a = s[m];
  n = (n + a) & 0xFF;
  const uint32_t b = s[n];
  s[m] = b;
  s[n] = a;
  return s[(a + b) & 0xFF];
}

}  // namespace

void RC4::Apply(const uint8_t* in, uint8_t* out, size_t size) {
  // Locals keep the indices in registers for the whole loop; eight keystream
  // bytes are gathered into one word and XORed at once.
  uint32_t m = m_, n = n_;
  uint32_t* s = s_;
  size_t k = 0;
  for (; k + 8 <= size; k += 8) {
    uint64_t stream = 0;
    for (int b = 0; b < 8; ++b) stream |= static_cast<uint64_t>(Step(s, m, n)) << (8 * b);
    uint64_t word;
    std::memcpy(&word, in + k, 8);
    if constexpr (std::endian::native != std::endian::little) stream = __builtin_bswap64(stream);
    word ^= stream;  // byte b of the stream goes with in[k + b]
    std::memcpy(out + k, &word, 8);
  }
  for (; k < size; ++k) out[k] = static_cast<uint8_t>(in[k] ^ Step(s, m, n));
  m_ = m;
  n_ = n;
}

std::vector<uint8_t> RC4::XORKeyStream(std::span<const uint8_t> data) {
  std::vector<uint8_t> out(data.size());
  Apply(data.data(), out.data(), data.size());
  return out;
}

}  // namespace Fenwrit::Crypto

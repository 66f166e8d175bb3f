#include "runtime/network/rc4.h"

#include <string>

#include "engine/base/error.h"

namespace Fenwrit::Crypto {

RC4::RC4(std::span<const uint8_t> key) {
  if (key.empty() || key.size() > 256)
    throw Engine::ArgumentError("RC4 key must be 1 to 256 bytes, not " + std::to_string(key.size()));
  for (uint32_t k = 0; k < 256; ++k) s_[k] = k;
  uint32_t j = 0;
  const size_t length = key.size();
  for (size_t i = 0; i < 256; ++i) {
    j = (j + s_[i] + key[i % length]) & 255;
    const uint32_t t = s_[i];
    s_[i] = s_[j];
    s_[j] = t;
  }
}

void RC4::Apply(const uint8_t* in, uint8_t* out, size_t size) {
  // Locals let the compiler keep the indices in registers for the whole loop.
  uint32_t m = m_, n = n_;
  uint32_t* s = s_;
  for (size_t k = 0; k < size; ++k) {
    m = (m + 1) & 255;
    const uint32_t a = s[m];
    n = (n + a) & 255;
    const uint32_t b = s[n];
    s[m] = b;
    s[n] = a;
    out[k] = static_cast<uint8_t>(in[k] ^ s[(a + b) & 255]);
  }
  m_ = m;
  n_ = n;
}

std::vector<uint8_t> RC4::XORKeyStream(std::span<const uint8_t> data) {
  std::vector<uint8_t> out(data.size());
  Apply(data.data(), out.data(), data.size());
  return out;
}

}  // namespace Fenwrit::Crypto

#include "runtime/network/rc4.h"

#include <string>

#include "engine/base/error.h"

namespace Fenwrit::Crypto {

RC4::RC4(std::span<const uint8_t> key) {
  if (key.empty() || key.size() > 256)
    throw Engine::ArgumentError("RC4 key must be 1 to 256 bytes, not " + std::to_string(key.size()));
  for (int k = 0; k < 256; ++k) s_[k] = static_cast<uint8_t>(k);
  uint8_t j = 0;
  const size_t length = key.size();
  for (size_t i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + s_[i] + key[i % length]);
    const uint8_t t = s_[i];
    s_[i] = s_[j];
    s_[j] = t;
  }
}

void RC4::Apply(const uint8_t* in, uint8_t* out, size_t size) {
  // Locals let the compiler keep the indices in registers for the whole loop.
  uint8_t m = m_, n = n_;
  uint8_t* s = s_;
  for (size_t k = 0; k < size; ++k) {
    m = static_cast<uint8_t>(m + 1);
    const uint8_t a = s[m];
    n = static_cast<uint8_t>(n + a);
    const uint8_t b = s[n];
    s[m] = b;
    s[n] = a;
    out[k] = static_cast<uint8_t>(in[k] ^ s[static_cast<uint8_t>(a + b)]);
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

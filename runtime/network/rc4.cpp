#include "runtime/network/rc4.h"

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

namespace {

// One output byte. The uint8_t indices wrap by themselves, so no masking.
inline uint8_t Step(uint8_t* s, uint8_t& m, uint8_t& n) {
  m = static_cast<uint8_t>(m + 1);
  const uint8_t a = s[m];
  n = static_cast<uint8_t>(n + a);
  const uint8_t b = s[n];
  s[m] = b;
  s[n] = a;
  return s[static_cast<uint8_t>(a + b)];
}

}  // namespace

void RC4::Apply(const uint8_t* in, uint8_t* out, size_t size) {
  // Locals keep the indices in registers for the whole loop.
  uint8_t m = m_, n = n_;
  uint8_t* s = s_;
  size_t k = 0;
  for (; k + 4 <= size; k += 4) {
    const uint8_t k0 = Step(s, m, n);
    const uint8_t k1 = Step(s, m, n);
    const uint8_t k2 = Step(s, m, n);
    const uint8_t k3 = Step(s, m, n);
    out[k] = static_cast<uint8_t>(in[k] ^ k0);
    out[k + 1] = static_cast<uint8_t>(in[k + 1] ^ k1);
    out[k + 2] = static_cast<uint8_t>(in[k + 2] ^ k2);
    out[k + 3] = static_cast<uint8_t>(in[k + 3] ^ k3);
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

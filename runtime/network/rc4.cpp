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

// One keystream byte. The indices are bytes, so they wrap by themselves: the
// compiler then adds in byte registers instead of adding and masking, which
// shortens the chain that each byte waits on.
inline uint32_t Step(uint32_t* s, uint8_t& m, uint8_t& n) {
  ++m;
  const uint32_t a = s[m];
  n = static_cast<uint8_t>(n + a);
  const uint32_t b = s[n];
  s[m] = b;
  s[n] = a;
  return s[static_cast<uint8_t>(a + b)];
}

// Eight keystream bytes in one word, byte b of the stream in byte b of memory.
inline uint64_t Word(uint32_t* s, uint8_t& m, uint8_t& n) {
  uint64_t stream = 0;
  for (int b = 0; b < 8; ++b) stream |= static_cast<uint64_t>(Step(s, m, n)) << (8 * b);
  if constexpr (std::endian::native != std::endian::little) stream = __builtin_bswap64(stream);
  return stream;
}

inline void XorWord(const uint8_t* in, uint8_t* out, uint64_t stream) {
  uint64_t word;
  std::memcpy(&word, in, 8);
  word ^= stream;
  std::memcpy(out, &word, 8);
}

}  // namespace

void RC4::Apply(const uint8_t* in, uint8_t* out, size_t size) {
  // Locals keep the indices in registers for the whole loop. Sixteen keystream
  // bytes a round, gathered into two words before either is XORed: the loads
  // and stores of the data then stay out of the keystream's way.
  auto m = static_cast<uint8_t>(m_);
  auto n = static_cast<uint8_t>(n_);
  uint32_t* s = s_;
  size_t k = 0;
  for (; k + 16 <= size; k += 16) {
    const uint64_t first = Word(s, m, n);
    const uint64_t second = Word(s, m, n);
    XorWord(in + k, out + k, first);
    XorWord(in + k + 8, out + k + 8, second);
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

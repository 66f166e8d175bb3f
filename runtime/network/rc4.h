#pragma once
// The RC4 stream cipher, one keystream an instance. The game-server link uses
// it because the server does; it keeps bytes from casual reading and nothing
// more.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Fenwrit::Crypto {

class RC4 {
 public:
  // The standard key schedule. Throws ArgumentError for a key that is empty or
  // longer than 256 bytes.
  explicit RC4(std::span<const uint8_t> key);

  // A new array: every input byte XOR the next keystream byte. The keystream
  // advances by the input's length and is never rewound.
  std::vector<uint8_t> XORKeyStream(std::span<const uint8_t> data);

  // The same into `out`, which may be `in` itself; both hold `size` bytes.
  void Apply(const uint8_t* in, uint8_t* out, size_t size);

 private:
  // The permutation of 0..255, held in words: byte-sized entries cost
  // partial-register stalls in the output loop.
  uint32_t s_[256];
  uint32_t m_ = 0;  // first index of the output loop, 0..255
  uint32_t n_ = 0;  // second index of the output loop, 0..255
};

}  // namespace Fenwrit::Crypto

#pragma once
// The RC4 stream cipher, one keystream an instance. The game-server link uses
// it because the server does; it keeps bytes from casual reading and nothing
// more.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/reflect/object.h"

namespace Fenwrit::Crypto {

class RC4 : public Engine::Object {
 public:
  static void Describe(Engine::Class<RC4, Engine::Object>& type);

  // The standard key schedule. Throws ArgumentError for a key that is empty or
  // longer than 256 bytes.
  explicit RC4(std::span<const uint8_t> key);
  explicit RC4(const std::vector<uint8_t>& key) : RC4(std::span<const uint8_t>(key)) {}

  // A new array: every input byte XOR the next keystream byte. The keystream
  // advances by the input's length and is never rewound.
  std::vector<uint8_t> XORKeyStream(std::span<const uint8_t> data);
  std::vector<uint8_t> XORKeyStream(const std::vector<uint8_t>& data) {
    return XORKeyStream(std::span<const uint8_t>(data));
  }

  // The same into `out`, which may be `in` itself; both hold `size` bytes.
  void Apply(const uint8_t* in, uint8_t* out, size_t size);

 private:
  // Byte values held in words: whole-word loads and stores keep the loop free
  // of partial-register merges, which cost more than the wider table.
  uint32_t s_[256];
  uint32_t m_ = 0;  // first index of the output loop, 0 to 255
  uint32_t n_ = 0;  // second index of the output loop, 0 to 255
};

}  // namespace Fenwrit::Crypto

#pragma once
// The history of the most recent bytes written, in one fixed array: the
// session protocol keeps the last sent ciphertext here to resend what the
// server lacks after a reconnect.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/reflect/object.h"

namespace Fenwrit::Network {

class RingBuffer : public Engine::Object {
 public:
  static void Describe(Engine::Class<RingBuffer, Engine::Object>& type);

  // The largest ring a script may ask for.
  static constexpr int kMaxSize = 1 << 24;

  // Throws ArgumentError for a size below 1 or beyond kMaxSize.
  explicit RingBuffer(int size);

  // How many of the most recent bytes can be read back.
  int Length() const { return full_ ? static_cast<int>(buff_.size()) : wpos_; }
  int Capacity() const { return static_cast<int>(buff_.size()); }
  int WritePosition() const { return wpos_; }

  void Write(std::span<const uint8_t> data);
  // Appends `count` bytes of `data` from `offset`, overwriting the oldest.
  // Throws ArgumentError when the range lies outside `data`.
  void Write(std::span<const uint8_t> data, int offset, int count);
  void Write(const std::vector<uint8_t>& data) { Write(std::span<const uint8_t>(data)); }
  void Write(const std::vector<uint8_t>& data, int offset, int count) {
    Write(std::span<const uint8_t>(data), offset, count);
  }

  // The `count` most recent bytes, oldest first; none when fewer are held.
  // Throws ArgumentError for a negative count.
  std::optional<std::vector<uint8_t>> Read(int count) const;

  // Forgets the contents (the bytes are not erased).
  void Clear() {
    full_ = false;
    wpos_ = 0;
  }

 private:
  std::vector<uint8_t> buff_;
  bool full_ = false;  // wrapped at least once
  int wpos_ = 0;       // next write position
};

}  // namespace Fenwrit::Network

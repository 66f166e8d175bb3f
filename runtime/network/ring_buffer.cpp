/*
 * Stores the newest bytes of a stream in a fixed array and hands back copies of the latest ones.
 * Write copies in at wpos_ and wraps to the front; Read looks backwards from wpos_ and consumes
 * nothing. Until the first wrap the valid bytes are those before wpos_; after it, full_ is set,
 * the whole array is valid and the oldest byte sits at wpos_.
 */
#include "runtime/network/ring_buffer.h"

#include <cstring>
#include <string>

#include "engine/base/error.h"
#include "engine/reflect/class.h"

namespace Fenwrit::Network {

void RingBuffer::Describe(Engine::Class<RingBuffer, Engine::Object>& type) {
  type.Constructor<int>();
  type.Method<&RingBuffer::Length>("Length");
  type.Method<Engine::Pick<void(const std::vector<uint8_t>&)>(&RingBuffer::Write),
              Engine::Pick<void(const std::vector<uint8_t>&, int, int)>(&RingBuffer::Write)>("Write");
  type.Method<&RingBuffer::Read>("Read");
  type.Method<&RingBuffer::Clear>("Clear");
}

RingBuffer::RingBuffer(int size) {
  if (size < 1) throw Engine::ArgumentError("ring size must be positive, not " + std::to_string(size));
  if (size > kMaxSize)
    throw Engine::ArgumentError("ring size " + std::to_string(size) + " is beyond " + std::to_string(kMaxSize));
  buff_.assign(static_cast<size_t>(size), 0);
}

void RingBuffer::Write(std::span<const uint8_t> data) { Write(data, 0, static_cast<int>(data.size())); }

void RingBuffer::Write(std::span<const uint8_t> data, int offset, int count) {
  // The count is compared with what remains after the offset, rather than adding the two, so large
  // values cannot overflow an int.
  if (offset < 0 || count < 0 || static_cast<size_t>(offset) > data.size() ||
      static_cast<size_t>(count) > data.size() - static_cast<size_t>(offset))
    throw Engine::ArgumentError("offset " + std::to_string(offset) + " and count " + std::to_string(count) +
                                " lie outside " + std::to_string(data.size()) + " bytes");
  const int c = Capacity();
  const uint8_t* from = data.data() + offset;
  // Only the last c bytes can survive. With capacity 4 and count 6, the copy starts at from + 2
  // and wpos_ returns to 0.
  if (count >= c) {
    std::memcpy(buff_.data(), from + (count - c), static_cast<size_t>(c));
    full_ = true;
    wpos_ = 0;
    return;
  }
  const int room = c - wpos_;
  // Strictly less, so wpos_ stays below the capacity. An exact fit takes the wrapping path, which
  // leaves wpos_ at 0 and full_ set.
  if (count < room) {
    if (count > 0) std::memcpy(buff_.data() + wpos_, from, static_cast<size_t>(count));
    wpos_ += count;
    return;
  }
  std::memcpy(buff_.data() + wpos_, from, static_cast<size_t>(room));
  std::memcpy(buff_.data(), from + room, static_cast<size_t>(count - room));
  full_ = true;
  wpos_ = count - room;
}

std::optional<std::vector<uint8_t>> RingBuffer::Read(int count) const {
  if (count < 0) throw Engine::ArgumentError("negative count " + std::to_string(count));
  if (count > Length()) return std::nullopt;
  std::vector<uint8_t> out(static_cast<size_t>(count));
  if (count <= wpos_) {
    if (count > 0) std::memcpy(out.data(), buff_.data() + (wpos_ - count), static_cast<size_t>(count));
    return out;
  }
  // The range crosses the array's end. With capacity 8, wpos_ 3 and count 5, tail is 2: bytes 6
  // and 7 come first, then 0 to 2.
  const int tail = count - wpos_;
  std::memcpy(out.data(), buff_.data() + (Capacity() - tail), static_cast<size_t>(tail));
  if (wpos_ > 0) std::memcpy(out.data() + tail, buff_.data(), static_cast<size_t>(wpos_));
  return out;
}

}  // namespace Fenwrit::Network

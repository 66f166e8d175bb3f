#pragma once
// One large scratch buffer per thread, pooled for the process, for the
// scene-file tool. Any thread may call; one lock guards the assignments and
// the free pool, and each thread works only on its own buffer. Contents are
// not cleared between uses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ThreadBuffer {
 public:
  using Buffer = std::shared_ptr<std::vector<uint8_t>>;
  static constexpr size_t kBufferSize = 5'242'880;  // 5 MiB

  // The calling thread's buffer, assigned on first use: a pooled one if any,
  // else a new zeroed one.
  static Buffer GetBuffer();
  // Every assigned buffer goes back to the pool and every assignment is
  // forgotten. Only while no thread still uses its buffer: a returned buffer
  // may be handed to another thread.
  static void ClearAllBuffer();
  // ClearAllBuffer, then the pool is emptied.
  static void DestroyAllBuffer();

 private:
  static void ReturnBuffer(Buffer buffer);
};

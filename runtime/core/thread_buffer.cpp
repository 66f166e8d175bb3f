#include "runtime/core/thread_buffer.h"

#include <mutex>
#include <thread>
#include <utility>

namespace {

struct Pool {
  std::mutex lock_obj;
  std::vector<std::pair<std::thread::id, ThreadBuffer::Buffer>> BufferList;  // assigned, by thread
  std::vector<ThreadBuffer::Buffer> BufferDataList;                          // free
};

// Process-wide on purpose: tools call it from any thread, with or without an
// Application.
Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

ThreadBuffer::Buffer ThreadBuffer::GetBuffer() {
  Pool& pool = ThePool();
  const std::thread::id self = std::this_thread::get_id();
  Buffer buffer;
  {
    std::lock_guard guard(pool.lock_obj);
    for (const auto& [id, data] : pool.BufferList)
      if (id == self) return data;
    if (!pool.BufferDataList.empty()) {
      buffer = std::move(pool.BufferDataList.back());
      pool.BufferDataList.pop_back();
    }
  }
  // A fresh buffer is made outside the lock: zeroing 5 MiB holds no one up.
  if (!buffer) buffer = std::make_shared<std::vector<uint8_t>>(kBufferSize);
  std::lock_guard guard(pool.lock_obj);
  pool.BufferList.emplace_back(self, buffer);
  return buffer;
}

void ThreadBuffer::ClearAllBuffer() {
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock_obj);
  for (auto& entry : pool.BufferList) pool.BufferDataList.push_back(std::move(entry.second));
  pool.BufferList.clear();
}

void ThreadBuffer::DestroyAllBuffer() {
  ClearAllBuffer();
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock_obj);
  pool.BufferDataList.clear();
}

void ThreadBuffer::ReturnBuffer(Buffer buffer) {
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock_obj);
  pool.BufferDataList.push_back(std::move(buffer));
}

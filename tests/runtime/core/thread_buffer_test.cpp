/*
 * Checks that a thread keeps getting the same scratch buffer, that two threads do not share one,
 * and that ClearAllBuffer returns buffers for reuse while DestroyAllBuffer drops them.
 */
#include "runtime/core/thread_buffer.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

class ThreadBuffers : public ::testing::Test {
 protected:
  // The buffers are static state that outlives a test, so each test leaves none behind for the
  // next.
  ~ThreadBuffers() override { ThreadBuffer::DestroyAllBuffer(); }
};

TEST_F(ThreadBuffers, OneThreadKeepsItsBufferAndAReturnedOneIsReused) {
  const auto mine = ThreadBuffer::GetBuffer();
  ASSERT_EQ(mine->size(), ThreadBuffer::kBufferSize);
  EXPECT_EQ(ThreadBuffer::GetBuffer(), mine);

  ThreadBuffer::Buffer other;
  std::thread([&] { other = ThreadBuffer::GetBuffer(); }).join();
  // The main thread has not given its buffer back, so the second thread cannot be handed the same
  // one.
  EXPECT_NE(other, mine);

  ThreadBuffer::ClearAllBuffer();
  ThreadBuffer::Buffer reused;
  std::thread([&] { reused = ThreadBuffer::GetBuffer(); }).join();
  EXPECT_TRUE(reused == mine || reused == other) << "a returned buffer, not a new one";

  ThreadBuffer::DestroyAllBuffer();
  // Even the calling thread, which held mine, is given another buffer after the destroy.
  const auto fresh = ThreadBuffer::GetBuffer();
  EXPECT_NE(fresh, mine);
  EXPECT_NE(fresh, other);
}

TEST_F(ThreadBuffers, ManyThreadsEachGetTheirOwn) {
  constexpr int kThreads = 8;
  std::vector<ThreadBuffer::Buffer> got(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&got, i] {
      auto buffer = ThreadBuffer::GetBuffer();
      (*buffer)[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);  // each writes only its own
      for (int n = 0; n < 100; ++n)
        if (ThreadBuffer::GetBuffer() != buffer) std::abort();
      // The vector has its full size beforehand, so each thread writes a separate element without
      // a lock; the joins come before the reads.
      got[static_cast<size_t>(i)] = buffer;
    });
  for (auto& t : threads) t.join();
  std::set<ThreadBuffer::Buffer> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
}

}  // namespace

#pragma once
// The socket layer's threads. A NetContext runs the platform's I/O on a small
// pool of threads of its own; sockets made with it complete their operations
// either on those pool threads or, for main-thread users, as jobs on the
// MainThreadQueue it was given. Destroying it closes nothing by itself: every
// socket must be dropped first; pending completions that have not run are
// discarded with it.
//
// Writes never raise SIGPIPE: the context ignores the signal for the process
// when it is first created, and sockets send with MSG_NOSIGNAL.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/base/dispatch.h"

namespace Engine {

class NetContext {
 public:
  // `mainQueue` receives main-thread completions; it must outlive the context.
  explicit NetContext(MainThreadQueue& mainQueue, int threads = 2);
  NetContext(const NetContext&) = delete;
  NetContext& operator=(const NetContext&) = delete;
  ~NetContext();

  // Stops the pool threads and waits for them; completions not yet run are
  // never run. Idempotent; the destructor calls it.
  void Stop();

  MainThreadQueue& MainQueue() { return mainQueue_; }

  // Any thread. Queues `job` for the main thread and wakes a waiting main loop.
  void PostToMain(MainThreadQueue::Job job);

  // Main thread. Blocks until a job has been posted since the last call, or
  // `limit` has passed; true when one was. Headless loops and tests use this in
  // place of sleeping between frames.
  bool WaitForMainWork(std::chrono::milliseconds limit);

  struct Impl;
  Impl& Internal() { return *impl_; }

 private:
  MainThreadQueue& mainQueue_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  size_t posted_ = 0;
  size_t seen_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine

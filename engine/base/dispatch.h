#pragma once
// Hand-over of work from other threads to the main thread. A completion on a
// pool thread posts a job; the frame loop runs the jobs that arrived since the
// last frame, outside the lock, in the order they were posted. Jobs posted
// while the queue runs wait for the next frame.

#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue {
 public:
  using Job = std::function<void()>;

  void Post(Job job) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(job));
  }

  // Main thread only. Returns the number of jobs run.
  size_t RunPending() {
    {
      std::lock_guard lock(mutex_);
      running_.swap(pending_);
    }
    const size_t n = running_.size();
    for (size_t i = 0; i < running_.size(); ++i) {
      Job job = std::move(running_[i]);
      job();
    }
    running_.clear();
    return n;
  }

  // Drops every job that has not run, without running it (at shutdown, once
  // the threads that post have stopped).
  void Discard() {
    std::vector<Job> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(pending_);
    }
  }

 private:
  std::mutex mutex_;
  std::vector<Job> pending_;
  std::vector<Job> running_;
};

}  // namespace Engine

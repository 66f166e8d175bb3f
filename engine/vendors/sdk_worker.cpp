/*
 * Runs posted jobs one after another on a single thread that lives as long as the object. One
 * mutex guards the queue and both flags. wake_ tells the thread of work or of the end, and idle_
 * tells WaitIdle callers.
 */
#include "engine/vendors/sdk_worker.h"

#include <exception>

#include "engine/base/log.h"

namespace Engine::Vendors {

SdkWorker::SdkWorker() : thread_([this] { Run(); }) {}

SdkWorker::~SdkWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void SdkWorker::Post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SdkWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || stopping_; });
}

void SdkWorker::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) break;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Unlocked while the job runs, so that the job itself may call Post.
    lock.unlock();
    // An SDK thread never takes the process down: what a handler throws is logged.
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("SDK thread: ") + e.what());
    }
    // Frees the job's captures before relocking, since their destructors might post.
    job = nullptr;
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace Engine::Vendors

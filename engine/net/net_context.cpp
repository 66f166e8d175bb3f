/*
 * Starts pool threads that run one io_context until Stop, and counts posted jobs so that a main
 * loop can sleep until one arrives.
 */
#include "engine/net/net_context.h"

#include <csignal>
#include <mutex>

#include "engine/net/net_context_impl.h"

namespace Engine {

NetContext::NetContext(MainThreadQueue& mainQueue, int threads)
    : mainQueue_(mainQueue), impl_(std::make_unique<Impl>()) {
  // A peer that resets the connection must cost a failed write, not the process.
  static std::once_flag ignoreSigpipe;
  std::call_once(ignoreSigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });
  if (threads < 1) threads = 1;
  for (int i = 0; i < threads; ++i) impl_->threads.emplace_back([this] { impl_->io.run(); });
}

NetContext::~NetContext() { Stop(); }

// Must not run on a pool thread, which would then join itself.
void NetContext::Stop() {
  impl_->work.reset();
  impl_->io.stop();
  for (std::thread& t : impl_->threads)
    if (t.joinable()) t.join();
}

void NetContext::PostToMain(MainThreadQueue::Job job) {
  // Queued before the count rises, so a woken loop finds the job.
  mainQueue_.Post(std::move(job));
  {
    std::lock_guard lock(wakeMutex_);
    ++posted_;
  }
  wake_.notify_all();
}

bool NetContext::WaitForMainWork(std::chrono::milliseconds limit) {
  std::unique_lock lock(wakeMutex_);
  const bool woken = wake_.wait_for(lock, limit, [this] { return posted_ != seen_; });
  // Three posts between two calls give one true, not three.
  seen_ = posted_;
  return woken;
}

}  // namespace Engine

#pragma once
// The thread of an SDK stand-in. Mobile SDKs answer calls later and from
// threads of their own; a stand-in posts each answer here. Jobs run one at a
// time in posting order. Destroying the worker drops the jobs that have not
// started (a result that arrives during shutdown is lost, as on a device) and
// joins the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Engine::Vendors {

class SdkWorker {
 public:
  using Job = std::function<void()>;

  SdkWorker();
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  void Post(Job job);
  // Blocks until every job posted so far (and those they post) has run. For
  // callers that must see the answers, such as tests.
  void WaitIdle();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Engine::Vendors

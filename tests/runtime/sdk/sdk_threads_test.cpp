// SDK results from many threads reach the scripts on the main thread, each
// once and in each thread's order, while the scripts keep replacing the
// callback fields.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "tests/runtime/sdk/sdk_fixture.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QM_COUNTS_ALLOCATIONS 1
namespace {
// Counts the allocations of the calling thread, to show what a frame costs.
thread_local int64_t tAllocations = 0;
}  // namespace

// The replacements pair malloc with free; g++ cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++tAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The analyser follows the counted references of the whole program into these.
void operator delete(void* p) noexcept { std::free(p); }               // NOLINT(clang-analyzer-cplusplus.NewDelete)
void operator delete(void* p, std::size_t) noexcept { std::free(p); }  // NOLINT(clang-analyzer-cplusplus.NewDelete)
#endif

namespace {

using SdkThreads = Tests::SdkTest;

TEST_F(SdkThreads, ResultsFromFourThreadsArriveOnceInOrderWhileScriptsReplaceTheFields) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 25'000;
  Start();
  // The field is replaced every frame and from inside the callbacks; every
  // generation of the function records the same way.
  Run(R"lua(
    count, broken = 0, 0
    last = { [0] = -1, [1] = -1, [2] = -1, [3] = -1 }
    generations = 0
    function make()
      generations = generations + 1
      return function(text)
        local t, n = text:match("(%d):(%d+)")
        t, n = tonumber(t), tonumber(n)
        if n ~= last[t] + 1 then broken = broken + 1 end
        last[t] = n
        count = count + 1
        if count % 1000 == 0 then agent.onIABPurchaseCallback = make() end
      end
    end
    agent.onIABPurchaseCallback = make()
    agent.onLoginSuccess = make()
    Host.Fenwrit.UpdateManager.Inst.OnUpdate:Add(function()
      agent.onIABPurchaseCallback = make()
      agent.onLoginSuccess = make()
    end)
  )lua");
  Engine::Ref<Engine::Vendors::JavaObject> callback = Publisher().Callback();
  ASSERT_TRUE(callback);

  Engine::Vendors::JavaClass* json =
      &Engine::Vendors::JavaBridge::Class(Engine::Vendors::OrvexPlatformStandIn::kJsonObjectClass);

  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&callback, &finished, json, t] {
      // Two threads buy (as new purchases and as purchase updates), two log in.
      for (int n = 0; n < kPerThread; ++n) {
        const std::string seq = std::to_string(t) + ":" + std::to_string(n);
        if (t < 2)
          callback->Call(n % 2 ? "purchaseCallback" : "iabPurchaseCallback", {seq});
        else
          callback->Call("onLoginSuccess", {json->New({R"({"userId":")" + seq + R"("})"})});
      }
      finished.fetch_add(1);
    });
  }
  int frames = 0;
  while (finished.load() < kThreads && frames < 5'000'000) {
    Frames(1);
    ++frames;
  }
  for (auto& thread : threads) thread.join();
  Frames(1);

  EXPECT_EQ(RunInt("return count"), kThreads * kPerThread);
  EXPECT_EQ(RunInt("return broken"), 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(RunInt("return last[" + std::to_string(t) + "]"), kPerThread - 1);
  EXPECT_GT(RunInt("return generations"), 100);
  EXPECT_EQ(SDKAgent::Inst()->Channel()->Pending(), 0u);
}

TEST_F(SdkThreads, AnEmptyQueueCostsAFrameNoAllocation) {
#ifndef QM_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers count allocations their own way";
#else
  Start();
  SdkChannel& channel = *SDKAgent::Inst()->Channel();
  const int64_t before = tAllocations;
  for (int i = 0; i < 1000; ++i) channel.RunQueue();
  EXPECT_EQ(tAllocations - before, 0);
  const auto probe = std::make_unique<int>(1);  // the counter does count
  EXPECT_EQ(tAllocations - before, 1);
#endif
}

}  // namespace

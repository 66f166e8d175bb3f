// The one multicast event: changes while it is raised, owners' connections,
// and a handler's error.

#include "engine/base/event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Raises events whose handlers add, remove, throw or clear, and tells from a trace or a counter
// which of them ran. A handler goes away through the connection that Add returns, through a
// ScopedConnection leaving its scope, through the identity it was added with, or through Clear.
TEST(Event, HandlersAddedDuringARaiseRunFromTheNextAndRemovedOnesNeverAgain) {
  Engine::Event<int> ev;
  std::string trace;
  Engine::Connection second;
  ev.Add([&](int n) {
    trace += "a" + std::to_string(n);
    second.Disconnect();                                       // removes a later handler in this raise
    ev.Add([&](int m) { trace += "c" + std::to_string(m); });  // first runs next raise
  });
  second = ev.Add([&](int n) { trace += "b" + std::to_string(n); });
  ev.Raise(1);
  EXPECT_EQ(trace, "a1");
  ev.Raise(2);
  EXPECT_EQ(trace, "a1a2c2");
}

TEST(Event, ScopedConnectionsEndWithTheirOwner) {
  Engine::Event<> ev;
  int calls = 0;
  {
    Engine::ScopedConnection owner = ev.Add([&] { ++calls; });
    ev.Raise();
  }
  ev.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ev.Empty());
}

TEST(Event, IdentitiesLetAScriptRemoveWhatItAdded) {
  Engine::Event<> ev;
  int a = 0, b = 0;
  // Both values are 0; it is the two addresses that tell the handlers apart.
  const int keyA = 0, keyB = 0;
  ev.Add([&] { ++a; }, {nullptr, &keyA});
  ev.Add([&] { ++b; }, {nullptr, &keyB});
  EXPECT_TRUE(ev.Remove({nullptr, &keyA}));
  EXPECT_FALSE(ev.Remove({nullptr, &keyA}));
  ev.Raise();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST(Event, AHandlersErrorEndsTheRaiseAndReachesTheRaiser) {
  Engine::Event<> ev;
  int after = 0;
  ev.Add([] { throw std::runtime_error("handler failed"); });
  ev.Add([&] { ++after; });
  EXPECT_THROW(ev.Raise(), std::runtime_error);
  EXPECT_EQ(after, 0);
  ev.Clear();
  // The event can still be used after a handler has thrown.
  ev.Raise();
}

TEST(Event, ClearingInsideARaiseAndDisconnectingManyStayConsistent) {
  Engine::Event<> ev;
  int calls = 0;
  std::vector<Engine::Connection> many;
  for (int i = 0; i < 1000; ++i) many.push_back(ev.Add([&] { ++calls; }));
  for (int i = 0; i < 1000; i += 2) many[static_cast<size_t>(i)].Disconnect();
  ev.Raise();
  EXPECT_EQ(calls, 500);
  // Added last, so the 500 remaining counters run before it clears the event: 500 + 500 = 1000.
  ev.Add([&] { ev.Clear(); });
  ev.Raise();
  EXPECT_EQ(calls, 1000);
  EXPECT_TRUE(ev.Empty());
  // Disconnect reports whether it removed something, so it is false after an earlier Disconnect
  // and after Clear alike.
  for (auto& c : many) EXPECT_FALSE(c.Disconnect());
}

}  // namespace

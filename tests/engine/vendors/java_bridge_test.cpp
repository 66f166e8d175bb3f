/*
 * Checks the bridge that lets engine code talk to Java classes written in C++: registering classes
 * and interfaces, creating objects, calling methods by name and passing proxies as listeners. The
 * tests register small classes first and then use them through the same calls as engine code
 * would. Values travel as variants, so the exact integer type of an argument counts. The registry
 * belongs to the current statics, which the fixture sets for each test and clears afterwards.
 */
#include "engine/vendors/java_bridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/statics.h"

using namespace Engine::Vendors;  // NOLINT(google-build-using-namespace): the tests read as the bridge's own code

class JavaBridgeTest : public ::testing::Test {
 protected:
  JavaBridgeTest() { Engine::Statics::SetCurrent(&statics_); }
  ~JavaBridgeTest() override { Engine::Statics::SetCurrent(nullptr); }

  // A small SDK stand-in: a ticker that reports to a listener interface, with
  // a counter object that keeps state in its fields.
  void RegisterTicker() {
    // The flag true makes this an interface: it has declared names and no bodies, and calls on it
    // are answered by a proxy's handler.
    JavaBridge::Register("com.example.TickListener", true).Declare("onTick").Declare("onDone");
    JavaBridge::Register("com.example.Ticker")
        .StaticField("VERSION", std::string("1.4"))
        .Static("start",
                [](const JavaArgs& args) -> JavaValue {
                  // JavaArg checks presence and kind and puts the given text in front of its
                  // error. Index 0 is reported to the reader as argument 1.
                  const auto& listener = JavaArg<Engine::Ref<JavaObject>>(args, 0, "Ticker.start");
                  const int32_t count = JavaArg<int32_t>(args, 1, "Ticker.start");
                  for (int32_t i = 1; i <= count; ++i) listener->Call("onTick", {i});
                  // The listener's own answer is returned, so a test can see a value travel from
                  // the proxy through the SDK method back to the caller.
                  return listener->Call("onDone", {std::string("finished")});
                })
        .Construct([](JavaObject& self, const JavaArgs& args) {
          // The zero is spelled as int64_t because "add" reads the field back with
          // std::get<int64_t>, which throws for another integer type.
          self.Set("total", args.empty() ? int64_t{0} : JavaArg<int64_t>(args, 0, "Ticker.<init>"));
        })
        .Instance("add", [](JavaObject& self, const JavaArgs& args) -> JavaValue {
          // The field is read before the argument is checked, but written only after both
          // succeeded, so a call with a wrong argument leaves the total as it was.
          const int64_t total = std::get<int64_t>(self.Get("total")) + JavaArg<int64_t>(args, 0, "Ticker.add");
          self.Set("total", total);
          return total;
        });
  }

 private:
  Engine::Statics statics_;
};

TEST_F(JavaBridgeTest, ProxiesReceiveTheCallsOfAnSdk) {
  RegisterTicker();
  std::vector<int32_t> ticks;
  auto listener =
      JavaBridge::Proxy("com.example.TickListener", [&](std::string_view method, const JavaArgs& args) -> JavaValue {
        // The handler gets calls of all methods of the interface and tells them apart by name; a
        // void method answers with the empty value.
        if (method == "onTick") ticks.push_back(std::get<int32_t>(args.at(0)));
        if (method == "onDone") return std::get<std::string>(args.at(0)) + "!";
        return {};
      });
  // With a count of 3 the SDK method calls onTick with 1, 2 and 3 and then onDone once.
  const JavaValue result = JavaBridge::Class("com.example.Ticker").CallStatic("start", {listener, int32_t{3}});
  EXPECT_EQ(ticks, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(std::get<std::string>(result), "finished!");
  // The handler above would answer an unknown name with an empty value, so this error comes from
  // the interface's declarations.
  EXPECT_THROW(listener->Call("onUndeclared"), Engine::KeyNotFoundError);
}

TEST_F(JavaBridgeTest, ObjectsKeepTheirStateAndStaticFieldsReadAndWrite) {
  RegisterTicker();
  // 40 from the constructor plus 2 gives 42. The second object starts at 0 and reaches 1, which
  // shows that the fields belong to the object and not to the class.
  auto counter = JavaBridge::New("com.example.Ticker", {int64_t{40}});
  EXPECT_EQ(std::get<int64_t>(counter->Call("add", {int64_t{2}})), 42);
  auto other = JavaBridge::New("com.example.Ticker");
  EXPECT_EQ(std::get<int64_t>(other->Call("add", {int64_t{1}})), 1);
  // Held by reference, so that SetStatic changes the registered class and not a copy.
  JavaClass& ticker = JavaBridge::Class("com.example.Ticker");
  EXPECT_EQ(std::get<std::string>(ticker.GetStatic("VERSION")), "1.4");
  ticker.SetStatic("VERSION", std::string("2.0"));
  EXPECT_EQ(std::get<std::string>(ticker.GetStatic("VERSION")), "2.0");
}

TEST_F(JavaBridgeTest, BadCallsNameWhatWentWrong) {
  RegisterTicker();
  // The message is a fragment that must occur in the error's text, so wording around it may change
  // without breaking a case.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  // Ticker is registered as a class and TickListener as an interface, and the last three cases use
  // each as the other kind. The proxy case passes no handler: the refusal must come before one is
  // needed.
  const Case cases[] = {
      {"unknown class", [] { JavaBridge::Class("com.example.Missing"); }, "java class not found: com.example.Missing"},
      {"unknown static", [] { JavaBridge::Class("com.example.Ticker").CallStatic("stop"); }, "com.example.Ticker.stop"},
      {"unknown field", [] { JavaBridge::Class("com.example.Ticker").GetStatic("NAME"); }, "com.example.Ticker.NAME"},
      {"unknown method", [] { JavaBridge::New("com.example.Ticker")->Call("sub"); }, "com.example.Ticker.sub"},
      {"wrong kind", [] { JavaBridge::New("com.example.Ticker")->Call("add", {std::string("2")}); },
       "Ticker.add: argument 1 expects long, got String"},
      {"missing argument", [] { JavaBridge::Class("com.example.Ticker").CallStatic("start"); },
       "argument 1 is missing"},
      {"new interface", [] { JavaBridge::New("com.example.TickListener"); }, "cannot be instantiated"},
      {"proxy of a class", [] { JavaBridge::Proxy("com.example.Ticker", nullptr); }, "not a java interface"},
      {"class and interface", [] { JavaBridge::Register("com.example.Ticker", true); }, "both class and interface"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only if the call returned. An exception that is not an Engine::Error passes the
      // handler below and fails the test as well.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Engine::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST_F(JavaBridgeTest, TheHostActivityIsOneObjectThatStandInsExtend) {
  // The body of CreateFBLogger looks up its classes when it is called, so com.example.Logger may
  // be registered after it, as happens here.
  JavaBridge::Register(JavaBridge::kActivityClass)
      .StaticField("fbLogger")
      .Static("CreateFBLogger", [](const JavaArgs&) -> JavaValue {
        JavaBridge::Class(JavaBridge::kActivityClass).SetStatic("fbLogger", JavaBridge::New("com.example.Logger"));
        return {};
      });
  JavaBridge::Register("com.example.Logger");
  auto activity = JavaBridge::Activity();
  // Both calls must give the same object, compared by address, because SDK code keeps state on the
  // activity.
  EXPECT_EQ(activity.Get(), JavaBridge::Activity().Get());
  EXPECT_EQ(activity->Class().Name(), "MainActivity");
  JavaBridge::Class("MainActivity").CallStatic("CreateFBLogger");
  const auto logger = std::get<Engine::Ref<JavaObject>>(JavaBridge::Class("MainActivity").GetStatic("fbLogger"));
  EXPECT_EQ(logger->Class().Name(), "com.example.Logger");

  // The replacement is an object of another class, and Activity hands out exactly that object from
  // then on.
  auto replacement = JavaBridge::New("com.example.Logger");
  JavaBridge::SetActivity(replacement);
  EXPECT_EQ(JavaBridge::Activity().Get(), replacement.Get());
}

TEST_F(JavaBridgeTest, ProxiesMayBeCalledFromSdkThreads) {
  JavaBridge::Register("com.example.Callback", true).Declare("onEvent");
  // Four threads count at once, so a plain int would lose increments; 4 threads with 250 calls
  // each make 1000.
  std::atomic<int> calls{0};
  auto proxy = JavaBridge::Proxy("com.example.Callback", [&](std::string_view, const JavaArgs&) -> JavaValue {
    calls.fetch_add(1);
    return {};
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) proxy->Call("onEvent", {i});
    });
  }
  // Joining comes before the count is read, and before the locals that the threads hold by
  // reference go out of scope.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(calls.load(), 1000);
}

TEST_F(JavaBridgeTest, EachApplicationStartsWithAnEmptyRegistry) {
  RegisterTicker();
  {
    // Ticker stays registered in the fixture's statics, so finding nothing here shows that the
    // registry changes with the current statics. Find answers null for an unknown class where
    // Class throws.
    Engine::Statics next;
    Engine::Statics::SetCurrent(&next);
    EXPECT_EQ(JavaBridge::Find("com.example.Ticker"), nullptr);
  }
}

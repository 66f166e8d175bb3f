// What scripts see of described classes, through the real binding.

#include <gtest/gtest.h>

#include <cmath>

#include <thread>

#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "tests/support/log_capture.h"

namespace {

// A counted class with one member of each kind a script can meet.
class Gadget : public Engine::Object {
 public:
  // Member pointers are template arguments, so each entry ties a script name to its C++ member at
  // compile time. Defaults(1) fills in the last argument, which makes g:Add() add 1, and the four
  // functions listed under Take form one overload set.
  static void Describe(Engine::Class<Gadget, Engine::Object>& type) {
    type.Name("Test", "Gadget");
    type.Constructor<>();
    type.Field<&Gadget::count>("count");
    type.Field<&Gadget::label>("label");
    type.Property<&Gadget::Twice>("twice");
    type.Method<&Gadget::Add>("Add").Defaults(1);
    type.Method<&Gadget::TakeBool, &Gadget::TakeInt, &Gadget::TakeFloat, &Gadget::TakeString>("Take");
    type.Method<&Gadget::TryGet>("TryGet");
    type.Method<&Gadget::Fail>("Fail");
    type.Method<&Gadget::Call>("Call");
    type.Method<&Gadget::Count>("Count");
    type.Event<&Gadget::Changed>("Changed");
    type.Field<&Gadget::OnDone>("OnDone", Engine::kScripted);
    type.Method<&Gadget::Make>("Make");
    type.Method<&Gadget::Scale>("Scale");
    type.Method<&Gadget::Root>("Root");
    type.Method<&Gadget::Bits>("Bits");
    type.Method<&Gadget::Half>("Half");
    type.Method<&Gadget::Blend>("Blend");
    type.Method<&Gadget::Bump>("Bump");
    type.Property<&Gadget::Where, &Gadget::SetWhere>("where");
  }

  // The wider signed result keeps a full mask positive: -1 arrives as 4294967295 and goes back to
  // the script as that number.
  static int64_t Bits(uint32_t mask) { return mask; }
  static int Half(int n) { return n / 2; }
  // Each argument has its own decimal weight, so a swapped or misread one shows in the sum:
  // Blend(1.5, 2, 0.5, 3) is 1.5 + 20 + 50 + 3000 = 3071.5.
  static double Blend(double a, int64_t b, double c, int64_t d) {
    return a + static_cast<double>(b) * 10 + c * 100 + static_cast<double>(d) * 1000;
  }
  static void Bump() { ++bumps; }
  static inline int bumps = 0;
  int Twice() const { return count * 2; }
  // The event is raised after the count has changed and carries the new total, so a listener sees
  // the same number that the caller gets back.
  int Add(int n) {
    count += n;
    Changed.Raise(count);
    return count;
  }
  // Each Take function returns the name of its parameter's kind, which lets a script tell which
  // overload was picked.
  std::string TakeBool(bool) { return "bool"; }
  std::string TakeInt(int) { return "int"; }
  std::string TakeFloat(float) { return "float"; }
  std::string TakeString(const std::string&) { return "string"; }
  // On a miss the value isn't touched, and the script receives it as it was before the call.
  bool TryGet(const std::string& key, std::string& value) {
    if (key != "hit") return false;
    value = "found";
    return true;
  }
  // A C++ exception must not leave through Lua as it is; the binding turns it into a script error
  // that carries the member's full name and this text.
  void Fail() { throw Engine::KeyNotFoundError("missing-key"); }
  // The delegate may be unset, either from the start or after a script assigned nil, so it's
  // tested before the call.
  void Call() {
    if (OnDone) OnDone("done");
  }
  // Takes whatever arguments the script passes, unconverted. A nil in the middle counts as well.
  static int Count(const Engine::VarArgs& rest) { return static_cast<int>(rest.values.size()); }
  static Engine::Ref<Gadget> Make() { return Engine::New<Gadget>(); }
  static double Scale(int64_t n, double by) { return static_cast<double>(n) * by; }
  // A negative number would give NaN from sqrt, so it's refused with an error that the script can
  // read.
  static double Root(double d) {
    if (d < 0) throw Engine::ArgumentError("no root of a negative number");
    return std::sqrt(d);
  }
  // The vector goes out by value, so a script that changes what it got doesn't change the gadget
  // until it assigns the property again.
  Engine::Vector3 Where() const { return where_; }
  void SetWhere(Engine::Vector3 v) { where_ = v; }

  int count = 0;
  std::string label;
  Engine::Event<int> Changed;
  Engine::Delegate<void(std::string)> OnDone;

 private:
  Engine::Vector3 where_{0, 0, 0};
};

// The values have a gap, so a script that sees 2 for Angry got the enumerator's value and not its
// position in the list.
enum class Mood { Calm = 0, Angry = 2 };

// A class with an indexer, an enumeration and a member added from elsewhere.
class Shelf : public Engine::Object {
 public:
  static void Describe(Engine::Class<Shelf, Engine::Object>& type) {
    type.Name("Test", "Shelf");
    type.Constructor<>();
    type.Indexer<&Shelf::At, &Shelf::Put>();
    type.Field<&Shelf::mood>("mood");
  }
  // Reading outside the stored items gives an empty string and no error, unlike Put, which rejects
  // bad slots.
  std::string At(int i) const {
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : "";
  }
  // Writing past the end grows the list and fills the gap with empty strings: slot 2 on an empty
  // shelf leaves 3 items. The limit of 1000 bounds that growth, and negative slots are rejected
  // before the cast to size_t, where they'd become huge.
  void Put(int i, const std::string& v) {
    if (i < 0 || i > 1000) throw Engine::ArgumentError("slot out of range");
    if (static_cast<size_t>(i) >= items.size()) items.resize(static_cast<size_t>(i) + 1);
    items[static_cast<size_t>(i)] = v;
  }
  std::vector<std::string> items;
  Mood mood = Mood::Calm;
};

// A free function whose first parameter is the object; added as an extension, it's called from
// scripts as s:Count().
int CountItems(Shelf* s) { return static_cast<int>(s->items.size()); }

}  // namespace

// An enumeration can't hold a Describe function of its own, so its description lives in this
// specialization. It stands outside the unnamed namespace because C++ wants a specialization in a
// namespace that encloses the template's own.
template <>
struct Engine::Describer<Mood> {
  static void Describe(Engine::Class<Mood>& type) {
    type.Name("Test", "Mood");
    type.Enum("Calm", Mood::Calm);
    type.Enum("Angry", Mood::Angry);
  }
};

namespace {

class BindingTest : public ::testing::Test {
 protected:
  // The members log_ and app_ are already built when this body runs, so registration happens with
  // an application in place. The environment is created after the classes and the extension are
  // registered. The word "template" is needed in the lambda because the type of c is deduced.
  BindingTest() {
    Engine::RegisterSceneClasses(Engine::Registry::Current());
    Engine::Registry::Current().Register<Gadget>();
    Engine::Registry::Current().Register<Shelf>();
    Engine::Registry::Current().Register<Mood>();
    Engine::Registry::Current().Extend<Shelf>([](auto& c) { c.template Extension<&CountItems>("Count"); });
    env_ = Engine::New<Engine::LuaEnv>();
  }
  // The environment is shut down here, in the destructor body, while the application and the log
  // capture still exist; members are destroyed after it.
  ~BindingTest() override { env_->Dispose(); }

  // Gives the first result of the chunk, or an empty value if it returns nothing. A script error
  // isn't caught and fails the test.
  Engine::Value Run(const std::string& chunk) {
    auto r = env_->DoString(chunk, "test");
    return r.empty() ? Engine::Value() : r[0];
  }
  // Returns the error's text, or a fixed marker when the chunk succeeds. Other exception types
  // pass through, so an exception that the binding failed to translate shows up as a test failure.
  std::string Error(const std::string& chunk) {
    try {
      env_->DoString(chunk, "test");
    } catch (const Engine::ScriptError& e) {
      return e.what();
    }
    return "(no error)";
  }

  Tests::LogCapture log_;
  Engine::Application app_;
  Engine::Ref<Engine::LuaEnv> env_;
};

// Starting from 4, Add(3) returns 7 and Add() returns 8 through the default of 1, after which
// twice reads 16. The label adds 1, giving 15 x 100 + 17 = 1517.
TEST_F(BindingTest, FieldsPropertiesMethodsAndStaticsReachTheObject) {
  EXPECT_EQ(Run(R"(
    local g = Host.Test.Gadget()
    g.count = 4
    g.label = "x"
    local sum = g:Add(3) + g:Add()
    return sum * 100 + g.twice + (g.label == "x" and 1 or 0)
  )")
                .AsInt(),
            (7 + 8) * 100 + 16 + 1);
  EXPECT_EQ(Run("return Host.Test.Gadget.Count(1, 'a', nil, {})").AsInt(), 4);
}

// A static method of numbers only takes the numbers-only road; what does not
// fit it must come out as the general road would have it.
TEST_F(BindingTest, NumberOnlyStaticsConvertLikeEveryOtherCall) {
  struct Case {
    const char* chunk;
    const char* expect;  // the result as text, or a piece of the error
  };
  // The sizes sit at the edges: -2147483648 is the smallest 32-bit integer and is accepted, one
  // less is refused. 4294967301 is 2^32 + 5, so a wrapped argument would be 5 and Half would
  // quietly return 2. In Lua 2^40 is a float with a whole value, so that row checks the range
  // after conversion.
  const Case cases[] = {
      {"return tostring(Host.Test.Gadget.Scale(3, 0.5))", "1.5"},
      {"return tostring(Host.Test.Gadget.Scale(3, 2))", "6.0"},
      {"return tostring(Host.Test.Gadget.Scale(2.7, 1))", "2.0"},    // cut towards zero
      {"return tostring(Host.Test.Gadget.Scale(-2.7, 1))", "-2.0"},  // cut towards zero
      {"return tostring(Host.Test.Gadget.Scale(4.0, 1))", "4.0"},
      {"return Host.Test.Gadget.Scale(1e300, 1)", "expected integer, got number out of range"},
      {"return Host.Test.Gadget.Scale('3', 1)", "argument 1: expected integer, got string"},
      {"return Host.Test.Gadget.Scale(3)", "no overload takes (integer)"},
      {"return tostring(Host.Test.Gadget.Root(9))", "3.0"},
      {"return Host.Test.Gadget.Root(-1)", "Test.Gadget.Root: no root of a negative number"},
      // An integer outside 32 bits is refused, never wrapped; an unsigned
      // parameter takes -1 as all bits set.
      {"return tostring(Host.Test.Gadget.Half(-2147483648))", "-1073741824"},
      {"return Host.Test.Gadget.Half(4294967301)", "argument 1: expected integer, got integer out of range"},
      {"return Host.Test.Gadget.Half(-2147483649)", "integer out of range"},
      {"return Host.Test.Gadget.Half(2^40)", "integer out of range"},
      {"return tostring(Host.Test.Gadget.Bits(-1))", "4294967295"},
      {"return Host.Test.Gadget.Bits(4294967296)", "integer out of range"},
      // Four arguments, read in a loop rather than unrolled; no result at all.
      {"return tostring(Host.Test.Gadget.Blend(1.5, 2, 0.5, 3))", "3071.5"},
      {"return Host.Test.Gadget.Blend(1, 2, 3, 'x')", "argument 4: expected integer, got string"},
      {"return Host.Test.Gadget.Blend(1, 2, 3)", "no overload takes"},
      {"return tostring(select('#', Host.Test.Gadget.Bump()))", "0"},
  };
  // A chunk that succeeds runs twice, once to look for an error and once for its result, so a row
  // must give the same answer when repeated. The rows turn their results into text because the
  // comparison searches a string.
  for (const Case& c : cases) {
    std::string got = Error(c.chunk);
    if (got == "(no error)") got = Run(c.chunk).AsString();
    EXPECT_NE(got.find(c.expect), std::string::npos) << c.chunk << "\n got: " << got;
  }
}

// An integer and a float pick different overloads, though both are Lua numbers. A nil fits none of
// bool, int or float and goes to the string version.
TEST_F(BindingTest, OverloadsFollowTheKindsOfTheArguments) {
  EXPECT_EQ(Run(R"(
    local g = Host.Test.Gadget()
    return table.concat({g:Take(true), g:Take(3), g:Take(2.5), g:Take("s"), g:Take(nil)}, ",")
  )")
                .AsString(),
            "bool,int,float,string,string");
}

// Storing at slot 2 of an empty shelf makes the count 3 and leaves slot 0 blank, hence the two
// bars side by side. Enumeration members reach the script as plain numbers, so Angry joins the
// text as 2.
TEST_F(BindingTest, IndexersEnumerationsAndExtensionMethods) {
  EXPECT_EQ(Run(R"(
    local s = Host.Test.Shelf()
    s[2] = "pear"
    s.mood = Host.Test.Mood.Angry
    return s[2] .. "|" .. s[0] .. "|" .. s:Count() .. "|" .. s.mood .. "|" .. Host.Test.Mood.Calm
  )")
                .AsString(),
            "pear||3|2|0");
  EXPECT_NE(Error("Host.Test.Shelf()[5000] = 'x'").find("slot out of range"), std::string::npos);
}

// The string reference isn't an argument for the script; it comes back as a second result after
// the bool. It does so on a miss too: joining w to the text would raise an error if it were nil.
TEST_F(BindingTest, OutArgumentsAreExtraResults) {
  EXPECT_EQ(Run(R"(
    local g = Host.Test.Gadget()
    local ok, v = g:TryGet("hit")
    local miss, w = g:TryGet("nope")
    return tostring(ok) .. v .. tostring(miss) .. w
  )")
                .AsString(),
            "truefoundfalse");
}

// Remove has to recognise the same Lua function that Add was given, otherwise the second Add would
// be seen as well. One event was seen, its value was 2 and the delegate delivered "done", which
// reads "12donetrue". The last g:Call() runs with the delegate cleared.
TEST_F(BindingTest, EventsTakeScriptFunctionsAndDelegatesTakeThemBack) {
  EXPECT_EQ(Run(R"(
    local g = Host.Test.Gadget()
    local seen = {}
    local function f(n) seen[#seen + 1] = n end
    g.Changed:Add(f)
    g:Add(2)
    g.Changed:Remove(f)
    g:Add(5)
    local got
    g.OnDone = function(text) got = text end
    local same = g.OnDone ~= nil
    g:Call()
    g.OnDone = nil
    g:Call()
    return #seen .. seen[1] .. got .. tostring(same)
  )")
                .AsString(),
            "12donetrue");
}

// Neither changing v after the assignment nor changing w after the read reaches the gadget, so its
// x and y still sum to 3. Comparing two separate vectors goes by value and adds the 1000.
TEST_F(BindingTest, ValueTypesAreCopiedInAndOut) {
  EXPECT_EQ(Run(R"(
    local g = Host.Test.Gadget()
    local v = Host.Engine.Vector3(1, 2, 3)
    g.where = v
    v.x = 100
    local w = g.where
    w.y = 50
    return g.where.x + g.where.y + (v == Host.Engine.Vector3(100, 2, 3) and 1000 or 0)
  )")
                .AsNumber(),
            1 + 2 + 1000);
}

// Table lookup ignores the __eq metamethod, so the second half holds only if both ways of reaching
// the object give the very same proxy.
TEST_F(BindingTest, OneProxyPerObjectSoEqualityAndTableKeysWork) {
  EXPECT_TRUE(Run(R"(
    local o = Host.Engine.SceneObject("a")
    local t = { [o] = 1 }
    return o.transform.sceneObject == o and t[o.transform.sceneObject] == 1
  )")
                  .Truthy());
}

TEST_F(BindingTest, BadCallsAreLuaErrorsThatNameWhatWentWrong) {
  struct Case {
    const char* chunk;
    const char* expect;
  };
  // The rows cover conversion, a number passed where self belongs, exceptions from C++, NaN (0/0),
  // integers too large for 32 bits, destroyed objects, an error value that is a table, and endless
  // recursion. In the last one the handler is called from C++ inside g:Add, and a coroutine can't
  // yield across that call.
  const Case cases[] = {
      {"Host.Test.Gadget():Add('x')", "Test.Gadget.Add: argument 1: expected integer, got string"},
      {"Host.Test.Gadget().Add(5)", "argument 1 (self): expected Test.Gadget, got number"},
      {"Host.Test.Gadget():Add(1, 2, 3)", "Test.Gadget.Add: no overload takes (integer, integer, integer)"},
      {"Host.Test.Gadget():Fail()", "Test.Gadget.Fail: missing-key"},
      {"Host.Test.Gadget():Add(0/0)", "expected integer, got number out of range"},
      {"Host.Test.Gadget():Add(2^40)", "Test.Gadget.Add: argument 1: expected integer, got integer out of range"},
      {"Host.Test.Gadget().nope = 1", "Test.Gadget: no writable member 'nope'"},
      {"local o = Host.Engine.SceneObject('x'); Host.Engine.SceneObject.DestroyImmediate(o); return o.name",
       "has been destroyed"},
      {"error({})", "table: "},
      {"local function f() return f() + 1 end f()", "stack overflow"},
      {"local g = Host.Test.Gadget(); g.Changed:Add(function() coroutine.yield() end);"
       "coroutine.wrap(function() g:Add() end)()",
       "attempt to yield"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Error(c.chunk).find(c.expect), std::string::npos) << c.chunk << "\n got: " << Error(c.chunk);
  }
}

// The script still holds the parent's transform after the parent is gone. Passing it on must act
// like passing no parent: the child stays at the top level and can still be found.
TEST_F(BindingTest, ADestroyedArgumentArrivesAsADeadHandle) {
  EXPECT_TRUE(Run(R"(
    local parent = Host.Engine.SceneObject("p")
    local parentTransform = parent.transform
    local child = Host.Engine.SceneObject("c")
    Host.Engine.SceneObject.DestroyImmediate(parent)
    child.transform:SetParent(parentTransform)
    return child.transform.parent == nil and Host.Engine.SceneObject.Find("c") == child
  )")
                  .Truthy());
}

TEST_F(BindingTest, PrintWritesALogLine) {
  Run("print('hello', 1, true)");
  EXPECT_TRUE(log_.Contains("hello\t1\ttrue"));
}

TEST_F(BindingTest, ExtensionModulesAreRequired) {
  // The modules have to be made known to this Lua state before the chunk can require them.
  Engine::luaopen_extlibs(env_->State());
  // The JSON round trip yields 1 and a list of 3, and the pattern takes the leading digits "42"
  // and stops at the letter, so the sum is 46.
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    local lpeg = require "lpeg"
    local t = json.decode(json.encode({a = 1, list = {1, 2, 3}}))
    local digits = lpeg.C(lpeg.R("09")^1)
    return t.a + #t.list + tonumber(digits:match("42abc"))
  )")
                .AsInt(),
            1 + 3 + 42);
  EXPECT_TRUE(Run("local pb = require 'pb' return type(pb.load) == 'function' and pb.load('')").Truthy());
}

// The value outlives the environment it came from. Dispose runs here and again in the fixture's
// destructor, so a second call has to be harmless.
TEST_F(BindingTest, ScriptReferencesOfADisposedEnvironmentDoNothing) {
  Engine::Value fn = Run("return function() error('must not run') end");
  // Stops the test if the value is no function, since the lines below use what AsFunction returns.
  ASSERT_EQ(fn.kind(), Engine::Value::Kind::Function);
  env_->Dispose();
  EXPECT_FALSE(fn.AsFunction()->Alive());
  fn.AsFunction()->Call({}, nullptr);  // nothing happens, nothing throws
}

}  // namespace

namespace {

// Script references may be dropped on any thread; their release waits for
// the maintenance tick on the main thread.
TEST_F(BindingTest, ReferencesDroppedOnOtherThreadsAreReleasedAtTheTick) {
  // The table holds its values weakly, so it doesn't keep the functions alive; it merely shows
  // which ones still exist.
  Run("keep = setmetatable({}, {__mode = 'v'})");
  std::vector<Engine::Value> values;
  for (int i = 0; i < 64; ++i) values.push_back(Run("local f = function() end keep[#keep + 1] = f return f"));
  // Moving the vector into the thread leaves the test without references of its own, so the last
  // ones are dropped over there. The lambda is mutable because clear changes its captured copy.
  std::thread dropper([held = std::move(values)]() mutable { held.clear(); });
  dropper.join();
  // The order counts: the join ensures that the drops have happened, the tick then releases the
  // references on this thread, and after that the collector can free the functions. Collecting
  // before the tick would find them still referenced.
  env_->Tick();
  env_->FullCollect();
  // Counts with pairs because collected entries leave holes, which make the length operator
  // unreliable.
  EXPECT_EQ(Run("local n = 0 for _ in pairs(keep) do n = n + 1 end return n").AsInt(), 0);
}

}  // namespace

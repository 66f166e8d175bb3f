// The watcher base and the collector, from Lua through the real binding.

#include <gtest/gtest.h>

#include "engine/reflect/registry.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/mvvm/view_watcher_collector.h"
#include "tests/support/runtime_fixture.h"

namespace {

// A value watcher, a two-way watcher and an event watcher, as the family has them.
class ValueProbe : public Fenwrit::MVVM::ViewWatcher, public Fenwrit::MVVM::INotifyValueChanged {
 public:
  // Name puts the probe under Host.Tests for Lua and gives it the class name that the bind rows
  // write as 'Tests.ValueProbe'.
  static void Describe(Engine::Class<ValueProbe, Fenwrit::MVVM::ViewWatcher>& type) {
    type.Name("Tests", "ValueProbe");
    // Reset is bound by name, and its counter lets a test tell which probe the editor's check has
    // reset.
    type.Method<&ValueProbe::Reset>("Reset");
  }
  void Reset() { ++resets; }
  int resets = 0;
};

// It carries both the value and the view marker; its NotifyType is expected to be 1, where the
// value marker alone gives 0.
class TwoWayProbe : public Fenwrit::MVVM::ViewWatcher,
                    public Fenwrit::MVVM::INotifyValueChanged,
                    public Fenwrit::MVVM::INotifyViewChanged {
 public:
  static void Describe(Engine::Class<TwoWayProbe, Fenwrit::MVVM::ViewWatcher>& type) {
    type.Name("Tests", "TwoWayProbe");
  }
};

class EventProbe : public Fenwrit::MVVM::ViewWatcher, public Fenwrit::MVVM::INotifyUIAction {
 public:
  static void Describe(Engine::Class<EventProbe, Fenwrit::MVVM::ViewWatcher>& type) {
    type.Name("Tests", "EventProbe");
  }
};

class CollectorTest : public Tests::RuntimeFixture {
 protected:
  // The probes are registered before the script runs, because the chunk looks them up as
  // Host.Tests.ValueProbe and so on. The chunk's names are globals so that the later chunks of a
  // test can use them.
  CollectorTest() {
    Engine::Registry::Current().Register<ValueProbe>();
    Engine::Registry::Current().Register<TwoWayProbe>();
    Engine::Registry::Current().Register<EventProbe>();
    Launch("");
    // Rows 1 and 4 share the path 'title', so a lookup by that path has two candidates, while the
    // list still holds four entries.
    Run(R"(
      M = Host.Fenwrit.MVVM
      view = Host.Engine.SceneObject('View')
      collector = view:AddComponent(M.ViewWatcherCollector)
      function row(watcher, path)
        local r = M.ViewWatcherCollector.WatcherBindField()
        r.Watcher = watcher; r.Path = path
        return r
      end
      value = Host.Engine.SceneObject('Value'):AddComponent(Host.Tests.ValueProbe)
      twoWay = Host.Engine.SceneObject('TwoWay'):AddComponent(Host.Tests.TwoWayProbe)
      event = Host.Engine.SceneObject('Event'):AddComponent(Host.Tests.EventProbe)
      group = Host.Engine.SceneObject('Group'):AddComponent(M.Watcher.GroupWatcher)
      collector.WatcherBindList = { row(value, 'title'), row(twoWay, 'name'), row(event, 'ok'), row(group, 'title') }
    )");
  }
};

TEST_F(CollectorTest, TheSameListUntilAResetAndPathsSetOnTheFirstCollect) {
  EXPECT_TRUE(Run("return value.Path == nil").Truthy());
  EXPECT_TRUE(Run("return collector:GetWatcher('name') == twoWay").Truthy());  // collects first
  // The lookup of 'name' has also written the path of row 1: the collect it started sets paths
  // beyond the row asked for.
  EXPECT_EQ(RunText("return value.Path"), "title");
  EXPECT_TRUE(Run("local a = collector:Collect() return a == collector:Collect() and #a == 4").Truthy());
  // Two rows with one path: the earlier row's watcher.
  EXPECT_TRUE(Run("return collector:GetWatcher('title') == value").Truthy());
  EXPECT_TRUE(Run("return collector:GetWatcher('missing') == nil").Truthy());
  // The path is overwritten by hand here; the collect with true as its argument builds a new list
  // and writes 'title' back from the row.
  Run("value.Path = 'changed'");
  EXPECT_TRUE(Run("local a = collector:Collect() return a ~= collector:Collect(true)").Truthy());
  EXPECT_EQ(RunText("return value.Path"), "title");
}

TEST_F(CollectorTest, NotifyTypeComesFromTheMarkers) {
  EXPECT_EQ(RunInt("return value.NotifyType"), 0);
  EXPECT_EQ(RunInt("return twoWay.NotifyType"), 1);
  EXPECT_EQ(RunInt("return event.NotifyType"), 2);
  EXPECT_EQ(RunInt("return group.NotifyType"), 0);
  EXPECT_FALSE(Run("return group.IsFinder").Truthy());
  EXPECT_EQ(RunInt("return group.GroupKind + group.SortKind"), 0);
  EXPECT_EQ(RunInt("return group.ViewGroupParams.WaitFrameCount"), 1);
}

TEST_F(CollectorTest, ARowWithoutAWatcherFailsAndKeepsNoPartialList) {
  EXPECT_EQ(RunInt("return #collector:Collect()"), 4);
  // DestroyImmediate removes the watcher at once, within the chunk, so the forced collect that
  // follows already finds row 3 without one.
  Run(R"(
    Host.Engine.SceneObject.DestroyImmediate(event.sceneObject)
    ok, err = pcall(function() return collector:Collect(true) end)
  )");
  EXPECT_FALSE(Run("return ok").Truthy());
  EXPECT_NE(RunText("return tostring(err)").find("has no watcher"), std::string::npos);
  // The next call fails the same way instead of answering with watchers missing.
  EXPECT_FALSE(Run("return (pcall(function() return collector:GetWatcher('name', true) end))").Truthy());
  EXPECT_EQ(RunInt("return #collector:Collect()"), 4);  // the good list of before stays
}

// The editor's check picks the watcher of each row by its class name, resets
// it, and stores the path trimmed; rows it cannot settle make the list invalid.
TEST_F(CollectorTest, TheEditorsCheckSettlesEachRowOrCallsTheListInvalid) {
  // The rows stay in a global because CheckBindList writes its results into them. The Pair object
  // holds two watchers, so a row on it has to be settled by its Type and not by there being a
  // single choice.
  Run(R"(
    local pair = Host.Engine.SceneObject('Pair')
    pairValue = pair:AddComponent(Host.Tests.ValueProbe)
    pairTwoWay = pair:AddComponent(Host.Tests.TwoWayProbe)
    function typed(watcher, type, path) local r = row(watcher, path); r.Type = type; return r end
    rows = { typed(value, '', ' title  '), typed(pairValue, 'Tests.TwoWayProbe', 'name'),
             typed(pairValue, 'Tests.EventProbe', 'ok'), typed(nil, 'Tests.ValueProbe', 'gone'),
             typed(event, '', '   ') }
    collector.WatcherBindList = rows
  )");
  auto* collector = Engine::SceneObject::Find("View")->GetComponent<Fenwrit::MVVM::ViewWatcherCollector>();
  // Row 5 still gets its type although rows 3 and 4 before it could not be settled, so the check
  // goes on past a bad row.
  EXPECT_FALSE(collector->CheckBindList());
  const struct {
    int row;
    const char* watcher;
    const char* type;
    const char* path;
  } cases[] = {
      {1, "value", "Tests.ValueProbe", "title"},       // the only watcher: named and trimmed
      {2, "pairTwoWay", "Tests.TwoWayProbe", "name"},  // the named class among two
      {3, "pairValue", "", "ok"},                      // two watchers and neither named: kept, type cleared
      {4, "nil", "", "gone"},                          // no watcher
      {5, "event", "Tests.EventProbe", "   "},         // an empty path
  };
  for (const auto& c : cases) {
    const std::string r = "rows[" + std::to_string(c.row) + "]";
    EXPECT_TRUE(Run("return " + r + ".Watcher == " + c.watcher).Truthy()) << c.row;
    EXPECT_EQ(RunText("return " + r + ".Type"), c.type) << c.row;
    EXPECT_EQ(RunText("return " + r + ".Path"), c.path) << c.row;
  }
  EXPECT_EQ(RunText("return value.Path"), "title");
  // Row 1 settles on this probe and resets it once. The probe on Pair stays at 0: row 2 moves to
  // the two-way probe, and row 3 names a class that Pair does not have.
  EXPECT_EQ(Engine::SceneObject::Find("Value")->GetComponent<ValueProbe>()->resets, 1);
  EXPECT_EQ(Engine::SceneObject::Find("Pair")->GetComponent<ValueProbe>()->resets, 0);

  Run("collector.WatcherBindList = { rows[1], rows[2] }");
  EXPECT_TRUE(collector->CheckBindList());
  app_.device().platform = Engine::RuntimePlatform::Android;
  Run("collector.WatcherBindList = { row(nil, 'x') }");
  EXPECT_TRUE(collector->CheckBindList());  // a running game checks nothing
}

TEST_F(CollectorTest, TheFirstCollectFailingLeavesNothingCollected) {
  // The good row comes first, so a collect that set paths while walking the list would leave 'a'
  // on value. The path stays nil: a failing list must not touch its watchers.
  Run("collector.WatcherBindList = { row(value, 'a'), row(nil, 'b') }");
  EXPECT_FALSE(Run("return (pcall(function() return collector:Collect() end))").Truthy());
  // A second call fails too: the failed first one has left no list to answer with.
  EXPECT_FALSE(Run("return (pcall(function() return collector:Collect() end))").Truthy());
  EXPECT_TRUE(Run("return value.Path == nil").Truthy());
}

}  // namespace

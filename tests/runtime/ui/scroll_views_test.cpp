// The recycling lists of the sample's lists scene, filled by script data
// sources through the real binding and moved by injected input.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using Engine::InputFeed;
using Engine::Vector2;

// The list: 360 x 540 at screen x 40..400, y 70..610; items of 64 with 6 between and 6 of padding.
constexpr float kListX = 220;

class ScrollViews : public Tests::SampleScene {
 protected:
  ScrollViews() : SampleScene("Lists") {
    Run(R"(
      Find = function(path) return Host.Engine.SceneObject.Find('Canvas/' .. path) end
      list = Find('List'):GetComponent(Host.Fenwrit.OptimizedScrollView)
      content = Find('List/Viewport/Content').transform
      -- A data source that counts what it is told and names each node after its item.
      function Source(count)
        local s = { setups = 0, removes = 0, live = {}, first = nil, count = count }
        function s:OnInitialized() self.initialized = true; if self.count then list:ResetItems(self.count) end end
        function s:SetupNode(node, index)
          self.setups = self.setups + 1
          self.first = self.first or index
          self.live[node] = index
          node.sceneObject.name = 'Item ' .. index
          return false
        end
        function s:RemoveNode(node)
          assert(self.live[node], 'RemoveNode for a node that was not set up')
          self.removes = self.removes + 1
          self.live[node] = nil
        end
        return s
      end
      function Live(s) local n = 0; for _ in pairs(s.live) do n = n + 1 end; return n end
    )");
  }
  double Number(const std::string& expression) { return Run("return " + expression).AsNumber(); }
  // The centring list is not exported by name: scripts reach it through its list descriptor.
  void ShareWheel() { Run("wheel = Find('Wheel'):GetComponent(Host.Fenwrit.MVVM.Watcher.GroupWatcher).Target"); }
};

TEST_F(ScrollViews, AListSetsUpOnlyWhatItShowsAndRecyclesItWhileDragged) {
  Run("source = Source(1000); list.DataSource = source");
  EXPECT_TRUE(Run("return list.DataSource == source").AsBool());
  Frames(1);
  EXPECT_TRUE(Run("return source.initialized").AsBool());
  EXPECT_EQ(RunInt("return list.ItemsCount"), 1000);
  EXPECT_EQ(RunInt("return source.first"), 1);
  // Items start at 6 + 70k: those starting before 540 show, eight of them.
  EXPECT_EQ(RunInt("return list.VisibleItemsCount"), 8);
  EXPECT_EQ(RunInt("return content.childCount"), 8);
  EXPECT_EQ(RunInt("return Live(source)"), 8);
  EXPECT_DOUBLE_EQ(Number("list.ContentLength"), 70 * 1000 + 6);

  Run("list.Parameters.inertia = false");
  Drag(Vector2(kListX, 200), Vector2(kListX, 500), 6);
  EXPECT_NEAR(Number("list.ScrollPosition"), 300, 0.5);
  // The first item that still shows ends past 300: item 4 (from 0), index 5 for the script.
  EXPECT_EQ(RunInt("return list:GetVisibleHolder(0).ItemIndex"), 4);
  EXPECT_EQ(RunText("return list:GetVisibleHolder(0).root.sceneObject.name"), "Item 5");
  EXPECT_NEAR(Number("list:GetVisibleHolder(0).root.anchoredPosition.y"), -(6 + 70 * 4 - 300), 0.01);
  EXPECT_LE(RunInt("return content.childCount"), 9);  // reused, not made anew
  EXPECT_EQ(RunInt("return source.setups - source.removes"), RunInt("return Live(source)"));

  // A fling goes on after the release, slows down and stops.
  Run("list.Parameters.inertia = true");
  Drag(Vector2(kListX, 200), Vector2(kListX, 400), 4);
  const double released = Number("list.ScrollPosition");
  Frames(10);
  EXPECT_GT(Number("list.ScrollPosition"), released + 20);
  Frames(600);
  EXPECT_EQ(Number("list.Velocity"), 0);
  // The wheel turned down moves on; the list never goes past its ends.
  const double before = Number("list.ScrollPosition");
  InputFeed::MoveMouse(kListX, 300);
  InputFeed::Scroll(0, -3);
  Frames(1);
  EXPECT_NEAR(Number("list.ScrollPosition"), before + 60, 0.01);
  Run("list.NormalizedPosition = 1");
  EXPECT_DOUBLE_EQ(Number("list.ScrollPosition"), 70 * 1000 + 6 - 540);
  EXPECT_EQ(RunInt("return list:GetVisibleHolder(list.VisibleItemsCount - 1).ItemIndex"), 999);
  EXPECT_LE(RunInt("return content.childCount"), 9);
}

TEST_F(ScrollViews, ASmoothScrollCentresItsItemAndASizePassMovesWhatFollows) {
  Run(R"(
    source = Source(200)
    local setup = source.SetupNode
    -- Item 3 (index 2) is taller, and says so.
    function source:SetupNode(node, index)
      setup(self, node, index)
      node.sizeDelta = Host.Engine.Vector2(-16, index == 3 and 150 or 64)
      return index == 3
    end
    list.DataSource = source
  )");
  Frames(1);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("list:ItemSize(2)")), 150);
  EXPECT_DOUBLE_EQ(Number("list:ItemOffset(3)"), 6 + 70 * 2 + 150 + 6);
  EXPECT_NEAR(Number("list:GetHolderOfItem(3).root.anchoredPosition.y"), -(6 + 70 * 2 + 150 + 6), 0.01);

  EXPECT_TRUE(Run("return list:SmoothScrollTo(100, 0.5, 0.5, 0.5)").AsBool());
  EXPECT_FALSE(Run("return list:SmoothScrollTo(10, 0.5)").AsBool());  // one at a time unless told
  Frames(15);
  EXPECT_TRUE(Run("return list.IsSmoothScrolling").AsBool());
  Frames(30);
  EXPECT_FALSE(Run("return list.IsSmoothScrolling").AsBool());
  // The item's middle is at the viewport's middle.
  EXPECT_NEAR(Number("list.ScrollPosition"), Number("list:ItemOffset(100)") + 32 - 270, 1e-6);
  EXPECT_NEAR(Number("list:GetHolderOfItem(100).root.anchoredPosition.y"), -(270 - 32), 0.01);
  // An override replaces the running scroll; a reset starts again from the top.
  Run("list:SmoothScrollTo(150, 1); list:SmoothScrollTo(0, 0.2, 0, 0, true)");
  Frames(20);
  EXPECT_DOUBLE_EQ(Number("list.ScrollPosition"), 6);  // item 0 starts after the padding
  Run("list:ResetItems(5)");
  EXPECT_EQ(RunInt("return source.setups - source.removes"), 5);
}

TEST_F(ScrollViews, AHorizontalListRunsLeftToRightAndADragToTheLeftShowsWhatFollows) {
  Run(R"(
    local p = list.Parameters
    p.horizontal = true; p.inertia = false
    p.itemPrefab.anchorMin = Host.Engine.Vector2(0, 0); p.itemPrefab.anchorMax = Host.Engine.Vector2(0, 1)
    p.itemPrefab.sizeDelta = Host.Engine.Vector2(100, -16)
    source = Source(50); list.DataSource = source
  )");
  Frames(1);
  // Items start at 6 + 106k: four start inside the 360 of the viewport.
  EXPECT_EQ(RunInt("return list.VisibleItemsCount"), 4);
  EXPECT_NEAR(Number("list:GetHolderOfItem(2).root.anchoredPosition.x"), 6 + 212, 0.01);
  Drag(Vector2(300, 340), Vector2(100, 340), 5);
  EXPECT_NEAR(Number("list.ScrollPosition"), 200, 0.5);
  EXPECT_EQ(RunInt("return list:GetVisibleHolder(0).ItemIndex"), 1);
  EXPECT_NEAR(Number("list:GetHolderOfItem(2).root.anchoredPosition.x"), 6 + 212 - 200, 0.5);
  // The wheel's vertical turn scrolls it too.
  InputFeed::MoveMouse(kListX, 340);
  InputFeed::Scroll(0, -1);
  Frames(1);
  EXPECT_NEAR(Number("list.ScrollPosition"), 220, 0.5);
}

TEST_F(ScrollViews, ContentThatFitsItsViewportDoesNotScroll) {
  Run("source = Source(3); list.DataSource = source");
  Frames(1);
  EXPECT_DOUBLE_EQ(Number("list.MaxScrollPosition"), 0);
  EXPECT_DOUBLE_EQ(Number("list.NormalizedPosition"), 0);
  Run("list.NormalizedPosition = 0.5; list:ScrollTo(2, 0.5, 0.5)");
  EXPECT_DOUBLE_EQ(Number("list.ScrollPosition"), 0);
  // A drag pulls it past its end, less far than the finger went, and it comes back.
  InputFeed::MoveMouse(kListX, 200);
  InputFeed::PressMouse(0);
  Frames(1);
  for (int y = 250; y <= 500; y += 50) {
    InputFeed::MoveMouse(kListX, static_cast<float>(y));
    Frames(1);
  }
  const double pulled = Number("list.ScrollPosition");
  EXPECT_GT(pulled, 50);
  EXPECT_LT(pulled, 300);
  EXPECT_NEAR(Number("list:GetHolderOfItem(2).root.anchoredPosition.y"), -(6 + 140 - pulled), 0.01);
  InputFeed::ReleaseMouse(0);
  Frames(30);
  EXPECT_DOUBLE_EQ(Number("list.ScrollPosition"), 0);
  // With hard ends it stays.
  Run("list.Parameters.elasticity = 0");
  Drag(Vector2(kListX, 200), Vector2(kListX, 500), 4);
  EXPECT_DOUBLE_EQ(Number("list.ScrollPosition"), 0);
  Run("list:ResetItems(0)");
  EXPECT_EQ(RunInt("return list.VisibleItemsCount"), 0);
  EXPECT_DOUBLE_EQ(Number("list.NormalizedPosition"), 0);
  EXPECT_EQ(RunInt("return source.removes"), RunInt("return source.setups"));
}

TEST_F(ScrollViews, ADataSourceThatFailsLeavesTheListUsableAndItsNodesBalanced) {
  log_.Expect("no such function RemoveNode");
  log_.Expect("bad item 3");
  Run(R"(
    source = Source(100)
    local setup = source.SetupNode
    function source:SetupNode(node, index)
      if index == 3 and not self.failed then self.failed = true; error('bad item 3') end
      if index == 6 and not self.reset then self.reset = true; list:ResetItems(50) end
      return setup(self, node, index)
    end
    list.DataSource = source
  )");
  Frames(1);  // item 3 fails: the step ends and the rest follows on the next frame
  Frames(1);
  // Item 6 asked for a reset from inside its setup: applied once it returned.
  EXPECT_EQ(RunInt("return list.ItemsCount"), 50);
  EXPECT_EQ(RunInt("return list.VisibleItemsCount"), 8);
  EXPECT_EQ(RunInt("return source.setups - source.removes"), RunInt("return Live(source)"));
  EXPECT_EQ(RunInt("return Live(source)"), 8);

  // A negative count is an error for the caller and changes nothing.
  EXPECT_THROW(Run("list:ResetItems(-1)"), Engine::ScriptError);
  EXPECT_EQ(RunInt("return list.ItemsCount"), 50);

  // A data source without RemoveNode: the error reaches the recycling step,
  // the node still counts as removed, and scrolling goes on.
  Run("source.RemoveNode = nil; list.Parameters.inertia = false");
  Drag(Vector2(kListX, 200), Vector2(kListX, 300), 4);
  EXPECT_TRUE(log_.Contains("no such function RemoveNode"));
  EXPECT_NEAR(Number("list.ScrollPosition"), 100, 0.5);
  EXPECT_EQ(RunInt("return list:GetVisibleHolder(0).ItemIndex"), 1);
}

TEST_F(ScrollViews, AGridHandsItsCellsViewsToTheScript) {
  Run(R"(
    grid = Find('Grid'):GetComponent(Host.Fenwrit.GridScrollView)
    cells = { setups = 0, removes = 0 }
    function cells:OnInitialized() grid:ResetItems(40) end
    function cells:SetupNode(node, index)
      self.setups = self.setups + 1
      node:Find('Label'):GetComponent(Host.Engine.UI.Text).text = tostring(index)
      self.last = node
      return false
    end
    function cells:RemoveNode(node) self.removes = self.removes + 1 end
    grid.DataSource = cells
  )");
  Frames(1);
  // Lines of 110 with 8 between after 8 of padding: five lines start inside 540.
  EXPECT_EQ(RunInt("return grid.VisibleItemsCount"), 15);
  EXPECT_EQ(RunInt("return cells.setups"), 15);
  // The node is the cell's views, inside the cell's root, which the grid places.
  EXPECT_TRUE(Run("return grid:GetVisibleHolder(4).views == grid:GetVisibleHolder(4).root:GetChild(0)").AsBool());
  EXPECT_NEAR(Number("grid:GetVisibleHolder(4).root.anchoredPosition.x"), 8 + 118, 0.01);
  EXPECT_NEAR(Number("grid:GetVisibleHolder(4).root.anchoredPosition.y"), -(8 + 118), 0.01);
  Run("grid:ScrollTo(39)");
  EXPECT_EQ(RunInt("return grid:GetVisibleHolder(grid.VisibleItemsCount - 1).ItemIndex"), 39);
  EXPECT_EQ(RunInt("return cells.setups - cells.removes"), RunInt("return grid.VisibleItemsCount"));
  EXPECT_TRUE(Run("return Host.Fenwrit.BaseCellViewsHolder() ~= nil").AsBool());
}

TEST_F(ScrollViews, TheCentringListReportsTheItemInItsMiddle) {
  ShareWheel();
  Run(R"(
    picked = {}
    wheel.OnSelect:Add(function(i) picked[#picked + 1] = i end)
    rows = Source()
    function rows:OnInitialized() wheel:ResetItems(30) end
    wheel.DataSource = rows
  )");
  Frames(1);
  // Five rows show (0 to 4): the third is in the middle, and it is new.
  EXPECT_EQ(RunInt("return wheel.VisibleItemsCount"), 5);
  EXPECT_EQ(RunInt("return #picked"), 1);
  EXPECT_EQ(RunInt("return picked[1]"), 2);
  EXPECT_FLOAT_EQ(
      static_cast<float>(Number("wheel:GetVisibleHolder(2).root:GetComponent(Host.Engine.CanvasGroup).alpha")), 1);
  EXPECT_FLOAT_EQ(
      static_cast<float>(Number("wheel:GetVisibleHolder(0).root:GetComponent(Host.Engine.CanvasGroup).alpha")), 0.35f);
  Frames(3);
  EXPECT_EQ(RunInt("return #picked"), 1);  // the same item raises nothing
  Run("wheel.ScrollPosition = 72");
  Frames(1);
  EXPECT_EQ(RunInt("return picked[#picked]"), 3);
  EXPECT_EQ(RunInt("return rows.first"), 1);
}

// Rows of 68, 72 apart, in a wheel of the given height: which the first frame picks.
class CentringFirstFrame : public ScrollViews, public ::testing::WithParamInterface<std::tuple<int, int, int>> {};

TEST_P(CentringFirstFrame, PicksTheVisibleRowAtHalfTheCount) {
  const auto [height, visible, picked] = GetParam();
  ShareWheel();
  Run("Find('Wheel').transform.sizeDelta = Host.Engine.Vector2(300, " + std::to_string(height) + ")");
  Run(R"(
    picked = {}
    wheel.OnSelect:Add(function(i) picked[#picked + 1] = i end)
    rows = Source()
    function rows:OnInitialized() wheel:ResetItems(30) end
    wheel.DataSource = rows
  )");
  Frames(2);
  EXPECT_EQ(RunInt("return wheel.VisibleItemsCount"), visible);
  // Row 1 was the one seen last: it raises nothing.
  EXPECT_EQ(RunText("return table.concat(picked, ' ')"), picked < 0 ? "" : std::to_string(picked));
  EXPECT_EQ(RunInt("return wheel.SelectedValue"), picked < 0 ? 1 : picked);
}

INSTANTIATE_TEST_SUITE_P(Wheels, CentringFirstFrame,
                         ::testing::Values(std::make_tuple(216, 3, -1), std::make_tuple(68, 1, 0),
                                           std::make_tuple(288, 4, 2)));

TEST_F(ScrollViews, ItemsOfNoSizeShowAtMostAThousand) {
  log_.Expect("items would show at once");
  Run("list.Parameters.itemPrefab.sizeDelta = Host.Engine.Vector2(-16, 0); list.Parameters.spacing = 0");
  Run("source = Source(1000000); list.DataSource = source");
  Frames(1);
  EXPECT_EQ(RunInt("return list.VisibleItemsCount"), 1000);
  EXPECT_DOUBLE_EQ(Number("list.MaxScrollPosition"), 0);
}

TEST_F(ScrollViews, AListWithoutADataSourceStartsQuietlyAndOneSetLaterHearsNoStart) {
  Frames(1);
  EXPECT_TRUE(Run("return list.IsInitialized").AsBool());
  Run("source = Source(); list.DataSource = source; list:ResetItems(20)");
  Frames(1);
  EXPECT_EQ(Run("return source.initialized").kind(), Engine::Value::Kind::Nil);
  EXPECT_EQ(RunInt("return Live(source)"), 8);
}

// The controls scene's scroll view: a viewport of 300 over content of 600,
// ten rows 60 apart, scrolling vertically only.
class ScrollingToAChild : public Tests::ControlsScene {
 protected:
  ScrollingToAChild() {
    Run(R"(
      Find = function(path) return Host.Engine.SceneObject.Find('Canvas/' .. path) end
      scroll = Find('Scroll View'):GetComponent(Host.Engine.UI.ScrollRect)
      scroll.inertia = false
      mover = Find('Scroll View'):AddComponent(Host.Fenwrit.ScrollToChild)
      mover.ScrollRect = scroll
      row = function(i) return Find('Scroll View/Viewport/Content/Item ' .. i).transform end
    )");
  }
  double Position() { return Run("return scroll.verticalNormalizedPosition").AsNumber(); }
};

TEST_F(ScrollingToAChild, AChildEndsInTheMiddleOrAsFarAsTheContentGoes) {
  EXPECT_FLOAT_EQ(static_cast<float>(Run("return mover.Duration").AsNumber()), 0.5f);
  EXPECT_TRUE(Run("return mover.ignoreTimeScale").AsBool());
  Run("mover.Child = row(5)");
  EXPECT_TRUE(Run("return mover.VerticalTween ~= nil").AsBool());
  EXPECT_TRUE(Run("return mover.HorizontalTween == nil").AsBool());
  Frames(40);
  // Row 5's middle lies 180 below the viewport's: 180 of the 300 that scroll.
  EXPECT_NEAR(Position(), 1 - 180.0 / 300.0, 1e-4);
  EXPECT_NEAR(Run("return row(5).position.y").AsNumber(),
              Run("return Find('Scroll View/Viewport').transform.position.y").AsNumber(), 0.05);
  // Already in the middle: the target is where it stands.
  Run("mover:ScrollToCenter(row(5))");
  Frames(40);
  EXPECT_NEAR(Position(), 0.4, 1e-4);
  // Past either end the target is clamped.
  Run("mover:ScrollToCenter(row(9))");
  Frames(40);
  EXPECT_NEAR(Position(), 0, 1e-4);
  Run("mover:ScrollToCenter(row(0))");
  Frames(40);
  EXPECT_NEAR(Position(), 1, 1e-4);
  // None is stored and moves nothing.
  Run("mover.Child = nil");
  EXPECT_TRUE(Run("return mover.Child == nil and mover.VerticalTween == nil").AsBool());
}

TEST_F(ScrollingToAChild, ContentThatFitsStartsNoTweenAndADestroyedMoverStopsItsOwn) {
  Run("mover:ScrollToCenter(row(9))");
  Frames(10);
  Run("Host.Engine.SceneObject.Destroy(mover)");
  Frames(1);  // gone at the end of this frame
  const double halfway = Position();
  EXPECT_LT(halfway, 1);
  EXPECT_GT(halfway, 0);
  Frames(40);
  EXPECT_DOUBLE_EQ(Position(), halfway);  // stopped where it was, not completed

  Run(R"(
    mover = Find('Scroll View'):AddComponent(Host.Fenwrit.ScrollToChild)
    mover.ScrollRect = scroll
    Find('Scroll View/Viewport/Content').transform.sizeDelta = Host.Engine.Vector2(0, 300)
    mover:ScrollToCenter(row(4))
  )");
  EXPECT_TRUE(Run("return mover.VerticalTween == nil").AsBool());
}

}  // namespace

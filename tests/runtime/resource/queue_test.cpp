// The asset manager's request queue and the loader's asynchronous road, from
// Lua: merging, order, callbacks that throw or ask again, resets mid-way.

#include "runtime/resource/bundle_config.h"
#include "runtime/resource/bundle_mgr.h"
#include "tests/support/packed_game.h"

namespace {

using Drask::Resource::Bundle::BundleAssetCache;
using Drask::Resource::Bundle::BundleConfig;
using Drask::Resource::Bundle::BundleMgr;

// Packs three small tables, starts the game from them and records deliveries in the Lua table
// `got`. `note(tag)` makes a callback that appends "tag=text", or "tag=nil" when it is given no
// object, so one string shows which callbacks ran, in what order and with what.
class Queue : public Tests::PackedGame {
 protected:
  void SetUp() override {
    Asset("Assets/BundleResources/Tables/Items.json", "items");
    Asset("Assets/BundleResources/Parts/Wheel.json", "wheel");
    Asset("Assets/BundleResources/North/Warm.json", "warm");
    Start();
    Launch();
    Run(R"(
      RM = Host.Drask.Resource.ResourceManager
      got = {}
      function note(tag) return function(o) got[#got + 1] = tag .. "=" .. (o and o.text or "nil") end end
    )");
  }
  // Frames until the script's `got` holds n entries, at most 100.
  void FramesUntil(int n) {
    // Running out of frames is no failure here; the check on `got` that follows has to catch it.
    for (int i = 0; i < 100 && RunInt("return #got") < n; ++i) Frames(1);
  }
  std::string Got() { return RunText("return table.concat(got, ' ')"); }
  // Past the first serving, which loads everything at once.
  void PastTheBulkServing() {
    // No callback, so `got` stays empty, and a path that no test asks for, so the paths under test
    // remain uncached.
    Run("RM.LoadAssetAsync('North/Warm', nil)");
    Frames(1);
  }
};

TEST_F(Queue, RequestsForOnePathShareOneLoadAndOneReference) {
  Run(R"(
    first = RM.LoadAssetAsync("Tables/Items", note("a"))
    second = RM.LoadAssetAsync("tables/items", note("b"))
  )");
  // The two spellings differ in case and still give the same request, which then takes one
  // reference for both callbacks.
  EXPECT_TRUE(RunBool("return first == second and not first.IsDone"));
  Frames(1);  // the first serving: everything queued, at once
  EXPECT_EQ(Got(), "a=items b=items");
  EXPECT_EQ(BundleAssetCache::RefCountOf("tables/items"), 1u);
  // A cached path is answered before the call returns.
  Run("third = RM.LoadAssetAsync('Tables/Items', note('c'))");
  EXPECT_EQ(Got(), "a=items b=items c=items");
  EXPECT_TRUE(RunBool("return third.IsDone and third.Result.text == 'items'"));
}

TEST_F(Queue, AScriptReadsReplacesAndClearsTheCallbackOfARequest) {
  PastTheBulkServing();
  // Reading Callback still gives `f` after a second one was merged in, but assigning to it drops
  // both.
  Run(R"(
    local f = note("a")
    item = RM.LoadAssetAsync("Tables/Items", f)
    readsBack = item.Callback == f
    RM.LoadAssetAsync("Tables/Items", note("b"))
    merged = item.Callback == f
    item.Callback = note("c")  -- replaces both
  )");
  EXPECT_TRUE(RunBool("return readsBack and merged"));
  FramesUntil(1);
  EXPECT_EQ(Got(), "c=items");
  Run("other = RM.LoadAssetAsync('Parts/Wheel', note('d')) other.Callback = nil");
  EXPECT_TRUE(RunBool("return other.Callback == nil"));
  // With the callback cleared `got` cannot grow, so the wait is on IsDone. The load itself still
  // completes.
  for (int i = 0; i < 10 && !RunBool("return other.IsDone"); ++i) Frames(1);
  EXPECT_TRUE(RunBool("return other.IsDone and other.Result.text == 'wheel'"));
  EXPECT_EQ(Got(), "c=items");
}

TEST_F(Queue, LaterRequestsAreServedOneByOneInRequestOrder) {
  PastTheBulkServing();
  Run(R"(
    RM.LoadAssetAsync("Tables/Items", note("items"))
    RM.LoadAssetAsync("Parts/Wheel", note("wheel"))
  )");
  EXPECT_EQ(Got(), "");
  FramesUntil(2);
  EXPECT_EQ(Got(), "items=items wheel=wheel");
}

TEST_F(Queue, ACallbackThatThrowsIsReportedAndEveryItemIsDeliveredOnce) {
  log_.Expect("AssetsMgr: a callback for tables/items failed");
  // Once in the bulk serving, once in a routine's.
  for (int round = 0; round < 2; ++round) {
    // `got` starts empty in each round; entries left from the first would end the wait of the
    // second at once.
    Run(R"(
      got = {}
      RM.LoadAssetAsync("Tables/Items", function() error("boom") end)
      RM.LoadAssetAsync("Tables/Items", note("after"))
      RM.LoadAssetAsync("Parts/Wheel", note("next"))
    )");
    FramesUntil(2);
    EXPECT_EQ(Got(), "after=items next=wheel") << round;
    // Extra frames, in which an item delivered a second time would show up.
    Frames(3);
    EXPECT_EQ(Got(), "after=items next=wheel") << round;
    // Without the release the second round would find both paths cached and be answered inside the
    // call, bypassing the queue.
    Run("RM.Release('Tables/Items') RM.Release('Parts/Wheel')");
  }
  EXPECT_EQ(log_.Count("AssetsMgr: a callback for tables/items failed"), 2);
}

TEST_F(Queue, ACallbackMayAskAgainForThePathBeingDelivered) {
  PastTheBulkServing();
  Run(R"(
    RM.LoadAssetAsync("Tables/Items", function(o)
      got[#got + 1] = "first"
      RM.LoadAssetAsync("Tables/Items", note("again"))
    end)
  )");
  FramesUntil(2);
  EXPECT_EQ(Got(), "first again=items");
  // The request made during delivery takes a reference of its own, where requests merged before
  // loading share one.
  EXPECT_EQ(BundleAssetCache::RefCountOf("tables/items"), 2u);
}

TEST_F(Queue, AResetWhileARoutineWaitsDropsItsRequestAndLosesNoLaterOne) {
  PastTheBulkServing();
  Run("RM.LoadAssetAsync('Tables/Items', note('dropped'))");
  Frames(1);  // the routine now waits for the package file
  Run(R"(
    Host.Drask.Resource.AssetsMgr.Inst:Reset()
    RM.LoadAssetAsync("Parts/Wheel", note("later"))
  )");
  FramesUntil(1);
  // Leaves the interrupted routine time to resume, when a request that survived the reset would
  // still be delivered.
  Frames(5);
  EXPECT_EQ(Got(), "later=wheel");
}

TEST_F(Queue, ADeepLoadOfAPackageWhoseFileIsInFlightHoldsItsReference) {
  const std::string name = BundleConfig::GetBundleName("tables/items");
  // Started with false, the routine adds no reference of its own; the one counted below comes from
  // the Load with true that overtakes it.
  Drask::Resource::AssetsMgr::Inst()->StartRoutine(BundleMgr::LoadAsync(name, false));
  ASSERT_TRUE(BundleMgr::Load(name, true));
  EXPECT_EQ(BundleMgr::RefCountOf(name), 1u);
  Frames(5);  // the routine records the package when it resumes
  EXPECT_TRUE(BundleMgr::TryGetLoaded(name));
  // Recording the package on resume must keep the count already there, or the single Release below
  // would not match it.
  EXPECT_EQ(BundleMgr::RefCountOf(name), 1u);
  BundleMgr::Release(name);
  EXPECT_FALSE(BundleMgr::TryGetLoaded(name));
}

TEST_F(Queue, TwoAsynchronousLoadsOfOnePackageOpenItOnceAndBothCount) {
  const std::string name = BundleConfig::GetBundleName("tables/items");
  Drask::Resource::AssetsMgr* mgr = Drask::Resource::AssetsMgr::Inst();
  mgr->StartRoutine(BundleMgr::LoadAsync(name, true));
  mgr->StartRoutine(BundleMgr::LoadAsync(name, true));
  // Neither routine has opened the package yet. Afterwards the count is 2 but there is just one
  // more package, so the second load joined the first.
  EXPECT_EQ(Engine::ResourcePackage::LoadedPackages().size(), 2u);  // scripts, manifest
  Frames(1);  // the first records the package; the second, looking once a frame, then counts too
  EXPECT_EQ(BundleMgr::RefCountOf(name), 2u);
  EXPECT_EQ(Engine::ResourcePackage::LoadedPackages().size(), 3u);
}

TEST_F(Queue, ALoadOfAMissingPackageCallsBackWithNothing) {
  // Removed after the start, so the package still has a name but no file.
  std::filesystem::remove(Bundles() / BundleConfig::GetBundleName("tables/items"));
  log_.Expect("本地资源无效");
  log_.Expect("LoadBundleAsync AssetBundle Is Null");
  // `tostring` matters: storing a bare nil would leave `got` empty and the wait would run through
  // all its frames.
  Run("RM.LoadAsync('Tables/Items', function(b) got[#got + 1] = tostring(b) end)");
  FramesUntil(1);
  EXPECT_EQ(Got(), "nil");
}

}  // namespace

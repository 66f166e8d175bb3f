// Counting numbers from Lua: the steps of a count on real time, big
// integers stepped by the script's own arithmetic, and the abbreviations.

#include <gtest/gtest.h>

#include "tests/runtime/mvvm/watcher_fixture.h"

namespace {

class CountingNumbers : public Tests::WatcherFixture {
 protected:
  void SetUp() override {
    WatcherFixture::SetUp();
    Run(R"(
      label = ui('Score'); text = label:AddComponent(UI.Text)
      score = watch(W.NumberDanceWatcher, {}, label)
      -- A big integer of the scripts' own making.
      Big = {}
      Big.__index = Big
      function big(n) return setmetatable({ n = n }, Big) end
      Big.__sub = function(a, b) return big(a.n - b.n) end
      Big.__add = function(a, b) return big(a.n + b.n) end
      Big.__div = function(a, k) return big(a.n // k) end
      Big.__le = function(a, b) return a.n <= b.n end
      function Big:ToString() return self.n .. ' big' end
    )");
  }

  // The text now, then after each of `steps` frames of one count step (1/20 s of real time).
  std::string Shown(int steps) {
    std::string out = RunText("return text.text");
    for (int i = 0; i < steps; ++i) {
      Frames(1, 0.051);  // a little over one step: the wait is a float
      out += " " + RunText("return text.text");
    }
    return out;
  }
};

TEST_F(CountingNumbers, ACountStepsEvenlyAndEndsOnTheTarget) {
  app_.SetTimeScale(0);  // the steps are real time apart: a paused game still counts
  Run("score:OnValueChanged(500)");
  EXPECT_EQ(Shown(0), "500");  // the first value at once
  Run("score:OnValueChanged(525)");
  EXPECT_EQ(Shown(10), "502 504 506 508 510 512 514 516 518 525 525");
  Run("score:OnValueChanged(532)");
  EXPECT_EQ(Shown(7), "526 527 528 529 530 531 532 532");
  Run("score:OnValueChanged(532)");  // the same value: nothing moves
  EXPECT_EQ(Shown(1), "532 532");
}

TEST_F(CountingNumbers, ANewValueStopsTheCountAndCountsOnFromWhatWasShown) {
  Run("score:OnValueChanged(0); score:OnValueChanged(100)");
  EXPECT_EQ(Shown(2), "10 20 30");
  Run("score:OnValueChanged(0)");
  EXPECT_EQ(Shown(3), "27 24 21 18");
}

TEST_F(CountingNumbers, TheWholeIntegerRangeCountsWithoutOverflow) {
  Run("score:OnValueChanged(-0x80000000); score:OnValueChanged(0x7fffffff)");
  // (2^32 - 1) / 10 a step, the last one onto the target.
  EXPECT_EQ(Shown(1), "-1,717,986,919 -1,288,490,190");
  Frames(8, 0.051);
  EXPECT_EQ(RunText("return text.text"), "2,147,483,647");
}

TEST_F(CountingNumbers, DisablingShowsTheTargetAndAnInactiveNumberJumps) {
  Run("score:OnValueChanged(0); score:OnValueChanged(70)");
  Run("label:SetActive(false)");
  EXPECT_EQ(RunText("return text.text"), "70");
  Run("score:OnValueChanged(5)");  // inactive: shown at once
  EXPECT_EQ(RunText("return text.text"), "5");
  Run("label:SetActive(true); score.MaxFadeCount = 0; score:OnValueChanged(9)");
  EXPECT_EQ(Shown(2), "5 5 5");  // no steps: only the disable step shows it
  Run("score.enabled = false");
  EXPECT_EQ(RunText("return text.text"), "9");
}

TEST_F(CountingNumbers, BigIntegersCountWithTheScriptsArithmetic) {
  Run("score:OnValueChanged(big(100))");
  EXPECT_EQ(Shown(0), "100 big");
  Run("score:OnValueChanged(big(150))");
  EXPECT_EQ(Shown(10), "105 big 110 big 115 big 120 big 125 big 130 big 135 big 140 big 145 big 150 big 150 big");
  Run("score:OnValueChanged(big(150))");  // the same value again: a count that ends at once
  EXPECT_EQ(Shown(0), "150 big");
  Run("score:OnValueChanged(big(20))");  // below: the target at the first step
  EXPECT_EQ(Shown(1), "20 big 20 big");
  Run("score:OnValueChanged(7)");  // another kind: at once
  EXPECT_EQ(Shown(1), "7 7");
  // Nil reaches the big-integer input, which has no text for it: a script error, nothing shown.
  EXPECT_FALSE(Run("return (pcall(score.OnValueChanged, score, nil))").Truthy());
  EXPECT_EQ(Shown(1), "7 7");
}

TEST_F(CountingNumbers, SettingsBelowTheirMinimumAreScriptErrors) {
  Run(R"(
    local short = watch(W.LocalizedNumberDanceWatcher, {}, ui('Short'))
    for _, row in ipairs({ { score, 'FPS', 0 }, { short, 'Kilo', 99 }, { short, 'Mega', 9 } }) do
      local ok, err = pcall(function() row[1][row[2]] = row[3] end)
      check(row[2], not ok and tostring(err):find(row[2] .. ' must be at least') ~= nil, true)
    end
    short.Kilo = 100; short.Mega = 10; check('minimums', short.Kilo + short.Mega, 110)
  )");
  EXPECT_EQ(Failures(), "");
}

TEST_F(CountingNumbers, LargeNumbersAreAbbreviatedAndTruncated) {
  project_.Write("Assets/BundleResources/i18n/en.json", R"({"wan": "W"})");
  Run(R"(
    Host.Fenwrit.Locale.Localization.Reload('en')
    for _, row in ipairs({ { 9999, '9,999' }, { 10000, '10K' }, { 12045, '12K' }, { 12345, '12.3K' },
                           { 999999, '999.9K' }, { 1000000, '1M' }, { 1250000, '1.2M' }, { -20000, '-20,000' } }) do
      local o = ui('Short'); local t = o:AddComponent(UI.Text)
      watch(W.LocalizedNumberDanceWatcher, {}, o):OnValueChanged(row[1])
      check(row[1], t.text, row[2])
    end
    local o = ui('Wan'); local t = o:AddComponent(UI.Text)
    watch(W.LocalizedNumberDanceWatcher, { kiloKey = 'wan' }, o):OnValueChanged(54321)
    check('suffix from the table', t.text, '54.3W')
  )");
  EXPECT_EQ(Failures(), "");
}

TEST_F(CountingNumbers, WithoutATextTheNumberIsDroppedWithAnErrorLine) {
  log_.Expect("^NumberDanceWatcher Canvas/Bare require Text/SdfText$");
  log_.Expect("^NumberDanceWatcher1 Canvas/Bare require Text/SdfText$");
  Run(R"(
    local bare = ui('Bare')
    watch(W.NumberDanceWatcher, {}, bare):OnValueChanged(1)
    watch(W.LocalizedNumberDanceWatcher, {}, bare):OnValueChanged(1)
  )");
}

}  // namespace

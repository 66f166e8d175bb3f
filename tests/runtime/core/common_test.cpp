/*
 * Checks the clock, version and path helpers of Common and the number parsing, path cutting and
 * collection helpers of DotNetExtend. Most cases are tables of inputs and expected results fed
 * straight to the C++ functions. One test goes through Lua instead and therefore needs the
 * fixture's running runtime. The edge cases carry the contract: what empty, null, malformed or too
 * large input gives, and where it throws.
 */
#include "runtime/core/common.h"

#include <gtest/gtest.h>

#include <ctime>
#include <pugixml.hpp>
#include <queue>

#include "engine/base/error.h"
#include "runtime/core/dot_net_extend.h"
#include "tests/runtime/core/core_script_fixture.h"

namespace {

using Drask::Utils::Common;
using CommonTest = Tests::CoreScriptTest;

TEST(Timestamp, RoundsToTheNearestSecondAndHalvesToEven) {
  using std::chrono::milliseconds;
  // The halves tell the rounding rules apart: always rounding up would turn 2500 into 3, and
  // rounding away from zero would turn -500 into -1.
  const struct {
    int64_t ms;
    int64_t seconds;
  } cases[] = {
      {0, 0},    {499, 0},    {500, 0},    {501, 1},
      {1500, 2}, {2500, 2},   {2501, 3},   {3500, 4},
      {-500, 0}, {-1500, -2}, {-1499, -1}, {1767000000500, 1767000000},  // a present-day half goes to the even second
  };
  for (const auto& c : cases)
    EXPECT_EQ(Common::TimestampAt(std::chrono::system_clock::time_point(milliseconds(c.ms))), c.seconds) << c.ms;
}

TEST_F(CommonTest, ScriptsReadTheClockVersionsAndRelativePaths) {
  const int64_t before = std::time(nullptr);
  const int64_t stamp = RunInt("return Host.Drask.Utils.Common.GetTimestamp()");
  EXPECT_GE(stamp, before);
  // The stamp is rounded while std::time drops the fraction, so at 10.7 s the stamp is 11 and
  // std::time gives 10. Hence the one second of slack.
  EXPECT_LE(stamp, std::time(nullptr) + 1);

  // The base is the text before the first dot: all of it when there is no dot, and nothing when
  // the dot comes first.
  const std::pair<const char*, const char*> versions[] = {{"1.2.3", "1"}, {"12", "12"}, {"", ""}, {".5", ""}};
  for (const auto& [version, base] : versions)
    EXPECT_EQ(RunText(std::string("return Host.Drask.Utils.Common.GetBaseVersion('") + version + "')"), base);

  // The slash after the base folder is dropped and the remaining ones become backslashes, even
  // though the input has none.
  EXPECT_EQ(RunText(R"(return Host.Drask.Utils.Common.GetRelativePath('/data/game', '/data/game/Bundles/a.ab'))"),
            "Bundles\\a.ab");
}

TEST(DotNetExtendNumbers, ParseWholeNumbersOrFail) {
  EXPECT_EQ(DotNetExtend::ToInt32(""), 0);
  EXPECT_EQ(DotNetExtend::ToInt32("42"), 42);
  EXPECT_EQ(DotNetExtend::ToInt32(" -7 "), -7);
  EXPECT_EQ(DotNetExtend::ToInt32("+3"), 3);
  // This value is 5 times 2 to the 30th, too large for 32 bits, so a narrowing step on the way
  // would show.
  EXPECT_EQ(DotNetExtend::ToInt64("5368709120"), 5368709120);
  EXPECT_EQ(DotNetExtend::ToByte("255"), 255);
  EXPECT_FLOAT_EQ(DotNetExtend::ToFloat("1.5"), 1.5f);
  EXPECT_FLOAT_EQ(DotNetExtend::ToFloat("2e3"), 2000.0f);
  // A lone space fails although the empty string gives 0, and 99999999999 is well formed but does
  // not fit into 32 bits.
  for (const char* bad : {"abc", "1.5", "12x", " ", "99999999999", "--1", "+"})
    EXPECT_THROW(DotNetExtend::ToInt32(bad), Engine::FormatError) << bad;
  EXPECT_THROW(DotNetExtend::ToByte("256"), Engine::FormatError);
  EXPECT_THROW(DotNetExtend::ToByte("-1"), Engine::FormatError);
  EXPECT_THROW(DotNetExtend::ToFloat("one"), Engine::FormatError);
}

TEST(DotNetExtendPaths, FileAndFolderPathsBelowANamedFolder) {
  const struct {
    const char* file;
    const char* dir;
    const char* expected;
  } files[] = {
      {"/p/Assets/Lua/ui/main.lua", "/other/Lua", "ui/main.lua"},  // names only, not full paths
      {"/p/Assets/Lua/main.lua", "/p/Assets/Lua/", "main.lua"},
      {"/p/a/b.txt", "/p/none", "p/a/b.txt"},  // no match: up to the root
      {"", "/p", ""},
      {"/p/a.txt", "", ""},
  };
  for (const auto& c : files) EXPECT_EQ(DotNetExtend::GetFileRelativePath(c.file, c.dir), c.expected) << c.file;

  // Here the whole path of the folder counts, unlike for files: /q/Lua/ui shares only the name Lua
  // with the second path and gives nothing. A result that is not empty ends in a slash.
  const struct {
    const char* dir;
    const char* relative;
    const char* expected;
  } dirs[] = {
      {"/p/Assets/Lua/ui/views", "/p/Assets/Lua", "ui/views/"},
      {"/p/Assets/Lua/ui/", "/p/Assets/Lua/", "ui/"},
      {"/p/Assets/Lua", "/p/Assets/Lua", ""},
      {"/q/Lua/ui", "/p/Assets/Lua", ""},
      {"", "/p", ""},
      {"/p/a", "", ""},
  };
  for (const auto& c : dirs) EXPECT_EQ(DotNetExtend::GetDirRelativePath(c.dir, c.relative), c.expected) << c.dir;
}

TEST(DotNetExtendCollections, ConnectFindDequeueAndAttributes) {
  const std::vector<std::string> a{"x", "y"};
  const std::vector<std::string> b{"z"};
  EXPECT_EQ(DotNetExtend::Connect(a, nullptr), a);
  EXPECT_EQ(DotNetExtend::Connect(a, &b), (std::vector<std::string>{"x", "y", "z"}));

  const std::vector<int> numbers{3, 8, 5, 10};
  auto even = [](int n) { return n % 2 == 0; };
  EXPECT_EQ(DotNetExtend::Find(&numbers, even), 8);
  // A null list counts as empty, so Find falls back to the type's default value, 0 for int.
  EXPECT_EQ(DotNetExtend::Find<int>(nullptr, even), 0);
  EXPECT_EQ(DotNetExtend::FindAll(&numbers, even), (std::vector<int>{8, 10}));
  EXPECT_TRUE(DotNetExtend::FindAll<int>(nullptr, even).empty());

  std::queue<std::string> queue;
  queue.emplace("first");
  std::string item = "stale";
  EXPECT_TRUE(DotNetExtend::TryDequeue(queue, item));
  EXPECT_EQ(item, "first");
  // A failed dequeue clears the output, so the "first" from the call before must not survive in
  // it.
  EXPECT_FALSE(DotNetExtend::TryDequeue(queue, item));
  EXPECT_EQ(item, "");

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<bundle name="ui" md5="off"/>)"));
  // Presence alone counts; the value "off" does not make the attribute absent.
  EXPECT_TRUE(DotNetExtend::HaveAttr(doc.child("bundle"), "md5"));
  EXPECT_FALSE(DotNetExtend::HaveAttr(doc.child("bundle"), "path"));
}

}  // namespace

// The first run of a new user, headless: scripts/play-sample.sh packs the
// sample as 1.0.0, publishes its update 1.0.1, starts the local servers and
// plays the road from the update to the battle; the servers end with it, and
// a second run in the same folder does it all again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string gScript;
std::string gBin;

// The processes whose command line names `text`.
int ProcessesNaming(const std::string& text) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string cmdline = Tests::TempFolder::Read(entry.path() / "cmdline");
    if (cmdline.find(text) != std::string::npos && cmdline.find("quillmere-servers") != std::string::npos) ++n;
  }
  return n;
}

TEST(FirstRun, UpdatesLogsInTalksToTheGameServerAndReachesTheBattleTwice) {
  Tests::TempFolder folder;
  const fs::path work = folder.Path() / "run";
  for (int run = 1; run <= 2; ++run) {
    std::string out;
    const int status = Tests::RunCommand("QUILLMERE_HEADLESS=1 QUILLMERE_FRAMES=300 " + Tests::Quote(gScript) + " " +
                                             Tests::Quote(gBin) + " " + Tests::Quote(work) + " 2>&1",
                                         &out);
    ASSERT_EQ(status, 0) << "run " << run << "\n" << out;
    size_t at = 0;
    for (const char* line :
         {"play-sample: packed the application with content 1.0.0", "play-sample: published the update 1.0.1",
          "----ts Main FinishHotUpdate:", "----ts Main ReCheckVersion:", "不需要更新",
          "Bootstrap: Content 1.0.1: the camp is open", "Bootstrap: logged in",
          "Bootstrap: the game server answered \"hello\"", "开始加载场景：Scenes/Battle/Battle",
          "Bootstrap: the battle is on", "Battle: spawned Unit", "play-sample: the last frame is in "}) {
      const size_t found = out.find(line, at);
      ASSERT_NE(found, std::string::npos) << "run " << run << ", missing in order: " << line << "\n" << out;
      at = found;
    }
    EXPECT_EQ(out.find("Content 1.0.0"), std::string::npos) << "the carried scripts ran before the update\n" << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_GT(fs::file_size(work / "screenshot.png"), 20000u);
    EXPECT_EQ(ProcessesNaming(work.string()), 0) << "the servers outlived the run";
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    fprintf(stderr, "usage: %s PLAY_SAMPLE_SCRIPT BIN_DIR\n", argv[0]);
    return 2;
  }
  gScript = argv[1];
  gBin = argv[2];
  return RUN_ALL_TESTS();
}

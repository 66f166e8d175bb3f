// The built player on the sample project and on bad input, as a user runs it.

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

std::string gPlayer;
std::string gSample;

int Play(const std::string& args, std::string* output) {
  return Tests::RunCommand(Tests::Quote(gPlayer) + " " + args + " 2>&1", output);
}

TEST(Player, PlaysTheSampleHeadlessThroughARenetry) {
  Tests::TempFolder data;
  std::string out;
  const int status = Play(
      Tests::Quote(gSample) + " --headless --frames 150 --frame-time 0.0166667 --data " + Tests::Quote(data.Path()),
      &out);
  EXPECT_EQ(status, 0) << out;
  for (const char* line :
       {"----ts Main Awake:", "----ts Main InitLanguage:", "----ts Main StartGoToGame:", "---进入lua环境",
        "----ts Main LaunchLua:", "Hero: ready on Hero", "Hero: 30 steps at speed 2",
        "Bootstrap: a second later, re-entering the scripts", "Bootstrap: re-entered, and the hero is still there",
        "Hero: 30 steps at speed -2", "Bootstrap: quit after"}) {
    EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
  }
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
}

TEST(Player, ExitStatusesTellBadOptionsFromATargetThatCannotStart) {
  std::string out;
  EXPECT_EQ(Play("--frames", &out), 2);
  EXPECT_EQ(Play(Tests::Quote(gSample) + " --platform nowhere", &out), 2);
  EXPECT_EQ(Play(Tests::Quote(gSample) + " --language Klingon", &out), 2);
  Tests::TempFolder empty;
  EXPECT_EQ(Play(Tests::Quote(empty.Path()) + " --frames 1", &out), 1);
  EXPECT_EQ(Play("--help", &out), 0);
  EXPECT_NE(out.find("--frame-time"), std::string::npos);
}

TEST(Player, AQuitFromTheScriptsEndsTheRunWithStatusZero) {
  Tests::TempFolder project;
  project.Write("Assets/Scenes/Boot.scene",
                R"({"objects": [{"name": "Main", "components": [{"class": "Drask.Main"}]}]})");
  project.Write("Assets/StreamingAssets/stage", "Local");
  project.Write("Assets/StreamingAssets/config.json", "{}");
  project.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua",
                "function GlobalUpdate() n = (n or 0) + 1 if n == 3 then Host.Engine.Application.Quit() end end\n"
                "function GlobalApplicationQuit() print('told to quit at ' .. n) end");
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frame-time 0.02", &out), 0) << out;
  EXPECT_NE(out.find("told to quit at 3"), std::string::npos) << out;
}

TEST(Player, WithoutADisplayItSaysSoOnceAndStillWritesTheScreenshot) {
  Tests::TempFolder project;
  std::ifstream scene(gSample + "/Assets/Scenes/Controls.scene");
  std::stringstream text;
  text << scene.rdbuf();
  ASSERT_FALSE(text.str().empty());
  project.Write("Assets/Scenes/Boot.scene", text.str());
  const std::string png = (project.Path() / "shot.png").string();
  std::string out;
  EXPECT_EQ(Tests::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + Tests::Quote(gPlayer) + " " +
                                  Tests::Quote(project.Path()) + " --frames 2 --frame-time 0.02 --screenshot " +
                                  Tests::Quote(png) + " 2>&1",
                              &out),
            0)
      << out;
  size_t lines = 0;
  for (size_t at = out.find("No display"); at != std::string::npos; at = out.find("No display", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << out;
  std::ifstream file(png, std::ios::binary);
  char magic[8] = {};
  file.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG") << out;
}

// A project of the sample's resources whose boot scene is one of the
// sample's scenes and whose Bootstrap requires one tour script.
void WriteTourProject(const Tests::TempFolder& project, const std::string& scene, const std::string& tour) {
  project.Write("Assets/StreamingAssets/stage", "Local");
  project.Write("Assets/StreamingAssets/config.json", "{}");
  ASSERT_EQ(Tests::RunCommand("cp -r " + Tests::Quote(gSample + "/Assets/BundleResources") + " " +
                              Tests::Quote(project.Path() / "Assets")),
            0);
  std::ifstream sceneFile(gSample + "/Assets/Scenes/" + scene + ".scene");
  std::ifstream tourFile(gSample + "/Assets/Game/Scripts/LuaScripts/Game/" + tour + ".lua");
  std::stringstream sceneText, tourText;
  sceneText << sceneFile.rdbuf();
  tourText << tourFile.rdbuf();
  ASSERT_FALSE(sceneText.str().empty());
  project.Write("Assets/Scenes/Boot.scene", sceneText.str());
  project.Write("Assets/Game/Scripts/LuaScripts/Game/" + tour + ".lua", tourText.str());
  project.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "require '" + tour + "'");
}

// Each line must be in the run's output.
void ExpectLines(const std::string& out, std::initializer_list<const char*> lines) {
  for (const char* line : lines) EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
}

size_t FileSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str().size();
}

TEST(Player, TheWorldSceneAnimatesAnswersRayCastsFromLuaAndShowsInTheScreenshot) {
  Tests::TempFolder project;
  WriteTourProject(project, "World", "WorldTour");
  const std::string png = (project.Path() / "world.png").string();
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 120 --frame-time 0.02 --screenshot " +
                     Tests::Quote(png),
                 &out),
            0);
  ExpectLines(out, {"towards Crate the ray hits Crate", "towards Hero the ray hits Hero",
                    "the crate's pixel shows Crate", "straight down through the Crate: Body,Crate",
                    "straight down through the Comet: Body,Comet", "waves, 1 spins"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  EXPECT_EQ(out.find("[warning] Clip"), std::string::npos) << out;
  EXPECT_GT(FileSize(png), 20000u) << "a picture of many colours compresses less";
}

TEST(Player, TheBattleSceneSendsAPooledUnitToATappedPointAndDrawsItsEffects) {
  Tests::TempFolder project;
  WriteTourProject(project, "Battle", "BattleTour");
  const std::string png = (project.Path() / "battle.png").string();
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 120 --frame-time 0.02 --screenshot " +
                     Tests::Quote(png),
                 &out),
            0);
  ExpectLines(out, {"BattleTour: spawned Unit at x -3.0", "BattleTour: tapped the ground at 3.0, 2.0",
                    "BattleTour: the unit arrived at 2.9, 1.9", "BattleTour: the arc has 25 points"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  EXPECT_GT(FileSize(png), 10000u);
}

// The same scene under a player's hands, as its tour feeds them a little
// later: a drag pans and the view glides on, the wheel zooms in, and a tap
// on the button stays with the UI (the ground hears only the first tap).
TEST(Player, TheBattleSceneIsPlayedWithTheMouse) {
  Tests::TempFolder project;
  WriteTourProject(project, "Battle", "BattleTour");
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 180 --frame-time 0.02", &out), 0);
  ExpectLines(out, {"BattleTour: the drag panned the view by 4.2 and it glided on by 3.0",
                    "BattleTour: the wheel zoomed from 50 to 44", "BattleTour: the unit waves"});
  const size_t first = out.find("tapped the ground");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("tapped the ground", first + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
}

// The UI effects side by side: masks with a hole that lets a tap through,
// the flowing frame, a rainbow, a Chinese link across two lines, a line and
// a curve through the same points, and a health bar whose trail follows.
TEST(Player, TheEffectsSceneShowsTheUIEffectsInTheScreenshot) {
  Tests::TempFolder project;
  WriteTourProject(project, "Effects", "EffectsTour");
  const std::string png = (project.Path() / "effects.png").string();
  std::string out;
  EXPECT_EQ(
      Play(Tests::Quote(project.Path()) + " --headless --frames 60 --frame-time 0.02 --screenshot " + Tests::Quote(png),
           &out),
      0);
  ExpectLines(out, {"EffectsTour: the rainbow has 5 colours", "EffectsTour: the hole was tapped",
                    "EffectsTour: the story text is 3 lines"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  EXPECT_GT(FileSize(png), 10000u);
}

TEST(Player, TheListsSceneScrollsAListOfAMillionWithNineObjectsAndShowsInTheScreenshot) {
  Tests::TempFolder project;
  project.Write("Assets/StreamingAssets/stage", "Local");
  project.Write("Assets/StreamingAssets/config.json", "{}");
  ASSERT_EQ(Tests::RunCommand("cp -r " + Tests::Quote(gSample + "/Assets/BundleResources") + " " +
                              Tests::Quote(project.Path() / "Assets")),
            0);
  std::ifstream scene(gSample + "/Assets/Scenes/Lists.scene");
  std::ifstream tour(gSample + "/Assets/Game/Scripts/LuaScripts/Game/ListsTour.lua");
  std::stringstream sceneText, tourText;
  sceneText << scene.rdbuf();
  tourText << tour.rdbuf();
  // The scene with a boot object in front, which starts the scripts.
  std::string boot = sceneText.str();
  const size_t objects = boot.find('[');
  ASSERT_NE(objects, std::string::npos);
  boot.insert(objects + 1, R"({"name": "Main", "components": [{"class": "Drask.Main", "fields": {
      "debug_root": {"ref": "Main/Debug"}, "pool_root": {"ref": "Main/PoolRoot"}}}],
      "children": [{"name": "Debug", "active": false}, {"name": "PoolRoot"}]},)");
  project.Write("Assets/Scenes/Boot.scene", boot);
  project.Write("Assets/Game/Scripts/LuaScripts/Game/ListsTour.lua", tourText.str());
  project.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "require 'ListsTour'");
  const std::string png = (project.Path() / "lists.png").string();
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 120 --frame-time 0.02 --screenshot " +
                     Tests::Quote(png),
                 &out),
            0);
  ExpectLines(out, {"the list shows items 500000 to 500007 with 9 objects", "row 7 is in the middle"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  std::ifstream file(png, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_GT(bytes.str().size(), 10000u);
}

TEST(Player, TheShopScreenOpensAndClosesItsPanelCountsTheGoldFillsItsListAndSwitchesEveryText) {
  Tests::TempFolder project;
  project.Write("Assets/StreamingAssets/stage", "Local");
  project.Write("Assets/StreamingAssets/config.json", "{}");
  ASSERT_EQ(Tests::RunCommand("cp -r " + Tests::Quote(gSample + "/Assets/BundleResources") + " " +
                              Tests::Quote(project.Path() / "Assets")),
            0);
  for (const char* file : {"Scenes/Shop.scene", "Game/Scripts/LuaScripts/Game/ShopView.lua",
                           "Game/Scripts/LuaScripts/Game/ShopTour.lua"}) {
    std::ifstream in(gSample + "/Assets/" + file);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << file;
    const std::string name = file;
    project.Write("Assets/" + (name == "Scenes/Shop.scene" ? std::string("Scenes/Boot.scene") : name), text.str());
  }
  project.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "require 'ShopTour'");
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 300 --frame-time 0.02", &out), 0);
  ExpectLines(
      out,
      {"after starting the panel is closed, the gold reads 0, the title reads Quillmere shop",
       "after opening the panel is open, the gold reads 12,500", "after closing the panel is closed",
       "after switching the language the panel is closed, the gold reads 12,500, the title reads Quillmere 商店",
       "after opening again the panel is open, the gold reads 25,000",
       // The recycling list of the view follows the language too.
       "6 chests in sight, the first reads A chest of 100 gold", "6 chests in sight, the first reads 100 金币宝箱"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    fprintf(stderr, "usage: player_test PLAYER SAMPLE\n");
    return 2;
  }
  gPlayer = argv[1];
  gSample = argv[2];
  return RUN_ALL_TESTS();
}

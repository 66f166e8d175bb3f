// The built player on the sample project and on bad input, as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/temp_folder.h"

namespace {

std::string gPlayer;
std::string gSample;

int Play(const std::string& args, std::string* output) {
  return Tests::RunCommand(Tests::Quote(gPlayer) + " " + args + " 2>&1", output);
}

std::string ReadSample(const std::string& file) { return Tests::TempFolder::Read(gSample + "/" + file); }

// A project of the sample's resources and scripts whose boot scene is one of
// the sample's scenes (given below Assets/, without extension) and whose
// Bootstrap requires one tour script. A scene without Main, one that the game
// switches to, gets the boot scene's, without the update screen's canvas.
void WriteTourProject(const Tests::TempFolder& project, const std::string& scene, const std::string& tour) {
  project.Write("Assets/StreamingAssets/stage", "Local");
  project.Write("Assets/StreamingAssets/config.json", "{}");
  for (const char* folder : {"BundleResources", "Game"}) {
    ASSERT_EQ(Tests::RunCommand("cp -r " + Tests::Quote(gSample + "/Assets/" + folder) + " " +
                                Tests::Quote(project.Path() / "Assets")),
              0);
  }
  auto boot = nlohmann::json::parse(ReadSample("Assets/" + scene + ".scene"));
  auto& objects = boot["objects"];
  if (std::none_of(objects.begin(), objects.end(), [](const auto& o) { return o["name"] == "Main"; })) {
    auto main = nlohmann::json::parse(ReadSample("Assets/Scenes/Boot.scene"))["objects"][0];
    main["components"][0]["fields"].erase("canvas");
    objects.insert(objects.begin(), main);
  }
  project.Write("Assets/Scenes/Boot.scene", boot.dump(1));
  project.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "require '" + tour + "'");
}

// Each line must be in the run's output.
void ExpectLines(const std::string& out, std::initializer_list<const char*> lines) {
  for (const char* line : lines) EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
}

// The sample as its project folder plays it: no update is asked for, and
// with no game server at the sample's address the road goes on offline. The
// frames keep the wall clock's pace, since the login's answer comes from the
// SDK stand-in's thread and the refusal from the network.
TEST(Player, PlaysTheSampleProjectFromTheLoginToTheBattle) {
  Tests::TempFolder data;
  std::string out;
  const int status = Play(Tests::Quote(gSample) + " --headless --frames 120 --data " + Tests::Quote(data.Path()), &out);
  EXPECT_EQ(status, 0) << out;
  ExpectLines(out, {"----ts Main Awake:", "----ts Main InitLanguage:", "----ts Main StartGoToGame:", "---进入lua环境",
                    "----ts Main LaunchLua:", "Bootstrap: [en] Welcome, commander Ada",
                    "Bootstrap: Content 1.0.0, as the application carried it", "Bootstrap: logged in",
                    "; playing offline", "开始加载场景：Scenes/Battle/Battle", "Bootstrap: the battle is on",
                    "Battle: spawned Unit at x -3.0", "Bootstrap: quit after"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
}

// A script binds a new object, takes a template out of the resources, runs a
// routine and re-enters the Lua environment; the new one finds its objects.
TEST(Player, ReentersTheScriptsAndTheNewEnvironmentFindsItsObjects) {
  Tests::TempFolder project;
  WriteTourProject(project, "Scenes/Boot", "ReentryTour");
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 150 --frame-time 0.0166667", &out), 0) << out;
  ExpectLines(out, {"Hero: ready on Hero", "ReentryTour: the banner stands, with 1 flag", "Hero: 30 steps at speed 2",
                    "ReentryTour: a second later, re-entering the scripts",
                    "ReentryTour: re-entered, and the hero is still there", "Hero: 30 steps at speed -2"});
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

// A local project of a bare Main whose Bootstrap counts frames, runs `third`
// in its third one, and says at quit how many frames it saw.
void WriteQuittingProject(const Tests::TempFolder& project, const std::string& third) {
  project.Write("Assets/Scenes/Boot.scene",
                R"({"objects": [{"name": "Main", "components": [{"class": "Drask.Main"}]}]})");
  project.Write("Assets/StreamingAssets/stage", "Local");
  project.Write("Assets/StreamingAssets/config.json", "{}");
  project.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua",
                "function GlobalUpdate() n = (n or 0) + 1 if n == 3 then " + third +
                    " end end\n"
                    "function GlobalApplicationQuit() print('told to quit at ' .. n) end");
}

TEST(Player, AnEntryModuleThatDoesNotCompileEndsTheRunWithStatusOneAndItsError) {
  Tests::TempFolder project;
  WriteQuittingProject(project, "");
  project.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "function GlobalUpdate(");
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 100 --frame-time 0.02", &out), 1) << out;
  EXPECT_NE(out.find("[error] Main: the start stops: require 'Bootstrap' failed: "), std::string::npos) << out;
  EXPECT_NE(out.find("Bootstrap.lua:1: "), std::string::npos) << out;
  EXPECT_EQ(out.find("----ts Main LaunchLua"), std::string::npos) << out;
}

TEST(Player, AQuitFromTheScriptsEndsTheRunWithStatusZero) {
  Tests::TempFolder project;
  WriteQuittingProject(project, "Host.Engine.Application.Quit()");
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frame-time 0.02", &out), 0) << out;
  EXPECT_NE(out.find("told to quit at 3"), std::string::npos) << out;
}

// The script has a shell send the signal to its own player (the shell's
// parent) in its third frame, and waits for the shell to end; the player then
// quits in good order at the end of that frame. (A shell run through
// os.execute would not do: its caller ignores SIGINT while it waits.)
TEST(Player, SigintAndSigtermEndTheRunInGoodOrderWithStatusZero) {
  for (const char* signal : {"INT", "TERM"}) {
    Tests::TempFolder project;
    WriteQuittingProject(
        project, std::string("local shell = io.popen('kill -") + signal + " $PPID') shell:read('a') shell:close()");
    std::string out;
    EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frame-time 0.02 --frames 1000", &out), 0)
        << signal << "\n"
        << out;
    EXPECT_NE(out.find("told to quit at 3"), std::string::npos) << signal << "\n" << out;
  }
}

TEST(Player, WithoutADisplayItSaysSoOnceAndStillWritesTheScreenshot) {
  Tests::TempFolder project;
  const std::string scene = ReadSample("Assets/Scenes/Controls.scene");
  ASSERT_FALSE(scene.empty());
  project.Write("Assets/Scenes/Boot.scene", scene);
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
  // Without a sound card the sound library's own errors stay out of the log.
  EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
  std::ifstream file(png, std::ios::binary);
  char magic[8] = {};
  file.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG") << out;
}

// Without a drawing context the player says so once and stops: a blank
// picture would hide it. (No EGL vendor library to be found stands in for a
// machine without one.)
TEST(Player, WithoutADrawingContextItSaysWhyAndExitsOne) {
  Tests::TempFolder project;
  project.Write("Assets/Scenes/Boot.scene", ReadSample("Assets/Scenes/Controls.scene"));
  const std::string png = (project.Path() / "shot.png").string();
  std::string out;
  EXPECT_EQ(Tests::RunCommand("env __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " + Tests::Quote(gPlayer) + " " +
                                  Tests::Quote(project.Path()) + " --headless --frames 2 --screenshot " +
                                  Tests::Quote(png) + " 2>&1",
                              &out),
            1)
      << out;
  size_t lines = 0;
  for (size_t at = out.find("[error]"); at != std::string::npos; at = out.find("[error]", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << out;
  EXPECT_NE(out.find("[error] Presenter: cannot draw: EGL"), std::string::npos) << out;
  EXPECT_FALSE(std::ifstream(png).good());
}

size_t FileSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str().size();
}

TEST(Player, TheWorldSceneAnimatesAnswersRayCastsFromLuaAndShowsInTheScreenshot) {
  Tests::TempFolder project;
  WriteTourProject(project, "Scenes/World", "WorldTour");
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
  WriteTourProject(project, "BundleResources/Scenes/Battle/Battle", "BattleTour");
  const std::string png = (project.Path() / "battle.png").string();
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 120 --frame-time 0.02 --screenshot " +
                     Tests::Quote(png),
                 &out),
            0);
  ExpectLines(out, {"Battle: spawned Unit at x -3.0", "Battle: tapped the ground at 3.0, 2.0",
                    "Battle: the unit arrived at 2.9, 1.9", "Battle: the arc has 25 points"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  EXPECT_GT(FileSize(png), 10000u);
}

// The same scene under a player's hands, as its tour feeds them a little
// later: a drag pans and the view glides on, the wheel zooms in, and a tap
// on the button stays with the UI (the ground hears only the first tap).
TEST(Player, TheBattleSceneIsPlayedWithTheMouse) {
  Tests::TempFolder project;
  WriteTourProject(project, "BundleResources/Scenes/Battle/Battle", "BattleTour");
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 180 --frame-time 0.02", &out), 0);
  ExpectLines(out, {"BattleTour: the drag panned the view by 4.2 and it glided on by 3.0",
                    "BattleTour: the wheel zoomed from 50 to 44", "Battle: the unit waves"});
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
  WriteTourProject(project, "Scenes/Effects", "EffectsTour");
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
  WriteTourProject(project, "Scenes/Lists", "ListsTour");
  const std::string png = (project.Path() / "lists.png").string();
  std::string out;
  EXPECT_EQ(Play(Tests::Quote(project.Path()) + " --headless --frames 120 --frame-time 0.02 --screenshot " +
                     Tests::Quote(png),
                 &out),
            0);
  ExpectLines(out, {"the list shows items 500000 to 500007 with 9 objects", "row 7 is in the middle"});
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  EXPECT_GT(FileSize(png), 10000u);
}

TEST(Player, TheShopScreenOpensAndClosesItsPanelCountsTheGoldFillsItsListAndSwitchesEveryText) {
  Tests::TempFolder project;
  WriteTourProject(project, "Scenes/Shop", "ShopTour");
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

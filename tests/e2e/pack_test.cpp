// quillmere-pack and the player together, as a user runs them: the sample
// packed for each platform boots into its scripts in the chosen language,
// packing is reproducible, and faults of a project are named.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

// The paths of the two programs and of the sample project, set by `main` before the tests run.
std::string gPlayer;
std::string gPack;
std::string gSample;

// Only the program's path is quoted here. `args` goes to the shell as it stands, so callers quote
// each path in it. The error stream is merged into `output`, which lets the tests search one log
// for both.
int Exec(const std::string& program, const std::string& args, std::string* output) {
  return Tests::RunCommand(Tests::Quote(program) + " " + args + " 2>&1", output);
}

// Frames at the wall clock's pace: the login's answer comes from the SDK
// stand-in's thread and the game server's refusal from the network.
std::string Boot(const std::string& target, const std::string& language, int* status) {
  // Each boot gets a data folder of its own, so what one run stores cannot change the outcome of
  // the next.
  Tests::TempFolder data;
  std::string out;
  *status = Exec(
      gPlayer,
      Tests::Quote(target) + " --headless --frames 60 --language " + language + " --data " + Tests::Quote(data.Path()),
      &out);
  return out;
}

// Each build logs in and switches to the battle, whose scene comes out of a package.
TEST(Pack, TheSampleBootsIntoItsScriptsOnEveryPlatformInTheChosenLanguage) {
  Tests::TempFolder builds;
  // The expected greeting shows which string table was used. French expects the English text,
  // which covers the fallback for a language without a table of its own.
  const struct {
    const char* platform;
    const char* out;
    const char* language;
    const char* greeting;
  } cases[] = {
      {"windows", "windows", "Japanese", "[jp] ようこそ、司令官 Ada"},
      {"macos", "macos", "English", "[en] Welcome, commander Ada"},
      {"ios", "ios", "ChineseSimplified", "[zh] 欢迎，指挥官 Ada"},
      {"android", "game.apk", "French", "[en] Welcome, commander Ada"},
  };
  for (const auto& c : cases) {
    const std::string out = (builds.Path() / c.out).string();
    std::string log;
    // A failed build ends the test at once, since there would be nothing to boot; the later checks
    // only record a failure, so one run reports as much as it can.
    ASSERT_EQ(
        Exec(gPack, "build " + Tests::Quote(gSample) + " " + Tests::Quote(out) + " --platform " + c.platform, &log), 0)
        << log;
    EXPECT_NE(log.find("built "), std::string::npos) << log;
    int status = 0;
    const std::string played = Boot(out, c.language, &status);
    EXPECT_EQ(status, 0) << played;
    // Each line is searched from the start of the log, so the test asks that all of them appear
    // but not in which order.
    for (const std::string& line :
         {std::string("Bootstrap: ") + c.greeting, std::string("Bootstrap: logged in"),
          std::string("Battle: spawned Unit at x -3.0"), std::string("----ts Main LaunchLua:")})
      EXPECT_NE(played.find(line), std::string::npos) << c.platform << " missing: " << line << "\n" << played;
    EXPECT_EQ(played.find("[error]"), std::string::npos) << c.platform << "\n" << played;
  }
  // The project folder itself, as the editor.
  int status = 0;
  // No pack step comes first: the player is given the source folder directly and must find the
  // Japanese text there too.
  const std::string edited = Boot(gSample, "Japanese", &status);
  EXPECT_EQ(status, 0) << edited;
  EXPECT_NE(edited.find("Bootstrap: [jp] ようこそ、司令官 Ada"), std::string::npos) << edited;
}

// Compares whole files, so a build time or an unstable file order that got into the package would
// fail it.
TEST(Pack, PackingTwiceGivesIdenticalBytes) {
  Tests::TempFolder builds;
  std::string log;
  for (const char* name : {"one.apk", "two.apk"})
    ASSERT_EQ(Exec(gPack, "build " + Tests::Quote(gSample) + " " + Tests::Quote(builds.Path() / name), &log), 0) << log;
  const std::string one = Tests::TempFolder::Read(builds.Path() / "one.apk");
  // Two empty reads would compare equal, so the first package must be shown to hold something.
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, Tests::TempFolder::Read(builds.Path() / "two.apk"));
}

TEST(Pack, PublishWritesThePatchHostTree) {
  Tests::TempFolder host;
  std::string log;
  ASSERT_EQ(
      Exec(gPack, "publish " + Tests::Quote(gSample) + " " + Tests::Quote(host.Path()) + " --platform windows", &log),
      0)
      << log;
  // The last two parts are a stage and a version, the same values that the fault test below writes
  // to `stage` and `version.txt` for its projects.
  const auto folder = host.Path() / "quillmere" / "Local" / "1.0.0";
  EXPECT_TRUE(std::filesystem::exists(folder / "Bundles/Windows/version_list")) << log;
  // The list was checked by name above, so it is left out and the count covers only the other
  // files, at any depth.
  size_t served = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() != "version_list") ++served;
  EXPECT_GE(served, 5u);  // the packages, their manifest, the configuration, the record
}

// Each case plants one fault in a small project and looks for a part of the message. The table
// stops at the stable part: for `banana` it ends at the JSON library's error number and leaves out
// the wording after it.
TEST(Pack, AProjectFaultFailsTheBuildNamingTheFile) {
  const struct {
    const char* file;
    const char* bytes;
    const char* message;
  } cases[] = {
      {"Assets/BundleResources/UI/Panel.prefab",
       R"({"objects": [{"name": "P", "components": [{"class": "Engine.Animation", "fields": {"clip": {"asset": "UI/Gone"}}}]}]})",
       "Panel.prefab: broken reference to the asset UI/Gone"},
      {"Assets/Game/Scripts/LuaScripts/Game/Broken.lua", "local = 1", "Broken.lua: does not compile"},
      // Scenes and templates are read as the player reads them.
      {"Assets/BundleResources/UI/Panel.prefab",
       R"({"name": "P", "children": [{"name": "Ok", "components": [{"class": "Engine.UI.Buton"}]}]})",
       "Assets/BundleResources/UI/Panel.prefab: objects[0] 'P'.children[0] 'P/Ok'.components[0]: unknown component "
       "class 'Engine.UI.Buton'"},
      {"Assets/Scenes/Boot.scene", R"({"objects": [{"name": "Main", "components": [{"class": "Drask.Mian"}]}]})",
       "Assets/Scenes/Boot.scene: objects[0] 'Main'.components[0]: unknown component class 'Drask.Mian'"},
      {"Assets/Scenes/Boot.scene",
       R"({"objects": [{"name": "Main", "components": [{"class": "Drask.Main", "fields": {"canvas": {"ref": "UI"}}}]}]})",
       "Assets/Scenes/Boot.scene: objects[0] 'Main'.components[0] (Drask.Main).canvas: no object at 'UI'"},
      // A string table is one flat object of texts.
      {"Assets/BundleResources/i18n/en.json", "banana",
       "Assets/BundleResources/i18n/en.json: not a string table (one flat JSON object of texts): "
       "[json.exception.parse_error.101]"},
      {"Assets/BundleResources/i18n/en.json", R"({"menu": {"start": "Start"}})",
       "Assets/BundleResources/i18n/en.json: not a string table (one flat JSON object of texts): the key \"menu\" "
       "holds no text"},
      {"Assets/StreamingAssets/version.txt", "\xff\xfe", "version.txt: does not hold a version such as 1.0.0"},
  };
  for (const auto& c : cases) {
    Tests::TempFolder project;
    project.Write("Assets/StreamingAssets/version.txt", "1.0.0");
    project.Write("Assets/StreamingAssets/stage", "Local");
    project.Write("Assets/StreamingAssets/config.json", "{}");
    // Written last so that it can replace one of the valid files above, as the `version.txt` case
    // does; in the other cases those files keep the project otherwise complete.
    project.Write(c.file, c.bytes);
    Tests::TempFolder out;
    std::string log;
    // Status 1 stands for a fault in the project, while the call without arguments below must give
    // 2, so a script can tell a bad project from a bad command line.
    EXPECT_EQ(Exec(gPack, "build " + Tests::Quote(project.Path()) + " " + Tests::Quote(out.Path() / "b"), &log), 1);
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }
  std::string log;
  EXPECT_EQ(Exec(gPack, "build", &log), 2);
}

TEST(Pack, ABuildWithoutItsConfigurationStopsTheStartWithStatusOne) {
  Tests::TempFolder builds;
  std::string log;
  const auto out = builds.Path() / "windows";
  ASSERT_EQ(Exec(gPack, "build " + Tests::Quote(gSample) + " " + Tests::Quote(out) + " --platform windows", &log), 0);
  // The file is taken out of a finished build, because the fault to test is one that the player
  // meets at its start and not one that packing could report.
  std::filesystem::remove(out / "StreamingAssets/Bundles/Windows/config.json");
  int status = 0;
  const std::string played = Boot(out.string(), "English", &status);
  EXPECT_EQ(status, 1) << played;
  EXPECT_NE(played.find("config.json"), std::string::npos) << played;
  // A good boot logs `LaunchLua`, as the first test checks, so its absence shows that the start
  // stopped before the scripts.
  EXPECT_EQ(played.find("LaunchLua"), std::string::npos) << played;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GoogleTest has already removed its own flags from `argv`, so the three paths are at fixed
  // places. The check must precede the reads below.
  if (argc < 4) {
    fprintf(stderr, "usage: pack_test PLAYER PACK SAMPLE\n");
    return 2;
  }
  gPlayer = argv[1];
  gPack = argv[2];
  gSample = argv[3];
  return RUN_ALL_TESTS();
}

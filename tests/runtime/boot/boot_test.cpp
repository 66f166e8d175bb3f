// The whole boot as a device and as the editor: stage and gate
// configuration, the language and its string table, and the analytics
// events of the road.

#include <regex>

#include "engine/scene/scene_object.h"
#include "engine/vendors/event_analytics.h"
#include "runtime/boot/localization.h"
#include "runtime/boot/main.h"
#include "runtime/core/engine_utils.h"
#include "runtime/core/event_analytics_sender.h"
#include "tests/support/packed_game.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Engine::Vendors::EventAnalytics;
using Fenwrit::Locale::Localization;

// Joins the names in the order of sending, with one space between them. An empty string means that
// nothing was sent, which the tests also compare against.
std::string SentNames() {
  std::string names;
  for (const auto& r : EventAnalytics::Sent()) names += (names.empty() ? "" : " ") + r.name;
  return names;
}

// Gives the properties of the first event with this name. The text for a missing event is not
// JSON, so it cannot be mistaken for real properties.
std::string SentProperties(const std::string& name) {
  for (const auto& r : EventAnalytics::Sent())
    if (r.name == name) return r.properties;
  return "(not sent)";
}

// Main, and the object that starts the event analytics, as a boot scene holds them.
const char* kBootScene = R"({"objects": [{"name": "Main", "components": [{"class": "Drask.Main"}]},
                                          {"name": "Analytics", "components": [{"class": "ThinkingAnalyicsInit"}]}]})";

// Announces three log patterns, which must happen before the boot writes the lines. Starts that
// stop early announce the same three.
void ExpectRoadLines(Tests::LogCapture& log) {
  log.Expect("^----ts Main ");
  log.Expect("^---设置多语言：");
  log.Expect("^---进入lua环境");
}

class DeviceBoot : public Tests::PackedGame {};

TEST_F(DeviceBoot, ALocalStageGoesStraightToTheScriptsInTheDeviceLanguage) {
  // The project's files are written before Start, which makes the packed build from them; writing
  // a project file later would not reach the device.
  Asset("Assets/BundleResources/i18n/en.json", R"({"loading": "Loading"})");
  Asset("Assets/BundleResources/i18n/jp.json", R"({"loading": "読み込み中"})");
  Asset("Assets/Scenes/Boot.scene", kBootScene);
  // Must be set before the scene loads, because the boot picks the language from it when nothing
  // is saved. Japanese has the code "jp" here, which is also the table's file name.
  language_ = Engine::SystemLanguage::Japanese;
  ExpectRoadLines(log_);
  Start(Pack::Platform::Android);
  app_->LoadScene((project_.Path() / "Assets/Scenes/Boot.scene").string());
  Frames(12);
  EXPECT_TRUE(RunBool("return booted"));
  // Main's own object carries the script host, the asset manager and the atlas handler.
  EXPECT_TRUE(RunBool(R"(local main = Host.Drask.Main.Inst.sceneObject
    return main:GetComponent(Host.Drask.LuaModule) ~= nil and main:GetComponent(Host.Drask.Resource.AssetsMgr) ~= nil
       and main:GetComponent(Host.Drask.Resource.SpriteAtlasMgr) ~= nil)"));
  // The Japanese text shows that the table itself was loaded, beyond the code being chosen; the
  // next line shows that the choice was saved.
  EXPECT_EQ(RunText("return Host.Fenwrit.Locale.Localization.Get('loading')"), "読み込み中");
  EXPECT_EQ(Drask::Utils::EngineUtils::GetPlayerData("PlayerLanguage", ""), "jp");
  EXPECT_EQ(SentNames(), "zv_language zv_app_run zv_goto_luagame");
  EXPECT_EQ(SentProperties("zv_language"), R"({"language_code":"jp"})");
  // Only a part is compared, because these properties hold more than the version.
  EXPECT_NE(SentProperties("zv_app_run").find(R"("cur_ver":"1.2.3")"), std::string::npos);
  // With no events this loop would check nothing; the comparison of the names above guarantees
  // three.
  for (const auto& r : EventAnalytics::Sent()) EXPECT_EQ(r.appId, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(Drask::Main::thinkingappid(), "0123456789abcdef0123456789abcdef");
}

TEST_F(DeviceBoot, AMissingConfigurationStopsTheStartNamingTheFile) {
  Asset("Assets/Scenes/Boot.scene", kBootScene);
  Start();
  // Removed after Start, so the packing still had the file and only the running game misses it.
  std::filesystem::remove(Bundles() / "config.json");
  log_.Expect("本地资源无效");
  log_.Expect("Main: the start stops: .*config.json");
  log_.Expect("Start: GateConfig: .*config.json");  // the analytics start fails the same way
  app_->LoadScene((project_.Path() / "Assets/Scenes/Boot.scene").string());
  Frames(3);
  EXPECT_NE(Drask::Main::StartFailure().find("config.json"), std::string::npos);
  EXPECT_TRUE(app_->QuitRequested());
  // The analytics start needs the same configuration for its app id, so without it not even the
  // language event goes out.
  EXPECT_EQ(SentNames(), "");
}

// Packaged files that the boot cannot go on without: the start stops at once
// with a line naming the file, and the player exits with status 1.
struct StopCase {
  // Becomes the last part of the test's name, where gtest accepts only letters, digits and
  // underscores.
  const char* name;
  const char* file;  // a project file, or under "StreamingAssets/" one of the packed build
  // A C string, so the content ends at its first zero byte; no case contains one.
  const char* bytes;
  const char* failure;          // a pattern of StartFailure
  // Last and with a default, so that cases which keep the fixture's stage can leave it out.
  const char* stage = nullptr;  // another stage file, when the case needs one
};

// PackedGame already is a gtest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DeviceBootStops : public Tests::PackedGame, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DeviceBootStops, WithALineNamingTheFile) {
  const StopCase& c = GetParam();
  Asset("Assets/Scenes/Boot.scene", kBootScene);
  Asset("Assets/BundleResources/i18n/en.json", R"({"loading": "Loading"})");
  // Only the beginning of the path decides. "StreamingAssets/stage" is a file of the build, while
  // "Assets/StreamingAssets/config.json" is a project file and goes through the packer.
  const bool packed = std::string_view(c.file).starts_with("StreamingAssets/");
  if (!packed) Asset(c.file, c.bytes);
  if (c.stage) Asset("Assets/StreamingAssets/stage", c.stage);
  Start();
  // Must come after Start, which lays out the build that this write changes, and before the scene
  // loads and the boot reads the file.
  if (packed) build_.Write(std::string("game/") + c.file, c.bytes);
  ExpectRoadLines(log_);
  log_.Expect("Main: the start stops: ");
  log_.Expect("^Start: ");  // the analytics start meets the same file
  app_->LoadScene((project_.Path() / "Assets/Scenes/Boot.scene").string());
  Frames(12);
  // The pattern may match anywhere in the failure, so it need not spell out the folder of the test
  // run.
  EXPECT_TRUE(std::regex_search(Drask::Main::StartFailure(), std::regex(c.failure))) << Drask::Main::StartFailure();
  EXPECT_TRUE(app_->QuitRequested());
  // This holds even for the case whose entry module is found and raises an error.
  EXPECT_FALSE(log_.Contains("----ts Main LaunchLua"));
  EXPECT_FALSE(log_.Contains("CheckUpdate err"));  // the gate was never asked
}

// The cases follow the boot's road: a packaged version that is no version, a stage unknown to the
// configuration, a stage whose gate address is absent or not an http URL, and an entry script that
// raises. The three gate cases write both the configuration and the stage "Develop", so that the
// section is found and only the address is wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceBootStops,
    ::testing::Values(
        StopCase{"TextForAVersion", "StreamingAssets/version.txt", "banana", "packaged version.txt"},
        StopCase{"BytesForAVersion", "StreamingAssets/version.txt", "\xff\xfe\x01", "packaged version.txt"},
        StopCase{"AStageWithoutItsSection", "StreamingAssets/stage", "Nowhere",
                 "the stage \"Nowhere\" \\(the file stage\\) has no section in .*config.json"},
        StopCase{"AStageWithoutItsGate", "Assets/StreamingAssets/config.json", R"({"Develop": {"thinkingAppId": ""}})",
                 "the stage \"Develop\" has no address of the version gate .*config.json", "Develop"},
        StopCase{"AGateThatIsANumber", "Assets/StreamingAssets/config.json", R"({"Develop": {"vergate": 5}})",
                 "the stage \"Develop\" has a version gate address .*not an http or https URL .*config.json",
                 "Develop"},
        StopCase{"AGateOfAnotherScheme", "Assets/StreamingAssets/config.json",
                 R"({"Develop": {"vergate": "ftp://gate/check"}})",
                 "the stage \"Develop\" has a version gate address .*not an http or https URL .*config.json",
                 "Develop"},
        StopCase{"AFailingEntryModule", "Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua", "error('no start')",
                 "require 'Bootstrap' failed: .*no start"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(DeviceBoot, ADownloadedVersionWithoutAVersionCountsAsNone) {
  Start();
  // A word, bytes that are not valid text, and an empty file. Each of them must fall back to the
  // packaged version 1.2.3.
  for (const std::string bytes : {"banana", "\xff\xfe", ""}) {
    data_.Write("persistent/version.txt", bytes);
    log_.Expect("the downloaded version.txt \\(.*persistent/version.txt\\) does not hold a version");
    EXPECT_EQ(Drask::Resource::ResourceManager::GetLocalVersion(), "1.2.3");
    // The second reading of the same content must give the same answer without another log line:
    // three contents read twice make six readings and three lines.
    EXPECT_EQ(Drask::Resource::ResourceManager::GetLocalVersion(), "1.2.3");
  }
  EXPECT_EQ(log_.Count("does not hold a version"), 3);  // once for each content, not at every reading
  // The file is looked at again after the failures, so a proper version written later takes effect
  // without a restart.
  data_.Write("persistent/version.txt", "1.2.4");
  EXPECT_EQ(Drask::Resource::ResourceManager::GetLocalVersion(), "1.2.4");
}

// The editor fixture with the files the boot reads.
class EditorBoot : public Tests::RuntimeFixture {
 protected:
  // The key "vergate" stands both in the stage's section and at the top level with different
  // values, so a test can tell which of the two was read. "only" exists in another stage alone. In
  // bad.json the key holds a number, which makes valid JSON but no string table.
  EditorBoot() {
    project_.Write("Assets/StreamingAssets/stage", "Local");
    project_.Write("Assets/StreamingAssets/config.json",
                   R"({"Local": {"thinkingAppId": "aaaabbbbccccddddeeeeffff00001111", "vergate": "http://gate"},
                       "Other": {"only": "there"}, "vergate": "top"})");
    project_.Write("Assets/BundleResources/i18n/en.json",
                   R"({"loading": "Loading", "greeting": "Hello {0}, {1} left", "brace": "{{0}} is {0}"})");
    project_.Write("Assets/BundleResources/i18n/zh.json", R"({"loading": "加载中"})");
    project_.Write("Assets/BundleResources/i18n/jp.json", R"({"loading": "読み込み中"})");
    project_.Write("Assets/BundleResources/i18n/bad.json", R"({"loading": 3})");
    ExpectRoadLines(log_);
    Drask::Resource::ResPathMgr::Instance();  // as the boot does first
  }
  // Uses Lua's truth: nil and false are false, and any other value is true.
  bool RunBool(const std::string& chunk) { return Run(chunk).Truthy(); }
};

TEST_F(EditorBoot, TheEditorSendsOnlyTheLanguageEventAndNeverAsksTheGate) {
  project_.Write("Assets/Scenes/Boot.scene", kBootScene);
  // The entry script stores a translated text, so the check on booted also shows that the string
  // table was ready before the script ran.
  Script("Bootstrap", "booted = Host.Fenwrit.Locale.Localization.Get('loading')");
  app_.LoadScene((project_.Path() / "Assets/Scenes/Boot.scene").string());
  bool gateAsked = false;
  // Replaced before any frame runs, so a gate check during the boot would set the flag instead of
  // going to the network.
  Drask::Main::Seams().checkUpdate = [&] { gateAsked = true; };
  Frames(12);
  EXPECT_EQ(RunText("return booted"), "Loading");
  EXPECT_FALSE(gateAsked);
  EXPECT_EQ(SentNames(), "zv_language");
}

TEST_F(EditorBoot, TheLanguageIsTheSavedOneOrTheDevicesAndOnlyASupportedCode) {
  // A saved code wins over the device's language if it is supported. "fra" is not, and gives "en"
  // even on a Japanese device: an unsupported saved code does not fall back to the device. An
  // empty code counts as none saved, and French has no table, so it gives "en" too.
  const struct {
    const char* saved;
    Engine::SystemLanguage device;
    const char* chosen;
  } cases[] = {
      {"", Engine::SystemLanguage::Japanese, "jp"},          {"", Engine::SystemLanguage::French, "en"},
      {"fra", Engine::SystemLanguage::Japanese, "en"},       {"zh", Engine::SystemLanguage::English, "zh"},
      {"", Engine::SystemLanguage::ChineseSimplified, "zh"},
  };
  // The boot scene is not loaded here, so the instance is started by hand; without one the
  // language events would be dropped.
  EventAnalytics::StartInstance("aaaabbbbccccddddeeeeffff00001111", "", EventAnalytics::Mode::Normal, "");
  for (const auto& c : cases) {
    // Written in each round, the empty string included, because InitLanguage saves its choice and
    // the next round would otherwise find it.
    Drask::Utils::EngineUtils::SetPlayerData("PlayerLanguage", c.saved);
    app_.device().language = c.device;
    Drask::Main::Inst()->InitLanguage();
    EXPECT_EQ(Drask::Utils::EngineUtils::GetPlayerData("PlayerLanguage", ""), c.chosen) << c.saved;
    EXPECT_EQ(Localization::GetLocaleCode().value_or(""), c.chosen) << c.saved;
    // Stops the test before back() is called on an empty list, which would be undefined.
    ASSERT_FALSE(EventAnalytics::Sent().empty());
    EXPECT_EQ(EventAnalytics::Sent().back().properties, std::string(R"({"language_code":")") + c.chosen + "\"}");
  }
}

TEST_F(EditorBoot, TheStringTableLoadsFollowsAndFormatsFromLua) {
  Launch(R"(
    L = Host.Fenwrit.Locale.Localization
    raised = 0
    L.OnLocalize:Add(function() raised = raised + 1 end)
  )");
  // Before the first table is loaded, Get answers nil and raises no error.
  EXPECT_FALSE(RunBool("return L.Ready"));
  EXPECT_TRUE(RunBool("return L.Get('loading') == nil"));
  // Setting a new code loads its table at once and raises OnLocalize, so raised becomes 1.
  Run("L.LocaleCode = 'en'");
  EXPECT_EQ(RunInt("return raised"), 1);
  Run("L.LocaleCode = 'en'");  // the loaded code: nothing happens
  EXPECT_EQ(RunInt("return raised"), 1);
  // Reload raises the event even for the loaded code, unlike the assignment above.
  Run("L.Reload('en')");
  EXPECT_EQ(RunInt("return raised"), 2);
  EXPECT_EQ(RunText("return L.Get('greeting', 'Ada', 3)"), "Hello Ada, 3 left");
  // Doubled braces stand for literal ones: "{{0}} is {0}" with 7 becomes "{0} is 7".
  EXPECT_EQ(RunText("return L.Get('brace', 7)"), "{0} is 7");
  // TryGet returns two values, joined here into one text: "true" and "Loading". For an unknown key
  // they are false and nil, and nothing is raised.
  EXPECT_EQ(RunText("local found, text = L.TryGet('loading') return tostring(found) .. text"), "trueLoading");
  EXPECT_EQ(RunText("local found, text = L.TryGet('nope') return tostring(found) .. tostring(text)"), "falsenil");
  EXPECT_THROW(Run("L.Get('nope', 1)"), Engine::ScriptError);
  // A missing and a malformed table both fail and keep the loaded one.
  log_.Expect("Load locale file i18n/(xx|bad) failed");
  log_.Expect("GetAssetEditor 获取资源失败 i18n/xx");
  // Cut off inside a string after 16 characters, so the parser reports the end of the input at
  // column 17, as checked below.
  project_.Write("Assets/BundleResources/i18n/kor.json", "{\"loading\": \"cut");
  Run("L.LocaleCode = 'xx'");
  Run("L.LocaleCode = 'bad'");
  log_.Expect("Load locale file i18n/kor failed");
  Run("L.LocaleCode = 'kor'");
  // Each line says why, the parser's reason included.
  EXPECT_TRUE(log_.Contains("Load locale file i18n/xx failed: no such text asset"));
  EXPECT_TRUE(log_.Contains("Load locale file i18n/bad failed: the key \"loading\" holds no text"));
  // The pattern escapes the brackets, which a regular expression would otherwise read as a set of
  // characters.
  EXPECT_TRUE(
      log_.Contains("Load locale file i18n/kor failed: not JSON: \\[json.exception.parse_error.101\\] parse "
                    "error at line 1, column 17"));
  EXPECT_EQ(RunText("return L.LocaleCode"), "en");
  EXPECT_EQ(RunText("return L.Get('loading')"), "Loading");
  // Still 2: none of the three failed loads raised the event, so listeners are not told of a
  // change that did not happen.
  EXPECT_EQ(RunInt("return raised"), 2);
  EXPECT_EQ(RunText("return Host.Fenwrit.Locale.LocaleCode.GetCode(40)"), "zh-hans");
  // Two results run together: each of the two numbers gives "en".
  EXPECT_EQ(RunText("return Host.Fenwrit.Locale.LocaleCode.GetCode(42) .. Host.Fenwrit.Locale.LocaleCode.GetCode(100)"),
            "enen");
}

TEST_F(EditorBoot, TheGateConfigurationReadsTheStagesSection) {
  Launch("G = Host.GateConfig");
  EXPECT_EQ(RunText("return G.Stage"), "Develop");  // before the first load
  EXPECT_TRUE(RunBool("return G.IsLocal"));
  // GetStage reads the stage file, so it answers "Local" where Stage still showed its starting
  // value.
  EXPECT_EQ(RunText("return G.GetStage()"), "Local");
  // GetValue looks in the current stage's section and RawGet at the top level, hence two answers
  // for one key.
  EXPECT_EQ(RunText("return G.GetValue('vergate')"), "http://gate");
  EXPECT_EQ(RunText("return G.RawGet('vergate')"), "top");
  // A key missing from the current stage gives nil; the section of another stage that has it is
  // not searched.
  EXPECT_TRUE(RunBool("return G.GetValue('only') == nil"));
  EXPECT_EQ(RunText("return G.GetStageValue('Other', 'only')"), "there");
  // The whole configuration, parsed: a table of stages.
  EXPECT_EQ(RunText("local c = G.LoadFromJson() return c.Local.vergate .. ' ' .. c.Other.only .. ' ' .. c.vergate"),
            "http://gate there top");
}

TEST_F(EditorBoot, AnUnreadableConfigurationIsAnErrorNamingTheFile) {
  // Valid JSON, but an array: parsing succeeds and the check for an object must refuse it. It
  // replaces the fixture's file before anything has read the configuration.
  project_.Write("Assets/StreamingAssets/config.json", "[1, 2]");
  Launch("");
  try {
    Run("return Host.GateConfig.GetValue('vergate')");
    ADD_FAILURE() << "no error";
  } catch (const Engine::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("\"config.json\" is not a JSON object"), std::string::npos) << e.what();
  }
}

TEST_F(EditorBoot, TheAnalyticsStartUsesTheStagesAppId) {
  Launch("o = Host.Engine.SceneObject('Analytics') o:AddComponent(Host.ThinkingAnalyicsInit)");
  Frames(1);
  std::vector<std::string> calls;
  // The journal lists calls to the SDK, not events, so this compares the order of the start
  // sequence and the app id of each step.
  for (const auto& r : EventAnalytics::Journal()) calls.push_back(r.call + ":" + r.appId);
  const std::string id = "aaaabbbbccccddddeeeeffff00001111";
  EXPECT_EQ(calls, (std::vector<std::string>{"start:" + id, "identify:" + id, "clearSuperProperties:" + id,
                                             "enableAutoTrack:" + id}));
  // The last entry is the enableAutoTrack call, as the comparison above has shown.
  EXPECT_EQ(EventAnalytics::Journal().back().value, 243);
  // The component creates a child object for the SDK instance, so destroying the parent ends the
  // instance with it.
  EXPECT_EQ(RunText("return o.transform:GetChild(0).sceneObject.name"), "ThinkingAnalytics");
  // The instance is that object's and ends with it: an event sent afterwards is dropped.
  Drask::Utils::EventAnalyticsSender::Send("before", "{}", id);
  Run("Host.Engine.SceneObject.Destroy(o)");
  // Destroy takes effect only during the next frame; without this frame "after" would still find
  // the instance.
  Frames(1);
  Drask::Utils::EventAnalyticsSender::Send("after", "{}", id);
  std::vector<std::string> sent;
  for (const auto& r : EventAnalytics::Sent()) sent.push_back(r.name);
  EXPECT_EQ(sent, std::vector<std::string>{"before"});
  // The late event raises no error, but it leaves a trace in the journal.
  EXPECT_EQ(EventAnalytics::Journal().back().call, "dropped");
}

}  // namespace

// The version check as a device boots: a packed application, its boot scene
// with the update screen, a version gate on loopback (the servers' own
// decision, or a reply a test makes) and the built patch host. Once the
// scripts run, the road is driven again from Lua.

#include "runtime/hotupdate/game_version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "apps/pack/packer.h"
#include "apps/servers/http_host.h"
#include "engine/base/format.h"
#include "engine/base/launch.h"
#include "engine/net/web_request.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "engine/vendors/event_analytics.h"
#include "runtime/boot/localization.h"
#include "runtime/boot/main.h"
#include "runtime/core/engine_utils.h"
#include "runtime/core/file_utils.h"
#include "tests/support/http_test_server.h"
#include "tests/support/packed_game.h"
#include "tests/support/servers_process.h"

namespace {

namespace fs = std::filesystem;
using Drask::HotUpdate::GameVersion;
using Drask::HotUpdate::Version;
using Engine::Vendors::EventAnalytics;
using Tests::HttpTestServer;

// Packed into config.json. The id the boot ends up with shows whether it read this configuration
// or an older downloaded one.
constexpr const char* kAppId = "3e1f5a7c9b0d2e4f6a8c0e2a4c6e8a0b";

// A total over everything EventAnalytics has recorded, so events of the boot's own check are
// counted too.
int Sent(const std::string& name) {
  int n = 0;
  for (const auto& r : EventAnalytics::Sent()) n += r.name == name;
  return n;
}
// Sendings of the event whose properties begin so.
int SentWith(const std::string& name, const std::string& start) {
  int n = 0;
  // Compares the start of the properties' JSON text, so the property asked for must be the first
  // one written.
  for (const auto& r : EventAnalytics::Sent()) n += r.name == name && r.properties.rfind(start, 0) == 0;
  return n;
}

// An object of the update screen, found also while it is hidden.
Engine::SceneObject* OnScreen(const std::string& path) {
  Engine::SceneObject* screen = Engine::SceneObject::Find("Canvas/UIHotUpdate");
  // Null when the screen or the path is missing, so a wait can ask for an object before the boot
  // scene is up.
  Engine::Transform* at = screen ? screen->transform()->Find(path) : nullptr;
  return at ? at->sceneObject() : nullptr;
}

// A test boots a packed application whose config.json points at gate_, changes what the gate says,
// and calls CheckUpdate again from Lua. The gate answers with reply_ when a test has set one and
// otherwise with the servers' own decision. Progress is read from three sides: the update screen,
// the recorded events and log, and the number of starts that the scripts keep in player data.
class VersionCheck : public Tests::PackedGame {
 protected:
  VersionCheck()
      : gate_([this](const HttpTestServer::Request& r) {
          // The lock is held for the whole answer, since the test thread changes reply_ and reads
          // the counter. Each request counts, whichever way it is answered.
          std::lock_guard lock(mutex_);
          ++gateRequests_;
          if (reply_) return *reply_;
          return HttpTestServer::Answer{
              200,
              "OK",
              {},
              Quillmere::Servers::HttpHost::Decide(servers_.Root(), "Develop", r.body, servers_.HttpBase())};
        }) {
    for (const char* file : {"Assets/Scenes/Boot.scene", "Assets/BundleResources/ConfigBundle/bundle.txt"})
      Asset(file, Tests::TempFolder::Read(fs::path(QM_SAMPLE_DIR) / file));
    for (const auto& table : fs::directory_iterator(fs::path(QM_SAMPLE_DIR) / "Assets/BundleResources/i18n"))
      Asset("Assets/BundleResources/i18n/" + table.path().filename().string(), Tests::TempFolder::Read(table.path()));
    Asset("Assets/StreamingAssets/stage", "Develop");
    // The gate's port is part of this text. gate_ is a member and therefore already built when the
    // constructor's body runs.
    Asset("Assets/StreamingAssets/config.json", std::string(R"({"Develop": {"thinkingAppId": ")") + kAppId +
                                                    R"(", "vergate": ")" + gate_.Url("/vergate/Develop") + R"("}})");
    Content("1.0.0");
    // These are patterns, not plain text: '^' ties them to the start of a line, and those without
    // '$' accept any ending.
    for (const char* line :
         {"^FB上抛了事件", "^--FireBase 成功", "^----ts Main ", "^---设置多语言：", "^---进入lua环境", "^上传id：",
          "^CheckUpdate err:", "^获得远端资源版本号：", "^不需要更新$"})
      log_.Expect(line);
  }

  // Scripts that count their starts and say which content they are.
  void Content(const std::string& version) {
    Asset("Assets/StreamingAssets/version.txt", version);
    // starts is kept in player data and so survives a restart of the scripts: the first start
    // reads '0' and stores 1, the next makes it 2. GlobalFinishHotUpdate stores the content of the
    // environment it runs in, which shows whether the old scripts were the ones told.
    Asset("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua",
          "content = '" + version +
              "'\n"
              "local U = Host.Drask.Utils.EngineUtils\n"
              "starts = tonumber(U.GetPlayerData('starts', '0')) + 1\n"
              "U.SetPlayerData('starts', tostring(starts))\n"
              "function GlobalFinishHotUpdate() Host.Drask.Utils.EngineUtils.SetPlayerData('told', content) end\n");
  }

  // Tests that need other packed assets replace them before this call.
  void Boot() {
    Start(Pack::Platform::Android);
    app_->LoadScene((project_.Path() / "Assets/Scenes/Boot.scene").string());
  }
  // The boot up to the scripts, with the gate answering that nothing is new.
  void BootToTheScripts() {
    Boot();
    ASSERT_TRUE(Until([this] { return Started(1); }));
  }
  // The scripts run, and have started `n` times since the application was installed.
  bool Started(int n) {
    // The environment is asked for anew each time, because a restart may leave none alive for a
    // moment. The count must match exactly, so one start too many also makes the wait run out.
    Engine::LuaEnv* env = Drask::LuaModule::Inst()->LuaEnv();
    return env && env->Alive() && RunInt("return starts or 0") == n;
  }

  // Frames of `dt` until `done`, waiting for the HTTP thread in between; bounded.
  bool Until(const std::function<bool()>& done, double dt = 0.05, int frames = 600) {
    // The condition is checked before each frame and once more after the last. The defaults allow
    // 600 frames of 0.05 s, which is 30 s of game time, so the flow's delays cost little real
    // time.
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frames(1, dt);
      // Without this pause the game clock would run far ahead while a reply is still on its way,
      // and delays measured in game time would mean nothing.
      if (Engine::WebRequest::InFlight() > 0) Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(20));
    }
    return done();
  }
  // An empty value gives the gate back to the servers' own decision.
  void Reply(std::optional<HttpTestServer::Answer> answer) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(answer);
  }
  int GateRequests() {
    std::lock_guard lock(mutex_);
    return gateRequests_;
  }

  // What the update screen shows, read by the scripts.
  std::string Shown(const std::string& path) {
    // Needs running scripts; a test whose boot stops before them reads the screen through OnScreen
    // instead.
    return RunText("local screen = Host.Engine.SceneObject.Find('Canvas/UIHotUpdate') return screen.transform:Find('" +
                   path + "').sceneObject:GetComponent(Host.Engine.UI.Text).text");
  }
  bool AlertOpen() {
    return RunBool(
        "return Host.Engine.SceneObject.Find('Canvas/UIHotUpdate').transform:Find('UIPop').sceneObject.activeSelf");
  }
  // A missing key gives a visible marker, so no empty optional is read.
  std::string Text(const std::string& key) { return Fenwrit::Locale::Localization::Get(key).value_or("(none)"); }
  void PressOk() {
    Engine::SceneObject* ok = OnScreen("UIPop/Bg/LayoutButton/OK");
    ASSERT_NE(ok, nullptr);
    // Raises the click directly, whether or not the alert is open, which is what lets a test press
    // twice.
    ok->GetComponent<Engine::UI::Button>()->onClick.Raise();
  }

  // The handler of gate_ uses all the members above it, so gate_ is declared last: built after
  // them and destroyed first.
  Tests::ServersProcess servers_;
  std::mutex mutex_;
  std::optional<HttpTestServer::Answer> reply_;
  int gateRequests_ = 0;
  HttpTestServer gate_;
};

TEST_F(VersionCheck, AContentUpdateAskedForByTheScriptsRestartsIntoTheNewScripts) {
  log_.Expect("^正常热更$");
  log_.Expect("^开始动态下载: \\[");
  log_.Expect("^动态下载: \\[.*\\] 完成，True");
  log_.Expect("^LuaModule.LaunchLua: an environment is running; re-entering instead");
  log_.Expect("^调用了OrvexSDK接口：logEvent");
  log_.Expect("^上报了FA事件 evn_name:app_update");
  BootToTheScripts();
  EXPECT_EQ(RunText("return content"), "1.0.0");
  // The address came with the gate's reply, where Decide put the base it was given.
  EXPECT_EQ(RunText("return Host.Drask.HotUpdate.GameVersion.cdn_url"), servers_.HttpBase());

  // Changes the project only; the running application can learn of 1.0.1 no earlier than the
  // publish below.
  Content("1.0.1");
  std::string out;
  // Error output is merged into out, so a failed publish prints its reason.
  ASSERT_EQ(Tests::RunCommand(Tests::Quote(QM_PACK_BIN) + " publish " + Tests::Quote(project_.Path()) + " " +
                                  Tests::Quote(servers_.Root()) + " --platform android 2>&1",
                              &out),
            0)
      << out;
  Run("Host.Drask.HotUpdate.GameVersion.CheckUpdate()");
  // The second start alone would also follow a check that finds nothing new; the content shows
  // that the downloaded scripts are the ones running.
  ASSERT_TRUE(Until([this] { return Started(2) && RunText("return content") == "1.0.1"; }));
  // The old scripts were told, the screen counted the download, and the check after the restart found nothing.
  EXPECT_EQ(Drask::Utils::EngineUtils::GetPlayerData("told", ""), "1.0.0");
  EXPECT_GT(RunInt("return math.floor(Host.Drask.Main.Inst.update_size)"), 0);
  EXPECT_EQ(Version::GetLocalVersion().String, "1.0.1");
  // One repeated check after the restart, and below it one event of type "2", the type of a
  // content update.
  EXPECT_EQ(log_.Count("^----ts Main ReCheckVersion:"), 1);
  EXPECT_EQ(SentWith("zv_check_version_complete", R"({"update_type":"2")"), 1);
  EXPECT_EQ(Sent("zv_hotupdate"), 1);
  EXPECT_EQ(Sent("zv_finish_hotupdate"), 1);
  EXPECT_EQ(Shown("text_speed"), Text("loading"));
  // Both SDKs hear of the new version once they have started.
  EXPECT_TRUE(
      Until([this] { return log_.Count("^上报了FA事件 evn_name:app_update arg_name:target_version  arg:1.0.1") > 0; }));
  // The wait above is over once the Firebase line is there; the counts then show that neither SDK
  // was told twice.
  EXPECT_EQ(log_.Count("af_update\",\"af_old_version\":\"1.0.0\",\"af_new_version\":\"1.0.1\""), 1);
  EXPECT_EQ(log_.Count("^上报了FA事件 evn_name:app_update"), 1);
}

TEST_F(VersionCheck, FourFailuresInARowShowTheRetryAlertWhoseButtonAnswersOnce) {
  log_.Expect("^LuaModule.LaunchLua: an environment is running; re-entering instead");
  BootToTheScripts();
  // Set only after the boot, so the first check succeeds and the failures start with the call
  // below.
  Reply(HttpTestServer::Answer{500, "Internal Server Error", {}, "down"});
  const int before = GateRequests();
  Run("Host.Drask.HotUpdate.GameVersion.CheckUpdate()");
  // Three silent retries, 0.5 s apart, then the alert.
  std::vector<double> asked;
  // Notes the game time of the frame in which each new request is first seen, until the alert
  // opens.
  ASSERT_TRUE(Until([&] {
    if (GateRequests() - before > static_cast<int>(asked.size())) asked.push_back(app_->clock().time);
    return AlertOpen();
  }));
  ASSERT_EQ(asked.size(), 4u);
  // The 0.5 s delay plus about one 0.05 s frame for the reply gives 0.55; the tolerance is two
  // frames.
  for (size_t i = 1; i < asked.size(); ++i) EXPECT_NEAR(asked[i] - asked[i - 1], 0.55, 0.1);
  const std::string error = "HTTP/1.1 500 Internal Server Error. http error: 500";
  EXPECT_EQ(Shown("UIPop/Bg/Title/Title"), Text("update_error"));
  // The text from the string table has a place for the error, which Format fills in.
  EXPECT_EQ(Shown("UIPop/Bg/Content/Text"), Engine::Format(Text("hot_update1"), {error}));
  EXPECT_EQ(Shown("UIPop/Bg/LayoutButton/OK/Text"), Text("main_retry"));
  EXPECT_EQ(Shown("text_tip"), Text("retry_check_version"));
  EXPECT_EQ(Sent("zv_check_version_openretryUI"), 1);
  EXPECT_EQ(Sent("zv_check_version_step"), 5);  // the first check's reply too
  log_.Expect("^The update server could not be reached");

  // Nothing more is asked while the alert waits.
  Frames(30, 0.1);
  EXPECT_EQ(GateRequests() - before, 4);
  // The first press closes the alert and starts a new round. The second must change nothing: one
  // click event is recorded, and the requests come to 8, not more.
  PressOk();
  PressOk();
  EXPECT_FALSE(AlertOpen());
  EXPECT_EQ(Sent("zv_check_version_userclickretry"), 1);
  // Three more silent failures before the next alert.
  ASSERT_TRUE(Until([&] { return AlertOpen(); }));
  // Four from the first round, then one for the press and three silent retries.
  EXPECT_EQ(GateRequests() - before, 8);
  EXPECT_EQ(Sent("zv_check_version_openretryUI"), 2);

  Reply(std::nullopt);
  PressOk();
  ASSERT_TRUE(Until([this] { return Started(2); }));
  // The ninth request gets the normal answer, and finding nothing new starts the scripts once
  // more.
  EXPECT_EQ(GateRequests() - before, 9);
}

TEST_F(VersionCheck, RepliesThatDoNotFollowTheGatesFormTakeTheRetryPath) {
  BootToTheScripts();
  // The status is 200, but hotfixTester and hotfixUrl are missing, so it is the reading of the
  // reply that fails.
  Reply(HttpTestServer::Answer{200, "OK", {}, R"({"code": 0, "data": {"resVersion": "1.0.1"}})"});
  const int before = GateRequests();
  Run("Host.Drask.HotUpdate.GameVersion.CheckUpdate()");
  // A second request proves that the bad reply led to a retry.
  ASSERT_TRUE(Until([&] { return GateRequests() - before >= 2; }));
  EXPECT_TRUE(log_.Contains("^CheckUpdate err: rsp: \\{\"code\": 0"));
  EXPECT_EQ(RunInt("return starts"), 1);  // the scripts did not restart
  // Given back while silent retries are left, so one of them succeeds without any alert.
  Reply(std::nullopt);
  ASSERT_TRUE(Until([this] { return Started(2); }));
  log_.Expect("^LuaModule.LaunchLua: an environment is running; re-entering instead");
}

TEST_F(VersionCheck, WithoutTheRetryTextTheAlertShowsTheErrorAlone) {
  // Replaces the sample's table with one that holds just two texts and lacks hot_update1.
  Asset("Assets/BundleResources/i18n/en.json", R"({"loading": "Loading", "update_error": "Update failed"})");
  log_.Expect("^CheckUpdate: the string table has no text hot_update1");
  log_.Expect("^Cannot connect to destination host$");
  // Nothing is expected to listen on this port, so the check fails at once with a connection
  // error.
  Asset("Assets/StreamingAssets/config.json",
        std::string(R"({"Develop": {"thinkingAppId": ")") + kAppId + R"(", "vergate": "http://127.0.0.1:1/vergate"}})");
  Boot();
  // The scripts never start here, so the screen is read from C++. OnScreen gives null until the
  // scene is loaded, hence the test before activeSelf.
  ASSERT_TRUE(Until([&] { return OnScreen("UIPop") && OnScreen("UIPop")->activeSelf(); }));
  auto text = [](const char* path) { return OnScreen(path)->GetComponent<Engine::UI::Text>()->text(); };
  EXPECT_EQ(text("UIPop/Bg/Content/Text"), "Cannot connect to destination host");
  EXPECT_EQ(text("UIPop/Bg/Title/Title"), "Update failed");
}

TEST_F(VersionCheck, AnApplicationUpdateShowsTheStoreAlertWhoseButtonOpensTheStoreOnAndroid) {
  log_.Expect("^强制更包$");
  BootToTheScripts();
  // Appends its first argument as one line to a file named after itself with .got. The '&' and the
  // quotes in the address show that it arrives whole, as a single argument.
  const std::string opener = project_.Write("bin/opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.got\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  app_->device().linkOpener = opener;
  // The reply offers both a newer resVersion and an updateUrl. The address wins: the event is of
  // type "1" and the scripts are not restarted.
  Reply(HttpTestServer::Answer{
      200,
      "OK",
      {},
      R"({"code": 0, "data": {"hotfixTester": true, "resVersion": "1.0.9", "hotfixUrl": "http://patch", "updateUrl": "https://store.example/q?id=1&x='y'"}})"});
  Run("Host.Drask.HotUpdate.GameVersion.CheckUpdate()");
  ASSERT_TRUE(Until([&] { return AlertOpen(); }));
  EXPECT_EQ(RunText("return Host.Drask.HotUpdate.GameVersion.forceupdate_url"), "https://store.example/q?id=1&x='y'");
  // Carries over hotfixTester from the reply.
  EXPECT_TRUE(RunBool("return Host.Drask.HotUpdate.GameVersion.IsWhiteDevice"));
  EXPECT_EQ(Shown("UIPop/Bg/Title/Title"), Text("force_update"));
  EXPECT_EQ(Shown("UIPop/Bg/Content/Text"), Text("update_app"));
  EXPECT_EQ(Shown("UIPop/Bg/LayoutButton/OK/Text"), Text("btn_update"));
  EXPECT_EQ(SentWith("zv_check_version_complete", R"({"update_type":"1")"), 1);
  PressOk();
  // Unlike the retry button, this one works on each press, so the address is expected twice.
  PressOk();
  // The opener is a separate process; its file can be read only after it has ended.
  EXPECT_EQ(Engine::WaitForLaunched(), 0);
  EXPECT_EQ(Tests::TempFolder::Read(opener + ".got"),
            "https://store.example/q?id=1&x='y'\nhttps://store.example/q?id=1&x='y'\n");
  // Elsewhere the button does nothing; the alert never closes, and the road goes no further.
  app_->device().platform = Engine::RuntimePlatform::IPhonePlayer;
  PressOk();
  Engine::WaitForLaunched();
  EXPECT_EQ(Tests::TempFolder::Read(opener + ".got"),
            "https://store.example/q?id=1&x='y'\nhttps://store.example/q?id=1&x='y'\n");
  // Four seconds of game time, in which a retry or a restart would have shown itself.
  Frames(40, 0.1);
  EXPECT_TRUE(AlertOpen());
  EXPECT_EQ(RunInt("return starts"), 1);
}

TEST_F(VersionCheck, AReplacedApplicationWipesTheOldDownloadsBeforeAnythingIsReadFromThem) {
  // Downloads of an older installation, among them a gate configuration.
  const fs::path data = data_.Path() / "persistent";
  Tests::TempFolder::Read(data);  // nothing there yet
  fs::create_directories(data / "Bundles/Android");
  fs::create_directories(data / "PreHotUpdate");
  // Written zipped, as a download would be. Each stream is a temporary that closes at the end of
  // its statement, so the files are complete before the boot.
  std::ofstream(data / "Bundles/Android/config.json", std::ios::binary)
      << Drask::Utils::FileUtils::Zip(R"({"Develop": {"thinkingAppId": "old", "vergate": "http://127.0.0.1:1"}})");
  std::ofstream(data / "version.txt") << "0.9.3";
  // The boot compares this file with the packed 1.0.0, as the log line checked below shows;
  // version.txt holds a different number so that the two cannot be mixed up.
  std::ofstream(data / "transfered_version.txt") << "0.9.0";
  BootToTheScripts();
  // If the old configuration had been read, the id would be "old".
  EXPECT_EQ(Drask::Main::thinkingappid(), kAppId);
  EXPECT_TRUE(log_.Contains("^CheckDelOldRes inAppVersion: 1.0.0, installedVersion: 0.9.0$"));
  EXPECT_FALSE(fs::exists(data / "Bundles/Android/config.json"));
  EXPECT_FALSE(fs::exists(data / "PreHotUpdate"));
  // Both files now carry the version of the packed application.
  EXPECT_EQ(Tests::TempFolder::Read(data / "version.txt"), "1.0.0");
  EXPECT_EQ(Tests::TempFolder::Read(data / "transfered_version.txt"), "1.0.0");
}

// ---- the rules

TEST(VersionRules, VersionsParseAndOnlyANewerSubOrFixOfTheSameMainUpdates) {
  // The line break at the end, as a text file may have it, is not kept in String.
  const Version v("1.2.3\n");
  EXPECT_EQ(v.String, "1.2.3");
  // Spaces around a number and a fourth part are ignored; an empty part, as in "1..3", counts as
  // 0.
  EXPECT_EQ(Version(" 1 . 2 .3.4").Fix, 3);
  EXPECT_EQ(Version("1..3").Sub, 0);
  // Too few parts, parts that are no numbers, and one too large for a 32-bit integer.
  for (const char* bad : {"1.2", "", "a.b.c", "1.2.x", "1.2.99999999999"})
    EXPECT_THROW(Version{bad}, Engine::FormatError) << bad;
  const Version local("1.2.3");
  const struct {
    const char* remote;
    // A higher Sub wins even with a lower Fix (1.3.0), and a lower Sub loses even with a higher
    // Fix (1.1.9). Another Main is never a content update, whether 2.0.0 or 0.9.9.
    bool update;
  } cases[] = {{"1.2.4", true},  {"1.3.0", true},  {"1.2.3", false}, {"1.1.9", false},
               {"2.0.0", false}, {"0.9.9", false}, {"1.3.0", true}};
  for (const auto& c : cases) EXPECT_EQ(Version::NeedUpdate(local, Version(c.remote)), c.update) << c.remote;
  // Without a remote version there is nothing to update to.
  EXPECT_FALSE(Version::NeedUpdate(local, std::nullopt));
}

TEST(VersionRules, TheGateReplyIsReadStrictly) {
  // The fields a reply must have, reused below so that each bad reply is wrong in one place only.
  const std::string ok = R"("hotfixTester": false, "resVersion": "1.0.1", "hotfixUrl": "http://h")";
  const auto reply = GameVersion::ReadReply(R"({"code": 0, "data": {)" + ok + R"(, "updateUrl": "u"}})");
  EXPECT_EQ(reply.resVersion, "1.0.1");
  EXPECT_EQ(reply.updateUrl, "u");
  // updateUrl may be absent and is then left empty, but a null in its place is refused in the list
  // below.
  EXPECT_FALSE(GameVersion::ReadReply(R"({"code": 0, "data": {)" + ok + "}}").updateUrl);
  // code has to be the number 0, not "0" or 0.5, and data has to be an object. Each field must
  // have its own type, and resVersion must parse as a Version, which "1.0" does not.
  for (const std::string& bad :
       {std::string(""), std::string("[]"), std::string("not json"), std::string(R"({"data": {)") + ok + "}}",
        std::string(R"({"code": 1, "data": {)") + ok + "}}", std::string(R"({"code": "0", "data": {)") + ok + "}}",
        std::string(R"({"code": 0.5, "data": {)") + ok + "}}", std::string(R"({"code": 0})"),
        std::string(R"({"code": 0, "data": []})"),
        std::string(R"({"code": 0, "data": {"resVersion": "1.0.1", "hotfixUrl": "h"}})"),
        std::string(R"({"code": 0, "data": {"hotfixTester": 1, "resVersion": "1.0.1", "hotfixUrl": "h"}})"),
        std::string(R"({"code": 0, "data": {"hotfixTester": false, "resVersion": "1.0", "hotfixUrl": "h"}})"),
        std::string(R"({"code": 0, "data": {"hotfixTester": false, "resVersion": "1.0.1", "hotfixUrl": 3}})"),
        std::string(R"({"code": 0, "data": {)") + ok + R"(, "updateUrl": null}})"}) {
    EXPECT_THROW(GameVersion::ReadReply(bad), Engine::FormatError) << bad;
  }
}

}  // namespace

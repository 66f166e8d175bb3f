// The update road with the built programs: quillmere-pack builds the 1.0.0
// application and publishes 1.0.1, quillmere-servers is the version gate and
// the patch host on loopback, and the player updates, restarts into the new
// scripts, and survives being killed at any moment of an update.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/file_utils.h"
#include "tests/support/servers_process.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string gPlayer;
std::string gPack;
std::string gSample;

constexpr const char* kFolder = "Bundles/Windows/";

std::string Exec(const std::string& program, const std::string& args, int* status) {
  std::string out;
  *status = Tests::RunCommand(Tests::Quote(program) + " " + args + " 2>&1", &out);
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The files that the player fetched and found whole, by name.
std::set<std::string> Fetched(const std::string& log, const std::string& base) {
  std::set<std::string> names;
  const std::string start = "动态下载: [" + base + "/";
  for (size_t at = log.find(start); at != std::string::npos; at = log.find(start, at + 1)) {
    const size_t end = log.find(']', at);
    const std::string rest = log.substr(at + start.size(), end - at - start.size());
    if (log.compare(end, std::string("] 完成，True").size(), "] 完成，True") != 0) continue;
    names.insert(rest.substr(0, rest.rfind('.')));  // the name without its ".MD5"
  }
  return names;
}

class UpdateRoad : public ::testing::Test {
 protected:
  UpdateRoad() {
    for (const char* file : {"Assets/Scenes/Boot.scene", "Assets/BundleResources/ConfigBundle/bundle.txt"})
      project_.Write(file, Tests::TempFolder::Read(fs::path(gSample) / file));
    for (const auto& table : fs::directory_iterator(fs::path(gSample) / "Assets/BundleResources/i18n"))
      project_.Write("Assets/BundleResources/i18n/" + table.path().filename().string(),
                     Tests::TempFolder::Read(table.path()));
    project_.Write("Assets/Resources/Setting/EngineSetting.asset",
                   R"({"class": "EngineSetting", "fields": {"usedAssetBundle": true}})");
    project_.Write("Assets/StreamingAssets/stage", "Develop");
    project_.Write("Assets/StreamingAssets/config.json",
                   R"({"Develop": {"thinkingAppId": "5d2c0e8a7f1b4c3e9a6d0b2f4e8c1a7d", "vergate": ")" +
                       servers_.GateUrl("Develop") + R"("}})");
    // A package of its own that no update changes.
    project_.Write("Assets/BundleResources/Prefabs/Crate.prefab",
                   R"({"name": "Crate", "components": [{"class": "Engine.BoxCollider"}]})");
    Content("1.0.0");
  }

  // The scripts of one content version: they name it and end the run.
  void Content(const std::string& version) {
    project_.Write("Assets/StreamingAssets/version.txt", version);
    project_.Write("Assets/Game/Scripts/LuaScripts/Game/Bootstrap.lua",
                   "print('content " + version +
                       " is running')\n"
                       "function GlobalUpdate() Host.Engine.Application.Quit() end\n");
  }

  void Build() {
    int status = 0;
    const std::string out = Exec(
        gPack, "build " + Tests::Quote(project_.Path()) + " " + Tests::Quote(App()) + " --platform windows", &status);
    ASSERT_EQ(status, 0) << out;
  }
  void Publish() {
    int status = 0;
    const std::string out = Exec(
        gPack, "publish " + Tests::Quote(project_.Path()) + " " + Tests::Quote(servers_.Root()) + " --platform windows",
        &status);
    ASSERT_EQ(status, 0) << out;
  }

  fs::path App() const { return builds_.Path() / "app"; }
  fs::path Data() const { return data_.Path() / "persistent"; }
  std::string Play(int* status) const { return Play(Data(), status); }
  std::string Play(const fs::path& data, int* status) const {
    return Exec(gPlayer,
                Tests::Quote(App()) + " --headless --frames 600 --frame-time 0.05 --data " + Tests::Quote(data),
                status);
  }

  // The published files of a version, name to MD5.
  std::map<std::string, std::string> Published(const std::string& version) const {
    std::map<std::string, std::string> files;
    const fs::path folder = servers_.Root() / "quillmere/Develop" / version;
    for (const auto& f : fs::recursive_directory_iterator(folder)) {
      if (!f.is_regular_file()) continue;
      const std::string name = fs::relative(f.path(), folder).generic_string();
      if (name == std::string(kFolder) + "version_list") continue;
      files[name.substr(0, name.rfind('.'))] = name.substr(name.rfind('.') + 1);
    }
    return files;
  }

  // Every file of the version as the player finds it (the download, else the
  // packaged copy) has the listed content, and no temporary file is left.
  void ExpectContentOf(const std::string& version) const { ExpectContentOf(version, Data()); }
  void ExpectContentOf(const std::string& version, const fs::path& data) const {
    for (const auto& [name, md5] : Published(version)) {
      fs::path file = data / name;
      if (!fs::exists(file)) file = App() / "StreamingAssets" / name;
      EXPECT_EQ(Drask::Utils::FileUtils::md5file(file.string()), md5) << name;
    }
    EXPECT_EQ(Tests::TempFolder::Read(data / "version.txt"), version);
    EXPECT_EQ(Tests::TempFolder::Read(data / "transfered_version.txt"), "1.0.0");
    if (fs::exists(data / "Bundles")) {
      for (const auto& f : fs::recursive_directory_iterator(data / "Bundles")) {
        EXPECT_NE(f.path().extension(), ".download") << "a temporary file outlived the update: " << f.path();
      }
    }
  }

  Tests::ServersProcess servers_;
  Tests::TempFolder project_;
  Tests::TempFolder builds_;
  Tests::TempFolder data_;
};

TEST_F(UpdateRoad, UpdatesToTheNewContentFetchingOnlyWhatChangedAndTheNextStartFetchesNothing) {
  Build();
  Publish();  // 1.0.0 as the application carries it
  Content("1.0.1");
  Publish();
  const std::map<std::string, std::string> before = Published("1.0.0"), after = Published("1.0.1");
  std::set<std::string> changed;
  for (const auto& [name, md5] : after)
    if (!before.contains(name) || before.at(name) != md5) changed.insert(name);
  ASSERT_FALSE(changed.empty());
  ASSERT_LT(changed.size(), after.size()) << "the update should leave some packages alone";

  int status = 0;
  std::string out = Play(&status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(Fetched(out, servers_.HttpBase() + "/quillmere/Develop/1.0.1"), changed) << out;
  // The restart ran the check again, which found nothing more, and the new scripts ran.
  const size_t finish = out.find("----ts Main FinishHotUpdate:");
  ASSERT_NE(finish, std::string::npos) << out;
  EXPECT_LT(finish, out.find("----ts Main ReCheckVersion:"));
  EXPECT_LT(out.find("----ts Main ReCheckVersion:"), out.find("不需要更新"));
  EXPECT_EQ(out.find("content 1.0.0 is running"), std::string::npos) << out;
  EXPECT_NE(out.find("content 1.0.1 is running"), std::string::npos) << out;
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  ExpectContentOf("1.0.1");

  out = Play(&status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(Count(out, "开始动态下载"), 0u) << out;
  EXPECT_NE(out.find("不需要更新"), std::string::npos) << out;
  EXPECT_NE(out.find("content 1.0.1 is running"), std::string::npos) << out;
  ExpectContentOf("1.0.1");
}

TEST_F(UpdateRoad, AGateThatCannotBeReachedRetriesSilentlyThriceThenShowsTheRetryAlert) {
  Content("1.0.0");
  project_.Write(
      "Assets/StreamingAssets/config.json",
      R"({"Develop": {"thinkingAppId": "5d2c0e8a7f1b4c3e9a6d0b2f4e8c1a7d", "vergate": "http://127.0.0.1:1/vergate/Develop"}})");
  Build();
  int status = 0;
  const std::string out =
      Exec(gPlayer,
           Tests::Quote(App()) + " --headless --frames 60 --frame-time 0.05 --language Korean --data " +
               Tests::Quote(Data()),
           &status);
  EXPECT_EQ(status, 0) << out;
  // Four failures: three silent retries 0.5 s apart, then the alert; its text
  // is the string table's, in the chosen language, with the error in it.
  EXPECT_GE(Count(out, "CheckUpdate err:Cannot connect to destination host"), 4u) << out;
  EXPECT_NE(out.find("업데이트 서버에 연결할 수 없습니다(Cannot connect to destination host)"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("content 1.0.0 is running"), std::string::npos) << out;
}

TEST_F(UpdateRoad, AnOlderApplicationIsSentToTheStoreAndGoesNoFurther) {
  Build();
  fs::create_directories(servers_.Root() / "quillmere/Develop");
  std::ofstream(servers_.Root() / "quillmere/Develop/app.json")
      << R"({"minAppVersion": "2.0.0", "updateUrl": "https://store.example/quillmere"})";
  int status = 0;
  const std::string out =
      Exec(gPlayer, Tests::Quote(App()) + " --headless --frames 60 --frame-time 0.05 --data " + Tests::Quote(Data()),
           &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("强制更包"), std::string::npos) << out;
  EXPECT_EQ(out.find("content 1.0.0 is running"), std::string::npos) << out;
}

// The packed build with each of its files damaged in turn, as a player whose
// storage went bad meets it: every run ends, with its exit status and a line
// that names the file; none crashes or runs on without a word.
TEST_F(UpdateRoad, EachDamagedFileEndsTheRunWithItsStatusAndALineNamingIt) {
  Build();
  Publish();  // the gate answers with the packaged version: no update
  const fs::path folder = fs::path("StreamingAssets") / kFolder;
  // The package file that holds an entry, found by the entry's name in its zip directory.
  auto packageWith = [&](const std::string& entry) {
    for (const auto& f : fs::directory_iterator(App() / folder))
      if (Tests::TempFolder::Read(f.path()).find(entry) != std::string::npos) return f.path().filename().string();
    ADD_FAILURE() << "no package holds " << entry;
    return std::string();
  };
  auto cut = [](const fs::path& file) {
    const std::string bytes = Tests::TempFolder::Read(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  };
  auto write = [](const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  };
  const std::string scripts = packageWith("luac/bootstrap.lua");
  const std::string english = packageWith("i18n/en.json");
  struct Case {
    std::string name;
    std::function<void(const fs::path& app, const fs::path& data)> damage;
    int status;
    std::string line;  // a pattern of the line that names the file
  };
  std::vector<Case> cases = {
      {"the scripts package", [&](const fs::path& app, const fs::path&) { cut(app / folder / scripts); }, 1,
       "require 'Bootstrap' failed: [\\s\\S]*no text asset Luac/Bootstrap in the package " + std::string(kFolder) +
           scripts},
      {"a string-table package", [&](const fs::path& app, const fs::path&) { cut(app / folder / english); }, 0,
       "ResourcePackage.Open .*" + english + " failed"},
      {"the packaged version.txt",
       [&](const fs::path& app, const fs::path&) { write(app / "StreamingAssets/version.txt", "\xff\xfe\x01"); }, 1,
       "the start stops: the packaged version.txt does not hold a version"},
      {"the downloaded version.txt",
       [&](const fs::path&, const fs::path& data) {
         write(data / "transfered_version.txt", "1.0.0");
         write(data / "version.txt", "\xff\xfe\x01");
       },
       0, "the downloaded version.txt \\(.*/version.txt\\) does not hold a version"},
      {"config.json", [&](const fs::path& app, const fs::path&) { cut(app / folder / "config.json"); }, 1,
       "the start stops: .*config.json"},
      {"stage", [&](const fs::path& app, const fs::path&) { write(app / "StreamingAssets/stage", "Nowhere"); }, 1,
       "the start stops: the stage \"Nowhere\" \\(the file stage\\) has no section in .*config.json"},
  };
  // The player runs in a folder that offers scripts of its own, and a native
  // module: neither may ever stand in for the content's.
  const fs::path here = builds_.Path() / "working";
  write(here / "Bootstrap.lua", "print('a script from outside the content runs')");
  write(here / "Bootstrap.so", "not a library");
  int run = 0;
  auto play = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    const fs::path app = builds_.Path() / ("damaged" + std::to_string(run));
    const fs::path data = data_.Path() / ("damaged" + std::to_string(run++));
    fs::copy(App(), app, fs::copy_options::recursive);
    c.damage(app, data);
    std::string out;
    const int status = Tests::RunCommand(
        "cd " + Tests::Quote(here) + " && " + Tests::Quote(fs::absolute(gPlayer)) + " " + Tests::Quote(app) +
            " --headless --frames 600 --frame-time 0.05 --data " + Tests::Quote(data) + " 2>&1",
        &out);
    EXPECT_EQ(out.find("from outside the content"), std::string::npos) << out;
    EXPECT_EQ(status, c.status) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(c.line))) << out;
    // A run that goes on reaches the scripts, which end it: no stall.
    if (c.status == 0) {
      EXPECT_NE(out.find("is running"), std::string::npos) << out;
    }
  };
  for (const Case& c : cases) play(c);

  // A file list cut in half, met by an update.
  Content("1.0.1");
  Publish();
  play({"the packaged file list", [&](const fs::path& app, const fs::path&) { cut(app / folder / "version_list"); }, 0,
        "FileVersionList: the packaged list " + std::string(kFolder) + "version_list cannot be read: gunzip"});
}

// One run of the player that is killed after it has written `lines` log lines.
void PlayUntilKilled(const std::string& player, const std::vector<std::string>& args, size_t lines) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> argv{const_cast<char*>(player.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + player);
  posix_spawn_file_actions_destroy(&actions);
  ::close(err[1]);
  FILE* in = ::fdopen(err[0], "r");
  char line[4096];
  size_t seen = 0;
  while (seen < lines && std::fgets(line, sizeof line, in))
    if (std::strchr(line, '\n')) ++seen;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fclose(in);
}

TEST_F(UpdateRoad, AfterAKillAtAnyMomentOfAnUpdateTheNextStartReachesTheNewContent) {
  // Enough files, and large enough, that the kills fall inside transfers too.
  for (int i = 0; i < 6; ++i)
    project_.Write("Assets/BundleResources/Tables/t" + std::to_string(i) + ".txt", std::string(300000, 'a' + i));
  Build();
  Content("1.0.1");
  for (int i = 0; i < 6; ++i)
    project_.Write("Assets/BundleResources/Tables/t" + std::to_string(i) + ".txt", std::string(300000, 'k' + i));
  Publish();

  // A whole update, to know how many log lines it writes.
  int status = 0;
  const std::string whole = Play(&status);
  ASSERT_EQ(status, 0) << whole;
  ASSERT_NE(whole.find("content 1.0.1 is running"), std::string::npos) << whole;
  const size_t total = Count(whole, "\n");

  // Fifty seeded moments, four players at a time, each in a data folder of its own.
  std::mt19937 random(20261229);
  std::uniform_int_distribution<size_t> moment(1, total - 1);
  std::vector<size_t> moments(50);
  for (size_t& m : moments) m = moment(random);
  std::atomic<size_t> next{0};
  std::mutex failures;
  std::vector<std::string> failed;
  auto worker = [&] {
    for (size_t i = next++; i < moments.size(); i = next++) {
      Tests::TempFolder folder;
      const fs::path data = folder.Path() / "persistent";
      PlayUntilKilled(
          gPlayer, {App().string(), "--headless", "--frames", "600", "--frame-time", "0.05", "--data", data.string()},
          moments[i]);
      int code = 0;
      const std::string out = Play(data, &code);
      if (code != 0 || out.find("content 1.0.1 is running") == std::string::npos) {
        std::lock_guard lock(failures);
        failed.push_back("killed after " + std::to_string(moments[i]) + " lines:\n" + out);
      }
      ExpectContentOf("1.0.1", data);
    }
  };
  std::vector<std::thread> players;
  for (int t = 0; t < 4; ++t) players.emplace_back(worker);
  for (std::thread& p : players) p.join();
  for (const std::string& f : failed) ADD_FAILURE() << f;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: e2e_update_test PLAYER PACK SAMPLE\n");
    return 2;
  }
  gPlayer = argv[1];
  gPack = argv[2];
  gSample = argv[3];
  return RUN_ALL_TESTS();
}

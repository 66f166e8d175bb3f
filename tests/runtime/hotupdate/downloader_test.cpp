// The download plan and the downloader against a real HTTP server on
// loopback, with real files in the persistent data folder and a stepped clock.

#include "runtime/hotupdate/downloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/net/web_request.h"
#include "runtime/boot/hot_update_module.h"
#include "runtime/core/co_util.h"
#include "runtime/core/file_utils.h"
#include "runtime/hotupdate/file_version_list.h"
#include "runtime/hotupdate/game_version.h"
#include "runtime/hotupdate/hot_update_loading.h"
#include "runtime/resource/res_path_mgr.h"
#include "tests/support/full_disk.h"
#include "tests/support/http_test_server.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using Drask::HotUpdate::Downloader;
using Drask::HotUpdate::FileVersion;
using Drask::HotUpdate::FileVersionList;
using Drask::Utils::FileUtils;
using Tests::HttpTestServer;

// What the server does with one file's request.
struct Serving {
  std::string body = {};  // when empty, the file's own bytes
  bool withoutLength = false;
  // The answer stops after this many bytes and stays open, so the transfer neither ends nor fails
  // by itself.
  std::optional<size_t> stallAfter = std::nullopt;
  int failuresFirst = 0;  // answers 500 this many times first
};

// Runs the downloader against a server whose answers a test sets per file. Serve registers a file
// and returns its list entry, Start launches the download as a tracked routine, and RunToEnd steps
// frames until it ends. The server's handler shares files_ and asked_ with the test, so both sides
// take mutex_ for them.
class DownloaderTest : public Tests::RuntimeFixture {
 protected:
  DownloaderTest()
      : server_([this](const HttpTestServer::Request& r) {
          std::lock_guard lock(mutex_);
          // Counted before the lookup, so requests that are answered with 404 or 500 count as
          // well.
          ++asked_[r.path];
          auto it = files_.find(r.path);
          if (it == files_.end()) return HttpTestServer::Answer{404, "Not Found", {}, "none"};
          Serving& s = it->second;
          if (s.failuresFirst > 0) {
            // The entry is changed in place, so the count goes down from one request to the next
            // and the file is served normally once it reaches 0.
            --s.failuresFirst;
            return HttpTestServer::Answer{500, "Internal Server Error", {}, "busy"};
          }
          HttpTestServer::Answer a{200, "OK", {}, s.body};
          a.withoutLength = s.withoutLength;
          a.stallAfter = s.stallAfter;
          return a;
        }) {
    Drask::Resource::ResPathMgr::Instance();
    // The messages of a normal download are announced here for each test. A test that provokes
    // failures announces those itself, before it starts.
    log_.Expect("^开始动态下载: \\[");
    log_.Expect("^动态下载: \\[.*\\] 完成，True");
  }

  // A file the server hands out at "/NAME.MD5", and its list entry.
  FileVersion Serve(const std::string& name, const std::string& body, Serving serving = {}) {
    // Checksum and size are taken from the body argument, while serving.body decides what is
    // really sent. Setting the two differently yields a file that fails its check. The key
    // includes the checksum, so a test can reach the entry later and change it.
    FileVersion f{name, "", FileUtils::md5ForBytes(body), static_cast<int64_t>(body.size())};
    f.Url = server_.Url("/" + name + "." + f.MD5);
    serving.body = serving.body.empty() ? body : serving.body;
    std::lock_guard lock(mutex_);
    files_["/" + name + "." + f.MD5] = serving;
    return f;
  }
  int Asked(const FileVersion& f) {
    std::lock_guard lock(mutex_);
    // A path that was never requested is entered here with 0.
    return asked_["/" + f.Name + "." + f.MD5];
  }

  std::string Persistent(const std::string& name) const { return Drask::Resource::ResPathMgr::DocumentPath() + name; }

  // Starts the downloader as the update road does, and records its progress.
  void Start(std::vector<FileVersion> files, int maxDownload = 5) {
    // The callback runs on each progress report and checks that the finished bytes never exceed
    // the total, which also covers bytes that are counted, taken back after a failure and counted
    // again.
    downloader_ = std::make_shared<Downloader>(
        maxDownload, std::move(files),
        [this](Downloader& d) {
          progress_.push_back(d.FinishedSize);
          EXPECT_LE(d.FinishedSize, d.TotalSize);
        },
        "");
    done_ = false;
    // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
    // into the coroutine's frame, whereas captures would live in the lambda object, which is gone
    // once Start returns.
    auto routine = [](std::shared_ptr<Downloader> d, bool* done) -> Engine::Routine {
      Engine::Ref<Engine::Enumerator> passes = Downloader::Start(std::move(d), false).Start();
      // Waits for the downloader's own routine, so the flag is set only after that has ended.
      co_yield passes;
      *done = true;
    };
    Drask::CoUtil::StartCoroutine(routine(downloader_, &done_).Start(), nullptr, {});
  }

  // Frames of `dt` until the downloader ends, waiting for the HTTP thread in between; bounded.
  bool RunToEnd(double dt = 1.0 / 60.0, int frames = 2000) {
    for (int i = 0; i < frames && !done_; ++i) {
      // The frame moves the stepped clock, while the transfer runs in real time on another thread.
      // Waiting up to 20 ms between frames lets it get on; 2000 frames thus bound the waiting to
      // about 40 s. The result tells the caller whether the end was reached.
      Frames(1, dt);
      if (Engine::WebRequest::InFlight() > 0) Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(20));
    }
    return done_;
  }

  std::mutex mutex_;
  std::map<std::string, Serving> files_;
  std::map<std::string, int> asked_;
  // Declared after the mutex and the two maps, so it is destroyed before them: its handler uses
  // all three for as long as the server runs.
  HttpTestServer server_;
  std::shared_ptr<Downloader> downloader_;
  std::vector<int64_t> progress_;
  bool done_ = false;
};

TEST_F(DownloaderTest, AtMostFiveRunAtOnceAndOneStartsAFrame) {
  std::vector<FileVersion> files;
  // The bodies are 100 to 111 bytes long and each transfer stalls after 10, so no place is freed
  // during the test.
  for (int i = 0; i < 12; ++i)
    files.push_back(Serve("Bundles/Android/f" + std::to_string(i), std::string(100 + i, 'a'), {.stallAfter = 10}));
  Start(files);  // the first step runs at once
  std::vector<int> started{log_.Count("^开始动态下载")};
  for (int frame = 0; frame < 7; ++frame) {
    Frames(1);
    started.push_back(log_.Count("^开始动态下载"));
  }
  // Every transfer stalls, so none ends: five start on five frames, then no more.
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 5}));
  EXPECT_EQ(downloader_->_downloading, 5);
  // The total counts all twelve files from the start, not just the five in transfer: 1200 bytes
  // plus 0 + 1 + ... + 11 = 66.
  EXPECT_EQ(downloader_->TotalSize, 12 * 100 + 66);
}

TEST_F(DownloaderTest, FilesArriveWholeAndTheProgressEndsAtTheTotal) {
  std::vector<FileVersion> files;
  // Each file has its own length and letter, so bytes that ended up in the wrong file would show
  // in its checksum.
  for (int i = 0; i < 12; ++i)
    files.push_back(Serve("Bundles/Android/f" + std::to_string(i), std::string(5000 * (i + 1), 'a' + i)));
  // Also a body without a Content-Length.
  files.push_back(Serve("Bundles/Android/nolength", std::string(70000, 'z'), {.withoutLength = true}));
  Start(files);
  ASSERT_TRUE(RunToEnd());
  for (const FileVersion& f : files) {
    EXPECT_EQ(FileUtils::md5file(Persistent(f.Name)), f.MD5) << f.Name;
    // The bytes are collected in a file with this suffix beside the target, and it must be gone
    // once the file is complete.
    EXPECT_FALSE(fs::exists(Persistent(f.Name) + ".download"));
    EXPECT_EQ(Asked(f), 1);
  }
  EXPECT_EQ(downloader_->FinishedSize, downloader_->TotalSize);
  // The twelve files of the loop and the one sent without a length.
  EXPECT_EQ(downloader_->FinishedCount, 13);
  EXPECT_FALSE(log_.Contains("UpdateRes not complete"));
}

TEST_F(DownloaderTest, AWrongBodyIsRefetchedAfterTheSecondAndNeverReplacesTheTarget) {
  log_.Expect("^Write file failed: .*, md5 not match");
  log_.Expect("^UpdateRes failed: ");
  log_.Expect("^UpdateRes not complete! remaining: 1");
  log_.Expect("^动态下载: \\[.*\\] 完成，False");
  const FileVersion good = Serve("Bundles/Android/good", "the right bytes");
  // The list entry describes the right bytes, but the server sends others, so the transfer itself
  // succeeds and only the checksum can tell.
  FileVersion bad = Serve("Bundles/Android/bad", "the right bytes, too", {.body = "damaged bytes"});
  // What the device had before stays until the right bytes arrive.
  project_.Write("Data/Bundles/Android/bad", "the old content");
  Start({good, bad});
  // Stops as soon as the first pass is reported incomplete, before the second of waiting is over,
  // so that the state between the two passes can be examined.
  for (int i = 0; i < 200 && log_.Count("^UpdateRes not complete") == 0; ++i) {
    Frames(1);
    Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(log_.Count("md5 not match"), 1);
  EXPECT_EQ(Tests::TempFolder::Read(Persistent(bad.Name)), "the old content");
  EXPECT_FALSE(fs::exists(Persistent(bad.Name) + ".download"));
  // The bad file's bytes were taken back: the progress counts each byte once.
  EXPECT_EQ(downloader_->FinishedSize, good.Size);
  {
    std::lock_guard lock(mutex_);
    // The entry still has the old checksum in its key, so the next request to the same address now
    // gets the matching bytes.
    files_["/" + bad.Name + "." + bad.MD5].body = "the right bytes, too";
  }
  Frames(50);  // 0.83 s: not yet
  EXPECT_EQ(Asked(bad), 1);
  ASSERT_TRUE(RunToEnd());
  // One request from each pass: the file is not fetched again before the second is over, nor more
  // than once after it.
  EXPECT_EQ(Asked(bad), 2);
  EXPECT_EQ(Tests::TempFolder::Read(Persistent(bad.Name)), "the right bytes, too");
  EXPECT_EQ(downloader_->FinishedSize, downloader_->TotalSize);
}

TEST_F(DownloaderTest, ATransferThatStopsGrowingForMoreThanTenSecondsIsAbortedAndFetchedAgain) {
  log_.Expect("^UpdateRes failed: ");
  log_.Expect("^UpdateRes not complete! remaining: 1");
  const FileVersion f = Serve("Bundles/Android/slow", std::string(4000, 's'), {.stallAfter = 1000});
  Start({f});
  // Growth, then nothing: the task waits out 10 whole seconds and gives up in the 11th.
  for (int i = 0; i < 100 && downloader_->FinishedSize == 0; ++i) {
    // The frames are short so that hardly any of the stepped time passes before the first bytes
    // arrive; the 10 seconds without growth are measured from there.
    Frames(1, 0.01);
    Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(20));
  }
  ASSERT_GT(downloader_->FinishedSize, 0);
  // Exactly 10 s without growth is still accepted, as the limit has to be exceeded.
  Frames(10, 1.0);
  EXPECT_FALSE(log_.Contains("err: timeout"));
  Frames(2, 1.0);
  EXPECT_EQ(log_.Count("^UpdateRes failed: .* err: timeout"), 1);
  // The 1000 bytes that did arrive are taken off the progress again, and the partial file is
  // removed, since the next attempt starts from the beginning.
  EXPECT_EQ(downloader_->FinishedSize, 0);
  EXPECT_FALSE(fs::exists(Persistent(f.Name) + ".download"));
  {
    std::lock_guard lock(mutex_);
    // Lets the next request receive the whole body; otherwise the retry would stall in the same
    // way.
    files_["/" + f.Name + "." + f.MD5].stallAfter.reset();
  }
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Asked(f), 2);
  EXPECT_EQ(FileUtils::md5file(Persistent(f.Name)), f.MD5);
}

TEST_F(DownloaderTest, FailuresThatCannotBeWrittenOrFetchedNeverHangThePass) {
  log_.Expect("^UpdateRes failed: ");
  log_.Expect("^UpdateRes not complete! remaining: ");
  // Answers 500 in the first two passes, so this file can succeed in the third at the earliest.
  const FileVersion refused = Serve("Bundles/Android/busy", "later", {.failuresFirst = 2});
  const FileVersion blocked = Serve("Bundles/Android/sub/file", "blocked by a file where its folder goes");
  // A plain file takes the place of the folder that sub/file needs, so the download can be fetched
  // but not stored.
  project_.Write("Data/Bundles/Android/sub", "a file, not a folder");
  Start({refused, blocked});
  // Two incomplete passes show that a failure frees its place in the pass and that retries go on.
  // With frames of 0.1 s, the second between passes takes about ten frames.
  for (int i = 0; i < 400 && log_.Count("^UpdateRes not complete") < 2; ++i) {
    Frames(1, 0.1);
    Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(20));
  }
  EXPECT_GE(log_.Count("^UpdateRes not complete"), 2);
  // For a refused request, the report includes both the text of the answer and its status line.
  EXPECT_TRUE(log_.Contains("UpdateRes failed: .*busy.* err: HTTP/1.1 500"));
  // With the obstacle gone, the folder can be made, and a later pass completes without the
  // downloader being started anew.
  fs::remove(Persistent("Bundles/Android/sub"));
  ASSERT_TRUE(RunToEnd(0.1));
  EXPECT_EQ(Tests::TempFolder::Read(Persistent(blocked.Name)), "blocked by a file where its folder goes");
  EXPECT_EQ(Tests::TempFolder::Read(Persistent(refused.Name)), "later");
}

TEST_F(DownloaderTest, AFullDiskTakesTheRetryPathAndTheUpdateCompletesOnceThereIsRoom) {
  log_.Expect("^UpdateRes failed: ");
  log_.Expect("^UpdateRes not complete! remaining: 1");
  const FileVersion big = Serve("Bundles/Android/big", std::string(200000, 'b'));
  {
    // Leaves room for 50000 of the file's 200000 bytes while this block lasts. The end of the
    // block lifts the limit, before RunToEnd lets the retry run.
    Tests::FullDisk disk(50000);
    Start({big});
    for (int i = 0; i < 400 && log_.Count("^UpdateRes not complete") == 0; ++i) {
      Frames(1);
      Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(20));
    }
  }
  EXPECT_EQ(log_.Count("^UpdateRes not complete"), 1);
  // The partial file did not become the target, so no shortened file stands under the final name.
  EXPECT_FALSE(fs::exists(Persistent(big.Name)));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(FileUtils::md5file(Persistent(big.Name)), big.MD5);
}

TEST_F(DownloaderTest, AnEmptyPlanEndsAtOnce) {
  Start({});
  // There is nothing to fetch and no second to wait out, so a single frame is enough for the flag
  // to be set.
  Frames(1);
  EXPECT_TRUE(done_);
  EXPECT_FALSE(log_.Contains("UpdateRes not complete"));
}

// ---- the download plan

TEST_F(DownloaderTest, ThePlanFetchesWhatDiffersFromTheDeviceAndThePackagedListFortyEntriesAFrame) {
  log_.Expect("^Get remote version list failed: ");  // information, but announced all the same
  project_.Write("Assets/StreamingAssets/stage", "Develop");
  project_.Write("Assets/StreamingAssets/config.json", R"({"Develop": {"vergate": "unused"}})");
  // Sends the request for the remote list to the local server. The returned reference is assigned,
  // so this must come before Prepare starts.
  Drask::HotUpdate::GameVersion::cdn_url() = server_.Url("");
  const std::string folder = "Bundles/" + Drask::Resource::ResPathMgr::GetPlatformName() + "/";
  auto md5 = [](const std::string& text) { return FileUtils::md5ForBytes(text); };
  auto line = [&](const std::string& name, const std::string& content) {
    return folder + name + "=" + md5(content) + "=" + std::to_string(content.size()) + "\n";
  };
  // The remote list, and what the device and the application hold.
  std::string remote = line("kept", "new kept") + line("changed", "new changed") + line("packaged", "same") +
                       line("repacked", "new repacked") + line("added", "new added");
  // Compared with the remote list, changed and packaged agree, kept and repacked are out of date,
  // and added is absent.
  std::string packaged = line("kept", "old kept") + line("changed", "new changed") + line("packaged", "same") +
                         line("repacked", "old repacked");
  // With the five named entries this makes 81: two full batches of 40 and one entry more. The
  // fillers agree in both lists and are not on the device, so none of them is fetched.
  for (int i = 0; i < 76; ++i) {
    remote += line("filler" + std::to_string(i), "filler");
    packaged += line("filler" + std::to_string(i), "filler");
  }
  // The packaged entry is out of date, but the device's own file already has the new content, so
  // kept is not fetched.
  project_.Write("Data/" + folder + "kept", "new kept");
  // The packaged list agrees with the remote one here, but a file on the device counts first, and
  // this one does not match. The entry must therefore be fetched.
  project_.Write("Data/" + folder + "changed", "a damaged copy");
  project_.Write("Assets/StreamingAssets/" + folder + "version_list", FileUtils::Zip(packaged));
  {
    std::lock_guard lock(mutex_);
    // The list is served compressed under a path that includes the version, after three answers of
    // 500, with its length and without a stall.
    files_["/quillmere/Develop/1.0.1/" + folder + "version_list"] = {FileUtils::Zip(remote), false, std::nullopt, 3};
  }
  // The compared share, frame by frame.
  std::vector<std::pair<int, uint64_t>> shown;
  Drask::HotUpdateModule::Screen().setFileCheckPercent = [&](int index, int total) {
    EXPECT_EQ(total, 81);
    // The frame number is kept with each index, so that the checks at the end can tell which
    // entries shared a frame.
    shown.emplace_back(index, app_.clock().frameCount);
  };
  auto list = std::make_shared<FileVersionList>("1.0.1", "", false);
  bool prepared = false;
  auto routine = [](std::shared_ptr<FileVersionList> l, bool* done) -> Engine::Routine {
    Engine::Ref<Engine::Enumerator> prepare = FileVersionList::Prepare(std::move(l)).Start();
    co_yield prepare;
    *done = true;
  };
  Drask::CoUtil::StartCoroutine(routine(list, &prepared).Start(), nullptr, {});
  // Frames of 0.1 s let the three one-second pauses after the failed fetches pass in about thirty
  // frames, well within the 400.
  for (int i = 0; i < 400 && !prepared; ++i) {
    Frames(1, 0.1);
    if (Engine::WebRequest::InFlight() > 0) Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(prepared);
  // Three failed fetches, a second apart, then the list.
  EXPECT_EQ(log_.Count("^Get remote version list failed: .* HTTP/1.1 500"), 3);
  std::vector<std::string> fetched;
  for (const FileVersion& f : list->NeedDownloadFiles) fetched.push_back(f.Name.substr(folder.size()));
  // The order is that of the remote list. changed differs on the device, repacked differs in the
  // packaged list and is not on the device, and added is in neither place.
  EXPECT_EQ(fetched, (std::vector<std::string>{"changed", "repacked", "added"}));
  // Shown before each entry; a wait before entries 0, 40 and 80, so 40, 40 and 1 compared a frame.
  ASSERT_EQ(shown.size(), 81u);
  EXPECT_EQ(shown[0].first, 0);
  // An entry is shown before its wait, so entry 0 stands alone in its frame. Entry 1 comes a frame
  // later together with those up to 40, whose own wait then pushes 41 to the next frame. Entry 80
  // is again shown before its wait and so shares the frame of 41.
  EXPECT_EQ(shown[1].second, shown[0].second + 1);
  EXPECT_EQ(shown[40].second, shown[1].second);
  EXPECT_EQ(shown[41].second, shown[40].second + 1);
  EXPECT_EQ(shown[80].second, shown[41].second);
}

// ---- the file list

TEST(FileVersionListParse, ReadsEntriesAndSkipsLinesOfAnotherShape) {
  Tests::LogCapture log;
  const std::string a(32, 'a'), b(32, 'b');
  // The first line also has a carriage return, which must not end up in the size. The entry for y
  // leaves its size empty, which is read as 0. The last two lines have two and four fields instead
  // of three and are skipped, each with a message.
  const auto entries =
      FileVersionList::Parse("http://host/v", "Bundles/Android/x=" + a + "=12\r\n\nBundles/Android/y=" + b +
                                                  "=\ntwo=fields\nfour=" + a + "=1=2\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Bundles/Android/x");
  EXPECT_EQ(entries[0].Size, 12);
  EXPECT_EQ(entries[0].Url, "http://host/v/Bundles/Android/x." + a);
  EXPECT_EQ(entries[1].Size, 0);
  EXPECT_TRUE(log.Contains("^Invalid file info: two$"));
  EXPECT_TRUE(log.Contains("^Invalid file info: four$"));
  // Two messages for two misshapen lines: the empty line is passed over without one.
  EXPECT_EQ(log.Count("^Invalid file info"), 2);
}

TEST(FileVersionListParse, AListThatNamesAnUnsafePathOrCannotBeReadIsRefused) {
  Tests::LogCapture log;
  const std::string md5(32, 'c');
  // Unlike a line with the wrong number of fields, each of these has three, and one bad entry
  // refuses the list as a whole. Names must be relative paths without empty, "." or ".." parts,
  // drive letters or backslashes that lead upwards. Checksums must be 32 lower-case hex digits,
  // sizes must be non-negative and fit 64 bits, and a name may appear only once.
  for (const std::string& line :
       {"=" + md5 + "=1", "/etc/passwd=" + md5 + "=1", "../outside=" + md5 + "=1", "Bundles/../../x=" + md5 + "=1",
        "Bundles\\..\\..\\x=" + md5 + "=1", "C:/x=" + md5 + "=1", "a//b=" + md5 + "=1", "./a=" + md5 + "=1",
        "a=" + md5 + "=ten", "a=" + md5 + "=-1", "a=" + md5 + "=99999999999999999999", std::string("a=NOTHEX=1"),
        "a=" + std::string(32, 'C') + "=1", "a=" + md5 + "=1\na=" + md5 + "=2"}) {
    EXPECT_THROW(FileVersionList::Parse("http://host", line), Engine::FormatError) << line;
  }
}

// ---- the screen's numbers

TEST(UpdateScreenText, SizesTakeTheUnitOfTheTotalAndPercentagesRoundDown) {
  using Drask::HotUpdate::HotUpdateLoading;
  // Both numbers use the unit chosen by the total, so half a megabyte of three reads 0.50M and not
  // 512K. A total must exceed the threshold to move up: 1048576 is still written as 1024.00K, and
  // one byte more as 1.00M.
  const struct {
    int64_t done, total;
    const char* text;
  } sizes[] = {{524288, 3145728, "0.50M/3.00M"}, {0, 1048576, "0.00K/1024.00K"}, {1048577, 1048577, "1.00M/1.00M"},
               {512, 1024, "512.00B/1024.00B"},  {1025, 1025, "1.00K/1.00K"},    {0, 0, "0.00B/0.00B"}};
  for (const auto& c : sizes) EXPECT_EQ(HotUpdateLoading::SizeText(c.done, c.total), c.text) << c.total;
  // The share is cut, not rounded. 29 of 100 gives 28% because 0.29 has no exact binary form, and
  // multiplied by 100 it falls just below 29. An empty total counts as complete, so 0 of 0 gives
  // 100% without a division by zero.
  const struct {
    int done, total;
    const char* text;
  } shares[] = {{1, 3, "33%"}, {29, 100, "28%"}, {3, 3, "100%"}, {0, 81, "0%"}, {0, 0, "100%"}};
  for (const auto& c : shares) EXPECT_EQ(HotUpdateLoading::PercentText(c.done, c.total), c.text) << c.done;
}

}  // namespace

/*
 * Checks how folder and file copies treat their targets, using a small source tree built anew for
 * each test. `CopyDir` mirrors, so it also removes target files that no longer match the source,
 * and with digest names the file name itself tells whether a copy is current. Results are compared
 * as sorted file lists, so an extra file fails a test just as a missing one does. The last test
 * checks the path filter alone and needs no files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/base/error.h"
#include "runtime/core/file_utils.h"
#include "tests/runtime/core/file_utils_fixture.h"

using Drask::Utils::FileUtils;
namespace fs = std::filesystem;

namespace {

// Every file below `root` as a relative generic path, sorted.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> files;
  // Iterating a missing folder would throw, so it counts as an empty tree.
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Only regular files are listed, so an empty folder left behind does not show. Generic form
    // keeps the separators as forward slashes on each platform.
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root).generic_string());
  }
  // Directory iteration has no defined order, so the comparisons depend on this sort.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

class CopyTest : public FileServicesTest {
 protected:
  void SetUp() override {
    temp_.Write("src/a.txt", "alpha");
    temp_.Write("src/sub/b.txt", "beta");
    temp_.Write("src/sub/b.txt.meta", "meta");
    temp_.Write("src/skip.txt", "skip");
  }
};

TEST_F(CopyTest, MirrorKeepsEveryCopiedFileWhateverTheTrailingSeparators) {
  struct Case {
    const char* source;
    const char* target;
  };
  const Case cases[] = {{"src", "dst1"}, {"src/", "dst2"}, {"src", "dst3/"}, {"src/", "dst4/"}, {"./src//", "dst5"}};
  for (const auto& c : cases) {
    const fs::path cwd = fs::current_path();
    // The cases use relative paths, so the working folder is moved for the copy and put back
    // before the check.
    fs::current_path(temp_.Path());
    // This file has no counterpart in the source, so the mirror must delete it.
    temp_.Write(std::string(c.target) + "/stale.txt", "old");
    FileUtils::CopyDir(c.source, c.target, nullptr, false);
    fs::current_path(cwd);
    EXPECT_EQ(Tree(temp_ / c.target), (std::vector<std::string>{"a.txt", "skip.txt", "sub/b.txt", "sub/b.txt.meta"}))
        << c.source << " -> " << c.target;
  }
}

TEST_F(CopyTest, MirrorWithDigestNamesCopiesOnlyWhatChanged) {
  const std::vector<std::string> ignores{".meta", "skip.txt"};
  const std::string dst = temp_ / "dst";
  FileUtils::CopyDir(temp_ / "src", dst, &ignores, true);
  // A digest copy is named after the file, a dot and the MD5 of its content.
  const std::string aCopy = "a.txt." + FileUtils::md5("alpha");
  const std::string bCopy = "sub/b.txt." + FileUtils::md5("beta");
  EXPECT_EQ(Tree(dst), (std::vector<std::string>{aCopy, bCopy}));

  // A second run copies nothing: an old time stamp on a copy survives it.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // The copy is dated 48 hours back, so any rewrite would show as a newer time.
  fs::last_write_time(dst + "/" + aCopy, old);
  FileUtils::CopyDir(temp_ / "src", dst, &ignores, true);
  EXPECT_EQ(fs::last_write_time(dst + "/" + aCopy), old);

  // A changed file gets a new name and its old copy goes; a removed file's copy goes.
  temp_.Write("src/a.txt", "alpha 2");
  fs::remove(temp_ / "src/sub/b.txt");
  FileUtils::CopyDir(temp_ / "src", dst, &ignores, true);
  EXPECT_EQ(Tree(dst), (std::vector<std::string>{"a.txt." + FileUtils::md5("alpha 2")}));
}

TEST_F(CopyTest, RecursiveCopyIgnoresBySubstringAndNamesByDigest) {
  // The entries match anywhere in the path: `/skip` drops `skip.txt`, and the first entry drops
  // the meta file but keeps `sub/b.txt`.
  const std::vector<std::string> ignores{"sub/b.txt.meta", "/skip"};
  FileUtils::DirectoryCopy(temp_ / "src", temp_ / "plain", &ignores, false);
  EXPECT_EQ(Tree(temp_ / "plain"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  FileUtils::DirectoryCopy(temp_ / "src", temp_ / "digest", nullptr, true);
  // A null list ignores nothing, so the meta file and `skip.txt` are copied too.
  EXPECT_EQ(Tree(temp_ / "digest").size(), 4u);
  EXPECT_TRUE(fs::exists(temp_ / ("digest/a.txt." + FileUtils::md5("alpha"))));
  try {
    FileUtils::DirectoryCopy(temp_ / "none", temp_ / "x", nullptr, false);
    FAIL() << "no error";
  } catch (const Engine::IOError& e) {
    EXPECT_EQ(std::string(e.what()), "Source directory does not exist or could not be found: " + (temp_ / "none"));
  }
}

TEST_F(CopyTest, CopyFileAndCopyFilesReplaceAndSkipMissing) {
  temp_.Write("dst/a.txt", "older");
  FileUtils::CopyFile(temp_ / "src/", temp_ / "dst/", "a.txt");
  // A missing source is skipped without an error and leaves no empty target.
  FileUtils::CopyFile(temp_ / "src/", temp_ / "dst/", "missing.txt");
  EXPECT_EQ(Tree(temp_ / "dst"), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Tests::TempFolder::Read(temp_ / "dst/a.txt"), "alpha");

  FileUtils::CopyFiles(temp_ / "src", temp_ / "many", {"sub/b.txt", "missing", "a.txt"});
  EXPECT_EQ(Tree(temp_ / "many"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
}

TEST(IgnoreFile, RejectsToolFilesAndHiddenOnes) {
  struct Case {
    const char* path;
    bool ignored;
  };
  // The match is not tied to the end of the path: `Assets/x.meta/a.png` is rejected because of its
  // folder.
  const Case cases[] = {
      {"Assets/a.png", false},       {".git/config", true},         {"Assets/a.png.meta", true},
      {"Assets/x.meta/a.png", true}, {"proj/.idea/ws.xml", true},   {"proj/game.iml", true},
      {"tools/build.rb", true},      {"proj/.vscode/s.json", true}, {"Assets/.DS_Store", true},
      {"Assets/readme.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUtils::IsIgnoreFile(c.path), c.ignored) << c.path;
}

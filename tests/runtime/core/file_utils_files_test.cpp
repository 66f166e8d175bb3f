/*
 * Checks reading, writing, listing and removing files, and the building of relative paths. The
 * tests fix which calls tolerate a missing path: reading text, deleting and clearing accept it,
 * while `fileSize` and `GetDirectoryFiles` throw. Writes create the folders they need, and a
 * failed write leaves the old file in place.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/error.h"
#include "runtime/core/dot_net_extend.h"
#include "runtime/core/file_utils.h"
#include "tests/runtime/core/file_utils_fixture.h"

using Drask::Utils::FileUtils;
namespace fs = std::filesystem;

class FilesTest : public FileServicesTest {};

TEST_F(FilesTest, WritesCreateTheFolderAndReadsGiveTheTextBack) {
  const std::string path = temp_ / "PreHotUpdate/Bundles/Android/version.txt";
  FileUtils::WriteTextFile(path, "1.2.3", false);
  EXPECT_EQ(FileUtils::GetFileText(path), "1.2.3");
  // Writing again replaces the whole content, and zero bytes survive because the length comes from
  // the string and not from a terminator.
  FileUtils::WriteFile(path, std::string("\0\x01\x02", 3), false);
  EXPECT_EQ(FileUtils::GetFileText(path), std::string("\0\x01\x02", 3));
  EXPECT_EQ(FileUtils::fileSize(path), 3);
  // A missing file reads as empty text, so a caller cannot tell it from an empty file this way;
  // `fileSize` can, since it throws.
  EXPECT_EQ(FileUtils::GetFileText(temp_ / "missing.txt"), "");
  EXPECT_THROW(FileUtils::fileSize(temp_ / "missing.txt"), Engine::IOError);
}

TEST_F(FilesTest, FullDiskIsAnErrorAndKeepsTheOldFile) {
  const std::string path = temp_ / "Bundles/pack";
  FileUtils::WriteFile(path, "old content", false);
  {
    Tests::FullDisk full(4096);
    // 64 KiB against a limit of 4096 bytes makes the write fail.
    EXPECT_THROW(FileUtils::WriteFile(path, std::string(64 * 1024, 'n'), false), Engine::IOError);
  }
  EXPECT_EQ(FileUtils::GetFileText(path), "old content");
  // The folder holds only the old file, so the failed write left no partial one beside it.
  EXPECT_EQ(FileUtils::GetDirectoryFiles(temp_ / "Bundles"), std::vector<std::string>{path});
}

TEST_F(FilesTest, EnsureHaveDirCreatesTheContainingFolder) {
  struct Case {
    const char* path;
    const char* created;
    const char* notCreated;
  };
  // What follows the last slash counts as a file name. `a/b/c` therefore creates only `a/b`, while
  // the trailing slash of `d/e/` makes `d/e` the folder.
  const Case cases[] = {
      {"a/b/c", "a/b", "a/b/c"},
      {"d/e/", "d/e", nullptr},
      {"f/g/file.txt", "f/g", "f/g/file.txt"},
  };
  for (const auto& c : cases) {
    FileUtils::EnsureHaveDir(temp_ / c.path);
    EXPECT_TRUE(fs::is_directory(temp_ / c.created)) << c.path;
    if (c.notCreated) {
      EXPECT_FALSE(fs::exists(temp_ / c.notCreated)) << c.path;
    }
  }
  FileUtils::EnsureHaveDir("bare-name-without-folder");  // nothing to create, no error
}

TEST_F(FilesTest, FolderChores) {
  temp_.Write("root/one.txt", "1");
  temp_.Write("root/sub/two.txt", "2");
  // `ClearFiles` removes the subfolder as well as the files but keeps the root itself.
  FileUtils::ClearFiles(temp_ / "root");
  EXPECT_TRUE(fs::is_directory(temp_ / "root"));
  EXPECT_TRUE(fs::is_empty(temp_ / "root"));

  temp_.Write("root/three.txt", "3");
  FileUtils::EmptyDir(temp_ / "root");
  EXPECT_TRUE(fs::is_directory(temp_ / "root"));
  EXPECT_TRUE(fs::is_empty(temp_ / "root"));

  temp_.Write("root/four.txt", "4");
  FileUtils::DeleteFile(temp_ / "root/four.txt");
  // The second delete finds no file and must pass without an error.
  FileUtils::DeleteFile(temp_ / "root/four.txt");
  // Unlike `ClearFiles` and `EmptyDir`, `ClearDir` removes the folder itself. The two calls after
  // it then run on a missing folder and must not throw.
  FileUtils::ClearDir(temp_ / "root");
  EXPECT_FALSE(fs::exists(temp_ / "root"));
  FileUtils::DeleteDir(temp_ / "root");
  FileUtils::ClearFiles(temp_ / "root");
}

TEST_F(FilesTest, DirectoryFilesAreTheFolderOwnMatchingFiles) {
  temp_.Write("list/b.txt", "");
  temp_.Write("list/a.txt", "");
  temp_.Write("list/c.json", "");
  temp_.Write("list/sub/d.txt", "");
  const std::string folder = temp_ / "list";
  // Results are full paths in sorted order, and `sub/d.txt` is left out because subfolders are not
  // searched.
  EXPECT_EQ(FileUtils::GetDirectoryFiles(folder, "*.txt"),
            (std::vector<std::string>{folder + "/a.txt", folder + "/b.txt"}));
  EXPECT_EQ(FileUtils::GetDirectoryFiles(folder, "?.json"), (std::vector<std::string>{folder + "/c.json"}));
  EXPECT_EQ(FileUtils::GetDirectoryFiles(folder).size(), 3u);
  EXPECT_THROW(FileUtils::GetDirectoryFiles(temp_ / "none"), Engine::IOError);
}

TEST(RelativePath, IsTheUriReferenceWithBackslashes) {
  struct Case {
    const char* full;
    const char* root;
    const char* relative;
  };
  // The root counts as a folder with or without its trailing separator. From `/data/game`, a file
  // in `/data/other` needs one step up, hence `..\other\a.ab`, and the root itself gives an empty
  // path.
  const Case cases[] = {
      {"C:\\game\\Bundles\\Android\\a.ab", "C:\\game", "Bundles\\Android\\a.ab"},
      {"C:\\game\\Bundles\\a.ab", "C:\\game\\", "Bundles\\a.ab"},
      {"/data/game/Bundles/a.ab", "/data/game", "Bundles\\a.ab"},
      {"/data/other/a.ab", "/data/game", "..\\other\\a.ab"},
      {"/data/game/", "/data/game", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DotNetExtend::GetRelativePath(c.full, c.root), c.relative) << c.full << " from " << c.root;
    // Both entry points must give the same answer for each pair.
    EXPECT_EQ(FileUtils::GetRelativePath(c.full, c.root), c.relative);
  }
}

/*
 * Checks packing and extraction of zip archives against the zip and unzip command line tools and
 * against archives made with libzip. ZipTest lays out a small project folder that the packing
 * tests read, while CraftArchive builds archives with chosen entry names and Listing reports what
 * an archive holds. The tests separate two kinds of failure: a bad archive given as a path yields
 * false and a log line, the same archive given as bytes or a stream throws. Several tests clear
 * lines_ before a call so that an earlier message cannot pass for a new one.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/error.h"
#include "runtime/core/file_utils.h"
#include "tests/runtime/core/file_utils_fixture.h"

using Drask::Utils::FileUtils;
using Tests::Quote;
using Tests::RunCommand;
namespace fs = std::filesystem;

namespace {

// Writes an archive with exactly the given entry names and contents, as a
// hostile or careless writer could.
void CraftArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // An ASSERT in a helper leaves only the helper; the calling test carries on.
  ASSERT_NE(archive, nullptr);
  std::vector<std::string> keep;  // buffers must live until the archive is closed
  // Without the reservation the vector could grow and move its strings; a short string keeps its
  // bytes inside itself, so the sources already handed out would point at freed memory.
  keep.reserve(entries.size());
  for (const auto& [name, bytes] : entries) {
    keep.push_back(bytes);
    zip_source_t* source = zip_source_buffer(archive, keep.back().data(), keep.back().size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  // Closing is the step that reads the sources and writes the file.
  ASSERT_EQ(zip_close(archive), 0);
}

std::string Listing(const std::string& archive) {
  std::string out;
  // Sorting makes the comparison independent of the order in which the entries were packed.
  RunCommand("unzip -Z1 " + Quote(archive) + " | sort", &out);
  return out;
}

}  // namespace

class ZipTest : public FileServicesTest {
 protected:
  void SetUp() override {
    temp_.Write("project/Luac/Bootstrap.lua", "return {}");
    temp_.Write("project/Luac/game/deep/view.lua", std::string(40000, 'v'));
    temp_.Write("project/version.txt", "1.0.2");
    // The .meta and hidden files tell the two packers apart: PackZip leaves them out and ZipFolder
    // keeps them.
    temp_.Write("project/version.txt.meta", "guid");
    temp_.Write("project/.hidden", "h");
  }
};

TEST_F(ZipTest, PackedArchivesPassUnzipAndExtractIntoNewFolders) {
  const std::string archive = temp_ / "out/content.zip";
  fs::create_directories(temp_ / "out");
  // This is not a zip at all, so PackZip must replace the file and cannot add to it.
  temp_.Write("out/content.zip", "an older archive");
  FileUtils::PackZip(temp_ / "project", archive);
  EXPECT_EQ(RunCommand("unzip -tq " + Quote(archive) + " > /dev/null"), 0);
  EXPECT_EQ(Listing(archive), "Luac/Bootstrap.lua\nLuac/game/deep/view.lua\nversion.txt\n");

  // Neither the output folder nor the entries' folders exist beforehand.
  const std::string output = temp_ / "unpacked/here";
  ASSERT_TRUE(FileUtils::UnZipFile(archive, output, ""));
  EXPECT_EQ(Tests::TempFolder::Read(output + "/Luac/game/deep/view.lua"), std::string(40000, 'v'));
  EXPECT_EQ(Tests::TempFolder::Read(output + "/version.txt"), "1.0.2");
}

TEST_F(ZipTest, FolderArchivesAreDeflatedAndNamedRelativeToTheFolder) {
  temp_.Write("project/release.zip", "earlier build");
  const std::string archive = temp_ / "project/develop.zip";  // inside the folder it packs
  FileUtils::ZipFolder(temp_ / "project", archive);
  EXPECT_EQ(RunCommand("unzip -tq " + Quote(archive) + " > /dev/null"), 0);
  // Both zip files in the folder are left out, the earlier build and the archive being written.
  EXPECT_EQ(Listing(archive), ".hidden\nLuac/Bootstrap.lua\nLuac/game/deep/view.lua\nversion.txt\nversion.txt.meta\n");
  std::string verbose;
  RunCommand("unzip -v " + Quote(archive) + " | grep view.lua", &verbose);
  // unzip prints Defl:N for normal deflate; an entry kept without compression would show as
  // Stored.
  EXPECT_NE(verbose.find("Defl:N"), std::string::npos) << verbose;
}

TEST_F(ZipTest, ReadsArchivesOfTheZipToolWithAndWithoutPassword) {
  const std::string plain = temp_ / "plain.zip";
  const std::string locked = temp_ / "locked.zip";
  ASSERT_EQ(RunCommand("cd " + Quote(temp_ / "project") + " && zip -qr " + Quote(plain) + " . && zip -qr -P s3cret " +
                       Quote(locked) + " Luac"),
            0);
  ASSERT_TRUE(FileUtils::UnZipFile(plain, temp_ / "x1", ""));
  EXPECT_EQ(Tests::TempFolder::Read(temp_ / "x1/Luac/Bootstrap.lua"), "return {}");

  ASSERT_TRUE(FileUtils::UnZipFile(locked, temp_ / "x2", "s3cret"));
  EXPECT_EQ(Tests::TempFolder::Read(temp_ / "x2/Luac/game/deep/view.lua"), std::string(40000, 'v'));

  lines_.clear();
  EXPECT_FALSE(FileUtils::UnZipFile(locked, temp_ / "x3", "wrong"));
  EXPECT_TRUE(Logged("error: [UnZipFile]: ")) << (lines_.empty() ? "" : lines_[0]);
  EXPECT_FALSE(FileUtils::UnZipFile(locked, temp_ / "x4", ""));
  EXPECT_FALSE(fs::exists(temp_ / "x3/Luac/game/deep/view.lua"));

  const std::string bytes = Tests::TempFolder::Read(locked);
  // ArgumentError and not FormatError: the archive is sound and only the password is at fault.
  EXPECT_THROW(FileUtils::UnZipFile(bytes, temp_ / "x5", "wrong"), Engine::ArgumentError);
  EXPECT_THROW(FileUtils::UnZipFile(bytes, temp_ / "x6", ""), Engine::ArgumentError);
}

// The old zip encryption checks a password against one byte, so about one
// wrong password in 256 gets past the check: it is still a wrong password.
TEST_F(ZipTest, EveryWrongPasswordIsAWrongPassword) {
  const std::string locked = temp_ / "locked.zip";
  ASSERT_EQ(RunCommand("cd " + Quote(temp_ / "project") + " && zip -qr -P s3cret " + Quote(locked) + " Luac"), 0);
  const std::string bytes = Tests::TempFolder::Read(locked);
  // At one in 256, 1500 attempts let about six wrong passwords past the first check. Those can
  // fail only later, on the decrypted data, and must still be reported as ArgumentError.
  for (int i = 0; i < 1500; ++i) {
    try {
      FileUtils::UnZipFile(bytes, temp_ / "x", "wrong" + std::to_string(i));
      // Reached even if the call returns false: from bytes, a wrong password has to throw.
      ADD_FAILURE() << "wrong" << i << " opened the archive";
    } catch (const Engine::ArgumentError&) {
    } catch (const Engine::FormatError& e) {
      ADD_FAILURE() << "wrong" << i << ": " << e.what();
    }
  }
}

TEST_F(ZipTest, EntriesThatClimbOutAreRefused) {
  const fs::path outside = temp_.Path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(temp_.Path() / "out");
  fs::create_directory_symlink(outside, temp_.Path() / "out/link");
  struct Case {
    const char* entry;
  };
  // From out, a/../../escaped.txt enters a, returns, and climbs one above, landing beside out. The
  // entry link/escaped.txt has no parent step and leaves only through the link on disk, so
  // checking names alone would miss it.
  const Case cases[] = {{"../escaped.txt"},
                        {"a/../../escaped.txt"},
                        {"/tmp/quillmere-absolute.txt"},
                        {"link/escaped.txt"},
                        {"link/../../escaped.txt"}};
  for (const auto& c : cases) {
    const std::string archive = temp_ / "evil.zip";
    CraftArchive(archive, {{"first.txt", "fine"}, {c.entry, "evil"}, {"last.txt", "never"}});
    lines_.clear();
    EXPECT_FALSE(FileUtils::UnZipFile(archive, temp_ / "out", "")) << c.entry;
    // The tag here is [UnzipFile], used when an entry is refused or cannot be written; an archive
    // that cannot be opened or read logs [UnZipFile], with a capital Z.
    EXPECT_TRUE(Logged("error: [UnzipFile]: ")) << c.entry;
    EXPECT_FALSE(fs::exists(temp_.Path() / "escaped.txt")) << c.entry;
    EXPECT_TRUE(fs::is_empty(outside)) << c.entry;
    EXPECT_FALSE(fs::exists("/tmp/quillmere-absolute.txt"));
    EXPECT_TRUE(fs::exists(temp_ / "out/first.txt"));  // what came before stays
    EXPECT_FALSE(fs::exists(temp_ / "out/last.txt"));  // extraction stopped
  }
  // A link that stays inside the output folder is followed.
  fs::create_directories(temp_.Path() / "out/real");
  fs::create_directory_symlink(temp_.Path() / "out/real", temp_.Path() / "out/alias");
  // A leading ./ changes nothing, so the second entry lands in out/dot.
  CraftArchive(temp_ / "ok.zip", {{"alias/in.txt", "inside"}, {"./dot/x.txt", "x"}});
  EXPECT_TRUE(FileUtils::UnZipFile(temp_ / "ok.zip", temp_ / "out", ""));
  EXPECT_EQ(Tests::TempFolder::Read(temp_ / "out/real/in.txt"), "inside");
  EXPECT_EQ(Tests::TempFolder::Read(temp_ / "out/dot/x.txt"), "x");
}

TEST_F(ZipTest, DamagedArchivesGiveFalseFromAPathAndAnErrorFromBytes) {
  const std::string archive = temp_ / "good.zip";
  CraftArchive(archive, {{"big.txt", std::string(100000, 'b')}, {"small.txt", "s"}});
  const std::string good = Tests::TempFolder::Read(archive);

  // Flip one byte inside the first entry's compressed data: its checksum fails.
  std::string damaged = good;
  // The data starts at byte 37, so this is its ninth byte. Deflate shrinks at most about 1032 to
  // 1, so 100000 bytes leave some 97 and the index stays inside them.
  damaged[45] = static_cast<char>(damaged[45] ^ 0x40);  // local header 30 + "big.txt" 7, then data
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The closing zip record takes 22 bytes without a comment, so cutting 30 removes it and part of
  // the directory before it.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 30)},
      {"damaged data", damaged},
      {"no archive", "PK\x03\x04 but nothing else"},
  };
  for (const auto& c : cases) {
    const std::string path = temp_.Write("bad.zip", c.bytes);
    const std::string out = temp_ / (std::string("out-") + c.what);
    lines_.clear();
    EXPECT_FALSE(FileUtils::UnZipFile(path, out, "")) << c.what;
    EXPECT_TRUE(Logged("error: [UnZipFile]: ")) << c.what;
    EXPECT_FALSE(fs::exists(out + "/big.txt")) << c.what << ": a half-written file was left";
    EXPECT_THROW(FileUtils::UnZipFile(c.bytes, out, ""), Engine::FormatError) << c.what;
    std::istringstream stream(c.bytes);
    EXPECT_THROW(FileUtils::UnZipFile(&stream, out, ""), Engine::FormatError) << c.what;
  }
}

TEST_F(ZipTest, StreamsAreReadFromTheirPositionLikeAPrefixedPackage) {
  const std::string archive = temp_ / "pack.zip";
  FileUtils::PackZip(temp_ / "project", archive);
  FileUtils::CopyAndEncryptBundle(temp_ / "", temp_ / "prefixed/", "pack.zip");
  std::ifstream in(temp_ / "prefixed/pack.zip", std::ios::binary);
  // Zip offsets count from the start of the archive, so the reader must take the position after
  // the prefix as its zero.
  in.seekg(static_cast<std::streamoff>(FileUtils::PackagePrefix("pack.zip").size()));
  ASSERT_TRUE(FileUtils::UnZipFile(&in, temp_ / "fromstream", ""));
  EXPECT_EQ(Tests::TempFolder::Read(temp_ / "fromstream/version.txt"), "1.0.2");
}

TEST_F(ZipTest, AScriptStringIsAnArchiveWhenItStartsWithTheSignature) {
  const std::string archive = temp_ / "pack.zip";
  FileUtils::PackZip(temp_ / "project", archive);
  ASSERT_TRUE(FileUtils::UnZipFile(Tests::TempFolder::Read(archive), temp_ / "bytes", ""));
  EXPECT_TRUE(fs::exists(temp_ / "bytes/Luac/Bootstrap.lua"));
  ASSERT_TRUE(FileUtils::UnZipFile(archive, temp_ / "path", ""));
  EXPECT_TRUE(fs::exists(temp_ / "path/Luac/Bootstrap.lua"));

  // Nothing to read or nowhere to write gives false and no exception, whatever form the input has.
  EXPECT_FALSE(FileUtils::UnZipFile("", temp_ / "none", ""));
  EXPECT_FALSE(FileUtils::UnZipFile(archive, "", ""));
  EXPECT_FALSE(FileUtils::UnZipFile(static_cast<std::istream*>(nullptr), temp_ / "none", ""));
  EXPECT_FALSE(FileUtils::UnZipFileFromBytes(std::nullopt, temp_ / "none", ""));
  EXPECT_FALSE(FileUtils::UnZipFile(temp_ / "missing.zip", temp_ / "none", ""));
  EXPECT_TRUE(Logged("error: [UnZipFile]: "));
}

TEST_F(ZipTest, AFullDiskStopsExtractionWithFalse) {
  const std::string archive = temp_ / "big.zip";
  CraftArchive(archive, {{"small.txt", "s"}, {"big.bin", std::string(256 * 1024, 'z')}});
  lines_.clear();
  bool extracted = true;
  {
    // The limit of 64 KiB holds only inside this block. small.txt fits, the 256 KiB of big.bin do
    // not, and the archive was written beforehand.
    Tests::FullDisk full(64 * 1024);
    extracted = FileUtils::UnZipFile(archive, temp_ / "out", "");
  }
  EXPECT_FALSE(extracted);
  EXPECT_TRUE(Logged("error: [UnzipFile]: cannot write")) << (lines_.empty() ? "" : lines_.back());
  EXPECT_EQ(Tests::TempFolder::Read(temp_ / "out/small.txt"), "s");
  EXPECT_FALSE(fs::exists(temp_ / "out/big.bin"));
}

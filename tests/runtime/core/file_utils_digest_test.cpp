/*
 * Checks MD5 digests of text, bytes and files, the memo that leads from a digest back to its path,
 * a 32-bit content hash and the name-based prefix written before packages. The memo lives in the
 * current statics store, so it lasts only as long as that store is the current one.
 * `CopyAndEncryptBundle` writes the prefix and `FileOffset` tells its length, so the two must
 * agree or a reader would start at the wrong byte.
 */
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "runtime/core/file_utils.h"
#include "tests/runtime/core/file_utils_fixture.h"

using Drask::Utils::FileUtils;

class DigestTest : public FileServicesTest {};

TEST_F(DigestTest, TextDigestsAreTheReferenceValuesInLowerCase) {
  EXPECT_EQ(FileUtils::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(FileUtils::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The explicit length of 2 is needed because the text starts with a zero byte.
  EXPECT_EQ(FileUtils::md5ForBytes(std::string("\0\x01", 2)), FileUtils::md5(std::string("\0\x01", 2)));
  EXPECT_EQ(FileUtils::md5file(temp_.Write("abc.txt", "abc")), FileUtils::md5("abc"));
}

TEST_F(DigestTest, FileDigestAgreesWithMd5sum) {
  // The 17 extra bytes leave the size off a multiple of MD5's 64-byte block, so the final partial
  // block is tested too.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same bytes on each run.
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  const std::string file = temp_.Write("data/blob.bin", bytes);
  std::string out;
  ASSERT_EQ(Tests::RunCommand("md5sum " + Tests::Quote(file), &out), 0);
  // `md5sum` prints the 32 hex digits first and the file name after them.
  EXPECT_EQ(FileUtils::md5file(file), out.substr(0, 32));
  EXPECT_EQ(FileUtils::md5ForBytes(bytes), out.substr(0, 32));
}

TEST_F(DigestTest, FileDigestOfAMissingFileNamesTheFailure) {
  try {
    FileUtils::md5file(temp_ / "missing.bin");
    FAIL() << "no error";
  } catch (const Engine::IOError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("md5file() fail, error:")) << e.what();
  }
  EXPECT_THROW(FileUtils::md5file(temp_.Path().string()), Engine::IOError);  // a folder
}

TEST_F(DigestTest, PathDigestsAreRememberedBothWays) {
  const std::string digest = FileUtils::md5("atlas/common");
  // The order matters: an unknown digest comes back as it is, and only the `MD5Path` call below
  // makes it known.
  EXPECT_EQ(FileUtils::MD5ToPath(digest), digest);
  EXPECT_EQ(FileUtils::MD5Path("atlas/common"), digest);
  EXPECT_EQ(FileUtils::MD5ToPath(digest), "atlas/common");
  EXPECT_EQ(FileUtils::MD5Path("atlas/common"), digest);
}

TEST_F(DigestTest, PathMemoEndsWithItsApplication) {
  FileUtils::MD5Path("ui/main");
  {
    Engine::Statics next;
    Engine::Statics::SetCurrent(&next);
    // The new store has no memo, so the digest comes back unresolved.
    EXPECT_EQ(FileUtils::MD5ToPath(FileUtils::md5("ui/main")), FileUtils::md5("ui/main"));
  }
  Engine::Statics::SetCurrent(nullptr);
  // Without a current store `MD5Path` throws and does not fall back to plain hashing.
  EXPECT_THROW(FileUtils::MD5Path("ui/main"), Engine::Error);
}

TEST(ContentHash, WrapsLikeSigned32BitArithmetic) {
  struct Case {
    std::string data;
    int32_t hash;
  };
  std::string all(256, '\0');
  // Covers each byte value once, including those that are negative where `char` is signed.
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<char>(i);
  const Case cases[] = {
      {"", -1494218850},
      {"abc", -34757373},
      {all, 187078151},
      {std::string(1000, '\xff'), 1251030665},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUtils::ComputeHash(c.data), c.hash) << c.data.size() << " bytes";
}

class PackagePrefixTest : public FileServicesTest {};

TEST_F(PackagePrefixTest, OffsetIsTheBareNameAndItsTailInBytes) {
  struct Case {
    std::string name;
    int offset;
  };
  // The tail starts at a third of the length, rounded down: six letters drop two, so 6 + 4 = 10.
  // Lengths are counted in UTF-16 units but the result in UTF-8 bytes. The last name has three
  // units and drops one, which gives 5 + 4 = 9.
  const Case cases[] = {
      {"abcdef", 10},                        // abcdef + cdef
      {"Bundles/Android/abcdef.pack", 10},   // folders and the last extension dropped
      {"Bundles\\Android\\abcdef.x.y", 14},  // only the last extension: abcdef.x + def.x
      {"ab", 4},                             // L/3 = 0: doubled whole
      {"a", 2},
      {"", 0},
      {"\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97", 21},  // four 3-byte letters, tail of three
      {"\xF0\x9F\x98\x80"
       "a",
       9},  // a surrogate pair split: replacement char (3) + "a"
  };
  for (const auto& c : cases) EXPECT_EQ(FileUtils::FileOffset(c.name), c.offset) << c.name;
  EXPECT_TRUE(Logged("info: FileOffset name:abcdef,nameByte:10"));
}

TEST_F(PackagePrefixTest, SwitchOffMeansNoPrefix) {
  bool on = false;
  // The switch is a function that is asked on each call, so changing `on` later takes effect
  // without setting it again.
  FileUtils::SetPackagePrefixSwitch([&] { return on; });
  lines_.clear();
  EXPECT_EQ(FileUtils::FileOffset("abcdef"), 0);
  EXPECT_TRUE(lines_.empty());
  on = true;
  EXPECT_EQ(FileUtils::FileOffset("abcdef"), 10);
}

TEST_F(PackagePrefixTest, WriterPutsThePrefixBeforeThePackage) {
  temp_.Write("in/abcdef", "PKDATA");
  temp_.Write("in/empty", "");
  const std::string in = temp_ / "in/";
  const std::string out = temp_ / "out/deep/";
  FileUtils::CopyAndEncryptBundle(in, out, "abcdef");
  FileUtils::CopyAndEncryptBundle(in, out, "empty");
  FileUtils::CopyAndEncryptBundle(in, out, "missing");

  const std::string written = Tests::TempFolder::Read(out + "abcdef");
  EXPECT_EQ(written, "abcdefcdefPKDATA");
  // Skipping `FileOffset` bytes must land exactly on the package data.
  EXPECT_EQ(written.substr(static_cast<size_t>(FileUtils::FileOffset("abcdef"))), "PKDATA");
  // An empty package still gets its prefix: 5 / 3 = 1, so `empty` is followed by `mpty`.
  EXPECT_EQ(Tests::TempFolder::Read(out + "empty"), "emptympty");
  EXPECT_FALSE(std::filesystem::exists(out + "missing"));
  // The literal is split because a hex escape takes in any hex digits that follow, such as the `a`
  // of `allBytes` or the digits of `16`.
  EXPECT_TRUE(
      Logged("CopyAndEncryptBundle name:abcdef,nameByte:10,data:6\xEF\xBC\x8C"
             "allBytes\xEF\xBC\x9A"
             "16"));
}

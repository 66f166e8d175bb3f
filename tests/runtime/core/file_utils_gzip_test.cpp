/*
 * Checks gzip packing and unpacking from both sides: data packed by FileUtils is read by the
 * command line gzip tools, and data packed by gzip is read by FileUtils. SampleText supplies
 * compressible text, and the fixture's temporary folder carries the bytes between the library and
 * the shell. Damaged input must end in FormatError, while empty input is simply an empty result.
 */
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "runtime/core/file_utils.h"
#include "tests/runtime/core/file_utils_fixture.h"

using Drask::Utils::FileUtils;
using Tests::Quote;
using Tests::RunCommand;

namespace {

std::string SampleText(size_t lines) {
  std::string text;
  // The multiplier scatters the pack numbers, so i = 0, 1, 2 gives 0, 919, 838, while the long
  // path repeats and compresses well.
  for (size_t i = 0; i < lines; ++i)
    text += "Bundles/Android/pack" + std::to_string(i * 7919 % 1000) + "=d41d8cd9=" + std::to_string(i) + "\n";
  return text;
}

}  // namespace

class GzipTest : public FileServicesTest {};

TEST_F(GzipTest, EmptyInputsGiveEmptyResults) {
  EXPECT_EQ(FileUtils::Zip(""), "");
  EXPECT_EQ(FileUtils::Unzip(""), "");
  EXPECT_EQ(FileUtils::UnzipBytes(std::string_view()), "");
  // No value at all is a caller's error, unlike a view of no bytes.
  EXPECT_THROW(FileUtils::UnzipBytes(std::nullopt), Engine::ArgumentError);
}

TEST_F(GzipTest, GzipReadsWhatWeWrite) {
  const std::string text = SampleText(20000) + "\xE4\xB8\xAD\xE6\x96\x87";
  const std::string packed = FileUtils::Zip(text);
  // A gzip header alone takes ten bytes; stopping here also keeps the two index reads below in
  // range.
  ASSERT_GE(packed.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
  EXPECT_LT(packed.size(), text.size() / 4);
  const std::string file = temp_.Write("version_list.gz", packed);
  EXPECT_EQ(RunCommand("gzip -t " + Quote(file)), 0);
  std::string out;
  ASSERT_EQ(RunCommand("gunzip -c " + Quote(file), &out), 0);
  EXPECT_EQ(out, text);
  EXPECT_EQ(FileUtils::Unzip(packed), text);
}

TEST_F(GzipTest, WeReadWhatGzipWritesIncludingJoinedMembers) {
  const std::string a = SampleText(3000);
  const std::string b = "second member\n";
  temp_.Write("a.txt", a);
  temp_.Write("b.txt", b);
  const std::string joined = temp_ / "joined.gz";
  // The second redirect appends, so the file holds two gzip members back to back and reading must
  // go on after the first.
  ASSERT_EQ(RunCommand("gzip -6 -c " + Quote(temp_ / "a.txt") + " > " + Quote(joined) + " && gzip -9 -c " +
                       Quote(temp_ / "b.txt") + " >> " + Quote(joined)),
            0);
  EXPECT_EQ(FileUtils::Unzip(Tests::TempFolder::Read(joined)), a + b);
}

TEST_F(GzipTest, DamagedDataIsAnErrorNeverAPartialResult) {
  const std::string packed = FileUtils::Zip(SampleText(5000));
  std::string flipped = packed;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
  std::string badCrc = packed;
  // A gzip trailer is eight bytes, the checksum and then the length, so the sixth byte from the
  // end belongs to the checksum.
  badCrc[badCrc.size() - 6] = static_cast<char>(badCrc[badCrc.size() - 6] ^ 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated in the data", packed.substr(0, packed.size() / 2)},
      {"truncated in the trailer", packed.substr(0, packed.size() - 3)},
      {"only a header", packed.substr(0, 10)},
      {"a flipped byte", flipped},
      {"a wrong checksum", badCrc},
      {"trailing garbage", packed + "xyz"},
      {"not gzip at all", "plain text, not compressed"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(FileUtils::Unzip(c.bytes), Engine::FormatError) << c.what;
    EXPECT_THROW(FileUtils::UnzipBytes(std::string_view(c.bytes)), Engine::FormatError) << c.what;
  }
}

TEST_F(GzipTest, LargeBinaryRoundTrips) {
  std::string bytes(9 * 1024 * 1024, '\0');
  uint32_t x = 7;
  for (size_t i = 0; i < bytes.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    // One byte in three spans 0 to 255 and the others 0 to 15, so the data is neither trivial nor
    // incompressible.
    bytes[i] = static_cast<char>(i % 3 ? x >> 28 : x >> 24);
  }
  // The view points into the temporary that Zip returns, which lives until the whole expression
  // ends.
  EXPECT_EQ(FileUtils::UnzipBytes(std::string_view(FileUtils::Zip(bytes))), bytes);
}

TEST_F(GzipTest, CompressedTextFilesAreGzipText) {
  const std::string path = temp_ / "Bundles/Android/config.json";
  FileUtils::WriteTextFile(path, "{\"Develop\":{\"vergate\":\"http://127.0.0.1\"}}", true);
  std::string out;
  ASSERT_EQ(RunCommand("gunzip -c " + Quote(path), &out), 0);
  EXPECT_EQ(out, "{\"Develop\":{\"vergate\":\"http://127.0.0.1\"}}");
  EXPECT_EQ(FileUtils::GetFileText(path, true), out);
  EXPECT_EQ(FileUtils::GetFileText(temp_ / "nothing.json", true), "");
}

/*
 * Runs the asset helper's three static methods through the Java bridge, against application
 * archives that the tests zip themselves. Each test installs an archive path, then calls by method
 * name and unpacks the returned variant, where an empty value stands for an asset that is not
 * there. A damaged asset is told apart from an absent one: it throws. The fixture owns the statics
 * and collects the log lines, so a test can also count what was reported.
 */
#include "engine/vendors/drask_android_helper.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/vendors/java_bridge.h"
#include "tests/support/temp_folder.h"

using namespace Engine::Vendors;  // NOLINT(google-build-using-namespace): the tests read as the bridge's own code

// The statics are made current before a test body installs anything, and the log sink is given
// back before lines_, which the sink's lambda writes to, is destroyed.
class DraskAndroidHelperTest : public ::testing::Test {
 protected:
  DraskAndroidHelperTest() {
    Engine::Statics::SetCurrent(&statics_);
    previousSink_ =
        Engine::Log::SetSink([this](Engine::LogLevel, std::string_view text) { lines_.emplace_back(text); });
  }
  ~DraskAndroidHelperTest() override {
    Engine::Log::SetSink(std::move(previousSink_));
    Engine::Statics::SetCurrent(nullptr);
  }

  // An application archive as the packer lays it out, made by the zip tool.
  std::string MakeApplication() {
    // The archive lies beside the app folder, not in it, so zip does not pack its own output.
    // Zipping from inside app makes the entry names start with "assets/".
    temp_.Write("app/assets/version.txt", "1.0.7");
    temp_.Write("app/assets/Bundles/Android/0a1b2c@1", binary_);
    temp_.Write("app/assets/stage", "Local");
    temp_.Write("app/classes.dex", "dex");
    std::string archive = temp_ / "game.apk";
    EXPECT_EQ(Tests::RunCommand("cd " + Tests::Quote(temp_ / "app") + " && zip -qr -6 " + Tests::Quote(archive) + " ."),
              0);
    return archive;
  }

  JavaValue Call(std::string_view method, std::string path) {
    // The class is looked up at each call, so a test must have run Install first.
    return JavaBridge::Class(DraskAndroidHelper::kClassName).CallStatic(method, {std::move(path)});
  }

  Tests::TempFolder temp_;
  std::vector<std::string> lines_;
  const std::string binary_ = [] {
    // The pattern repeats every 251 bytes (0, 131, 11, ...), so it compresses well, while 70000
    // bytes unpack to more than 64 KiB. It holds zero bytes and bytes above 127, which a text
    // conversion would spoil.
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    return bytes;
  }();

 private:
  Engine::Statics statics_;
  Engine::Log::Sink previousSink_;
};

TEST_F(DraskAndroidHelperTest, ReadsAssetsInsideTheApplicationArchive) {
  DraskAndroidHelper::Install(MakeApplication());
  EXPECT_EQ(std::get<bool>(Call("isAssetExists", "version.txt")), true);
  EXPECT_EQ(std::get<bool>(Call("isAssetExists", "Bundles/Android/0a1b2c@1")), true);
  EXPECT_EQ(std::get<std::string>(Call("getAssetString", "stage")), "Local");
  EXPECT_EQ(std::get<JavaBytes>(Call("getAssetBytes", "Bundles/Android/0a1b2c@1")).bytes, binary_);
}

TEST_F(DraskAndroidHelperTest, OnlyFilesBelowTheAssetFolderExist) {
  DraskAndroidHelper::Install(MakeApplication());
  // Near misses: an entry of the archive outside assets, a folder with and without its slash, an
  // unknown name, the empty path, a leading slash and a wrong letter case.
  for (const char* path : {"classes.dex", "Bundles", "Bundles/", "missing.txt", "", "/version.txt", "Version.txt"}) {
    EXPECT_EQ(std::get<bool>(Call("isAssetExists", path)), false) << path;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Call("getAssetString", path))) << path;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Call("getAssetBytes", path))) << path;
  }
  // An argument of the wrong kind throws, unlike an unknown path, which gives false or an empty
  // value.
  EXPECT_THROW(JavaBridge::Class("DraskAndroidHelper").CallStatic("isAssetExists", {int32_t{1}}),
               Engine::ArgumentError);
}

TEST_F(DraskAndroidHelperTest, AMissingArchiveHasNoAssetsAndIsLoggedOnce) {
  DraskAndroidHelper::Install(temp_ / "absent.apk");
  EXPECT_EQ(std::get<bool>(Call("isAssetExists", "version.txt")), false);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Call("getAssetBytes", "version.txt")));
  // Two lookups failed on the same archive, yet one line was written.
  EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(DraskAndroidHelperTest, ADamagedAssetIsAnError) {
  const std::string archive = MakeApplication();
  std::string bytes = Tests::TempFolder::Read(archive);
  // Damage the compressed data of the large package: find its local header by name.
  const size_t header = bytes.find("assets/Bundles/Android/0a1b2c@1");
  ASSERT_NE(header, std::string::npos);
  // The first match is the local header, since the central directory follows the entries. The
  // extra 40 bytes step over the fields zip may put between the name and the data.
  const size_t data = header + std::string("assets/Bundles/Android/0a1b2c@1").size() + 40;
  // XOR with a mask that is not zero changes each of the 16 bytes, and the length stays, so the
  // offsets in the central directory still fit.
  for (size_t i = 0; i < 16; ++i) bytes[data + i] = static_cast<char>(bytes[data + i] ^ 0xA5);
  DraskAndroidHelper::Install(temp_.Write("damaged.apk", bytes));
  // The archive still opens and its other entries read; the error belongs to the damaged entry
  // alone.
  EXPECT_EQ(std::get<std::string>(Call("getAssetString", "version.txt")), "1.0.7");
  EXPECT_THROW(Call("getAssetBytes", "Bundles/Android/0a1b2c@1"), Engine::IOError);
}

/*
 * Sets values in a PreferenceStore on a temporary folder and mostly checks them through a second
 * store opened on the same folder, which sees only what Save has written. Until then changes live
 * in memory and Unsaved tells of them. The fixture diverts the log into lines_, so a test can
 * count the messages a damaged file causes.
 */
#include "engine/base/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using Engine::PreferenceStore;

class PreferencesTest : public ::testing::Test {
 protected:
  PreferencesTest() {
    previousSink_ =
        Engine::Log::SetSink([this](Engine::LogLevel, std::string_view text) { lines_.emplace_back(text); });
  }

 public:
  // The sink captures this fixture, so the previous one is put back before lines_ is destroyed.
  ~PreferencesTest() override { Engine::Log::SetSink(std::move(previousSink_)); }

 protected:
  Tests::TempFolder temp_;
  std::vector<std::string> lines_;
  Engine::Log::Sink previousSink_;
};

TEST_F(PreferencesTest, ValuesSurviveASaveAndANewStore) {
  const fs::path data = temp_.Path() / "persistent";
  {
    PreferenceStore store(data);
    EXPECT_FALSE(store.HasKey("PlayerLanguage"));
    store.SetString("PlayerLanguage", "cht");
    store.SetString("openid", "\xE4\xB8\xAD-42");
    store.SetInt("MusicVolMute", 1);
    store.SetFloat("Volume", 0.25f);
    // The lowest 32-bit int, written as a subtraction because 2147483648 by itself does not fit an
    // int.
    store.SetInt("Wide", -2147483647 - 1);
    EXPECT_TRUE(store.Unsaved());
    store.Save();
    EXPECT_FALSE(store.Unsaved());
  }
  PreferenceStore again(data);
  EXPECT_EQ(again.GetString("PlayerLanguage"), "cht");
  EXPECT_EQ(again.GetString("openid"), "\xE4\xB8\xAD-42");
  EXPECT_EQ(again.GetInt("MusicVolMute"), 1);
  EXPECT_EQ(again.GetFloat("Volume"), 0.25f);
  EXPECT_EQ(again.GetInt("Wide"), -2147483647 - 1);
}

TEST_F(PreferencesTest, NothingReachesTheFileBeforeSave) {
  PreferenceStore store(temp_.Path());
  store.SetString("openid", "abc");
  EXPECT_FALSE(fs::exists(store.FilePath()));
  EXPECT_EQ(PreferenceStore(temp_.Path()).GetString("openid", "none"), "none");
}

TEST_F(PreferencesTest, AKeyReadAsAnotherKindGivesTheDefault) {
  PreferenceStore store(temp_.Path());
  store.SetString("s", "12");
  store.SetInt("i", 3);
  store.SetFloat("f", 1.0f);
  // Kinds are never converted: the text "12" is not parsed as a number, and the int 3 is not
  // widened to a float.
  EXPECT_EQ(store.GetInt("s", -1), -1);
  EXPECT_EQ(store.GetFloat("i", -1), -1);
  EXPECT_EQ(store.GetString("f", "d"), "d");
  EXPECT_EQ(store.GetString("missing", "d"), "d");
  store.Save();
  PreferenceStore again(temp_.Path());
  EXPECT_EQ(again.GetFloat("f"), 1.0f);  // a whole float stays a float in the file
  EXPECT_EQ(again.GetInt("f", -1), -1);
  // Setting a key again also replaces its kind, so the int is gone.
  store.SetString("i", "now text");
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(PreferencesTest, FileKeepsKeysInTheOrderTheyWereFirstSet) {
  PreferenceStore store(temp_.Path());
  for (const char* key : {"zeta", "alpha", "mid"}) store.SetString(key, key);
  // A second set changes the value but leaves the key in its first place.
  store.SetString("zeta", "again");
  store.Save();
  const std::string text = Tests::TempFolder::Read(store.FilePath());
  EXPECT_LT(text.find("zeta"), text.find("alpha"));
  EXPECT_LT(text.find("alpha"), text.find("mid"));
}

TEST_F(PreferencesTest, DeletingEverything) {
  PreferenceStore store(temp_.Path());
  store.SetString("a", "1");
  store.SetString("b", "2");
  store.Save();
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("a"));
  store.Save();
  EXPECT_FALSE(PreferenceStore(temp_.Path()).HasKey("b"));
}

TEST_F(PreferencesTest, ADamagedFileReadsAsEmptyAndIsReplacedOnSave) {
  // A cut-off object, valid JSON that is not an object, and bytes that are not JSON. Each pass
  // writes its file anew, since the save in the pass before replaced it.
  for (const char* damaged : {"{\"PlayerLanguage\": \"en\"", "[1, 2]", "\x01\x02garbage"}) {
    temp_.Write("preferences.json", damaged);
    lines_.clear();
    PreferenceStore store(temp_.Path());
    EXPECT_FALSE(store.HasKey("PlayerLanguage")) << damaged;
    EXPECT_EQ(lines_.size(), 1u) << damaged;
    store.SetString("PlayerLanguage", "jp");
    store.Save();
    EXPECT_EQ(PreferenceStore(temp_.Path()).GetString("PlayerLanguage"), "jp");
  }
}

TEST_F(PreferencesTest, AFailedSaveKeepsTheOldFileAndCanBeRetried) {
  PreferenceStore store(temp_.Path() / "data");
  store.SetString("openid", "first");
  store.Save();
  const std::string before = Tests::TempFolder::Read(store.FilePath());
  // Far more than the 4096 that FullDisk is given below, so the save has to fail.
  store.SetString("openid", std::string(100000, 'x'));
  {
    Tests::FullDisk full(4096);
    EXPECT_THROW(store.Save(), Engine::IOError);
  }
  EXPECT_TRUE(store.Unsaved());
  EXPECT_EQ(Tests::TempFolder::Read(store.FilePath()), before);
  // The folder holds the preferences file alone, so the failed save left no partial file beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path() / "data"), fs::directory_iterator()), 1);
  // FullDisk ended with its scope, and the value is still in memory, so the same store can save it
  // now.
  store.Save();
  EXPECT_EQ(PreferenceStore(temp_.Path() / "data").GetString("openid"), std::string(100000, 'x'));
}

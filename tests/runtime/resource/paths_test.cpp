// Resource paths, package naming and the facade's files, in the editor and
// on each platform's player.

#include <filesystem>

#include "runtime/core/file_utils.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Drask::Resource::ResourceManager;
using Drask::Resource::ResPathMgr;
using Drask::Resource::Bundle::BundleConfig;
using Drask::Utils::FileUtils;

class Paths : public Tests::RuntimeFixture {
 protected:
  // The result is dropped because the call is made for its effect. The per-platform test below
  // does the same before it asks the static functions.
  Paths() { ResPathMgr::Instance(); }
  // The chunk has to return its verdict. By Lua's rule only nil and false count as false, so 0 or
  // an empty string would pass as true.
  bool RunBool(const std::string& chunk) { return Run(chunk).Truthy(); }
};

TEST_F(Paths, TheDownloadedCopyWinsAndAFileInNeitherCopyIsEmpty) {
  project_.Write("Assets/StreamingAssets/version.txt", "1.0.0");
  project_.Write("Data/version.txt", "2.0.0");
  Launch("R = Host.Drask.Resource.ResPathMgr  M = Host.Drask.Resource.ResourceManager");
  log_.Expect("【PersistentDataPath】：");
  // Lua receives the return value first and the out value second, so one string checks both. Kind
  // 2 stands for the copy in Data here, and 0 below for a file found nowhere.
  EXPECT_EQ(RunText("local kind, full = R.GetResourceFullPath('version.txt', false) return kind .. ' ' .. full"),
            "2 " + (project_.Path() / "Data").string() + "/version.txt");
  EXPECT_EQ(RunText("return M.GetLocalVersion() .. ' ' .. M.GetPackageVersion()"), "2.0.0 1.0.0");
  log_.Expect("本地资源无效：");
  // Called with the path alone, the function gives back a string, which is empty for a missing
  // file. Called with a second argument, it gives the kind and the path.
  EXPECT_EQ(RunText("return R.GetResourceFullPath('nothing')"), "");
  // The out value of a missing file is nil, so `if full then` does not take it as found.
  EXPECT_TRUE(RunBool("local kind, full = R.GetResourceFullPath('nothing', true) return kind == 0 and full == nil"));
  // The closing $ ties the line to the path in the Data folder, with nothing logged after it.
  EXPECT_TRUE(log_.Contains("本地资源无效：" + (project_.Path() / "Data").string() + "/nothing$"));
}

TEST_F(Paths, AMissingFileUnzipsToEmptyText) {
  Launch("M = Host.Drask.Resource.ResourceManager");
  log_.Expect("本地资源无效：|StreamingAssets 文件不存在：");
  EXPECT_EQ(RunText("return M.LoadAndUnzipFile('nothing.gz')"), "");
  EXPECT_EQ(RunText("return M.LoadAndUnzipInAppFile('nothing.gz')"), "");
  EXPECT_EQ(RunText("return M.GetLocalConfig()"), "");
  // A present one still gunzips.
  project_.Write("Assets/StreamingAssets/some.gz", FileUtils::Zip(std::string("unzipped")));
  // The file was written after Launch, so the lookup has to reach the disk at the time of the
  // call.
  EXPECT_EQ(RunText("return M.LoadAndUnzipInAppFile('some.gz')"), "unzipped");
}

// A leading byte-order mark decides the encoding of a shared table's lines.
TEST_F(Paths, SharedLinesOfEachEncodingSplitAsText) {
  auto utf16 = [](const std::u16string& text, bool big) {
    // The mark goes first, in the same byte order as the text: FE FF for big-endian, FF FE for
    // little-endian.
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
      // U+010A splits into 01 and 0A, written 01 0A big-endian and 0A 01 little-endian. Cutting
      // lines at raw 0A bytes would tear this character apart, so decoding has to come before
      // splitting.
      const char hi = static_cast<char>(u >> 8);
      const char lo = static_cast<char>(u & 0xFF);
      // The braces build a string of exactly two chars, so the zero byte of a plain letter is
      // kept: 'o' becomes 00 6F or 6F 00.
      bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
  };
  // "\u4e00" has a 0x0A byte in neither order, U+010A has one in each, and
  // the last is a pair of surrogates.
  const std::u16string text = u"one\r\n\u010a\u4e00\rthree \U0001F600\n";
  project_.Write("Assets/Game/Scripts/LuaScripts/Shared/le.csv", utf16(text, false));
  project_.Write("Assets/Game/Scripts/LuaScripts/Shared/be.csv", utf16(text, true));
  project_.Write("Assets/Game/Scripts/LuaScripts/Shared/u8.csv",
                 "\xEF\xBB\xBFone\r\n\xC4\x8A\xE4\xB8\x80\rthree \xF0\x9F\x98\x80\n");
  Launch("M = Host.Drask.Resource.ResourceManager");
  for (const char* file : {"le.csv", "be.csv", "u8.csv"}) {
    // The same three lines must come out of all three files. CR LF, a lone CR and a lone LF each
    // end one line, and the final LF adds no empty line after it.
    EXPECT_EQ(RunText(std::string("return table.concat(M.LoadSharedAllLines('") + file + "'), '|')"),
              "one|\xC4\x8A\xE4\xB8\x80|three \xF0\x9F\x98\x80")
        << file;
  }
  // An odd last byte and a lone surrogate become the replacement character.
  project_.Write("Assets/Game/Scripts/LuaScripts/Shared/bad.csv", std::string("\xFF\xFE"
                                                                              "a\0\x00\xD8"
                                                                              "b",
                                                                              7));
  // After the mark, the little-endian bytes 61 00 give "a", 00 D8 is the lone surrogate D800, and
  // the single byte 62 is half a unit. The last two each yield EF BF BD. The length of 7 is passed
  // explicitly because the zero bytes would otherwise end the text early.
  EXPECT_EQ(RunText("return table.concat(M.LoadSharedAllLines('bad.csv'), '|')"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(Paths, TheEditorFindsAFileOfAnotherLetterCaseAndSaysSo) {
  project_.Write("Assets/StreamingAssets/Config/Table.TXT", "rows");
  Launch("");
  log_.Expect("出现大小写敏感文件：Config/table.txt,会造成设备无法读取，请修改");
  // The message does not fail the load: the bytes still arrive. The logged path is spelled as
  // requested, not as on disk.
  EXPECT_EQ(RunText("return Host.Drask.Resource.ResourceManager.LoadFileBytes('Config/table.txt')"), "rows");
  EXPECT_TRUE(log_.Contains("出现大小写敏感文件：Config/table.txt"));
}

TEST_F(Paths, TheEditorsAssetsAreFoundInAnyLetterCase) {
  project_.Write("Assets/BundleResources/Tables/Items.json", "items");
  project_.Write("Assets/BundleResources/Scripts/Data/Wave.lua", "return 1");
  Launch("M = Host.Drask.Resource.ResourceManager");
  EXPECT_EQ(RunText("return M.LoadText('TABLES/items')"), "items");
  // A kind outside the usual extensions is found by its name alone.
  EXPECT_EQ(RunText("return M.LoadText('scripts/data/WAVE')"), "return 1");
  log_.Expect("GetAssetEditor 获取资源失败 Tables/None");
  log_.Expect("LoadAsset AssetBundle Is Null|资源加载失败");
  // A missing text asset gives nil, unlike the unzip calls above, which give an empty string.
  EXPECT_TRUE(RunBool("return M.LoadText('Tables/None') == nil"));
}

TEST(PathsOnEachPlatform, ProtocolFoldersAndThePackagedAddress) {
  const struct {
    Engine::RuntimePlatform platform;
    const char* buildTarget;
    const char* protocol;
    const char* bundles;
    const char* productWithProtocol;
  } cases[] = {
      {Engine::RuntimePlatform::WindowsEditor, "StandaloneWindows64", "file:///", "Bundles/Windows/",
       "file:////game/sa/"},
      {Engine::RuntimePlatform::OSXEditor, "StandaloneOSX", "file://", "Bundles/MacOS/", "file:///game/sa/"},
      {Engine::RuntimePlatform::WindowsEditor, "iOS", "file:///", "Bundles/IOS/", "file:////game/sa/"},
      {Engine::RuntimePlatform::WindowsPlayer, "", "file:///", "Bundles/Windows/", "file:////game/sa/"},
      {Engine::RuntimePlatform::OSXPlayer, "", "file://", "Bundles/MacOS/", "file:///game/sa/"},
      {Engine::RuntimePlatform::IPhonePlayer, "", "file://", "Bundles/IOS/", "file:///game/s%20a/"},
      {Engine::RuntimePlatform::Android, "", "file://", "Bundles/Android/", "jar:file:///game/app.apk!/assets/"},
  };
  for (const auto& c : cases) {
    Engine::Device d;
    d.platform = c.platform;
    d.buildTarget = c.buildTarget;
    // Only the iPhone row has a space in its folder, to show it escaped as %20.
    d.streamingAssetsPath = c.platform == Engine::RuntimePlatform::IPhonePlayer ? "/game/s a" : "/game/sa";
    d.applicationPackage = "/game/app.apk";
    d.persistentDataPath = "/game/data";
    Engine::Application app(d);
    // Each row needs its own application, with the runtime installed before the path manager is
    // asked for, and shut down before the next row builds another.
    Drask::InstallRuntime(app);
    ResPathMgr::Instance();
    EXPECT_EQ(ResPathMgr::GetFileProtocol(), c.protocol) << c.bundles;
    EXPECT_EQ(ResPathMgr::BundlePathRelative(), c.bundles);
    EXPECT_EQ(ResPathMgr::ProductPathWithProtocol(), c.productWithProtocol) << c.bundles;
    app.Shutdown();
  }
}

TEST_F(Paths, PackageNamesFollowThePackTable) {
  // Strategy is accepted as text or number, and UsedMD5 as text or boolean. The two unusable
  // entries at the end must not spoil the others.
  project_.Write("Assets/BundleResources/ConfigBundle/bundle.txt", R"([
    {"DirPath": "Assets/BundleResources/UI"},
    {"DirPath": "Assets/BundleResources/UI/Icons", "Strategy": "0"},
    {"DirPath": "Assets/BundleResources/Files", "Strategy": 2, "UsedMD5": "False"},
    {"DirPath": "Assets/BundleResources/Sounds", "UsedMD5": false, "NameStrip": " \\d+$"},
    {"DirPath": "Assets/BundleResources/Raw", "Strategy": 3},
    {"DirPath": "Elsewhere/Outside"},
    "not an entry"
  ])");
  // A name is the folder path below BundleResources in lower case, with slashes and spaces turned
  // into underscores, then a suffix. It is hashed unless UsedMD5 is off. Strategy 2 takes in the
  // file's own name too: "Files/My Doc" gives "files_my_doc@2".
  const struct {
    const char* path;
    std::string name;
  } cases[] = {
      {"UI/Panel", FileUtils::md5("ui@1")},
      {"UI/Icons/Hero/Face", FileUtils::md5("ui_icons@1")},  // the deepest folder wins
      {"ui/ICONS/hero/face", FileUtils::md5("ui_icons@1")},  // any letter case, one name
      {"Files/My Doc", "files_my_doc@2"},
      {"Sounds/Battle 01/Hit", "sounds_battle_01@1"},
      {"Misc/Thing", FileUtils::md5("default@1")},  // no entry: the default package
      {"toplevel", FileUtils::md5("default@1")},
      {"Raw/Data", ""},
  };
  Launch("C = Host.Drask.Resource.Bundle.BundleConfig");
  log_.Expect("DirPath Elsewhere/Outside is outside Assets/BundleResources");
  // The path is logged in lower case although "Raw/Data" was asked for.
  log_.Expect("bundleName == null! path: raw/data");
  for (const auto& c : cases) {
    const Engine::Value path = Engine::Value::FromString(c.path);
    // The path travels as the chunk's "..." argument, so it needs no quoting inside the Lua
    // source.
    auto got =
        Drask::LuaModule::Inst()->LuaEnv()->DoString("return C.GetBundleName(..., false, true)", "t", {&path, 1});
    EXPECT_EQ(got.at(0).AsString(), c.name) << c.path;
  }
  // A UI sound is named with the strip first; the cache then answers for both.
  EXPECT_EQ(BundleConfig::GetBundleName("Sounds/Battle 02/Hit", true, true), "sounds_battle@1");
  // The strip removes " 02"; unstripped, the name would end in "battle_02@1". A number the loop
  // has not used is needed, since "Battle 01" has already been named without the strip.
  EXPECT_EQ(BundleConfig::GetBundleName("sounds/battle 02/hit", false, true), "sounds_battle@1");
}

TEST_F(Paths, AnUnparsableStrategyFailsTheNamingRequest) {
  project_.Write("Assets/BundleResources/ConfigBundle/bundle.txt",
                 R"([{"DirPath": "Assets/BundleResources/UI", "Strategy": "two"}])");
  Launch("");
  // Launch passes with the bad table in place; the error comes only when a name is asked for.
  EXPECT_THROW(Run("return Host.Drask.Resource.Bundle.BundleConfig.GetBundleName('UI/A', false, true)"),
               Engine::ScriptError);
}

TEST_F(Paths, VersionsCompareAsNumbersPartByPart) {
  Launch("M = Host.Drask.Resource.ResourceManager");
  const struct {
    const char* cur;
    const char* oth;
    bool bigger;
  } cases[] = {{"1.2.10", "1.2.9", true},
               {"1.3.0", "1.2.9", true},
               {"1.2.3", "1.2.3", false},
               {"1.10.0", "1.9.0", true},
               {"1.9.9", "2.0.0", false}};
  // Compared as text, "1.2.10" would sort below "1.2.9". Equal versions give false, so the
  // comparison is strict.
  for (const auto& c : cases) EXPECT_EQ(ResourceManager::IsBiggerThan(c.cur, c.oth), c.bigger) << c.cur << " " << c.oth;
  EXPECT_THROW(Run("return M.IsBiggerThan('1.x.0', '1.0.0')"), Engine::ScriptError);
}

TEST_F(Paths, CopyFilesCopiesAPackagedFileAndWritesNothingForAMissingOne) {
  // The length is explicit because the data starts with a zero byte and would otherwise be empty.
  project_.Write("Assets/StreamingAssets/Tables/a.bin", std::string("\0\1\2", 3));
  Launch("M = Host.Drask.Resource.ResourceManager");
  log_.Expect("CopyFiles:Tables/a.bin -> ");
  Run("M.CopyFiles('Tables/a.bin')");
  EXPECT_EQ(Tests::TempFolder::Read(project_.Path() / "Data/Tables/a.bin"), std::string("\0\1\2", 3));
  log_.Expect("StreamingAssets 文件不存在：Tables/none.bin");
  log_.Expect("CopyFiles: Tables/none.bin is not packaged; nothing is written");
  Run("M.CopyFiles('Tables/none.bin')");
  // Not even an empty file may remain: a copy in Data wins over the packaged one.
  EXPECT_FALSE(std::filesystem::exists(project_.Path() / "Data/Tables/none.bin"));
}

}  // namespace

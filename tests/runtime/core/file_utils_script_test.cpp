// The file services as scripts reach them.

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/core/engine_setting.h"
#include "tests/runtime/core/core_script_fixture.h"

namespace fs = std::filesystem;

namespace {

class FileUtilsScriptTest : public Tests::CoreScriptTest {
 protected:
  FileUtilsScriptTest() {
    Run("F = Host.Drask.Utils.FileUtils\nroot = " + Literal(project_.Path().string()) + " .. '/'");
  }
  static std::string Literal(const std::string& text) { return "[==[" + text + "]==]"; }
};

TEST_F(FileUtilsScriptTest, DigestsAndGzipOverScriptStrings) {
  EXPECT_EQ(RunText("return F.md5('')"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(RunText("return F.md5ForBytes('abc')"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(RunText("local d = F.MD5Path('Atlas/icons') return F.MD5ToPath(d) .. ' ' .. F.MD5ToPath('f00d')"),
            "Atlas/icons f00d");
  EXPECT_EQ(RunInt("return F.ComputeHash('abc')"), -34757373);

  const std::string file = project_.Write("blob.bin", std::string("\x00\x01\x02zz\xff", 6));
  std::string sum;
  ASSERT_EQ(Tests::RunCommand("md5sum " + Tests::Quote(file) + " | cut -c1-32", &sum), 0);
  EXPECT_EQ(RunText("return F.md5file(root .. 'blob.bin')") + "\n", sum);
  EXPECT_NE(RunError("F.md5file(root .. 'absent.bin')").find("md5file() fail, error:"), std::string::npos);

  // Bytes with zeros survive the round trip; empty input is empty output.
  EXPECT_TRUE(RunBool("local s = 'a\\0b' .. string.rep('q', 3000) return F.Unzip(F.Zip(s)) == s"));
  EXPECT_TRUE(RunBool("return F.Zip('') == '' and F.Unzip('') == '' and F.UnzipBytes(F.Zip('\\0x')) == '\\0x'"));
  EXPECT_NE(RunError("F.Unzip('\\31\\139 damaged')").find("gunzip: "), std::string::npos);
}

TEST_F(FileUtilsScriptTest, WholeFilesFoldersAndTheOptionalArguments) {
  Run(R"(
    F.WriteTextFile(root .. 'cfg/config.json', '{"stage":"Develop"}', true)
    F.WriteFile(root .. 'raw/a.bin', 'A\0', false)
    F.WriteFile(root .. 'raw/b.meta', 'meta', false)
  )");
  EXPECT_EQ(RunText("return F.GetFileText(root .. 'cfg/config.json', true)"), "{\"stage\":\"Develop\"}");
  EXPECT_EQ(RunText("return F.GetFileText(root .. 'nothing.txt')"), "");
  EXPECT_EQ(RunInt("return F.fileSize(root .. 'raw/a.bin')"), 2);
  EXPECT_EQ(RunInt("return #F.GetDirectoryFiles(root .. 'raw')"), 2);
  EXPECT_EQ(RunInt("return #F.GetDirectoryFiles(root .. 'raw', '*.bin')"), 1);

  // Ignore lists may be left nil.
  Run("F.DirectoryCopy(root .. 'raw', root .. 'copy1', nil, false) F.CopyDir(root .. 'raw', root .. 'copy2', "
      "{'.meta'}, true)");
  EXPECT_TRUE(fs::exists(project_ / "copy1/b.meta"));
  EXPECT_EQ(Tests::TempFolder::Read(project_ / "copy1/a.bin"), std::string("A\0", 2));
  EXPECT_TRUE(fs::exists(project_ / ("copy2/a.bin." + RunText("return F.md5('A\\0')"))));
  EXPECT_FALSE(fs::exists(project_ / "copy2/b.meta"));
  EXPECT_NE(RunError("F.DirectoryCopy(root .. 'none', root .. 'copy3', nil, false)")
                .find("Source directory does not exist or could not be found: "),
            std::string::npos);

  Run("F.ClearFiles(root .. 'copy1') F.DeleteDir(root .. 'copy2') F.EnsureHaveDir(root .. 'made/inner/x.txt')");
  EXPECT_TRUE(fs::is_empty(project_ / "copy1"));
  EXPECT_FALSE(fs::exists(project_ / "copy2"));
  EXPECT_TRUE(fs::is_directory(project_ / "made/inner"));
  EXPECT_TRUE(RunBool("return F.IsIgnoreFile('Assets/UI.meta/x.png') and not F.IsIgnoreFile('Assets/x.png')"));
}

TEST_F(FileUtilsScriptTest, UnZipFileTakesArchiveBytesOrAPath) {
  project_.Write("content/Luac/Bootstrap.lua", "return {}");
  project_.Write("content/i18n/en.json", "{\"loading\":\"Loading\"}");
  Run("F.PackZip(root .. 'content', root .. 'content.zip')");
  ASSERT_EQ(Tests::RunCommand("unzip -tq " + Tests::Quote(project_ / "content.zip") + " > /dev/null"), 0);

  EXPECT_TRUE(RunBool("return F.UnZipFile(root .. 'content.zip', root .. 'by-path')"));
  EXPECT_TRUE(RunBool("return F.UnZipFile(F.GetFileText(root .. 'content.zip'), root .. 'by-bytes', '')"));
  for (const char* folder : {"by-path", "by-bytes"}) {
    EXPECT_EQ(Tests::TempFolder::Read(project_ / (std::string(folder) + "/i18n/en.json")), "{\"loading\":\"Loading\"}");
  }
  log_.Expect(R"(\[UnZipFile\]: )");
  EXPECT_FALSE(RunBool("return F.UnZipFile(root .. 'absent.zip', root .. 'none', '')"));
  EXPECT_FALSE(RunBool("return F.UnZipFile('', root .. 'none', '')"));
  EXPECT_NE(RunError("F.UnZipFile('PK\\3\\4 but nothing after', root .. 'none', '')").find("zip: "), std::string::npos);
}

TEST_F(FileUtilsScriptTest, ThePackagePrefixFollowsTheSettingsAsset) {
  const std::string offset = "return F.FileOffset('Bundles/Android/abcdef.ab')";
  EXPECT_EQ(RunInt(offset), 10);
  EngineSetting::Inst()->SetAssetBundleEncrypt(false);
  EXPECT_EQ(RunInt(offset), 0);
  EngineSetting::Inst()->SetAssetBundleEncrypt(true);
  EXPECT_EQ(RunInt(offset), 10);

  project_.Write("build/abcdef", "DATA");
  Run("F.CopyAndEncryptBundle(root .. 'build/', root .. 'out/', 'abcdef')");
  EXPECT_EQ(Tests::TempFolder::Read(project_ / "out/abcdef"), "abcdefcdefDATA");
}

}  // namespace

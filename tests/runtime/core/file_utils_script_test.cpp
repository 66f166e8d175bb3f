// The file services as scripts reach them.

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/core/engine_setting.h"
#include "tests/runtime/core/core_script_fixture.h"

namespace fs = std::filesystem;

namespace {

class FileUtilsScriptTest : public Tests::CoreScriptTest {
 protected:
  // Gives the scripts two globals, F for the service table and root for the project folder. They
  // are set without local, so later Run calls in a test can use them; root ends in a slash, so
  // names are appended directly.
  FileUtilsScriptTest() {
    Run("F = Host.Drask.Utils.FileUtils\nroot = " + Literal(project_.Path().string()) + " .. '/'");
  }
  // Lua long brackets take backslashes and quotes as they are, so a path needs no escaping as long
  // as it does not contain the closing ]==].
  static std::string Literal(const std::string& text) { return "[==[" + text + "]==]"; }
};

TEST_F(FileUtilsScriptTest, DigestsAndGzipOverScriptStrings) {
  EXPECT_EQ(RunText("return F.md5('')"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(RunText("return F.md5ForBytes('abc')"), "900150983cd24fb0d6963f7d28e17f72");
  // MD5ToPath turns the digest just made by MD5Path back into its path, and hands back the unknown
  // 'f00d' unchanged.
  EXPECT_EQ(RunText("local d = F.MD5Path('Atlas/icons') return F.MD5ToPath(d) .. ' ' .. F.MD5ToPath('f00d')"),
            "Atlas/icons f00d");
  EXPECT_EQ(RunInt("return F.ComputeHash('abc')"), -34757373);

  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  const std::string file = project_.Write("blob.bin", std::string("\x00\x01\x02zz\xff", 6));
  std::string sum;
  ASSERT_EQ(Tests::RunCommand("md5sum " + Tests::Quote(file) + " | cut -c1-32", &sum), 0);
  EXPECT_EQ(RunText("return F.md5file(root .. 'blob.bin')") + "\n", sum);
  EXPECT_NE(RunError("F.md5file(root .. 'absent.bin')").find("md5file() fail, error:"), std::string::npos);

  // Bytes with zeros survive the round trip; empty input is empty output.
  EXPECT_TRUE(RunBool("local s = 'a\\0b' .. string.rep('q', 3000) return F.Unzip(F.Zip(s)) == s"));
  EXPECT_TRUE(RunBool("return F.Zip('') == '' and F.Unzip('') == '' and F.UnzipBytes(F.Zip('\\0x')) == '\\0x'"));
  // The escapes are decimal: 31 and 139 are 0x1f and 0x8b, the gzip signature, so the failure
  // comes from what follows them.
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
  // With the last argument true, CopyDir adds the digest of the content to the file name, here the
  // digest of the two bytes 'A' and zero.
  EXPECT_TRUE(fs::exists(project_ / ("copy2/a.bin." + RunText("return F.md5('A\\0')"))));
  EXPECT_FALSE(fs::exists(project_ / "copy2/b.meta"));
  EXPECT_NE(RunError("F.DirectoryCopy(root .. 'none', root .. 'copy3', nil, false)")
                .find("Source directory does not exist or could not be found: "),
            std::string::npos);

  // ClearFiles empties a folder but keeps it, DeleteDir removes it as well, and EnsureHaveDir
  // takes a file path and makes the folders above the file.
  Run("F.ClearFiles(root .. 'copy1') F.DeleteDir(root .. 'copy2') F.EnsureHaveDir(root .. 'made/inner/x.txt')");
  EXPECT_TRUE(fs::is_empty(project_ / "copy1"));
  EXPECT_FALSE(fs::exists(project_ / "copy2"));
  EXPECT_TRUE(fs::is_directory(project_ / "made/inner"));
  // The ignored suffix counts on a folder in the middle of the path too, not only on the file's
  // own name.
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
  // A string with the zip signature is treated as archive bytes, so damage raises an error; an
  // absent path or an empty string only gives false.
  EXPECT_NE(RunError("F.UnZipFile('PK\\3\\4 but nothing after', root .. 'none', '')").find("zip: "), std::string::npos);
}

// No entry is written through a link, whether it leads somewhere or nowhere.
TEST_F(FileUtilsScriptTest, ExtractionNeverWritesThroughALink) {
  project_.Write("content/dang", "through the link");
  project_.Write("content/gone/x.txt", "through the folder link");
  project_.Write("content/kept.txt", "kept");
  Run("F.PackZip(root .. 'content', root .. 'content.zip')");
  fs::create_directories(project_ / "outside");
  fs::create_directories(project_ / "out");
  struct Case {
    const char* link;
    const char* to;
  };
  // Link targets count from the link's own folder, so ../outside/new.txt leads from out to
  // outside. The first leads to no file, the second to an existing one and the third to a folder
  // that does not exist yet, which extraction must not create.
  const Case cases[] = {
      {"out/dang", "../outside/new.txt"}, {"out/dang", "../outside/present.txt"}, {"out/gone", "../outside/newdir"}};
  for (const auto& c : cases) {
    // remove_all deletes a link itself and leaves its target alone, so each case starts with a
    // fresh out.
    fs::remove_all(project_ / "out");
    fs::create_directories(project_ / "out");
    project_.Write("outside/present.txt", "untouched");
    fs::create_symlink(c.to, project_ / c.link);
    log_.Expect(R"(\[UnzipFile\]: entry .* meets the link )");
    EXPECT_FALSE(RunBool("return F.UnZipFile(root .. 'content.zip', root .. 'out', '')")) << c.link << " -> " << c.to;
    EXPECT_FALSE(fs::exists(project_ / "outside/new.txt")) << c.to;
    EXPECT_FALSE(fs::exists(project_ / "outside/newdir")) << c.to;
    EXPECT_EQ(Tests::TempFolder::Read(project_ / "outside/present.txt"), "untouched") << c.to;
  }
}

// A mirror between two folders of which one holds the other loses no file of the source.
TEST_F(FileUtilsScriptTest, AMirrorIntoOrOutOfItsOwnFolderIsRefused) {
  project_.Write("t/sub/a.txt", "a");
  project_.Write("t/b.txt", "b");
  fs::create_directory_symlink(project_ / "t", project_ / "alias");
  // The pairs are source and target: the target above the source, below it, the same folder,
  // reached through a link, and spelled with dots. Comparing the plain text would not catch the
  // last two.
  const char* cases[][2] = {{"t/sub", "t"}, {"t", "t/sub"}, {"t", "t/"}, {"t/sub", "alias"}, {"t/./sub/", "t/sub/../"}};
  for (const auto& c : cases) {
    log_.Expect("^CopyDir: .* lie one inside the other; nothing is copied$");
    Run(std::string("F.CopyDir(root .. '") + c[0] + "', root .. '" + c[1] + "', nil, true)");
    EXPECT_TRUE(log_.Contains(std::string("^CopyDir: .*") + c[0] + " and .*" + c[1] + " lie one inside"))
        << c[0] << " -> " << c[1];
    EXPECT_EQ(Tests::TempFolder::Read(project_ / "t/sub/a.txt"), "a") << c[0] << " -> " << c[1];
    EXPECT_EQ(Tests::TempFolder::Read(project_ / "t/b.txt"), "b") << c[0] << " -> " << c[1];
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(project_ / "t"), {}), 3);  // sub, a.txt, b.txt
  }
  // Neighbours whose names share a beginning are no such pair.
  project_.Write("tx/c.txt", "c");
  Run("F.CopyDir(root .. 't', root .. 'tx', nil, false)");
  EXPECT_EQ(Tests::TempFolder::Read(project_ / "tx/sub/a.txt"), "a");
  // A mirror also removes from the target what the source lacks; run from t/sub into t, that would
  // delete t/b.txt.
  EXPECT_FALSE(fs::exists(project_ / "tx/c.txt"));
}

TEST_F(FileUtilsScriptTest, ThePackagePrefixFollowsTheSettingsAsset) {
  const std::string offset = "return F.FileOffset('Bundles/Android/abcdef.ab')";
  // Ten bytes are the name's six letters and its last four again, abcdef and cdef, as the copy
  // below shows; folder and extension add nothing.
  EXPECT_EQ(RunInt(offset), 10);
  EngineSetting::Inst()->SetAssetBundleEncrypt(false);
  EXPECT_EQ(RunInt(offset), 0);
  EngineSetting::Inst()->SetAssetBundleEncrypt(true);
  EXPECT_EQ(RunInt(offset), 10);

  project_.Write("build/abcdef", "DATA");
  Run("F.CopyAndEncryptBundle(root .. 'build/', root .. 'out/', 'abcdef')");
  EXPECT_EQ(Tests::TempFolder::Read(project_ / "out/abcdef"), "abcdefcdefDATA");
}

// A recursive copy into its own source, or through a link back to a folder it
// is copying, is refused or passed over: it never feeds on its own copies.
TEST_F(FileUtilsScriptTest, ARecursiveCopyNeverCopiesItsOwnCopies) {
  project_.Write("d/sub/a.txt", "a");
  project_.Write("d/b.txt", "b");
  project_.Write("elsewhere/c.txt", "c");
  // The iterator does not descend into linked folders, so a link counts as one entry and a real
  // folder counts with its contents.
  const auto count = [&](const char* folder) {
    return std::distance(fs::recursive_directory_iterator(project_ / folder), {});
  };
  for (const char* into : {"d/inner", "d", "d/sub/", "d/./sub/../inner"}) {
    log_.Expect("^DirectoryCopy: .* lies inside .*; nothing is copied$");
    Run(std::string("F.DirectoryCopy(root .. 'd', root .. '") + into + "', nil, false)");
    EXPECT_TRUE(log_.Contains(std::string("^DirectoryCopy: .*") + into + " lies inside .*d;")) << into;
    EXPECT_EQ(count("d"), 3) << into;  // sub, sub/a.txt, b.txt
  }
  // The other way round, nothing copied feeds the copying.
  Run("F.DirectoryCopy(root .. 'd/sub', root .. 'd', nil, false)");
  EXPECT_EQ(Tests::TempFolder::Read(project_ / "d/a.txt"), "a");
  fs::remove(project_ / "d/a.txt");
  // loop leads to an ancestor of its own folder, and up leads to the project folder, which holds
  // both the source and the coming copy.
  fs::create_directory_symlink(project_ / "d", project_ / "d/sub/loop");
  fs::create_directory_symlink(project_.Path(), project_ / "d/up");
  fs::create_directory_symlink(project_ / "elsewhere", project_ / "d/other");
  log_.Expect("^DirectoryCopy: .*(loop|up) links back to .* and is not copied$");
  Run("F.DirectoryCopy(root .. 'd', root .. 'copy', nil, false)");
  EXPECT_EQ(log_.Count("links back to"), 2);
  EXPECT_EQ(Tests::TempFolder::Read(project_ / "copy/sub/a.txt"), "a");
  EXPECT_EQ(Tests::TempFolder::Read(project_ / "copy/other/c.txt"), "c");  // a link elsewhere is copied
  // Five also proves that other became a real folder: a link would hide c.txt from the count.
  EXPECT_EQ(count("copy"), 5);                                             // sub, sub/a.txt, b.txt, other, other/c.txt
}

}  // namespace

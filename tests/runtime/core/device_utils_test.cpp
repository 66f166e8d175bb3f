/*
 * Asks the device, graphics and frame-rate helpers from Lua and compares the answers with values
 * set on the fixture's device object or reported by the system's own tools. Tests that depend on
 * the platform, language or identifiers change the device object first and ask afterwards. The
 * Android tests also pack a small archive and install the core services again, because the plugin
 * class is chosen there. Several tests need a Linux system with commands such as nproc, awk, ip
 * and zip.
 */
#include "runtime/core/device_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "runtime/core/register.h"
#include "tests/runtime/core/core_script_fixture.h"

namespace {

using Engine::RuntimePlatform;

class DeviceUtilsTest : public Tests::CoreScriptTest {
 protected:
  // A Lua local ends with its chunk, so D is declared anew in front of each one.
  Engine::Value Device(const std::string& chunk) { return Run("local D = Host.Drask.Utils.DeviceUtils\n" + chunk); }
  std::string DeviceText(const std::string& chunk) { return std::string(Device(chunk).AsString()); }
};

TEST_F(DeviceUtilsTest, LanguageCodesOfTheStringTables) {
  // Numbers outside the table, such as -1 and 1000, fall back to "en" instead of failing.
  const std::pair<int, const char*> codes[] = {{18, "en"},  {41, "cht"}, {43, "en"}, {-1, "en"},  {0, "afr"},
                                               {6, "zh"},   {40, "zh"},  {22, "jp"}, {23, "kor"}, {29, "rom"},
                                               {31, "sec"}, {39, "vie"}, {42, "en"}, {1000, "en"}};
  for (const auto& [language, code] : codes)
    EXPECT_EQ(DeviceText("return D.GetLanguageCode(" + std::to_string(language) + ")"), code) << language;

  // The short code of the device language is coarser than the table above: that one knows "jp",
  // but a Japanese device gets "en" here. In these rows only the Chinese variants have codes of
  // their own.
  const struct {
    Engine::SystemLanguage language;
    const char* name;
    const char* simplification;
  } devices[] = {
      {Engine::SystemLanguage::ChineseTraditional, "ChineseTraditional", "cht"},
      {Engine::SystemLanguage::ChineseSimplified, "ChineseSimplified", "zh"},
      {Engine::SystemLanguage::Chinese, "Chinese", "zh"},
      {Engine::SystemLanguage::Japanese, "Japanese", "en"},
      {Engine::SystemLanguage::Hungarian, "Hungarian", "en"},
  };
  for (const auto& d : devices) {
    app_.device().language = d.language;
    EXPECT_EQ(DeviceText("return D.GetLocalLanguage()"), d.name);
    EXPECT_EQ(DeviceText("return D.GetLocalSimplificationCode()"), d.simplification) << d.name;
  }
}

TEST_F(DeviceUtilsTest, PlatformTestsAndWordsOnEveryPlatform) {
  const struct {
    RuntimePlatform platform;
    const char* answers;  // IsEditor IsEditorMode IsAndroid IsWin IsIos | platform word | OS
  } rows[] = {
      {RuntimePlatform::WindowsEditor, "ttftf|WINDOWSEDITOR|WindowsEditor"},
      {RuntimePlatform::WindowsPlayer, "ffftf|WINDOWS|WindowsPlayer"},
      {RuntimePlatform::OSXEditor, "ttfft||OSXEditor"},
      {RuntimePlatform::OSXPlayer, "fffft||OSXPlayer"},
      {RuntimePlatform::IPhonePlayer, "fffff|IPHONE|IOS"},
      {RuntimePlatform::Android, "fftff|ANDROID|Android"},
  };
  // The platform changes between rows without a relaunch, so the functions have to read it at each
  // call. A platform without a word leaves nothing between the two bars.
  for (const auto& row : rows) {
    app_.device().platform = row.platform;
    EXPECT_EQ(DeviceText(R"(
      local out = ''
      for _, f in ipairs({D.IsEditor, D.IsEditorMode, D.IsAndroid, D.IsWin, D.IsIos}) do out = out .. (f() and 't' or 'f') end
      return out .. '|' .. D.GetPlatformStr() .. '|' .. D.GetDeviceOS()
    )"),
              row.answers);
  }
}

TEST_F(DeviceUtilsTest, IdentityModelAndHardware) {
  app_.device().uniqueIdentifier = "device-0042";
  app_.device().model = "Phone12,1";
  EXPECT_EQ(DeviceText("return D.GetUdid() .. ' ' .. D.GetDeviceId()"), "device-0042 device-0042");
  // The model is already set at this point, so the empty answer is due to the platform; it appears
  // once the device is an iPhone.
  EXPECT_EQ(DeviceText("return D.GetDevice()"), "");
  app_.device().platform = RuntimePlatform::IPhonePlayer;
  EXPECT_EQ(DeviceText("return D.GetDevice()"), "Phone12,1");

  std::string nproc;
  ASSERT_EQ(Tests::RunCommand("nproc --all", &nproc), 0);
  EXPECT_EQ(Device("return D.GetProcessorCount()").AsInt(), std::stoll(nproc));
  std::string meminfo;
  // MemTotal is given in kilobytes, so dividing by 1024 gives megabytes. The int cuts off the
  // fraction, and the tolerance of 1 below absorbs a different rounding.
  ASSERT_EQ(Tests::RunCommand("awk '/^MemTotal:/ { print int($2 / 1024) }' /proc/meminfo", &meminfo), 0);
  EXPECT_NEAR(std::stod(DeviceText("return D.GetDeviceMemory()")), std::stod(meminfo), 1);
  // The frequency depends on the machine and may be 0, so only a negative value is an error.
  EXPECT_GE(Device("return D.GetSystemInfoProcessorFrequency()").AsInt(), 0);
}

TEST_F(DeviceUtilsTest, TheDrawingLayerSaysWhatItCanDo) {
  // Nothing draws into a window here: the pictures are made in memory.
  EXPECT_EQ(DeviceText("return D.GetGraphicsDeviceName()"), "Software");
  // Each format adds one letter in list order: 1, 3 and 4 are supported, while 48, 52, 10 and the
  // invalid -1 are refused without an error.
  EXPECT_EQ(DeviceText(R"(
    local G = Host.Drask.Utils.GraphicUtils
    local out = ''
    for _, format in ipairs({1, 3, 4, 48, 52, 10, -1}) do out = out .. (G.IsSupportTextrueFormat(format) and 't' or 'f') end
    return out .. '|' .. tostring(G.IsSupportTextrueFormatASTC()) .. '|' .. tostring(G.IsSupportGPUInstancing())
  )"),
            "tttffff|false|false");
}

TEST_F(DeviceUtilsTest, TheCountryComesFromTheLocale) {
  const char* saved = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer that getenv returned. Afterwards
  // the pointer only tells whether the variable was set at all.
  const std::string previous = saved ? saved : "";
  // The country is the part between the underscore and the dot. The plain "C" locale has no such
  // part and gives an empty text.
  setenv("LC_ALL", "pt_BR.UTF-8", 1);
  EXPECT_EQ(DeviceText("return D.GetCountry()"), "BR");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(DeviceText("return D.GetCountry()"), "");
  // The environment belongs to the whole process, so it is put back for later tests. A variable
  // that was unset is removed again, which is not the same as setting it to an empty text.
  if (saved)
    setenv("LC_ALL", previous.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST_F(DeviceUtilsTest, TheAdvertisingIdArrivesLaterOrNever) {
  // No advertising id is set yet, so the callback must stay silent, and a nil callback must be
  // accepted.
  Device("answers = {} D.GetDeviceAdId(function(id) answers[#answers + 1] = id end) D.GetDeviceAdId(nil)");
  Frames(3);
  EXPECT_EQ(Run("return #answers").AsInt(), 0);

  app_.device().advertisingId = "ad-9f3c";
  Device("D.GetDeviceAdId(function(id) answers[#answers + 1] = id end)");
  // Even with the id at hand the callback does not run inside the request; it comes with the next
  // frame.
  EXPECT_EQ(Run("return #answers").AsInt(), 0);
  Frames(1);
  // A single id in the list also shows that the earlier request, made while there was none, is not
  // answered late.
  EXPECT_EQ(Run("return table.concat(answers, ',')").AsString(), "ad-9f3c");
}

// The addresses that the system's own tool lists on interfaces that are up
// and Ethernet or wireless, per family.
std::set<std::string> ListedAddresses(const std::string& family) {
  std::string links;
  std::string addresses;
  // A command that fails gives an empty set, which the caller treats like a machine without
  // addresses.
  if (Tests::RunCommand("ip -o link show up", &links) != 0) return {};
  if (Tests::RunCommand("ip -o -" + family + " addr show", &addresses) != 0) return {};
  // "4: eth0: <BROADCAST,...> ... link/ether 02:..." and "4: eth0    inet 192.0.2.2/24 ...".
  std::set<std::string> ethernet;
  std::istringstream linkLines(links);
  for (std::string line; std::getline(linkLines, line);) {
    std::istringstream words(line);
    std::string index;
    std::string name;
    words >> index >> name;
    // The name ends at a colon or an at sign, so "eth0@if5:" becomes "eth0" and matches the name
    // in the address list.
    name = name.substr(0, name.find_first_of(":@"));
    // The loopback device is listed as link/loopback and so stays out.
    if (line.find("link/ether") != std::string::npos) ethernet.insert(name);
  }
  std::set<std::string> out;
  std::istringstream addressLines(addresses);
  for (std::string line; std::getline(addressLines, line);) {
    std::istringstream words(line);
    std::string index;
    std::string name;
    std::string kind;
    std::string address;
    words >> index >> name >> kind >> address;
    if (ethernet.count(name)) out.insert(address.substr(0, address.find('/')));
  }
  return out;
}

TEST_F(DeviceUtilsTest, TheLocalAddressIsOneTheSystemListsForItsNetworkInterfaces) {
  // Each pair ties the family digit of the ip command to the number that GetLocalIP takes: 0 for
  // IPv4 and 1 for IPv6.
  for (const auto& [family, number] : {std::pair<std::string, int>{"4", 0}, {"6", 1}}) {
    const std::set<std::string> listed = ListedAddresses(family);
    const Engine::Value answer = Device("return D.GetLocalIP(" + std::to_string(number) + ")");
    if (answer.IsNil()) {
      EXPECT_EQ(number, 1) << "only IPv6 may be unsupported";
      continue;
    }
    const std::string address(answer.AsString());
    // Without a listed address the answer must be an empty text, which differs from the nil for an
    // unsupported family.
    if (listed.empty()) {
      EXPECT_EQ(address, "") << family;
    } else {
      EXPECT_TRUE(listed.count(address)) << family << ": " << address;
    }
  }
  // A number that stands for neither family gives an empty text, not nil.
  EXPECT_EQ(DeviceText("return D.GetLocalIP(2)"), "");
}

class AndroidAssetPluginTest : public Tests::CoreScriptTest {
 protected:
  // An application archive laid out as the packer writes it.
  std::string MakeArchive() {
    project_.Write("apk/assets/version.txt", "1.0.7");
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // end. These bytes must later come back through Lua unchanged.
    project_.Write("apk/assets/Bundles/Android/0a1b@1", std::string("\x00\x01\xfe\xff", 4));
    // This entry lies outside the assets folder, so the plugin must not report it as an asset.
    project_.Write("apk/classes.dex", "dex");
    std::string archive = project_ / "game.apk";
    // The command changes into the folder first, so that the entry names start with assets/ and
    // not with apk/.
    EXPECT_EQ(Tests::RunCommand("cd " + Tests::Quote(project_ / "apk") + " && zip -qr " + Tests::Quote(archive) + " ."),
              0);
    return archive;
  }
  void BecomeAndroid(const std::string& archive) {
    app_.device().platform = RuntimePlatform::Android;
    app_.device().applicationPackage = archive;
    // This has to come last, because the plugin is chosen from the platform and package set above.
    Drask::InstallCoreServices();
  }
};

TEST_F(AndroidAssetPluginTest, AnAndroidPlayerReadsAssetsInsideItsArchive) {
  BecomeAndroid(MakeArchive());
  // The class must be reachable through Host only; a bare global of that name has to stay nil.
  EXPECT_TRUE(RunBool("return AndroidAssetPlugin == nil and Host.AndroidAssetPlugin.IsAssetExists('version.txt')"));
  EXPECT_FALSE(RunBool("return Host.AndroidAssetPlugin.IsAssetExists('classes.dex')"));
  EXPECT_EQ(RunText("return Host.AndroidAssetPlugin.GetAssetString('version.txt')"), "1.0.7");
  EXPECT_EQ(RunText("return Host.AndroidAssetPlugin.GetAssetBytes('Bundles/Android/0a1b@1')"),
            std::string("\x00\x01\xfe\xff", 4));
  EXPECT_TRUE(RunBool("return Host.AndroidAssetPlugin.GetAssetString('missing.txt') == nil"));
}

TEST_F(AndroidAssetPluginTest, ElsewhereThePluginFailsWithItsOwnMessage) {
  const std::string archive = MakeArchive();
  // The editor, even with an archive at hand.
  app_.device().applicationPackage = archive;
  Drask::InstallCoreServices();
  const std::string inEditor = RunError("Host.AndroidAssetPlugin.IsAssetExists('version.txt')");
  EXPECT_NE(inEditor.find("android_asset_plugin.cpp"), std::string::npos) << inEditor;
  EXPECT_NE(inEditor.find("Android plugin failed"), std::string::npos) << inEditor;
  // An Android player whose archive is missing gets no plugin class.
  BecomeAndroid((project_.Path() / "absent.apk").string());
  EXPECT_NE(RunError("Host.AndroidAssetPlugin.GetAssetString('version.txt')").find("Android plugin failed"),
            std::string::npos);
}

TEST_F(DeviceUtilsTest, TheFrameRateSamplerIgnoresOutliersAndPausedFrames) {
  // Frame times are binary fractions, so half a second is an exact number of frames.
  Run("fps = Host.Drask.Utils.FPS.Inst");
  // The sampler starts in the first frame and samples half a second later.
  Frames(17, 1.0 / 32);
  // 16 frames of 1/32 s make half a second, so the sample is 32. It replaces the starting minimum
  // of 60 and maximum of 0, and the average moves halfway from 50 to 32, which is 41.
  EXPECT_EQ(RunText("return fps.minimum .. ' ' .. fps.maximum .. ' ' .. fps.avg"), "32 32 41.0");
  // Far above the average: only the average moves, halfway.
  Frames(127, 1.0 / 256);
  EXPECT_EQ(RunText("return tostring(fps.avg)"), "41.0");
  // Half a second takes 128 of these frames, so this last one completes the sample of 256. The
  // average becomes (41 + 256) / 2 = 148.5, while minimum and maximum ignore the outlier.
  Frames(1, 1.0 / 256);
  EXPECT_EQ(RunText("return fps.minimum .. ' ' .. fps.maximum .. ' ' .. fps.avg"), "32 32 148.5");
  // With the game paused no sample comes and nothing is counted.
  app_.SetTimeScale(0);
  Frames(100, 1.0 / 8);
  app_.SetTimeScale(1);
  Frames(16, 1.0 / 32);
  // The new sample is 32 and gives (148.5 + 32) / 2 = 90.25. Had the paused frames been counted,
  // the sample and this average would differ.
  EXPECT_EQ(RunText("return fps.minimum .. ' ' .. fps.maximum .. ' ' .. fps.avg"), "32 32 90.25");
  Run("fps:Clear()");
  EXPECT_EQ(RunText("return fps.minimum .. ' ' .. fps.maximum .. ' ' .. fps.avg"), "60 0 50.0");
}

}  // namespace

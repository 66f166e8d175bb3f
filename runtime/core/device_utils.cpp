/*
 * Answers questions about the device for the runtime and for scripts. Language, platform and
 * identifiers come mainly from the Application's `Device` record, while memory, processor and
 * network facts are read from the operating system on each call. Nothing is cached here, and a
 * fact that cannot be found is mostly given as an empty text, a zero or a default code instead of
 * an error.
 */
#include "runtime/core/device_utils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/base/files.h"
#include "engine/graphics/graphics_device.h"
#include "engine/scene/application.h"
#include "runtime/core/file_utils.h"

namespace Drask::Utils {
namespace {

using Engine::RuntimePlatform;

// One row serves both lookups: `name` for `GetLocalLanguage`, `code` for `GetLanguageCode`. The
// position is the key, so inserting or reordering rows would shift the answers of the languages
// behind them.
struct Language {
  const char* name;
  const char* code;
};

// Indexed by the device's language number.
constexpr std::array<Language, 43> kLanguages{{
    {"Afrikaans", "afr"},
    {"Arabic", "ara"},
    {"Basque", "baq"},
    {"Belarusian", "bel"},
    {"Bulgarian", "bul"},
    {"Catalan", "cat"},
    {"Chinese", "zh"},
    {"Czech", "cs"},
    {"Danish", "dan"},
    {"Dutch", "nl"},
    {"English", "en"},
    {"Estonian", "est"},
    {"Faroese", "fao"},
    {"Finnish", "fin"},
    {"French", "fra"},
    {"German", "de"},
    {"Greek", "el"},
    {"Hebrew", "heb"},
    {"Hungarian", "en"},
    {"Icelandic", "ice"},
    {"Indonesian", "id"},
    {"Italian", "it"},
    {"Japanese", "jp"},
    {"Korean", "kor"},
    {"Latvian", "lav"},
    {"Lithuanian", "lit"},
    {"Norwegian", "nor"},
    {"Polish", "pl"},
    {"Portuguese", "pt"},
    {"Romanian", "rom"},
    {"Russian", "ru"},
    {"SerboCroatian", "sec"},
    {"Slovak", "sk"},
    {"Slovenian", "slo"},
    {"Spanish", "spa"},
    {"Swedish", "swe"},
    {"Thai", "th"},
    {"Turkish", "tr"},
    {"Ukrainian", "ukr"},
    {"Vietnamese", "vie"},
    {"ChineseSimplified", "zh"},
    {"ChineseTraditional", "cht"},
    {"Unknown", "en"},
}};

// Fetched anew at each use, so the answers follow the current Application.
const Engine::Device& Current() { return Engine::Application::Current().device(); }
RuntimePlatform Platform() { return Current().platform; }

// The switch has no default, which lets a compiler warn about a platform added to the enum; a
// value outside it falls through to the empty text.
const char* PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::Android:
      return "Android";
  }
  return "";
}

// Ethernet and wireless interfaces both report the Ethernet hardware type.
bool IsEthernetOrWireless(const std::string& name) {
  // The kernel publishes each interface's hardware type as a number in this file. If it cannot be
  // opened or read, the interface does not count.
  std::ifstream in("/sys/class/net/" + name + "/type");
  int type = -1;
  return static_cast<bool>(in >> type) && type == ARPHRD_ETHER;
}

// Creating an IPv6 socket is the test; it sends nothing, and the descriptor must be closed again.
// Success shows that the system supports the family, not that an address is assigned.
bool SupportsIPv6() {
  const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

void DeviceUtils::Describe(Engine::Class<DeviceUtils>& type) {
  type.Method<&GetLocalLanguage>("GetLocalLanguage");
  type.Method<&GetLanguageCode>("GetLanguageCode");
  type.Method<&GetLocalSimplificationCode>("GetLocalSimplificationCode");
  type.Method<&GetCountry>("GetCountry");
  type.Method<&GetUdid>("GetUdid");
  type.Method<&GetDeviceId>("GetDeviceId");
  type.Method<&IsEditor>("IsEditor");
  type.Method<&IsAndroid>("IsAndroid");
  type.Method<&IsWin>("IsWin");
  type.Method<&IsIos>("IsIos");
  type.Method<&IsEditorMode>("IsEditorMode");
  type.Method<&GetPlatformStr>("GetPlatformStr");
  type.Method<&GetDevice>("GetDevice");
  type.Method<&GetDeviceOS>("GetDeviceOS");
  type.Method<&GetDeviceMemory>("GetDeviceMemory");
  type.Method<&GetSystemInfoProcessorFrequency>("GetSystemInfoProcessorFrequency");
  type.Method<&GetProcessorCount>("GetProcessorCount");
  type.Method<&GetGraphicsDeviceName>("GetGraphicsDeviceName");
  type.Method<&GetDeviceAdId>("GetDeviceAdId");
  type.Method<&GetLocalIP>("GetLocalIP");
}

// Number 10 gives "English"; a number outside the table gives "Unknown".
std::string DeviceUtils::GetLocalLanguage() {
  const int n = static_cast<int>(Current().language);
  return n >= 0 && n < static_cast<int>(kLanguages.size()) ? kLanguages[static_cast<size_t>(n)].name : "Unknown";
}

// Takes any number a script passes, so both ends are checked before the cast to an unsigned index:
// -1 and 43 both give "en", 34 gives "spa".
std::string DeviceUtils::GetLanguageCode(int language) {
  if (language < 0 || language >= static_cast<int>(kLanguages.size())) return "en";
  return kLanguages[static_cast<size_t>(language)].code;
}

// Folds every language into three codes, unlike the table: a French device gives "en" here and
// "fra" through `GetLanguageCode`.
std::string DeviceUtils::GetLocalSimplificationCode() {
  switch (Current().language) {
    case Engine::SystemLanguage::Chinese:
    case Engine::SystemLanguage::ChineseSimplified:
      return "zh";
    case Engine::SystemLanguage::ChineseTraditional:
      return "cht";
    default:
      return "en";
  }
}

std::string DeviceUtils::GetCountry() {
  // "en_GB.UTF-8": the region follows the underscore.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset. The first one with text decides, even when it has no
    // region: "C" in `LC_ALL` gives an empty country although `LANG` may name one.
    if (!value || !*value) continue;
    const std::string locale = value;
    const size_t underscore = locale.find('_');
    // At least two characters must follow the underscore. In "en_GB.UTF-8" it is at index 2, so
    // five characters are enough and "GB" is returned.
    if (underscore == std::string::npos || locale.size() < underscore + 3) return {};
    return locale.substr(underscore + 1, 2);
  }
  return {};
}

// The device's own identifier wins. Callers must allow for an empty result, which is what remains
// when there is neither an identifier nor a readable machine file.
std::string DeviceUtils::GetUdid() {
  const Engine::Device& device = Current();
  if (!device.uniqueIdentifier.empty()) return device.uniqueIdentifier;
  // The machine's own identity, as a digest, so the raw value is never shown.
  const std::optional<std::string> machine = Engine::ReadFile("/etc/machine-id");
  return machine ? FileUtils::md5(*machine) : std::string();
}

std::string DeviceUtils::GetDeviceId() { return GetUdid(); }

bool DeviceUtils::IsEditor() { return Current().IsEditor(); }
bool DeviceUtils::IsAndroid() { return Platform() == RuntimePlatform::Android; }
bool DeviceUtils::IsWin() {
  return Platform() == RuntimePlatform::WindowsEditor || Platform() == RuntimePlatform::WindowsPlayer;
}
bool DeviceUtils::IsIos() {
  return Platform() == RuntimePlatform::OSXEditor || Platform() == RuntimePlatform::OSXPlayer;
}
bool DeviceUtils::IsEditorMode() { return Current().IsEditor(); }

// Platforms without a case of their own give an empty text; the editor and the player on Windows
// are told apart.
std::string DeviceUtils::GetPlatformStr() {
  switch (Platform()) {
    case RuntimePlatform::WindowsPlayer:
      return "WINDOWS";
    case RuntimePlatform::WindowsEditor:
      return "WINDOWSEDITOR";
    case RuntimePlatform::IPhonePlayer:
      return "IPHONE";
    case RuntimePlatform::Android:
      return "ANDROID";
    default:
      return {};
  }
}

// The model is given for iPhone players only; elsewhere the text is empty.
std::string DeviceUtils::GetDevice() {
  return Platform() == RuntimePlatform::IPhonePlayer ? Current().model : std::string();
}

// The two phone platforms have fixed names; the others use their platform name, so an editor shows
// up as such, for example "WindowsEditor".
std::string DeviceUtils::GetDeviceOS() {
  if (Platform() == RuntimePlatform::IPhonePlayer) return "IOS";
  if (Platform() == RuntimePlatform::Android) return "Android";
  return PlatformName(Platform());
}

std::string DeviceUtils::GetDeviceMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // `sysconf` returns -1 for a value it cannot tell, which must not enter the product.
  if (pages <= 0 || pageSize <= 0) return "0";
  // Whole mebibytes, rounded down. The cast comes before the multiplication so that it is done in
  // 64 bits even where `long` has 32: 2097152 pages of 4096 bytes give 8192.
  return std::to_string(static_cast<int64_t>(pages) * pageSize / (1024 * 1024));
}

int DeviceUtils::GetSystemInfoProcessorFrequency() {
  // The highest rated frequency, else the current one of the first processor.
  {
    std::ifstream in("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    int64_t khz = 0;
    // The kernel gives kilohertz and the result is in megahertz: 3600000 becomes 3600. A missing
    // file or a zero moves on to the second source.
    if (in >> khz && khz > 0) return static_cast<int>(khz / 1000);
  }
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    // The first matching line is used, so "cpu MHz : 2399.998" gives 2400. Systems whose file has
    // no such line get 0.
    if (line.rfind("cpu MHz", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    return static_cast<int>(std::lround(std::strtod(line.c_str() + colon + 1, nullptr)));
  }
  return 0;
}

// The standard library may return 0 when the count is unknown.
int DeviceUtils::GetProcessorCount() { return static_cast<int>(std::thread::hardware_concurrency()); }

std::string DeviceUtils::GetGraphicsDeviceName() { return Engine::GraphicsDevice::Name(); }

void DeviceUtils::GetDeviceAdId(Engine::Delegate<void(std::string)> cb) {
  if (!cb) return;
  Engine::Application& app = Engine::Application::Current();
  const std::optional<std::string>& id = app.device().advertisingId;
  // Without an advertising id the callback is never called, so a caller must not wait for it.
  if (!id) return;
  // The platform answers later, never inside the call.
  app.mainThread().Post([cb = std::move(cb), answer = *id] { cb(answer); });
}

// None means that IPv6 was asked for and the system lacks it; an empty text means that no address
// was found or the list could not be read. 0 selects IPv4 and 1 selects IPv6.
std::optional<std::string> DeviceUtils::GetLocalIP(int Addfam) {
  if (Addfam == 1 && !SupportsIPv6()) return std::nullopt;
  // Any other number becomes -1, which matches no address, so the search ends with an empty text.
  const int family = Addfam == 0 ? AF_INET : Addfam == 1 ? AF_INET6 : -1;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::string();
  // Interfaces in the order the system lists them, each with its addresses.
  std::vector<std::string> interfaces;
  // The system list has an entry for each address, so one interface can appear several times; its
  // name is kept once, in first-seen order.
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    bool seen = false;
    for (const std::string& name : interfaces) seen = seen || name == a->ifa_name;
    if (!seen) interfaces.emplace_back(a->ifa_name);
  }
  std::string found;
  for (const std::string& name : interfaces) {
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next)
      if (a->ifa_name && name == a->ifa_name && (a->ifa_flags & IFF_UP)) up = true;
    // The hardware type rules out the loopback interface, which is normally up and would otherwise
    // offer 127.0.0.1.
    if (!up || !IsEthernetOrWireless(name)) continue;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      // An entry may have no address at all, so the pointer is tested before its family is read.
      if (!a->ifa_name || name != a->ifa_name || !a->ifa_addr || a->ifa_addr->sa_family != family) continue;
      char text[INET6_ADDRSTRLEN] = {};
      const void* address =
          family == AF_INET ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr);
      // Later matches overwrite earlier ones: the result is the last matching address of the last
      // suitable interface.
      if (inet_ntop(family, address, text, sizeof text)) found = text;
    }
  }
  // The names and addresses belong to this list, so it is freed only after the last loop; `found`
  // holds its own copy.
  freeifaddrs(list);
  return found;
}

}  // namespace Drask::Utils

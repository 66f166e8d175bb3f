#pragma once
// What the runtime and the scripts ask about the device: its language and
// the short codes the string tables use, the platform tests and words,
// identity and hardware figures, the advertising id and the machine's
// network address. Every answer comes from the running Application's
// `Device` or from the operating system, so each branch runs on a desktop.

#include <optional>
#include <string>

#include "engine/reflect/class.h"
#include "engine/reflect/delegate.h"

namespace Drask::Utils {

class DeviceUtils {
 public:
  static void Describe(Engine::Class<DeviceUtils>& type);

  // The device language's name ("English").
  static std::string GetLocalLanguage();
  // The string-table code of a language number; "en" for any unknown one
  // and, by the tables' own rule, for Hungarian.
  static std::string GetLanguageCode(int language);
  // "zh" for Chinese and simplified Chinese, "cht" for traditional, else "en".
  static std::string GetLocalSimplificationCode();
  // The region of the operating system's locale (two letters), or "".
  static std::string GetCountry();
  static std::string GetUdid();
  static std::string GetDeviceId();

  static bool IsEditor();
  static bool IsAndroid();
  static bool IsWin();
  // The macOS editor and player; an iPhone is not counted.
  static bool IsIos();
  static bool IsEditorMode();
  // "WINDOWS", "WINDOWSEDITOR", "IPHONE", "ANDROID", else "".
  static std::string GetPlatformStr();
  static std::string GetDevice();
  static std::string GetDeviceOS();
  static std::string GetDeviceMemory();
  static int GetSystemInfoProcessorFrequency();
  static int GetProcessorCount();
  // The drawing layer's name ("Software" while nothing draws into a window).
  static std::string GetGraphicsDeviceName();

  // Calls `cb(advertisingId)` on the main thread once the platform answers;
  // never when it does not.
  static void GetDeviceAdId(Engine::Delegate<void(std::string)> cb);
  // The address of the last unicast address of family `Addfam` (0 IPv4,
  // 1 IPv6) on the last interface that is up and is Ethernet or wireless;
  // "" when none matches; none for IPv6 on a system without it.
  static std::optional<std::string> GetLocalIP(int Addfam);
};

}  // namespace Drask::Utils

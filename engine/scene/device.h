#pragma once
// The device the application runs on. Platform, editor or player, language,
// screen and safe area are run-time values, never compile-time switches, so
// every branch of the runtime runs on a desktop.

#include <optional>
#include <string>

#include "engine/base/maths.h"

namespace Engine {

enum class RuntimePlatform : int {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
};

enum class SystemLanguage : int {
  Chinese = 6,
  English = 10,
  French = 14,
  Hungarian = 18,
  Indonesian = 20,
  Japanese = 22,
  Korean = 23,
  Portuguese = 28,
  Romanian = 29,
  Thai = 36,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

struct Device {
  RuntimePlatform platform = RuntimePlatform::Android;
  SystemLanguage language = SystemLanguage::English;
  int screenWidth = 1280;
  int screenHeight = 720;
  Rect safeArea{0, 0, 1280, 720};
  std::string dataPath;             // the project or application folder
  std::string persistentDataPath;   // writable, survives updates
  std::string streamingAssetsPath;  // packaged, read-only
  std::string temporaryCachePath;
  std::string applicationPackage;  // the application's zip archive on Android, else empty
  // The editor's active build target: "Android", "iOS", "StandaloneOSX", "StandaloneWindows64", ...
  std::string buildTarget = "Android";
  std::string version = "1.0.0";
  std::string uniqueIdentifier;  // empty: derived from the machine's identity
  std::string model;             // the hardware model, as the phone reports it
  // The advertising id the platform answers with; none when it never answers.
  std::optional<std::string> advertisingId;
  // Desktop programs that receive a file to edit and a link to open, as
  // their one argument.
  std::string textEditor = "xdg-open";
  std::string linkOpener = "xdg-open";

  bool IsEditor() const { return platform == RuntimePlatform::WindowsEditor || platform == RuntimePlatform::OSXEditor; }
};

}  // namespace Engine

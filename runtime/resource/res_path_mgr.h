#pragma once
// Turns a relative resource file path ("version.txt", "Bundles/Android/<file>")
// into a full path, choosing the downloaded copy in the persistent data
// folder over the copy packaged with the application. The downloaded copy
// always wins; there is no comparison of versions or dates. Relative paths
// are used unchanged: no case folding, no separator rewriting.
//
// The static paths are computed once, when `Instance` first runs (the boot
// does that before anything else of the resource layer), and kept in the
// Application's statics. Main thread only.
//
// In the editor a packaged file is also found when its name differs from the
// request in letter case only (the disk may be case-sensitive; a device is),
// and that is reported as an error so that it gets fixed.

#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/class.h"

namespace Drask::Resource {

class ResPathMgr : public Engine::Object {
 public:
  enum class ResourceFullPathType : int { Invalid = 0, InApp = 1, InDocument = 2 };

  static constexpr const char* MacOS = "MacOS";
  static constexpr const char* IOS = "IOS";
  static constexpr const char* Android = "Android";
  static constexpr const char* Windows = "Windows";

  static void Describe(Engine::Class<ResPathMgr, Engine::Object>& type);

  static ResPathMgr* Instance();

  static const std::string& ProductPath();
  static const std::string& ProductPathWithProtocol();
  static const std::string& BundlePathRelative();
  static const std::string& ApplicationPath();
  static const std::string& DocumentPathProtocol();

  static std::string DocumentPath();
  static std::string BundlePlatformName() { return GetPlatformName(); }
  static std::string BuildPlatformName() { return GetPlatformName(); }
  static std::string BundleDirName() { return "Bundles"; }
  static std::string BundleBuildOutPath();
  static std::string GetAppDataPath();

  static std::string GetPlatformName();
  static std::string GetFileProtocol();

  // `fullPath` is none when the result is `Invalid`.
  static ResourceFullPathType GetResourceFullPath(const std::string& path, bool isProtocol,
                                                  std::optional<std::string>& fullPath);
  // The full path without protocol, or "" when neither copy exists.
  static std::string GetResourceFullPath(const std::string& filename);
  static bool TryGetDocumentResourcePath(const std::string& path, bool isProtocol, std::string& fullPath);
  static bool TryGetInAppStreamingPath(const std::string& path, bool isProtocol, std::string& fullPath);
  static bool FileExistsWithCase(const std::string& path);
  // The whole file; a missing file is logged and then an IOError.
  static std::string ReadAllBytes(const std::string& path);
  static bool IsExistStreamingAssets(const std::string& path);
  // The packaged file's bytes, or none (logged) when it is missing.
  static std::optional<std::string> LoadSyncStreamingAssets(const std::string& path);

 private:
  static void InitResourcePath();
};

}  // namespace Drask::Resource

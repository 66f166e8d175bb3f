#pragma once
// Time stamps and version and path texts for the runtime and the scripts.

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/reflect/class.h"

namespace Drask::Utils {

class Common {
 public:
  static void Describe(Engine::Class<Common>& type);

  // Whole seconds since 1970-01-01 00:00 UTC, rounded to the nearest (a half
  // to the even neighbour).
  static int64_t GetTimestamp();
  static int64_t TimestampAt(std::chrono::system_clock::time_point when);
  // The text before the first ".", or the whole text.
  static std::string GetBaseVersion(const std::string& version);
  // The reference from `baseDirPath` to `subFullPath`, with "\" separators.
  static std::string GetRelativePath(const std::string& baseDirPath, const std::string& subFullPath);
};

}  // namespace Drask::Utils

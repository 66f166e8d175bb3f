/*
 * Small stateless helpers: rounding a clock time to whole seconds, cutting a version at its first
 * dot, and forwarding path work to `DotNetExtend`.
 */
#include "runtime/core/common.h"

#include "runtime/core/dot_net_extend.h"

namespace Drask::Utils {

void Common::Describe(Engine::Class<Common>& type) {
  type.Method<&GetTimestamp>("GetTimestamp");
  type.Method<&GetBaseVersion>("GetBaseVersion");
  type.Method<&GetRelativePath>("GetRelativePath");
}

int64_t Common::GetTimestamp() { return TimestampAt(std::chrono::system_clock::now()); }

int64_t Common::TimestampAt(std::chrono::system_clock::time_point when) {
  constexpr int64_t kSecond = 1'000'000'000;
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  // Floor division, so times before 1970 round the same way.
  int64_t seconds = ns / kSecond;
  // The remainder takes the sign of `ns`: -0.3 s gives 0 and -0.3, corrected to -1 and 0.7, which
  // rounds up to 0.
  int64_t rest = ns % kSecond;
  if (rest < 0) {
    rest += kSecond;
    seconds -= 1;
  }
  const int64_t half = kSecond / 2;
  // 2.5 s stays 2 and 3.5 s becomes 4.
  if (rest > half || (rest == half && seconds % 2 != 0)) seconds += 1;
  return seconds;
}

std::string Common::GetBaseVersion(const std::string& version) { return version.substr(0, version.find('.')); }

std::string Common::GetRelativePath(const std::string& baseDirPath, const std::string& subFullPath) {
  // The helper takes the target first and the base second, the reverse of this method.
  return DotNetExtend::GetRelativePath(subFullPath, baseDirPath);
}

}  // namespace Drask::Utils

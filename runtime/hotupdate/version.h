#pragma once
// The three-part version of content and applications ("1.2.3"), the names of
// the version files in the persistent data folder, and the packaged and
// remote versions that the version check last saw.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/reflect/class.h"

namespace Drask::HotUpdate {

enum class UpdateType : int32_t { NoUpdate = 0, ForceUpdate = 1, HotUpdate = 2 };

class Version {
 public:
  static constexpr const char* VersionFileName = "version.txt";
  static constexpr const char* VersionListFileName = "version_list";
  static constexpr const char* TransferredVersionFileName = "transfered_version.txt";
  static constexpr const char* PreHotUpdateDir = "PreHotUpdate";

  // Throws FormatError for fewer than three pieces or a piece that is not a number.
  explicit Version(const std::string& text);

  static Version GetLocalVersion();
  static Version GetInAppVersion();
  // A content update: same `Main`, and a newer `Sub`, or the same `Sub` and a newer `Fix`.
  static bool NeedUpdate(const Version& local, const std::optional<Version>& remote);

  std::string String;  // the text without surrounding white space
  int32_t Main = 0;
  int32_t Sub = 0;
  int32_t Fix = 0;
};

// The packaged version and the one named by the last gate reply; kept in the
// Application's statics.
struct VersionUtil {
  static std::optional<Version>& InAppVersion();
  static std::optional<Version>& RemoteVersion();
};

}  // namespace Drask::HotUpdate

// Feeds arbitrary bytes to the reading of a remote file list, as the patch
// host's body. Every input must end as a list whose every entry is safe to
// write (a relative name that stays below the data folder, named once, with
// an MD5 text and a byte count) or as an error of the engine's family, which
// the update takes as a failed fetch and retries. Nothing may crash or leak.
//
// Input: byte 0 bit 0 says the rest is gzip bytes, as the list travels;
// otherwise the rest is the list's text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "runtime/core/file_utils.h"
#include "runtime/hotupdate/file_version_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Drask::HotUpdate::FileVersionList;
  if (size < 1) return 0;
  static const bool quiet = [] {
    Engine::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  const bool gzip = data[0] & 1;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (gzip) bytes = Drask::Utils::FileUtils::Unzip(bytes);
    std::set<std::string> names;
    for (const auto& entry : FileVersionList::Parse("http://host/v", bytes)) {
      if (!FileVersionList::SafeName(entry.Name) || entry.MD5.size() != 32 || entry.Size < 0 ||
          !names.insert(entry.Name).second || entry.Url != "http://host/v/" + entry.Name + "." + entry.MD5)
        std::abort();
    }
  } catch (const Engine::Error&) {
    // The retry path.
  }
  return 0;
}

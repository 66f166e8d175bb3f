// Feeds arbitrary bytes to the version check as the version gate's reply.
// Every input must end as a reply that follows the gate's form (a version
// that parses, a patch-host base) or as a format error, which the check
// takes as a failed request and retries. Nothing else may escape, and nothing
// may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/error.h"
#include "runtime/hotupdate/game_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Drask::HotUpdate::GameVersion;
  const std::string body(reinterpret_cast<const char*>(data), size);
  try {
    const GameVersion::Reply reply = GameVersion::ReadReply(body);
    // What was accepted must be usable as it is.
    const Drask::HotUpdate::Version version(reply.resVersion);
    (void)version;
  } catch (const Engine::FormatError&) {
    // The retry path.
  }
  return 0;
}

#include "runtime/hotupdate/version.h"

#include <charconv>

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/base/text.h"
#include "runtime/resource/resource_manager.h"

namespace Drask::HotUpdate {

namespace {

int32_t Piece(const std::string& text, const std::string& piece) {
  const std::string digits = Engine::Trim(piece);
  if (digits.empty()) return 0;
  int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [at, ec] = std::from_chars(digits.data(), end, value);
  if (ec != std::errc() || at != end) throw Engine::FormatError("not a version: " + text);
  return value;
}

struct Versions {
  std::optional<Version> inApp, remote;
};

Versions& State() { return Engine::Statics::Get<Versions>(); }

}  // namespace

Version::Version(const std::string& text) : String(Engine::Trim(text)) {
  const std::vector<std::string> pieces = Engine::Split(text, '.');
  if (pieces.size() < 3) throw Engine::FormatError("not a version: " + text);
  Main = Piece(text, pieces[0]);
  Sub = Piece(text, pieces[1]);
  Fix = Piece(text, pieces[2]);
}

Version Version::GetLocalVersion() { return Version(Resource::ResourceManager::GetLocalVersion()); }

Version Version::GetInAppVersion() { return Version(Resource::ResourceManager::GetPackageVersion()); }

bool Version::NeedUpdate(const Version& local, const std::optional<Version>& remote) {
  if (!remote || remote->Main != local.Main) return false;
  if (remote->Sub == local.Sub) return remote->Fix > local.Fix;
  return remote->Sub > local.Sub;
}

std::optional<Version>& VersionUtil::InAppVersion() { return State().inApp; }
std::optional<Version>& VersionUtil::RemoteVersion() { return State().remote; }

}  // namespace Drask::HotUpdate

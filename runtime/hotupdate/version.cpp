/*
 * Parses three-part versions, decides whether one is a content update over another, and keeps the
 * packaged and the remote version in one shared state object.
 */
#include "runtime/hotupdate/version.h"

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/base/text.h"
#include "runtime/resource/resource_manager.h"
#include "runtime/resource/version_text.h"

namespace Drask::HotUpdate {

namespace {

struct Versions {
  std::optional<Version> inApp, remote;
};

Versions& State() { return Engine::Statics::Get<Versions>(); }

}  // namespace

Version::Version(const std::string& text) : String(Engine::Trim(text)) {
  const auto numbers = Resource::ParseVersionText(text);
  // Text that does not parse leaves no half-filled object behind, as the constructor throws.
  if (!numbers) throw Engine::FormatError("not a version: " + text);
  Main = (*numbers)[0];
  Sub = (*numbers)[1];
  Fix = (*numbers)[2];
}

Version Version::GetLocalVersion() { return Version(Resource::ResourceManager::GetLocalVersion()); }

Version Version::GetInAppVersion() { return Version(Resource::ResourceManager::GetPackageVersion()); }

// `Fix` counts only when `Sub` is equal. From 1.2.9, 1.3.0 is an update and 1.2.8 is not; 2.0.0 is
// refused for its different `Main`, and so is an absent remote.
bool Version::NeedUpdate(const Version& local, const std::optional<Version>& remote) {
  if (!remote || remote->Main != local.Main) return false;
  if (remote->Sub == local.Sub) return remote->Fix > local.Fix;
  return remote->Sub > local.Sub;
}

// Returned by reference, so callers set the stored version through the same call that reads it.
std::optional<Version>& VersionUtil::InAppVersion() { return State().inApp; }
std::optional<Version>& VersionUtil::RemoteVersion() { return State().remote; }

}  // namespace Drask::HotUpdate

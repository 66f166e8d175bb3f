#pragma once
// The start-up version check. It wipes downloaded content that belongs to
// another installation, asks the version gate which resource version is
// current, and chooses: no update (`Main::GotoGame`), an application update
// (the store alert, where start-up stops), or a content update (the changed
// files are fetched and `Main::FinishHotUpdate` restarts into them).
//
// No failure ends the road: a failed check is repeated every 0.5 s, silently
// three times, and the fourth failure in a row shows the retry alert, whose
// button checks again. Static state lives in the Application's statics.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/reflect/class.h"
#include "engine/scene/routine.h"
#include "runtime/hotupdate/version.h"

namespace Drask::HotUpdate {

class GameVersion {
 public:
  static void Describe(Engine::Class<GameVersion>& type);

  static constexpr int GateTimeout = 4;      // seconds
  static constexpr float RetryDelay = 0.5f;  // seconds of game time
  static constexpr int SilentRetries = 3;    // failures in a row before the alert
  static constexpr int MaxDownloads = 5;

  static void CheckUpdate();
  // The old-content test: wipes the downloads when "transfered_version.txt"
  // names another packaged version, and writes the version files at a first
  // start. Also run when `Main` is created, before anything is loaded.
  static void CheckDelOldRes();
  static std::string VersionHost();
  static std::string VersionHostUrl(const std::string& remoteVersion);
  static std::string VersionListUrl(const std::string& remoteVersion);
  static void SetLocalVersion(const std::string& content);
  static void CleanHotUpdateStatus();
  static void CleanHotUpdateRes();

  // The gate's reply read as the data model says; throws FormatError for a
  // reply that does not follow it.
  struct Reply {
    bool hotfixTester = false;
    std::string resVersion;
    std::string hotfixUrl;
    std::optional<std::string> updateUrl;
  };
  static Reply ReadReply(const std::string& body);

  static bool& IsWhiteDevice();
  static std::string& forceupdate_url();
  static std::string& cdn_url();
  static UpdateType _updateType();
  static int32_t _retryCount();
  static int32_t _request_count();

 private:
  static void OnReply(const std::optional<std::string>& error, const std::string& body);
  static void Fail(const std::string& error);
  static void Succeed(const std::string& remoteVersion);
  static void StartRetry();
  static Engine::Routine RetryStep();
  static Engine::Routine ContentUpdate(std::string remoteVersion);
};

}  // namespace Drask::HotUpdate

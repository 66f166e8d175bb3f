#pragma once
// The download plan of one content update. It reads the file list packaged
// with the application, fetches the remote version's list from the patch
// host (every second until one arrives), and compares the remote entries with
// the persistent copies and the packaged list, 40 a frame. What differs is
// fetched by a `Downloader`.
//
// "version_list" is gzip text of lines "NAME=MD5=SIZE". A name is a relative
// path below the persistent data folder; a list that names a path that is
// empty, absolute or climbs out of that folder, names a file twice, or gives a
// size that is not a byte count or an MD5 that is not 32 lower-case hex
// digits cannot be read. Lines of another shape are logged and skipped.
//
// Main thread only; the plan is dropped after its update.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/routine.h"

namespace Drask::HotUpdate {

class Downloader;

struct FileVersion {
  std::string Name;  // relative to the persistent data folder, "/" separators
  std::string Url;   // the patch host's address of this content
  std::string MD5;
  int64_t Size = 0;
};

class FileVersionList : public std::enable_shared_from_this<FileVersionList> {
 public:
  static constexpr int CheckPerFrame = 40;
  static constexpr double RemoteListTimeout = 10;  // seconds
  static constexpr double RemoteListRetryDelay = 1;

  FileVersionList(std::string remoteVersion, std::string downloadDir, bool compareHotUpdatedFiles);

  // Packaged list, remote list, comparison; ends with `NeedDownloadFiles` filled.
  static Engine::Routine Prepare(std::shared_ptr<FileVersionList> self);
  // Downloads `NeedDownloadFiles`; `onFinish` (may be empty) runs when every file has arrived.
  static Engine::Routine Download(std::shared_ptr<FileVersionList> self, std::function<void(Downloader&)> onProgress,
                                  std::function<void()> onFinish, int maxDownloadTasks);

  // "Bundles/<platform folder>/version_list".
  static std::string VersionListPath();
  // The entries of a list text in their order, each `Url` = hostUrl + "/" +
  // name + "." + MD5. Throws FormatError for a list that cannot be read.
  static std::vector<FileVersion> Parse(const std::string& hostUrl, std::string_view content);
  // A relative name that stays below its folder.
  static bool SafeName(std::string_view name);

  std::vector<FileVersion> NeedDownloadFiles;
  std::vector<FileVersion> _inApp;
  std::vector<FileVersion> _remote;

 private:
  static Engine::Routine FetchRemote(std::shared_ptr<FileVersionList> self);
  static Engine::Routine Compare(std::shared_ptr<FileVersionList> self);
  void ReadInApp();
  std::string HostUrl() const;

  std::string _remoteVersion;
  std::string _downloadDir;
  bool _compareHotUpdatedFiles = false;
};

}  // namespace Drask::HotUpdate

#pragma once
// Fetches the entries of a download plan into the persistent data folder,
// at most `MaxDownload` at a time and at most one new request a frame, and
// fetches the failed ones again in further passes, one second apart, until
// every file has arrived with its MD5.
//
// A `DownloadTask` streams its body into a temporary file beside the target
// (the target's name + ".download") and renames it over the target only once
// its MD5 matched, so a failed, stalled or interrupted download never leaves
// a damaged file where the resource paths would prefer it to the packaged
// copy. A failed task removes its temporary file.
//
// Main thread only: the pass and each task are tracked routines; the
// transfers run inside the HTTP client and are polled once a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/web_request.h"
#include "engine/scene/routine.h"
#include "runtime/hotupdate/file_version_list.h"

namespace Drask::HotUpdate {

class DownloadTask {
 public:
  static constexpr int64_t DownloadTimeout = 10;  // whole seconds without growth before giving up
  static constexpr const char* TemporarySuffix = ".download";

  DownloadTask(FileVersion remoteFile, std::string writeTo);

  // One file's download; `progress` receives each increase of `DownloadedSize`.
  static Engine::Routine Start(std::shared_ptr<DownloadTask> self, std::function<void(int64_t)> progress);
  // True when the file exists and its MD5 text is `md5`; otherwise logs why.
  static bool CheckFile(const std::string& writeTo, const std::string& md5);

  FileVersion RemoteFile;
  std::string WriteTo;
  int64_t DownloadedSize = 0;
  bool Success = false;
  std::string Error;  // of a failed request; empty for a stall or an MD5 mismatch
  bool IsDone = false;
  Engine::Ref<Engine::WebRequest> Request;

 private:
  // Checks the temporary file and, when it matches, moves it over the target.
  bool Commit(const std::string& temporary);
};

class Downloader {
 public:
  using Progress = std::function<void(Downloader&)>;

  Downloader(int maxDownload, std::vector<FileVersion> files, Progress progress, std::string writePrefix);

  // Runs passes until every file has arrived.
  static Engine::Routine Start(std::shared_ptr<Downloader> self, bool isDaemon);

  int MaxDownload = 5;
  std::vector<FileVersion> Files;
  std::string WritePrefix;
  int32_t TotalCount = 0;
  int32_t FinishedCount = 0;
  int64_t TotalSize = 0;
  int64_t FinishedSize = 0;
  int32_t _downloading = 0;

 private:
  static Engine::Routine FileDownload(std::shared_ptr<Downloader> self, FileVersion file);
  void Report();

  Progress _progress;
  std::vector<FileVersion> failed_;
};

}  // namespace Drask::HotUpdate

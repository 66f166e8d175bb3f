/*
 * Moves planned files from the patch host to disk and keeps the totals that a progress display
 * reads. A pass takes entries off the shared list and starts a routine for each; that routine
 * drives a task, which polls its request, reports growth through a callback and ends in a checked
 * rename. Results come back through the counters of the shared Downloader. A pass ends when the
 * list is empty and nothing is running, and the collected failures then become the list of the
 * next pass.
 */
#include "runtime/hotupdate/downloader.h"

#include <cmath>
#include <filesystem>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "runtime/core/co_util.h"
#include "runtime/core/file_utils.h"
#include "runtime/resource/res_path_mgr.h"

namespace Drask::HotUpdate {

namespace fs = std::filesystem;

namespace {

// Whole seconds of real time. The Application's clock, so that a test steps it.
int64_t Now() { return static_cast<int64_t>(std::floor(Engine::Application::Current().clock().realtimeSinceStartup)); }

// A missing file is no error for this overload, so callers need not know whether any body was
// written.
void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

DownloadTask::DownloadTask(FileVersion remoteFile, std::string writeTo)
    : RemoteFile(std::move(remoteFile)), WriteTo(std::move(writeTo)) {}

bool DownloadTask::CheckFile(const std::string& writeTo, const std::string& md5) {
  std::error_code ec;
  if (!fs::is_regular_file(writeTo, ec)) {
    Engine::Log::Error(Engine::Format("Write file failed: {0}, file not found", {writeTo}));
    return false;
  }
  try {
    if (Utils::FileUtils::md5file(writeTo) == md5) return true;
  } catch (const std::exception& e) {
    Engine::Log::Error(Engine::Format("Write file failed: {0}, {1}", {writeTo, std::string(e.what())}));
    return false;
  }
  Engine::Log::Error(Engine::Format("Write file failed: {0}, md5 not match", {writeTo}));
  return false;
}

bool DownloadTask::Commit(const std::string& temporary) {
  if (!CheckFile(temporary, RemoteFile.MD5)) return false;
  std::error_code ec;
  // Both names lie in the same folder, so the rename replaces an earlier target without copying
  // the content.
  fs::rename(temporary, WriteTo, ec);
  if (ec) {
    Engine::Log::Error(Engine::Format("Write file failed: {0}, {1}", {WriteTo, ec.message()}));
    return false;
  }
  return true;
}

Engine::Routine DownloadTask::Start(std::shared_ptr<DownloadTask> self, std::function<void(int64_t)> progress) {
  // The reference stays valid across the yields because the coroutine frame holds self.
  const FileVersion& file = self->RemoteFile;
  const std::string temporary = self->WriteTo + TemporarySuffix;
  Engine::Log::Warning("开始动态下载: [" + file.Url + "]");
  self->Request = Engine::New<Engine::WebRequest>(file.Url, "GET");
  self->Request->SetDownloadFile(temporary);
  self->Request->SendWebRequest();
  int64_t lastGrowth = Now();
  uint64_t lastBytes = 0;
  // Only a rise above the highest count so far is reported. Counts of 300, 250 and 400 give
  // increases of 300, nothing and 100, so the sum of the increases stays equal to DownloadedSize.
  auto grow = [&](int64_t counted) {
    if (counted <= self->DownloadedSize) return;
    const int64_t increase = counted - self->DownloadedSize;
    self->DownloadedSize = counted;
    if (progress) progress(increase);
  };
  while (!self->Request->isDone()) {
    // Bytes that arrive count as growth also when the server sent no length.
    const float fraction = self->Request->downloadProgress();
    const uint64_t bytes = self->Request->downloadedBytes();
    if (bytes > lastBytes) {
      lastBytes = bytes;
      lastGrowth = Now();
    }
    // For a Size of 1000, a fraction of 0.25 counts as 250. While the fraction is 0 the raw bytes
    // count instead, capped at Size: 1500 received bytes count as 1000.
    const int64_t counted = fraction > 0 ? static_cast<int64_t>(static_cast<double>(file.Size) * fraction)
                                         : std::min<int64_t>(static_cast<int64_t>(bytes), file.Size);
    if (counted > self->DownloadedSize) lastGrowth = Now();
    grow(counted);
    // Both times are floored, so the limit falls between 10 and 11 real seconds: growth at 100.9
    // is stored as 100, and the task gives up once the clock reaches 111.
    if (Now() - lastGrowth > DownloadTimeout) {
      Engine::Log::Warning("UpdateRes failed: " + file.Url + " err: timeout");
      self->Request->Dispose();
      self->Request = nullptr;
      RemoveQuietly(temporary);
      self->IsDone = true;
      co_return;
    }
    co_yield nullptr;
  }
  self->IsDone = true;
  // Reports the rest in one step, even when the request failed. FileDownload takes the whole
  // DownloadedSize back on failure, so the total still balances.
  if (progress && file.Size > self->DownloadedSize) progress(file.Size - self->DownloadedSize);
  self->DownloadedSize = file.Size;
  if (self->Request->result() != Engine::WebRequest::Result::Success) {
    self->Error = self->Request->error();
    if (self->Error.empty()) self->Error = Engine::Format("http error: {0}", {self->Request->responseCode()});
    Engine::Log::Warning("UpdateRes failed: " + file.Url + " err: " + self->Error);
  } else {
    self->Success = self->Commit(temporary);
    Engine::Log::Warning("动态下载: [" + file.Url + "] 完成，" + (self->Success ? "True" : "False"));
  }
  if (!self->Success) RemoveQuietly(temporary);
  self->Request->Dispose();
  self->Request = nullptr;
}

Downloader::Downloader(int maxDownload, std::vector<FileVersion> files, Progress progress, std::string writePrefix)
    : MaxDownload(maxDownload),
      Files(std::move(files)),
      WritePrefix(std::move(writePrefix)),
      _progress(std::move(progress)) {
  TotalCount = static_cast<int32_t>(Files.size());
  // Summed once for all passes, whereas Start sets TotalCount anew for each pass.
  for (const FileVersion& f : Files) TotalSize += f.Size;
}

void Downloader::Report() {
  if (_progress) _progress(*this);
}

Engine::Routine Downloader::Start(std::shared_ptr<Downloader> self, bool /*isDaemon*/) {
  for (;;) {
    self->_downloading = 0;
    self->TotalCount = static_cast<int32_t>(self->Files.size());
    self->FinishedCount = 0;
    self->failed_.clear();
    while (!self->Files.empty() || self->_downloading > 0) {
      if (!self->Files.empty() && self->_downloading < self->MaxDownload) {
        FileVersion file = std::move(self->Files.front());
        self->Files.erase(self->Files.begin());
        // Raised before the routine starts and lowered when its transfer ends; the loop condition
        // relies on it to keep the pass open after the list has run empty.
        ++self->_downloading;
        CoUtil::StartCoroutine(FileDownload(self, std::move(file)).Start(), nullptr, {});
      }
      co_yield nullptr;
    }
    if (self->FinishedCount == self->TotalCount) co_return;
    Engine::Log::Warning(
        Engine::Format("UpdateRes not complete! remaining: {0}", {self->TotalCount - self->FinishedCount}));
    if (self->failed_.empty()) co_return;
    // Only the failures go round again. With 5 files of which 2 fail, the next pass starts with
    // TotalCount 2 and FinishedCount 0, while FinishedSize keeps the bytes of the 3 that arrived.
    self->Files = std::move(self->failed_);
    self->failed_.clear();
    co_yield Engine::WaitForSeconds(1);
  }
}

Engine::Routine Downloader::FileDownload(std::shared_ptr<Downloader> self, FileVersion file) {
  const std::string writeTo = Resource::ResPathMgr::DocumentPath() + self->WritePrefix + "/" + file.Name;
  auto task = std::make_shared<DownloadTask>(file, writeTo);
  std::function<void(int64_t)> counted = [self](int64_t increase) {
    self->FinishedSize += increase;
    self->Report();
  };
  // Made before the yield: no temporary of the call outlives the suspension.
  Engine::Ref<Engine::Enumerator> transfer = DownloadTask::Start(task, std::move(counted)).Start();
  co_yield transfer;
  --self->_downloading;
  if (task->Success) {
    ++self->FinishedCount;
    self->Report();
  } else {
    // Takes back what this attempt had reported, or the next one would count it twice. A file of
    // 1000 bytes that stalls at 400 adds 400, removes 400 and later adds 1000.
    self->FinishedSize -= task->DownloadedSize;
    self->Report();
    self->failed_.push_back(file);
    Engine::Log::Warning("UpdateRes failed: " + file.Name + " err: " + task->Error);
  }
}

}  // namespace Drask::HotUpdate

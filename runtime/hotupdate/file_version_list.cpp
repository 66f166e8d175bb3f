/*
 * Turns two list texts into the set of files that a content update has to fetch. Prepare runs
 * three steps in a fixed order: the packaged list is read, the remote list is fetched, and the
 * comparison walks the remote entries against the disk and the packaged list. Both lists go
 * through the same parser, so names are checked before a path is built from them. The steps hand
 * over their results in the members of the shared plan, and Download passes a copy of the outcome
 * to a Downloader.
 */
#include "runtime/hotupdate/file_version_list.h"

#include <charconv>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/net/web_request.h"
#include "runtime/boot/main.h"
#include "runtime/core/file_utils.h"
#include "runtime/hotupdate/downloader.h"
#include "runtime/hotupdate/game_version.h"
#include "runtime/hotupdate/version.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"

namespace Drask::HotUpdate {

namespace fs = std::filesystem;

namespace {

// The loading screen may be absent, in which case the tip is dropped.
void Tip(const char* key) {
  if (Main::UpdateModule()) Main::UpdateModule()->SetLoadingTip(key);
}

// Digests are compared as plain text further down, so an upper-case spelling of the same digest
// would count as a difference; it is refused here.
bool IsMd5Text(std::string_view s) {
  if (s.size() != 32) return false;
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A decimal byte count, white space after it allowed; an empty field is 0.
int64_t SizeOf(std::string_view field, std::string_view name) {
  size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\t' || field[end - 1] == '\r')) --end;
  if (end == 0) return 0;
  int64_t size = 0;
  // from_chars skips no leading white space and takes no plus sign. For "12a" it stops before the
  // "a", so the end check refuses it; a number above the int64_t range sets ec, and "-5" parses
  // but fails the sign check.
  const auto [at, ec] = std::from_chars(field.data(), field.data() + end, size);
  if (ec != std::errc() || at != field.data() + end || size < 0)
    throw Engine::FormatError("version_list: the size of " + std::string(name) + " is not a byte count");
  return size;
}

// The persistent file's MD5 text, or "" when it cannot be read.
std::string DigestOf(const std::string& path) {
  try {
    return Utils::FileUtils::md5file(path);
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("FileVersionList: ") + e.what());
    // An empty text never equals a digest of 32 digits, so Compare has an unreadable file fetched
    // again.
    return {};
  }
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

FileVersionList::FileVersionList(std::string remoteVersion, std::string downloadDir, bool compareHotUpdatedFiles)
    : _remoteVersion(std::move(remoteVersion)),
      _downloadDir(std::move(downloadDir)),
      _compareHotUpdatedFiles(compareHotUpdatedFiles) {}

std::string FileVersionList::VersionListPath() {
  return "Bundles/" + Resource::ResPathMgr::GetPlatformName() + "/" + Version::VersionListFileName;
}

std::string FileVersionList::HostUrl() const { return GameVersion::VersionHostUrl(_remoteVersion); }

// Both slash kinds separate segments, so a name is judged alike whichever of them a platform uses.
bool FileVersionList::SafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  size_t start = 0;
  // The bound includes name.size() so that a trailing separator is seen: for "a/" the second round
  // starts at 2, finds an empty segment and refuses the name. For "a/b" the start moves from 0 to
  // 2 to 4 and the name passes.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::vector<FileVersion> FileVersionList::Parse(const std::string& hostUrl, std::string_view content) {
  std::vector<FileVersion> entries;
  std::unordered_set<std::string> names;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    // The last line counts even without a newline at its end.
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = content.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const std::vector<std::string> fields = Engine::Split(line, '=');
    // A name that contains "=" yields more than three fields, so its line is skipped here instead
    // of failing the list.
    if (fields.size() != 3) {
      Engine::Log::Info("Invalid file info: " + fields[0]);
      continue;
    }
    FileVersion entry;
    entry.Name = fields[0];
    entry.MD5 = fields[1];
    // From here on a bad entry throws and gives up the whole list, so callers get either all
    // well-formed entries or none.
    if (!SafeName(entry.Name)) throw Engine::FormatError("version_list: the name '" + entry.Name + "' is unsafe");
    if (!IsMd5Text(entry.MD5))
      throw Engine::FormatError("version_list: the MD5 of " + entry.Name + " is not 32 lower-case hex digits");
    entry.Size = SizeOf(fields[2], entry.Name);
    if (!names.insert(entry.Name).second) throw Engine::FormatError("version_list: " + entry.Name + " is listed twice");
    // The digest is part of the address, so changed content under the same name is requested from
    // a different one.
    entry.Url = hostUrl + "/" + entry.Name + "." + entry.MD5;
    Engine::Log::Info(
        Engine::Format("file Name: {0},Url:{1},MD5:{2},Size:{3}", {entry.Name, entry.Url, entry.MD5, entry.Size}));
    entries.push_back(std::move(entry));
  }
  return entries;
}

void FileVersionList::ReadInApp() {
  try {
    // Compare reads only Name and MD5 of these entries; their Url is filled in because the parser
    // is shared.
    _inApp = Parse(HostUrl(), Resource::ResourceManager::LoadAndUnzipInAppFile(VersionListPath()));
  } catch (const Engine::ArgumentError&) {
    // Handlers are tried in order, so this quiet case has to stay ahead of the general one, which
    // logs a warning.
    _inApp.clear();  // no packaged list: every remote file without a matching copy is fetched
  } catch (const std::exception& e) {
    // Every file is then fetched, as without a list.
    Engine::Log::Warning("FileVersionList: the packaged list " + VersionListPath() + " cannot be read: " + e.what());
    _inApp.clear();
  }
}

Engine::Routine FileVersionList::Prepare(std::shared_ptr<FileVersionList> self) {
  // Runs to its end without yielding, so the packaged entries are complete before the first
  // request goes out.
  self->ReadInApp();
  // Nested routines are made before the yield: no temporary of the call
  // outlives a suspension (the compiler's handling of those is not to be trusted).
  Engine::Ref<Engine::Enumerator> fetch = FetchRemote(self).Start();
  co_yield fetch;
  Engine::Ref<Engine::Enumerator> compare = Compare(self).Start();
  co_yield compare;
}

Engine::Routine FileVersionList::FetchRemote(std::shared_ptr<FileVersionList> self) {
  Tip("download_versionlist");
  const std::string url = GameVersion::VersionListUrl(self->_remoteVersion);
  for (;;) {
    auto request = Engine::New<Engine::WebRequest>(url, "GET");
    request->timeout = static_cast<int>(RemoteListTimeout);
    Engine::Ref<Engine::Enumerator> sent = request->SendWebRequest();
    co_yield sent;
    // Carries the failure text out of the handler below, since a coroutine cannot yield inside a
    // catch block.
    std::string error;
    if (request->result() != Engine::WebRequest::Result::Success) {
      error = request->error();
    } else {
      try {
        // Assigned only after the whole text has parsed, so a broken list leaves no partial
        // entries behind.
        self->_remote = Parse(self->HostUrl(), Utils::FileUtils::Unzip(request->text()));
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    request->Dispose();
    if (error.empty()) co_return;
    Engine::Log::Info(Engine::Format("Get remote version list failed: {0} {1}", {url, error}));
    co_yield Engine::WaitForSeconds(static_cast<float>(RemoteListRetryDelay));
  }
}

Engine::Routine FileVersionList::Compare(std::shared_ptr<FileVersionList> self) {
  std::unordered_map<std::string, const FileVersion*> inApp;
  // The map points into _inApp and is used across yields, so that vector must not change while the
  // comparison runs.
  for (const FileVersion& f : self->_inApp) inApp[f.Name] = &f;
  const std::string root = Resource::ResPathMgr::DocumentPath();
  const int total = static_cast<int>(self->_remote.size());
  self->NeedDownloadFiles.clear();
  for (int index = 0; index < total; ++index) {
    if (Main::UpdateModule()) Main::UpdateModule()->SetFileCheckPercent(index, total);
    // Index 0 yields too: 100 entries pause before 0, 40 and 80, and an empty remote list does not
    // pause at all.
    if (index % CheckPerFrame == 0) co_yield nullptr;
    const FileVersion& entry = self->_remote[static_cast<size_t>(index)];
    const std::string relative = self->_downloadDir.empty() ? entry.Name : self->_downloadDir + "/" + entry.Name;
    bool fetch = false;
    // A persistent copy decides alone. If it is stale the file is fetched even when the packaged
    // one matches, because the resource paths prefer the persistent copy.
    if (IsFile(root + relative)) {
      // The file itself is hashed, so a damaged copy is noticed as well as an old one.
      fetch = DigestOf(root + relative) != entry.MD5;
    } else if (self->_compareHotUpdatedFiles && !self->_downloadDir.empty() && IsFile(root + entry.Name)) {
      fetch = DigestOf(root + entry.Name) != entry.MD5;
    } else {
      auto packaged = inApp.find(entry.Name);
      // Packaged files are not hashed; the digest in their list stands for them.
      fetch = packaged == inApp.end() || packaged->second->MD5 != entry.MD5;
    }
    if (fetch) self->NeedDownloadFiles.push_back(entry);
  }
}

Engine::Routine FileVersionList::Download(std::shared_ptr<FileVersionList> self,
                                          std::function<void(Downloader&)> onProgress, std::function<void()> onFinish,
                                          int maxDownloadTasks) {
  Tip("download_files");
  // The Downloader takes entries off its own copy, so NeedDownloadFiles still holds the full plan
  // afterwards.
  auto downloader = std::make_shared<Downloader>(maxDownloadTasks, self->NeedDownloadFiles, std::move(onProgress),
                                                 self->_downloadDir);
  Engine::Ref<Engine::Enumerator> passes = Downloader::Start(downloader, false).Start();
  co_yield passes;
  if (onFinish) onFinish();
}

}  // namespace Drask::HotUpdate

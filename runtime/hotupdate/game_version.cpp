/*
 * Decides at start-up whether the game can begin, must fetch content or needs a new application,
 * and carries that decision out. CheckUpdate first brings the persistent files in line with the
 * packaged version, then posts a request whose reply arrives in OnReply. Errors lead to Fail,
 * which schedules another CheckUpdate; a usable reply leads to Succeed, which branches on the
 * update type. ContentUpdate then runs the file plan and saves the new version as its last step
 * before handing over to Main. One shared state object carries the host address, the decision and
 * the counters between these calls.
 */
#include "runtime/hotupdate/game_version.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <set>

#include "engine/base/error.h"
#include "engine/base/files.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "runtime/boot/gate_config.h"
#include "runtime/boot/localization.h"
#include "runtime/boot/main.h"
#include "runtime/core/co_util.h"
#include "runtime/core/device_utils.h"
#include "runtime/core/engine_utils.h"
#include "runtime/core/event_analytics_sender.h"
#include "runtime/core/file_utils.h"
#include "runtime/hotupdate/downloader.h"
#include "runtime/hotupdate/file_version_list.h"
#include "runtime/hotupdate/http_network_manager.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"

namespace Drask::HotUpdate {

namespace fs = std::filesystem;

namespace {

// The retry count covers the current run of failures and returns to zero on success or when the
// alert is due; the request count keeps growing, as analytics reports the total.
struct CheckState {
  bool IsWhiteDevice = false;
  std::string forceupdate_url;
  std::string cdn_url;
  UpdateType _updateType = UpdateType::NoUpdate;
  int32_t _retryCount = 0;
  int32_t _request_count = 0;
  double postedAt = 0;  // real time at which the last request was posted
};

// Every accessor and step works on this one instance, so a value set by a reply is visible to
// later calls.
CheckState& State() { return Engine::Statics::Get<CheckState>(); }

double RealTime() { return Engine::Application::Current().clock().realtimeSinceStartup; }

// A 32-bit float as analytics carries it: its shortest text, as a JSON number.
nlohmann::ordered_json Seconds(double value) { return std::stod(Engine::ShortestText(static_cast<float>(value))); }

void Event(const std::string& name, const nlohmann::ordered_json& properties) {
  Utils::EventAnalyticsSender::Send(name, properties.empty() ? "{}" : properties.dump(), Main::thinkingappid());
}

bool InEditor() { return Utils::DeviceUtils::IsEditorMode(); }

// Null while there is no update screen; callers test it each time, and the check runs on without
// one.
HotUpdateModule* Screen() { return Main::UpdateModule().Get(); }

void Tip(const char* key) {
  if (Screen()) Screen()->SetLoadingTip(key);
}

std::string Doc(const std::string& relative) { return Resource::ResPathMgr::DocumentPath() + relative; }

// The packaged version text, untrimmed.
std::string PackagedVersionText() {
  auto bytes = Resource::ResourceManager::LoadInAppFileBytes(Version::VersionFileName);
  // Thrown inside CheckUpdate's try block, so a missing file takes the same retry path as a failed
  // request.
  if (!bytes) throw Engine::IOError(std::string("the packaged ") + Version::VersionFileName + " is missing");
  return *bytes;
}

// "version.txt" first, so that a stop before "transfered_version.txt" is
// written leaves the transfer step to run again at the next start; each file
// is replaced atomically.
void WriteVersionFiles(const std::string& packaged) {
  Utils::FileUtils::WriteTextFile(Doc(Version::VersionFileName), packaged, false);
  Utils::FileUtils::WriteTextFile(Doc(Version::TransferredVersionFileName), Engine::Trim(packaged), false);
}

// The result refers into the given object, which must outlive it.
const nlohmann::json& Member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) throw Engine::FormatError(std::string("the reply has no ") + name);
  return *it;
}

// Temporary download files that a stopped run left beside their targets.
void RemoveTemporaries(const std::vector<FileVersion>& files) {
  // A set, so that many files in one folder cause a single scan of it.
  std::set<fs::path> folders;
  for (const FileVersion& f : files) folders.insert(fs::path(Doc(f.Name)).parent_path());
  for (const fs::path& folder : folders) {
    std::error_code ec;
    // A folder that cannot be opened gives an empty range here, so it is passed over. Subfolders
    // are not entered; they are scanned only if a listed file lies directly in them.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (Engine::EndsWith(name, DownloadTask::TemporarySuffix)) fs::remove(entry.path(), ec);
    }
  }
}

// Plain functions over the shared state, in the getter and setter form that the property
// registrations below take.
bool WhiteGet() { return State().IsWhiteDevice; }
void WhiteSet(bool v) { State().IsWhiteDevice = v; }
std::string StoreUrlGet() { return State().forceupdate_url; }
void StoreUrlSet(std::string v) { State().forceupdate_url = std::move(v); }
std::string CdnUrlGet() { return State().cdn_url; }
void CdnUrlSet(std::string v) { State().cdn_url = std::move(v); }

}  // namespace

void GameVersion::Describe(Engine::Class<GameVersion>& type) {
  type.Name("Drask.HotUpdate", "GameVersion");
  type.Method<&GameVersion::CheckUpdate>("CheckUpdate");
  type.Method<&GameVersion::VersionHost>("VersionHost");
  type.Method<&GameVersion::VersionHostUrl>("VersionHostUrl");
  type.Method<&GameVersion::VersionListUrl>("VersionListUrl");
  type.Method<&GameVersion::CleanHotUpdateStatus>("CleanHotUpdateStatus");
  type.Method<&GameVersion::CleanHotUpdateRes>("CleanHotUpdateRes");
  type.Method<&GameVersion::SetLocalVersion>("SetLocalVersion");
  type.Property<&WhiteGet, &WhiteSet>("IsWhiteDevice");
  type.Property<&StoreUrlGet, &StoreUrlSet>("forceupdate_url");
  type.Property<&CdnUrlGet, &CdnUrlSet>("cdn_url");
}

// These three return references, so callers can write the state through them; the three accessors
// after them return copies.
bool& GameVersion::IsWhiteDevice() { return State().IsWhiteDevice; }
std::string& GameVersion::forceupdate_url() { return State().forceupdate_url; }
std::string& GameVersion::cdn_url() { return State().cdn_url; }
UpdateType GameVersion::_updateType() { return State()._updateType; }
int32_t GameVersion::_retryCount() { return State()._retryCount; }
int32_t GameVersion::_request_count() { return State()._request_count; }

// Built from cdn_url at each call, so it is meaningful only once a reply has set that. With
// cdn_url "C", stage "S" and version "V", the list address becomes C/quillmere/S/V/ followed by
// the list path.
std::string GameVersion::VersionHost() { return State().cdn_url + "/quillmere/" + GateConfig::GetStage(); }

std::string GameVersion::VersionHostUrl(const std::string& remoteVersion) {
  return VersionHost() + "/" + remoteVersion;
}

std::string GameVersion::VersionListUrl(const std::string& remoteVersion) {
  return VersionHostUrl(remoteVersion) + "/" + FileVersionList::VersionListPath();
}

void GameVersion::SetLocalVersion(const std::string& content) {
  // Leaves the transferred version alone: that file records which packaged version the persistent
  // data belongs to, and a content update does not change this.
  Utils::FileUtils::WriteTextFile(Doc(Version::VersionFileName), content, false);
}

// Sets the local version back to the packaged one, so the next comparison with the remote version
// starts from there.
void GameVersion::CleanHotUpdateStatus() { WriteVersionFiles(PackagedVersionText()); }

void GameVersion::CleanHotUpdateRes() {
  // The folders go before the version files are written. If a deletion throws, the transferred
  // version still holds the old text and the next check cleans again.
  Utils::FileUtils::DeleteDir(Doc(Resource::ResPathMgr::BundleDirName()));
  Utils::FileUtils::DeleteDir(Doc(Version::PreHotUpdateDir));
  CleanHotUpdateStatus();
}

// Detects that the application was replaced since its persistent data was set up, by comparing the
// packaged version with the recorded one.
void GameVersion::CheckDelOldRes() {
  const std::string packaged = PackagedVersionText();
  if (auto installed = Engine::ReadFile(Doc(Version::TransferredVersionFileName))) {
    Engine::Log::Info(
        Engine::Format("CheckDelOldRes inAppVersion: {0}, installedVersion: {1}", {packaged, *installed}));
    // Trimmed on both sides because the packaged text may end in a newline that the recorded copy
    // was written without.
    if (Engine::Trim(packaged) != Engine::Trim(*installed)) CleanHotUpdateRes();
  } else {
    // With no record there is nothing to compare, so only the version files are written and no
    // folder is deleted.
    WriteVersionFiles(packaged);
  }
}

// Also the entry point of each retry, which is why it resets the previous decision but leaves both
// counters as they are.
void GameVersion::CheckUpdate() {
  CheckState& s = State();
  std::string body, appVersion;
  try {
    // Must come before the local version is read in OnReply, since it may replace that file with
    // the packaged one.
    CheckDelOldRes();
    const Version inApp = Version::GetInAppVersion();
    appVersion = inApp.String;
    VersionUtil::InAppVersion() = inApp;
    // Cleared so that a remote version from an earlier check cannot pass for the result of this
    // one.
    VersionUtil::RemoteVersion().reset();
    s.IsWhiteDevice = false;
    s._updateType = UpdateType::NoUpdate;
    nlohmann::ordered_json request;
    request["appStore"] = "GooglePlay";
    request["uniqId"] = Utils::EngineUtils::GetPlayerData("openid", "");
    request["appVersion"] = appVersion;
    // Kept inside the try block because dump throws on text that is not valid UTF-8.
    body = request.dump();
  } catch (const std::exception& e) {
    // The files of this device could not be read or written (a full disk):
    // the check is repeated like a failed request.
    Engine::Log::Error(std::string("CheckUpdate: ") + e.what());
    Fail(e.what());
    return;
  }
  if (Screen()) {
    Screen()->SetLoadingTipUp("");
    Screen()->SetFXVisible(true);
  }
  Tip("check_version");
  Engine::Log::Warning(
      Engine::Format("上传id：{0}  version:{1}:", {Utils::EngineUtils::GetPlayerData("openid", ""), appVersion}));
  // Set right before the post; OnReply subtracts it to get the request's duration.
  s.postedAt = RealTime();
  Utils::NetworkManager::Inst()->PostJson(
      GateConfig::GetValue("vergate").value_or(""), body,
      [](const std::optional<std::string>& error, const std::string& reply) { OnReply(error, reply); }, GateTimeout);
}

// Checks the whole reply before anything is stored, so the caller gets a complete result or an
// exception.
GameVersion::Reply GameVersion::ReadReply(const std::string& body) {
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // fails the next test.
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  if (!reply.is_object()) throw Engine::FormatError("the reply is not a JSON object");
  const nlohmann::json& code = Member(reply, "code");
  // A code of 0.0 or "0" is refused here; only a JSON integer passes.
  if (!code.is_number_integer()) throw Engine::FormatError("the reply's code is not an integer");
  if (code.get<int64_t>() != 0) throw Engine::FormatError("the reply's code is not 0");
  const nlohmann::json& data = Member(reply, "data");
  if (!data.is_object()) throw Engine::FormatError("the reply's data is not an object");
  const nlohmann::json& tester = Member(data, "hotfixTester");
  const nlohmann::json& version = Member(data, "resVersion");
  const nlohmann::json& url = Member(data, "hotfixUrl");
  if (!tester.is_boolean() || !version.is_string() || !url.is_string())
    throw Engine::FormatError("a member of the reply's data has another type");
  Reply r;
  r.hotfixTester = tester.get<bool>();
  r.resVersion = version.get<std::string>();
  r.hotfixUrl = url.get<std::string>();
  // Parsed only for the check, so that OnReply can build the same Version later without expecting
  // a failure.
  Version parsed(r.resVersion);  // throws for a version that does not parse
  (void)parsed;
  // The one optional member. When it is absent the result stays empty, while a JSON null counts as
  // present and is refused as not being a string.
  if (auto update = data.find("updateUrl"); update != data.end()) {
    if (!update->is_string()) throw Engine::FormatError("the reply's updateUrl is not a string");
    r.updateUrl = update->get<std::string>();
  }
  return r;
}

void GameVersion::OnReply(const std::optional<std::string>& error, const std::string& body) {
  CheckState& s = State();
  // Counts failed replies too, but not attempts that ended before the post.
  ++s._request_count;
  nlohmann::ordered_json step;
  step["check_version_request_count"] = s._request_count;
  step["check_version_run_time"] = Seconds(RealTime());
  // A request posted at 10.0 and answered at 12.5 is reported as 2.5.
  step["check_version_request_use_time"] = Seconds(RealTime() - s.postedAt);
  Event("zv_check_version_step", step);
  const std::string errorText = error.value_or("");
  Engine::Log::Warning(Engine::Format("CheckUpdate err:{0} rsp: {1}", {errorText, body}));
  // An error that is present but empty counts as none, and the body then decides.
  if (!errorText.empty()) {
    Fail(errorText);
    return;
  }
  Reply reply;
  try {
    reply = ReadReply(body);
  } catch (const std::exception&) {
    Fail("CheckUpdate rsp error");
    return;
  }
  // Shared state changes only from here on, after the reply has been read in full.
  s.IsWhiteDevice = reply.hotfixTester;
  Engine::Log::Warning(Engine::Format("获得远端资源版本号：{0}", {reply.resVersion}));
  const Version remote(reply.resVersion);
  VersionUtil::RemoteVersion() = remote;
  // Has to be stored before Succeed, because the content update builds its addresses from it.
  s.cdn_url = reply.hotfixUrl;
  // An update address outranks the version comparison: it forces an application update even if the
  // local content is current.
  if (reply.updateUrl) {
    s._updateType = UpdateType::ForceUpdate;
    s.forceupdate_url = *reply.updateUrl;
  } else {
    try {
      s._updateType =
          Version::NeedUpdate(Version::GetLocalVersion(), remote) ? UpdateType::HotUpdate : UpdateType::NoUpdate;
    } catch (const std::exception& e) {
      Fail(e.what());  // a local version file that cannot be read
      return;
    }
  }
  Succeed(remote.String);
}

// Handles each failed attempt, whether it came from local files, the request or the reply.
void GameVersion::Fail(const std::string& error) {
  CheckState& s = State();
  Tip("retry_check_version");
  // With a limit of 3, for example, the first three failures retry silently and the fourth raises
  // the alert.
  if (s._retryCount >= SilentRetries) {
    Event("zv_check_version_openretryUI", nlohmann::ordered_json::object());
    // Reset before the alert, so the next attempt gets a full series of silent retries again.
    s._retryCount = 0;
    // A string table without the text (or with a broken one) must not end
    // the road: the alert then shows the error alone.
    std::string message = error;
    if (auto text = Fenwrit::Locale::Localization::Get("hot_update1")) {
      try {
        message = Engine::Format(*text, {error});
      } catch (const std::exception& e) {
        Engine::Log::Error(std::string("CheckUpdate: the text hot_update1 cannot be formatted: ") + e.what());
      }
    } else {
      Engine::Log::Error("CheckUpdate: the string table has no text hot_update1");
    }
    Engine::Log::Warning(message);
    if (Screen()) {
      // The next attempt waits for the user's click; without a screen there is nobody to ask, so
      // the retry starts by itself.
      Screen()->AlertRetry(message, [] {
        Event("zv_check_version_userclickretry", nlohmann::ordered_json::object());
        StartRetry();
      });
    } else {
      StartRetry();
    }
    return;
  }
  ++s._retryCount;
  StartRetry();
}

// Runs as a tracked routine, so repeated failures do not nest CheckUpdate calls on the stack.
void GameVersion::StartRetry() { CoUtil::StartCoroutine(RetryStep().Start(), nullptr, {}); }

Engine::Routine GameVersion::RetryStep() {
  co_yield Engine::WaitForSeconds(RetryDelay);
  CheckUpdate();
}

void GameVersion::Succeed(const std::string& remoteVersion) {
  CheckState& s = State();
  s._retryCount = 0;
  Engine::Log::Warning("----ts Main CheckVersion Over:" + Engine::ShortestText(static_cast<float>(RealTime())));
  nlohmann::ordered_json complete;
  // Sent as text holding the enum's number, whereas the request count next to it goes out as a
  // number.
  complete["update_type"] = std::to_string(static_cast<int>(s._updateType));
  complete["total_request_count"] = s._request_count;
  Event("zv_check_version_complete", complete);
  if (Screen()) Screen()->SetFXVisible(false);
  // No update enters the game at once, a content update goes on in its own routine, and a forced
  // update stops at the alert with no further step started here.
  switch (s._updateType) {
    case UpdateType::HotUpdate:
      if (!InEditor()) Event("zv_hotupdate", nlohmann::ordered_json::object());
      Engine::Log::Warning("正常热更");
      Tip("begin_downloading");
      CoUtil::StartCoroutine(ContentUpdate(remoteVersion).Start(), nullptr, {});
      break;
    case UpdateType::ForceUpdate:
      if (!InEditor()) Event("zv_force_update", nlohmann::ordered_json::object());
      Engine::Log::Warning("强制更包");
      Tip("update_app");
      if (Screen()) Screen()->AlertUpdateApp();
      break;
    case UpdateType::NoUpdate:
      Engine::Log::Warning("不需要更新");
      Tip("no_hotfix");
      Main::Inst()->GotoGame();
      break;
  }
}

// The version is taken by value because the routine outlives the caller's string across its
// yields.
Engine::Routine GameVersion::ContentUpdate(std::string remoteVersion) {
  Main* main = Main::Inst();
  // Zero means not yet set, so a start time recorded earlier is kept.
  if (main->update_start_ts == 0)
    main->update_start_ts = static_cast<float>(Engine::Application::Current().clock().unscaledTime);
  Tip("start_hotupdate");
  // The empty folder name places files directly under the persistent data folder, where the first
  // test of the comparison already looks; the extra comparison is therefore off.
  auto list = std::make_shared<FileVersionList>(remoteVersion, "", false);
  // Nested routines are made before each yield: no temporary of the call outlives a suspension.
  Engine::Ref<Engine::Enumerator> prepare = FileVersionList::Prepare(list).Start();
  co_yield prepare;
  // Nothing to fetch is a normal result, for instance when the packaged files already match the
  // remote list; the new version is still saved.
  if (!list->NeedDownloadFiles.empty()) {
    std::function<void(Downloader&)> progress = [](Downloader& d) {
      // Main is looked up at each report instead of being captured, and a missing instance is
      // skipped.
      if (Main* m = Main::Inst()) m->update_size = static_cast<float>(d.TotalSize);
      // Without bytes to count (files of size 0) the share is that of files.
      const float percent =
          d.TotalSize > 0
              ? static_cast<float>(d.FinishedSize) / static_cast<float>(d.TotalSize)
              : (d.TotalCount > 0 ? static_cast<float>(d.FinishedCount) / static_cast<float>(d.TotalCount) : 1.0f);
      if (Screen()) Screen()->SetLoadingPercent(percent, d.FinishedSize, d.TotalSize);
    };
    // No finish callback is needed, since the code after the yield continues once the passes have
    // ended.
    Engine::Ref<Engine::Enumerator> download =
        FileVersionList::Download(list, std::move(progress), nullptr, MaxDownloads).Start();
    co_yield download;
  }
  Tip("save_version");
  // Runs after the downloads have ended, so no transfer still writes to these files, and it covers
  // all remote entries, not just the fetched ones.
  RemoveTemporaries(list->_remote);
  // The new version is written only once every file has arrived; a write
  // that fails (a full disk) is tried again, since the content is in place.
  for (;;) {
    try {
      // If the run stops before this write, the old version stays on record; the next check plans
      // again and skips files whose digests already match.
      SetLocalVersion(remoteVersion);
      break;
    } catch (const std::exception& e) {
      Engine::Log::Error(std::string("CheckUpdate: the new version cannot be saved: ") + e.what());
    }
    // Stands outside the handler because a coroutine cannot yield inside a catch block.
    co_yield Engine::WaitForSeconds(1);
  }
  Main::Inst()->FinishHotUpdate();
}

}  // namespace Drask::HotUpdate

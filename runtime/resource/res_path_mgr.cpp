/*
 * Works out where resource files lie on each platform, then finds, checks and reads them. The base
 * paths are computed once, when Instance first runs, and kept in static state that the path
 * accessors read through Instance. A lookup tries the writable document folder before the files
 * shipped with the application, so a file in the former replaces its packaged namesake. On an
 * Android player the packaged files sit inside an archive, and those checks and reads go through
 * AndroidAssetPlugin instead of the file system.
 */
#include "runtime/resource/res_path_mgr.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/editor_assets.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "runtime/core/android_asset_plugin.h"

namespace Drask::Resource {
namespace {

namespace fs = std::filesystem;

// Filled once by InitResourcePath, so a later change of the device's streaming or data path does
// not show in these strings. The document path is not kept here; DocumentPath reads it from the
// device at each call.
struct PathState {
  Engine::Ref<ResPathMgr> instance;
  std::string productPath, productPathWithProtocol, bundlePathRelative, applicationPath, documentPathProtocol;
  std::string buildTargetCache;
};

PathState& State() { return Engine::Statics::Get<PathState>(); }

const Engine::Device& Dev() { return Engine::Application::Current().device(); }

bool OnAndroid() { return Dev().platform == Engine::RuntimePlatform::Android; }

std::string Slashes(const std::string& s) { return Engine::ReplaceAll(s, "\\", "/"); }

// Falls back to the data path when the device names no package of its own.
std::string ApplicationArchive() {
  const Engine::Device& d = Dev();
  return d.applicationPackage.empty() ? d.dataPath : d.applicationPackage;
}

}  // namespace

void ResPathMgr::Describe(Engine::Class<ResPathMgr, Engine::Object>& type) {
  type.Method<&ResPathMgr::Instance>("Instance");
  type.Property<&ResPathMgr::ProductPath>("ProductPath");
  type.Property<&ResPathMgr::ProductPathWithProtocol>("ProductPathWithProtocol");
  type.Property<&ResPathMgr::BundlePathRelative>("BundlePathRelative");
  type.Property<&ResPathMgr::ApplicationPath>("ApplicationPath");
  type.Property<&ResPathMgr::DocumentPathProtocol>("DocumentPathProtocol");
  type.Property<&ResPathMgr::DocumentPath>("DocumentPath");
  type.Property<&ResPathMgr::BundlePlatformName>("BundlePlatformName");
  type.Property<&ResPathMgr::BuildPlatformName>("BuildPlatformName");
  type.Property<&ResPathMgr::BundleDirName>("BundleDirName");
  type.Property<&ResPathMgr::BundleBuildOutPath>("BundleBuildOutPath");
  type.Method<&ResPathMgr::GetAppDataPath>("GetAppDataPath");
  type.Method<&ResPathMgr::GetPlatformName>("GetPlatformName");
  type.Method<&ResPathMgr::GetFileProtocol>("GetFileProtocol");
  type.Method<Engine::Pick<ResourceFullPathType(const std::string&, bool, std::optional<std::string>&)>(
                  &ResPathMgr::GetResourceFullPath),
              Engine::Pick<std::string(const std::string&)>(&ResPathMgr::GetResourceFullPath)>("GetResourceFullPath");
  type.Method<&ResPathMgr::TryGetDocumentResourcePath>("TryGetDocumentResourcePath");
  type.Method<&ResPathMgr::TryGetInAppStreamingPath>("TryGetInAppStreamingPath");
  type.Method<&ResPathMgr::FileExistsWithCase>("FileExistsWithCase");
  type.Method<&ResPathMgr::ReadAllBytes>("ReadAllBytes");
  type.Method<&ResPathMgr::IsExistStreamingAssets>("IsExistStreamingAssets");
  type.Method<&ResPathMgr::LoadSyncStreamingAssets>("LoadSyncStreamingAssets");
}

ResPathMgr* ResPathMgr::Instance() {
  PathState& s = State();
  if (!s.instance) {
    // Stored before the paths are computed, so InitResourcePath may not use the accessors that
    // call Instance: they would return strings that are still empty. The helpers it does call read
    // the device directly.
    s.instance = Engine::New<ResPathMgr>();
    InitResourcePath();
    if (Engine::Log::Enabled()) {
      const std::string rule(56, '=');
      Engine::Log::Info(rule);
      Engine::Log::Info("ResourceMgr ApplicationPath: " + s.applicationPath);
      Engine::Log::Info("ResourceMgr ProductPath: " + s.productPath);
      Engine::Log::Info("ResourceMgr ProductPathWithProtocol: " + s.productPathWithProtocol);
      Engine::Log::Info("ResourceMgr DocumentPathProtocol: " + s.documentPathProtocol);
      Engine::Log::Info("ResourceMgr DocumentPath: " + DocumentPath());
      Engine::Log::Info(rule);
    }
  }
  return s.instance.Get();
}

// The paths are worked out when the manager is first made; reading one makes it.
const std::string& ResPathMgr::ProductPath() {
  Instance();
  return State().productPath;
}
const std::string& ResPathMgr::ProductPathWithProtocol() {
  Instance();
  return State().productPathWithProtocol;
}
const std::string& ResPathMgr::BundlePathRelative() {
  Instance();
  return State().bundlePathRelative;
}
const std::string& ResPathMgr::ApplicationPath() {
  Instance();
  return State().applicationPath;
}
const std::string& ResPathMgr::DocumentPathProtocol() {
  Instance();
  return State().documentPathProtocol;
}

// Ends in a slash, so a relative path can be appended directly; GetAppDataPath gives the same
// folder without it.
std::string ResPathMgr::DocumentPath() { return Dev().persistentDataPath + "/"; }
std::string ResPathMgr::GetAppDataPath() { return Dev().persistentDataPath; }
// Climbs two levels from the data path: "/work/Client/Assets" leads to "/work/GameOuts/Bundles".
std::string ResPathMgr::BundleBuildOutPath() { return Dev().dataPath + "/../../GameOuts/Bundles"; }

std::string ResPathMgr::GetPlatformName() {
  const Engine::Device& d = Dev();
  // In the editor the build target decides, not the machine it runs on, so a Windows editor
  // targeting Android answers the Android name. Targets not listed fall to Windows. The result
  // becomes part of the bundle folder's path.
  if (d.IsEditor()) {
    PathState& s = State();
    // While playing a known target is reused; an empty one is read again.
    if (s.buildTargetCache.empty()) s.buildTargetCache = d.buildTarget;
    const std::string& t = s.buildTargetCache;
    if (t == "StandaloneOSX") return MacOS;
    if (t == "Android") return Android;
    if (t == "iOS") return IOS;
    return Windows;
  }
  switch (d.platform) {
    case Engine::RuntimePlatform::OSXPlayer:
    case Engine::RuntimePlatform::OSXEditor:
      return MacOS;
    case Engine::RuntimePlatform::IPhonePlayer:
      return IOS;
    case Engine::RuntimePlatform::Android:
      return Android;
    default:
      return Windows;
  }
}

std::string ResPathMgr::GetFileProtocol() {
  const auto p = Dev().platform;
  return p == Engine::RuntimePlatform::WindowsEditor || p == Engine::RuntimePlatform::WindowsPlayer ? "file:///"
                                                                                                    : "file://";
}

void ResPathMgr::InitResourcePath() {
  PathState& s = State();
  const Engine::Device& d = Dev();
  s.bundlePathRelative = "Bundles/" + GetPlatformName() + "/";
  const std::string p = GetFileProtocol();
  s.documentPathProtocol = p + DocumentPath();
  const std::string sa = d.streamingAssetsPath;
  // Each case sets a URL form for loaders that want a protocol and a plain form for file calls.
  // There is no default, so on a platform not listed the application and product paths stay empty.
  switch (d.platform) {
    case Engine::RuntimePlatform::OSXEditor:
    case Engine::RuntimePlatform::OSXPlayer:
    case Engine::RuntimePlatform::WindowsEditor:
    case Engine::RuntimePlatform::WindowsPlayer:
      s.applicationPath = p + d.dataPath;
      s.productPathWithProtocol = p + Slashes(sa) + "/";
      s.productPath = Slashes(sa) + "/";
      break;
    case Engine::RuntimePlatform::IPhonePlayer:
      // Only the URL form is encoded, so a space becomes %20 there; productPath keeps the real
      // name because file calls would not find the encoded one.
      s.applicationPath = Engine::PercentEncode(p + sa, "/:-_.~");
      s.productPathWithProtocol = s.applicationPath + "/";
      s.productPath = sa + "/";
      break;
    case Engine::RuntimePlatform::Android:
      s.applicationPath = "jar:" + p + ApplicationArchive() + "!/assets";
      s.productPathWithProtocol = s.applicationPath + "/";
      s.productPath = ApplicationArchive() + "!/assets/";
      break;
  }
}

ResPathMgr::ResourceFullPathType ResPathMgr::GetResourceFullPath(const std::string& path, bool isProtocol,
                                                                 std::optional<std::string>& fullPath) {
  // The error is only logged. Both lookups refuse an empty path, so the call goes on and ends as
  // Invalid.
  if (path.empty()) Engine::Log::Error("尝试获取一个空的资源路径");
  std::string doc;
  const bool inDoc = TryGetDocumentResourcePath(path, isProtocol, doc);
  std::string app;
  // On Android the in-app path takes its protocol form even when the caller asked for a plain one.
  // The document path above still follows isProtocol.
  const bool inApp = TryGetInAppStreamingPath(path, isProtocol || OnAndroid(), app);
  // The document folder wins when both have the file. Both lookups have run by now, so the in-app
  // one may have logged a letter-case error for a file that is not used.
  if (inDoc) {
    if (Dev().IsEditor()) Engine::Log::Warning("【PersistentDataPath】：" + doc);
    fullPath = doc;
    return ResourceFullPathType::InDocument;
  }
  if (inApp) {
    fullPath = app;
    return ResourceFullPathType::InApp;
  }
  // The document path can be logged because that lookup fills it even when it fails.
  Engine::Log::Warning("本地资源无效：" + doc);
  fullPath.reset();
  return ResourceFullPathType::Invalid;
}

std::string ResPathMgr::GetResourceFullPath(const std::string& filename) {
  std::optional<std::string> full;
  GetResourceFullPath(filename, false, full);
  // This overload cannot tell the two places apart, and an empty string means that neither has the
  // file.
  return full.value_or("");
}

bool ResPathMgr::TryGetDocumentResourcePath(const std::string& path, bool isProtocol, std::string& fullPath) {
  fullPath = (isProtocol ? DocumentPathProtocol() : DocumentPath()) + path;
  std::error_code ec;
  // The test uses the plain path whatever isProtocol says, since a file URL is not a name the file
  // system knows. With the error code a failing query counts as not found and does not throw.
  return !path.empty() && fs::is_regular_file(DocumentPath() + path, ec);
}

bool ResPathMgr::TryGetInAppStreamingPath(const std::string& path, bool isProtocol, std::string& fullPath) {
  fullPath = (isProtocol ? ProductPathWithProtocol() : ProductPath()) + path;
  if (path.empty()) return false;
  const Engine::Device& d = Dev();
  if (!d.IsEditor() && OnAndroid()) return AndroidAssetPlugin::IsAssetExists(path);
  std::error_code ec;
  if (fs::is_regular_file(ProductPath() + path, ec)) {
    // On a file system that ignores case the test above also passes for a misspelt name. The
    // editor then logs an error but still accepts the file.
    if (d.IsEditor() && !FileExistsWithCase(ProductPath() + path))
      Engine::Log::Error("出现大小写敏感文件：" + path + ",会造成设备无法读取，请修改");
    return true;
  }
  if (!d.IsEditor()) return false;
  // The editor finds a file whose name differs only in case, as a desktop
  // file system would, and says so; the full path is the file's real one.
  auto found = Engine::EditorAssets::FindIgnoringCase(ProductPath(), path);
  if (!found) return false;
  Engine::Log::Error("出现大小写敏感文件：" + path + ",会造成设备无法读取，请修改");
  if (!isProtocol) fullPath = found->generic_string();
  return true;
}

// Lists the folder and compares names exactly, because a plain existence test may ignore case.
// With "icon.png" on disk, asking for "Icon.png" collects that one entry, matches none exactly and
// answers false. Only the file name is compared, not the folders above it.
bool ResPathMgr::FileExistsWithCase(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const fs::path p(Slashes(path));
  // A bare file name has no parent, and an empty path cannot be listed, so the current folder
  // stands in.
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  const std::string file = p.filename().string();
  std::vector<fs::path> listed;
  // An error while opening or advancing ends the loop without throwing; the names gathered so far
  // are then judged.
  for (fs::directory_iterator it(folder, ec), stop; !ec && it != stop; it.increment(ec))
    if (Engine::ToLower(it->path().filename().string()) == Engine::ToLower(file)) listed.push_back(it->path());
  if (listed.empty()) {
    Engine::Log::Error("大小写检测文件错误。文件路径：" + path + "，目录：" + folder.string() + ", 文件名：" + file);
    return false;
  }
  std::sort(listed.begin(), listed.end());
  for (const fs::path& l : listed)
    if (l.filename().string() == file) return true;
  return false;
}

std::string ResPathMgr::ReadAllBytes(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    Engine::Log::Error("ReadAllBytes 文件不存在:" + path);
    throw Engine::IOError("Could not find file '" + path + "'");
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // For an empty file this sets the fail bit on the output stream alone, and the result is an
  // empty string, not an error. Binary mode and the string's own length keep line ends and zero
  // bytes as they are.
  out << in.rdbuf();
  if (in.bad()) throw Engine::IOError("ReadAllBytes: cannot read '" + path + "'");
  return out.str();
}

namespace {

// The packaged file on a desktop; the editor also finds it in another letter case.
std::optional<fs::path> StreamingFile(const std::string& path) {
  const Engine::Device& d = Dev();
  const fs::path exact(Slashes((fs::path(d.streamingAssetsPath) / path).string()));
  std::error_code ec;
  // The exact name is tried first; the editor's search runs only when that misses. A player stops
  // here, so a name in the wrong case is missing there.
  if (fs::is_regular_file(exact, ec)) return exact;
  if (!d.IsEditor()) return std::nullopt;
  return Engine::EditorAssets::FindIgnoringCase(d.streamingAssetsPath, Slashes(path));
}

}  // namespace

// Looks only at the packaged files, unlike GetResourceFullPath, which also searches the document
// folder.
bool ResPathMgr::IsExistStreamingAssets(const std::string& path) {
  const Engine::Device& d = Dev();
  if (!d.IsEditor() && OnAndroid()) return AndroidAssetPlugin::IsAssetExists(path);
  return StreamingFile(path).has_value();
}

// A missing file is logged and gives no value, while a read that fails on a desktop throws an
// IOError; callers need to allow for both. An existing empty file on a desktop gives an empty
// string, which differs from no value.
std::optional<std::string> ResPathMgr::LoadSyncStreamingAssets(const std::string& path) {
  if (!IsExistStreamingAssets(path)) {
    Engine::Log::Error("StreamingAssets 文件不存在：" + path);
    return std::nullopt;
  }
  const Engine::Device& d = Dev();
  if (!d.IsEditor() && OnAndroid()) return AndroidAssetPlugin::GetAssetBytes(path);
  const std::optional<fs::path> file = StreamingFile(path);
  // Gone since the test above: the read names the missing file.
  return ReadAllBytes(file ? file->string() : d.streamingAssetsPath + "/" + path);
}

}  // namespace Drask::Resource

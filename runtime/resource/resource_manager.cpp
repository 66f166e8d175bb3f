#include "runtime/resource/resource_manager.h"

#include <filesystem>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/file_utils.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/bundle_mgr.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/version_text.h"

namespace Drask::Resource {
namespace {

using Bundle::BundleAssetCache;
using Bundle::BundleConfig;
using Bundle::BundleMgr;
using Engine::Ref;

const Engine::Device& Dev() { return Engine::Application::Current().device(); }

bool EditorWithoutUpdate() { return Dev().IsEditor() && !EngineSetting::Inst()->OpenGameUpdate(); }

// The text of a version-like file; missing bytes are an argument error, as
// decoding nothing would be.
std::string TextOf(const std::optional<std::string>& bytes, const std::string& file) {
  if (!bytes) throw Engine::ArgumentError("the file " + file + " is missing from both copies");
  return *bytes;
}

std::string PlatformFile(const char* name) { return ResPathMgr::BundlePathRelative() + name; }

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 after its byte-order mark, as UTF-8; a lone surrogate or an odd
// last byte becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  constexpr uint32_t kReplacement = 0xFFFD;
  auto unit = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? kReplacement : u);
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

// Text bytes as UTF-8: a leading byte-order mark decides the encoding (UTF-8
// or UTF-16 of either byte order) and is dropped; without one they are UTF-8.
std::string DecodeText(std::string_view bytes) {
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (starts("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
  if (starts("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
  return std::string(bytes);
}

}  // namespace

void ResourceManager::Describe(Engine::Class<ResourceManager>& type) {
  type.Name("Drask.Resource", "ResourceManager");
  type.Method<&ResourceManager::PreloadManifest>("PreloadManifest");
  type.Method<&ResourceManager::DisposeAll>("DisposeAll");
  type.Method<&ResourceManager::Load>("Load").Defaults(false);
  type.Method<&ResourceManager::LoadAsync>("LoadAsync");
  type.Method<&ResourceManager::UnloadBundle>("UnloadBundle");
  type.Method<&ResourceManager::Release>("Release");
  type.Method<&ResourceManager::LoadAsset>("LoadAsset");
  type.Method<&ResourceManager::LoadAssetAsync>("LoadAssetAsync");
  type.Method<&ResourceManager::Instantiate>("Instantiate");
  type.Method<&ResourceManager::InstantiateObjAsync>("InstantiateObjAsync");
  type.Method<&ResourceManager::InstantiateAsync>("InstantiateAsync");
  type.Method<&ResourceManager::LoadUISound>("LoadUISound");
  type.Method<&ResourceManager::LoadSprite>("LoadSprite");
  type.Method<&ResourceManager::LoadSpriteAsync>("LoadSpriteAsync");
  type.Method<&ResourceManager::LoadBytes>("LoadBytes");
  type.Method<&ResourceManager::LoadText>("LoadText");
  type.Method<&ResourceManager::LoadAllLines>("LoadAllLines");
  type.Method<&ResourceManager::LoadSharedBytes>("LoadSharedBytes").Defaults(std::string());
  type.Method<&ResourceManager::LoadSharedText>("LoadSharedText");
  type.Method<&ResourceManager::LoadSharedAllLines>("LoadSharedAllLines");
  type.Method<&ResourceManager::LoadFileBytes>("LoadFileBytes");
  type.Method<&ResourceManager::LoadDocFileBytes>("LoadDocFileBytes");
  type.Method<&ResourceManager::LoadInAppFileBytes>("LoadInAppFileBytes");
  type.Method<&ResourceManager::CopyFiles>("CopyFiles");
  type.Method<&ResourceManager::WriteDocFile>("WriteDocFile");
  type.Method<&ResourceManager::LoadAndUnzipFile>("LoadAndUnzipFile");
  type.Method<&ResourceManager::LoadAndUnzipInAppFile>("LoadAndUnzipInAppFile");
  type.Method<&ResourceManager::GetLocalVersion>("GetLocalVersion");
  type.Method<&ResourceManager::GetPackageVersion>("GetPackageVersion");
  type.Method<&ResourceManager::GetLocalStage>("GetLocalStage");
  type.Method<&ResourceManager::GetPackageStage>("GetPackageStage");
  type.Method<&ResourceManager::GetLocalCommitRecord>("GetLocalCommitRecord");
  type.Method<&ResourceManager::GetPackageCommitRecord>("GetPackageCommitRecord");
  type.Method<&ResourceManager::GetLocalConfig>("GetLocalConfig");
  type.Method<&ResourceManager::IsBiggerThan>("IsBiggerThan");
}

void ResourceManager::PreloadManifest() { BundleMgr::Init(); }

void ResourceManager::DisposeAll() {
  BundleMgr::Reset();
  if (AssetsMgr::HasInstance()) AssetsMgr::Inst()->Reset();
  BundleConfig::Reset();
  Engine::ResourcePackage::UnloadAll(true);
}

Ref<Engine::ResourcePackage> ResourceManager::Load(const std::string& relPath, bool) {
  return BundleMgr::Load(BundleConfig::GetBundleName(relPath, false, true), false);
}

void ResourceManager::LoadAsync(const std::string& relPath, const BundleCallback& callback) {
  AssetsMgr::Inst()->StartRoutine(LoadBundleAsync(relPath, callback));
}

Engine::Routine ResourceManager::LoadBundleAsync(std::string relPath, BundleCallback callback) {
  const std::string name = BundleConfig::GetBundleName(relPath, false, true);
  if (!name.empty()) co_yield BundleMgr::LoadAsync(name, false);
  Ref<Engine::ResourcePackage> bundle;
  if (!name.empty() && BundleMgr::TryGet(name, bundle)) {
    if (callback) callback(bundle);
  } else {
    Engine::Log::Error("LoadBundleAsync AssetBundle Is Null. \n bundleName:" + name);
    if (callback) callback(nullptr);
  }
}

void ResourceManager::UnloadBundle(const std::string& relPath) {
  BundleMgr::UnloadBundle(BundleConfig::GetBundleName(relPath, false, true));
}

bool ResourceManager::Release(const std::string& relPath) {
  return BundleAssetCache::Release(Engine::ToLower(relPath));
}

Ref<Engine::Asset> ResourceManager::LoadAsset(const std::string& relPath) {
  return AssetsMgr::Inst()->LoadAsset(relPath, "");
}

Ref<AsyncResItem> ResourceManager::LoadAssetAsync(const std::string& relPath, const AssetsMgr::Callback& callback) {
  return AssetsMgr::Inst()->LoadAssetAsync(relPath, callback);
}

Engine::SceneObject* ResourceManager::Instantiate(const std::string& path) {
  return AssetsMgr::Inst()->Instantiate(path);
}

void ResourceManager::InstantiateObjAsync(const std::string& path, const AssetsMgr::InstantiateCallback& callback,
                                          const std::string& id) {
  AssetsMgr::Inst()->InstantiateObjAsync(path, callback, id);
}

void ResourceManager::InstantiateAsync(const std::string& path, const AssetsMgr::InstantiateCallback& callback,
                                       const std::string& callbackObj) {
  AssetsMgr::Inst()->InstantiateAsync(path, callback, callbackObj);
}

Ref<Engine::Asset> ResourceManager::LoadUISound(const std::string& relPath) {
  return AssetsMgr::Inst()->LoadUISound(relPath, "");
}

Ref<Engine::Sprite> ResourceManager::LoadSprite(const std::string& atlasName, const std::string& spriteName) {
  return AssetsMgr::Inst()->LoadSprite(atlasName, spriteName);
}

void ResourceManager::LoadSpriteAsync(const std::string& atlasName, const std::string& spriteName,
                                      const AssetsMgr::SpriteCallback& callback) {
  AssetsMgr::Inst()->LoadSpriteAsync(atlasName, spriteName, callback);
}

std::optional<std::string> ResourceManager::LoadBytes(const std::string& relPath) {
  Ref<Engine::Asset> a = LoadAsset(relPath);
  if (auto* t = dynamic_cast<Engine::TextAsset*>(a.Get())) return t->bytes();
  return std::nullopt;
}

std::optional<std::string> ResourceManager::LoadText(const std::string& relPath) { return LoadBytes(relPath); }

std::vector<std::string> ResourceManager::SplitLines(std::string_view bytes) {
  const std::string text = DecodeText(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::optional<std::vector<std::string>> ResourceManager::LoadAllLines(const std::string& relPath) {
  auto bytes = LoadBytes(relPath);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

namespace {

bool SharedFromPackages() {
  const Engine::Device& d = Dev();
  return !d.IsEditor() || EngineSetting::Inst()->UsedAssetBundle();
}

std::string SharedAssetPath(const std::string& filePath, bool dropCsv) {
  std::string p = Engine::ReplaceAll(filePath, "\\", "/");
  p = Engine::ReplaceAll(Engine::ReplaceAll(p, ".lua", ""), ".sproto", "");
  if (dropCsv) p = Engine::ReplaceAll(p, ".csv", "");
  if (!Engine::StartsWith(Engine::ToLower(p), "shared")) p = "shared/" + p;
  return "Luac/" + p;
}

std::optional<std::string> ReadSharedFile(const std::string& file) {
  const std::filesystem::path full = std::filesystem::path(Dev().dataPath) / file;
  if (auto bytes = Engine::ReadFile(full)) return bytes;
  Engine::Log::Error("未找到Shared文件：" + file);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResourceManager::LoadSharedBytes(const std::string& filePath, const std::string&) {
  if (SharedFromPackages()) {
    return LoadBytes(SharedAssetPath(filePath, true));
  }
  return ReadSharedFile("Assets/Game/Scripts/LuaScripts/Shared/" + filePath);
}

std::optional<std::string> ResourceManager::LoadSharedText(const std::string& filePath) {
  if (SharedFromPackages()) {
    return LoadText(SharedAssetPath(filePath, false));
  }
  std::string p = filePath;
  if (!Engine::StartsWith(Engine::ToLower(p), "shared")) p = "Shared/" + p;
  return ReadSharedFile("Assets/Game/Scripts/LuaScripts/" + p);
}

std::optional<std::vector<std::string>> ResourceManager::LoadSharedAllLines(const std::string& filePath) {
  auto bytes = LoadSharedBytes(filePath);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

std::optional<std::string> ResourceManager::LoadFileBytes(const std::string& relPath) {
  if (EditorWithoutUpdate()) return ResPathMgr::LoadSyncStreamingAssets(relPath);
  std::optional<std::string> full;
  switch (ResPathMgr::GetResourceFullPath(relPath, false, full)) {
    case ResPathMgr::ResourceFullPathType::InDocument:
      return ResPathMgr::ReadAllBytes(*full);
    case ResPathMgr::ResourceFullPathType::InApp:
      return ResPathMgr::LoadSyncStreamingAssets(relPath);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> ResourceManager::LoadDocFileBytes(const std::string& relPath) {
  if (EditorWithoutUpdate()) return ResPathMgr::LoadSyncStreamingAssets(relPath);
  std::string full;
  if (ResPathMgr::TryGetDocumentResourcePath(relPath, false, full)) return ResPathMgr::ReadAllBytes(full);
  return std::nullopt;
}

std::optional<std::string> ResourceManager::LoadInAppFileBytes(const std::string& relPath) {
  return ResPathMgr::LoadSyncStreamingAssets(relPath);
}

void ResourceManager::CopyFiles(const std::string& relPath) {
  const std::string destination = ResPathMgr::DocumentPath() + relPath;
  auto bytes = ResPathMgr::LoadSyncStreamingAssets(relPath);
  if (!bytes) {
    Engine::Log::Error("CopyFiles: " + relPath + " is not packaged; nothing is written to " + destination);
    return;
  }
  Engine::Log::Error("CopyFiles:" + relPath + " -> " + destination);
  Utils::FileUtils::WriteFile(destination, *bytes, false);
}

void ResourceManager::WriteDocFile(const std::string& relPath, const std::string& content) {
  Utils::FileUtils::WriteFile(ResPathMgr::DocumentPath() + relPath, content, false);
}

// A missing file has no bytes, which gunzip to "".
std::string ResourceManager::LoadAndUnzipFile(const std::string& relPath) {
  return Utils::FileUtils::Unzip(LoadFileBytes(relPath).value_or(""));
}

std::string ResourceManager::LoadAndUnzipInAppFile(const std::string& relPath) {
  return Utils::FileUtils::Unzip(LoadInAppFileBytes(relPath).value_or(""));
}

// A downloaded "version.txt" that does not hold a version counts as none:
// the packaged version holds, and the update road can write a good one again.
std::string ResourceManager::GetLocalVersion() {
  std::optional<std::string> found;
  if (!EditorWithoutUpdate() &&
      ResPathMgr::GetResourceFullPath("version.txt", false, found) == ResPathMgr::ResourceFullPathType::InDocument &&
      found) {
    const std::string& full = *found;
    std::string text = ResPathMgr::ReadAllBytes(full);
    if (ParseVersionText(text)) return text;
    // Said once per content of the file, not at every reading.
    struct Warned {
      std::optional<std::string> text;
    };
    if (Warned& warned = Engine::Statics::Get<Warned>(); warned.text != text) {
      warned.text = text;
      Engine::Log::Warning("ResourceManager: the downloaded version.txt (" + full +
                           ") does not hold a version; the packaged one holds");
    }
    return GetPackageVersion();
  }
  return TextOf(LoadFileBytes("version.txt"), "version.txt");
}
std::string ResourceManager::GetPackageVersion() {
  return TextOf(ResPathMgr::LoadSyncStreamingAssets("version.txt"), "version.txt");
}
std::string ResourceManager::GetLocalStage() { return TextOf(LoadFileBytes("stage"), "stage"); }
std::string ResourceManager::GetPackageStage() { return TextOf(ResPathMgr::LoadSyncStreamingAssets("stage"), "stage"); }
std::string ResourceManager::GetLocalCommitRecord() {
  return TextOf(LoadFileBytes(PlatformFile("fileVersion")), PlatformFile("fileVersion"));
}
std::string ResourceManager::GetPackageCommitRecord() {
  return TextOf(ResPathMgr::LoadSyncStreamingAssets(PlatformFile("fileVersion")), PlatformFile("fileVersion"));
}

std::string ResourceManager::GetLocalConfig() {
  // A missing configuration is "", as gunzipping no bytes is.
  if (!Dev().IsEditor()) return Utils::FileUtils::Unzip(LoadFileBytes(PlatformFile("config.json")).value_or(""));
  return ResPathMgr::LoadSyncStreamingAssets("config.json").value_or("");
}

bool ResourceManager::IsBiggerThan(const std::string& cur, const std::string& oth) {
  auto parts = [](const std::string& v) {
    std::vector<long> out;
    size_t start = 0;
    while (true) {
      const size_t dot = v.find('.', start);
      const std::string part = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      size_t used = 0;
      long n = 0;
      try {
        n = std::stol(part, &used, 10);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != part.size())
        throw Engine::FormatError("IsBiggerThan: '" + part + "' of " + v + " is not a number");
      out.push_back(n);
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    if (out.size() < 3) throw Engine::FormatError("IsBiggerThan: " + v + " has fewer than three parts");
    return out;
  };
  const auto a = parts(cur);
  const auto b = parts(oth);
  if (a[0] != b[0]) return a[0] > b[0];
  if (a[1] != b[1]) return a[1] > b[1];
  return a[2] > b[2];
}

}  // namespace Drask::Resource

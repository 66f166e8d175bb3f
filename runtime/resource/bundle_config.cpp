/*
 * Turns the pack table into package file names through a chain of cached stages. `GetBundleName`
 * asks `GetBundlePackStrategy` for the entry that covers a path, which searches the prepared list
 * of `GetBundleSetting`, built from `Packs`, built in turn from the sorted items of `GetConfig`.
 * The stages share one `ConfigState` and fill it on first use, so a changed table shows only after
 * `BundleConfig::Reset` has cleared them together. Matching takes the first entry that fits, so
 * the sort order decides which folder wins.
 */
#include "runtime/resource/bundle_config.h"

#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/assets/resource_package.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/file_utils.h"
#include "runtime/resource/bundle_mgr.h"

namespace Drask::Resource::Bundle {
namespace {

using Engine::Ref;
using Utils::FileUtils;

// The flags tell a list that was built and came out empty from one not built yet. `names` maps a
// lower-cased path to its finished package name.
struct ConfigState {
  bool itemsRead = false;
  std::vector<Ref<ResItemInfo>> items;
  bool settingsReady = false;
  std::vector<Ref<BundleDataSetting>> settings;
  bool packsReady = false;
  std::vector<Ref<BundleDataSetting>> packs;
  std::map<std::string, std::string> names;
  Ref<BundleDataSetting> fallback;
  Ref<BundleDataSetting> base;
};

ConfigState& State() { return Engine::Statics::Get<ConfigState>(); }

// Lets the table write a value quoted or bare: 1 and "1" both give the text 1, and a bare true
// gives "True", which `ParseBool` accepts in any case.
std::string TextOf(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  return v.dump();
}

// `std::stoi` stops at the first character it can't use, so `used` is compared with the whole
// length: "1x" and "1.5" are refused. The range is not checked; 7 passes here and ends in the
// default branch of `GetBundleName`.
BundlePackStrategy ParseStrategy(const std::string& text) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size())
    throw Engine::FormatError("pack table: \"Strategy\" " + text + " is no integer");
  return static_cast<BundlePackStrategy>(value);
}

bool ParseBool(const std::string& text) {
  const std::string t = Engine::ToLower(text);
  if (t == "true") return true;
  if (t == "false") return false;
  throw Engine::FormatError("pack table: \"UsedMD5\" " + text + " is no boolean");
}

bool InEditor() { return Engine::Application::Current().device().IsEditor(); }

}  // namespace

void ResItemInfo::Describe(Engine::Class<ResItemInfo, Engine::Object>& type) {
  type.Field<&ResItemInfo::DirPath>("DirPath");
  type.Field<&ResItemInfo::Strategy>("Strategy");
  type.Field<&ResItemInfo::UsedMD5>("UsedMD5");
  type.Field<&ResItemInfo::NameStrip>("NameStrip");
}

void BundleDataSetting::Describe(Engine::Class<BundleDataSetting, Engine::Object>& type) {
  type.Field<&BundleDataSetting::DirPath>("DirPath");
  type.Field<&BundleDataSetting::Ignores>("Ignores");
  type.Field<&BundleDataSetting::Strategy>("Strategy");
  type.Field<&BundleDataSetting::SingleNameStrip>("SingleNameStrip");
  type.Field<&BundleDataSetting::UsedMD5Name>("UsedMD5Name");
}

void BundleDataItem::Describe(Engine::Class<BundleDataItem>& type) {
  type.Method<&BundleDataItem::GetConfig>("GetConfig");
  type.Method<&BundleDataItem::GetConfigByPath>("GetConfigByPath");
  type.Method<&BundleDataItem::LoadBundleConfig>("LoadBundleConfig");
  type.Method<&BundleDataItem::DeserializeResItem>("DeserializeResItem");
}

std::vector<Ref<ResItemInfo>> BundleDataItem::DeserializeResItem(const std::string& json) {
  std::vector<Ref<ResItemInfo>> out;
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check catches.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) {
    Engine::Log::Error("pack table: not a JSON array; every path takes the default package");
    return out;
  }
  for (const auto& e : doc) {
    if (!e.is_object()) continue;
    auto item = Engine::New<ResItemInfo>();
    // A key that is absent keeps the field's default: an entry with nothing but a DirPath packs
    // each folder on its own, under an MD5 name.
    if (e.contains("DirPath")) item->DirPath = TextOf(e["DirPath"]);
    if (e.contains("Strategy")) item->Strategy = ParseStrategy(TextOf(e["Strategy"]));
    if (e.contains("UsedMD5")) item->UsedMD5 = ParseBool(TextOf(e["UsedMD5"]));
    if (e.contains("NameStrip")) item->NameStrip = TextOf(e["NameStrip"]);
    out.push_back(item);
  }
  return out;
}

// Also marks the table as read, so a later `GetConfig` returns the items as they stand, without
// reading or sorting.
void BundleDataItem::AppendResItems(const std::vector<Ref<ResItemInfo>>& items) {
  ConfigState& s = State();
  s.itemsRead = true;
  s.items.insert(s.items.end(), items.begin(), items.end());
}

// Longer paths come first, so that "Assets/BundleResources/UI/Icons" is tried before
// "Assets/BundleResources/UI", which would otherwise claim its files. Equal lengths fall back to
// descending text order.
bool BundleDataItem::SortFunc(const Ref<ResItemInfo>& a, const Ref<ResItemInfo>& b) {
  if (a->DirPath.size() != b->DirPath.size()) return a->DirPath.size() > b->DirPath.size();
  return a->DirPath > b->DirPath;
}

bool BundleDataItem::HasItems() { return State().itemsRead; }

void BundleDataItem::Forget() {
  State().items.clear();
  State().itemsRead = false;
}

std::string BundleDataItem::LoadBundleConfig(const std::string& dirName, const std::string& assetName, bool) {
  // For "ConfigBundle" this must give the same name as `ConfigBundleFileName`.
  const std::string file = FileUtils::md5(Engine::ToLower(dirName + BundleConfig::DirMark));
  Ref<Engine::ResourcePackage> bundle = BundleMgr::LoadBundleFromFile(file);
  if (!bundle) return "";
  std::string text;
  if (auto asset = bundle->LoadAsset(Engine::ToLower(assetName))) {
    // The text is copied out here because the package, with its assets, may be unloaded before the
    // return.
    if (auto* t = dynamic_cast<Engine::TextAsset*>(asset.Get())) text = t->text();
  }
  // The raw load is outside the reference counts; a package that the
  // loader holds for others stays.
  if (!BundleMgr::TryGetLoaded(file)) bundle->Unload(true);
  return text;
}

std::vector<Ref<ResItemInfo>> BundleDataItem::GetConfigByPath(const std::string& path) {
  auto text = Engine::ReadFile(path);
  if (!text || text->empty()) return {};
  return DeserializeResItem(*text);
}

std::vector<Ref<ResItemInfo>> BundleDataItem::GetConfig() {
  ConfigState& s = State();
  if (s.itemsRead) return s.items;
  std::string text;
  if (EngineSetting::Inst()->UsedAssetBundle()) {
    text = LoadBundleConfig("ConfigBundle", "bundle", true);
  } else {
    auto file = Engine::ReadFile(Engine::Application::Current().device().dataPath + "/" + ConfigPath);
    if (file) text = std::move(*file);
  }
  // Set even when no text was found, so a missing table is not looked for again until `Forget`.
  s.itemsRead = true;
  if (!text.empty()) {
    try {
      AppendResItems(DeserializeResItem(text));
    } catch (...) {
      // An entry that does not parse fails the naming request; the next one reads again.
      s.itemsRead = false;
      s.items.clear();
      throw;
    }
  }
  // Stable, so of two entries with the same DirPath the one earlier in the table is matched.
  std::stable_sort(s.items.begin(), s.items.end(), &SortFunc);
  return s.items;
}

void BundleConfig::Describe(Engine::Class<BundleConfig>& type) {
  type.Name("Drask.Resource.Bundle", "BundleConfig");
  // A method pointer carries no default arguments, so those of the header are repeated here and
  // have to be kept in step.
  type.Method<&BundleConfig::GetBundleName>("GetBundleName").Defaults(false, true);
  type.Method<&BundleConfig::GetAssetName>("GetAssetName");
  type.Method<&BundleConfig::GetBundlePackStrategy>("GetBundlePackStrategy");
  type.Method<&BundleConfig::GetBundleSetting>("GetBundleSetting");
  type.Method<&BundleConfig::Packs>("Packs");
  type.Method<&BundleConfig::Reset>("Reset");
}

Ref<BundleDataSetting> BundleConfig::Default() {
  ConfigState& s = State();
  if (!s.base) {
    s.base = Engine::New<BundleDataSetting>();
    s.base->DirPath = BaseDir;
  }
  return s.base;
}

// The entry for paths that no folder covers: `SingleDir` with an empty DirPath, which
// `GetBundleName` turns into "default@1" before hashing.
Ref<BundleDataSetting> BundleConfig::DefaultBundlePackStrategy() {
  ConfigState& s = State();
  if (!s.fallback) s.fallback = Engine::New<BundleDataSetting>();
  return s.fallback;
}

std::vector<Ref<BundleDataSetting>> BundleConfig::Packs() {
  ConfigState& s = State();
  // In the editor the list is rebuilt on each call, though from the items `GetConfig` still holds.
  if (s.packsReady && !InEditor()) return s.packs;
  std::vector<Ref<BundleDataSetting>> packs;
  for (const Ref<ResItemInfo>& item : BundleDataItem::GetConfig()) {
    auto p = Engine::New<BundleDataSetting>();
    p->DirPath = item->DirPath;
    p->Strategy = item->Strategy;
    p->UsedMD5Name = item->UsedMD5;
    p->SingleNameStrip = item->NameStrip;
    packs.push_back(p);
  }
  s.packs = packs;
  s.packsReady = true;
  return packs;
}

std::vector<Ref<BundleDataSetting>> BundleConfig::GetBundleSetting() {
  ConfigState& s = State();
  if (s.settingsReady) return s.settings;
  std::vector<Ref<BundleDataSetting>> settings;
  const std::string base = BaseDir;
  for (const Ref<BundleDataSetting>& p : Packs()) {
    if (!Engine::StartsWith(p->DirPath, base)) {
      Engine::Log::Error("pack table: DirPath " + p->DirPath + " is outside " + base + "; the entry is skipped");
      continue;
    }
    // Works on a copy, so the entries from `Packs` keep their authored paths.
    auto prepared = Engine::New<BundleDataSetting>(*p);
    // "Assets/BundleResources/UI" loses its 22-character base, leaving "/ui" and then "ui". If
    // nothing but slashes is left, the erase empties the string.
    std::string dir = Engine::ToLower(p->DirPath.substr(base.size()));
    dir.erase(0, dir.find_first_not_of('/'));
    prepared->DirPath = dir;
    settings.push_back(prepared);
  }
  s.settings = settings;
  s.settingsReady = true;
  return settings;
}

// Expects a lower-case path, as the prepared folders are lower-case. The added slash keeps folder
// "ui" from matching "uisound/click.wav".
Ref<BundleDataSetting> BundleConfig::GetBundlePackStrategy(const std::string& relPath) {
  for (const Ref<BundleDataSetting>& e : GetBundleSetting())
    if (Engine::StartsWith(relPath, e->DirPath + "/")) return e;
  return DefaultBundlePackStrategy();
}

std::string BundleConfig::GetAssetName(const std::string& path) { return Engine::ToLower(path); }

// For "UI/Main Menu/Icon.png", `Dir` gives "ui/main menu" and then "ui_main_menu@1", while `File`
// gives "ui_main_menu_icon.png@2". The marks keep folder and file packages apart when their names
// agree.
std::string BundleConfig::GetBundleName(const std::string& path, bool nameStrip, bool cacheName) {
  const std::string key = Engine::ToLower(path);
  ConfigState& s = State();
  if (auto it = s.names.find(key); it != s.names.end()) return it->second;
  const Ref<BundleDataSetting> entry = GetBundlePackStrategy(key);
  std::string name;
  std::string mark;
  switch (entry->Strategy) {
    case BundlePackStrategy::SingleDir:
      name = entry->DirPath.empty() ? DefaultBundle : entry->DirPath;
      mark = DirMark;
      break;
    case BundlePackStrategy::Dir: {
      const size_t slash = key.rfind('/');
      name = slash == std::string::npos ? DefaultBundle : key.substr(0, slash);
      mark = DirMark;
      break;
    }
    case BundlePackStrategy::File:
      name = key;
      mark = FileMark;
      break;
    // `NoBundle` and unknown numbers leave the name empty; that result is not cached, so each such
    // request logs again.
    default:
      break;
  }
  if (name.empty()) {
    Engine::Log::Error("bundleName == null! path: " + key);
    return "";
  }
  // The pattern sees the lower-case name with its slashes and spaces still in place and no mark
  // yet. One that does not compile leaves the name as it is.
  if (nameStrip && !Engine::Trim(entry->SingleNameStrip).empty()) {
    RE2 strip(entry->SingleNameStrip);
    if (strip.ok()) RE2::GlobalReplace(&name, strip, "");
  }
  std::string result = Engine::ReplaceAll(Engine::ReplaceAll(Engine::ToLower(name) + mark, " ", "_"), "/", "_");
  // Hashing comes last, so the mark and the replaced characters are part of what is hashed.
  if (entry->UsedMD5Name) result = FileUtils::MD5Path(result);
  if (cacheName) s.names[key] = result;
  return result;
}

std::string BundleConfig::ConfigBundleFileName() {
  return FileUtils::md5(Engine::ToLower(std::string("ConfigBundle") + DirMark));
}

// Each list is derived from the one before, so clearing just some would leave names from the old
// table. `fallback` and `base` stay, as they don't come from it.
void BundleConfig::Reset() {
  ConfigState& s = State();
  s.packs.clear();
  s.packsReady = false;
  s.settings.clear();
  s.settingsReady = false;
  s.names.clear();
  BundleDataItem::Forget();
}

}  // namespace Drask::Resource::Bundle

/*
 * Turns the bytes of a file into an asset of the kind its extension names, and lets that asset
 * give up its contents later. AssetKinds::Read is the way in: it installs the built-in readers if
 * that has not happened yet, picks one by lower-cased extension, falls back to plain text and then
 * names the result. The reader table and its flag sit in Statics, shared by Register, Read and
 * InstallDefaults.
 */
#include "engine/assets/asset.h"

#include <nlohmann/json.hpp>

#include "engine/base/statics.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_loader.h"

namespace Engine {

// By now the derived part is gone and a virtual call would reach only the empty OnUnload of Asset,
// so a kind that must release something does it in its own destructor, as PrefabAsset does.
Asset::~Asset() { Untrack(); }

void Asset::Describe(Class<Asset, Object>& type) {
  type.Name("Engine", "Asset");
  type.Property<&Asset::name>("name");
}

void Asset::Unload() {
  if (IsDestroyed()) return;
  OnUnload();
  Untrack();
}

void TextAsset::Describe(Class<TextAsset, Asset>& type) {
  type.Name("Engine", "TextAsset");
  type.Property<&TextAsset::bytes>("bytes");
  type.Property<&TextAsset::text>("text");
}

void PrefabAsset::Describe(Class<PrefabAsset, Asset>& type) {
  type.Name("Engine", "PrefabAsset");
  type.Property<&PrefabAsset::root>("root");
}

PrefabAsset::~PrefabAsset() {
  if (root_.Get()) PrefabAsset::OnUnload();
}

void PrefabAsset::OnUnload() {
  if (SceneObject* root = root_.Get()) {
    if (Application* app = Application::TryCurrent()) app->DestroyImmediate(root);
  }
  root_ = nullptr;
}

void SceneAsset::Describe(Class<SceneAsset, Asset>& type) {
  type.Name("Engine", "SceneAsset");
  type.Property<&SceneAsset::fileName>("fileName");
}

void SceneAsset::LoadInto(Scene& scene) const {
  // Unload has emptied text_, so without this check the loader would be handed an empty string.
  if (IsDestroyed()) throw MissingObjectError("SceneAsset " + name() + ": its package has been unloaded");
  SceneLoader::LoadTextInto(text_, file_, scene);
}

void PackageManifest::Describe(Class<PackageManifest, Asset>& type) {
  type.Name("Engine", "AssetBundleManifest");
  type.Method<&PackageManifest::GetAllDependencies>("GetAllDependencies");
  type.Method<&PackageManifest::GetAllPackages>("GetAllPackages");
}

Ref<PackageManifest> PackageManifest::Parse(const std::string& text, const std::string& fileName) {
  // With exceptions turned off, malformed text gives a discarded value and ends in the same
  // IOError as a wrong shape.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_object())
    throw IOError(fileName + ": not a dependency manifest");
  Ref<PackageManifest> m = New<PackageManifest>();
  for (const auto& [bundle, deps] : doc["bundles"].items()) {
    if (!deps.is_array()) throw IOError(fileName + ": the dependencies of " + bundle + " are not a list");
    // The entry is made before its list is read, so a package with no dependencies, as in
    // {"bundles": {"a": []}}, still appears in GetAllPackages.
    std::vector<std::string>& list = m->deps_[bundle];
    for (const auto& d : deps) {
      if (!d.is_string()) throw IOError(fileName + ": a dependency of " + bundle + " is not a name");
      list.push_back(d.get<std::string>());
    }
  }
  return m;
}

std::vector<std::string> PackageManifest::GetAllDependencies(const std::string& bundle) const {
  // An unknown name gives the same empty list as a package without dependencies; the match is
  // case-sensitive.
  auto it = deps_.find(bundle);
  return it == deps_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> PackageManifest::GetAllPackages() const {
  std::vector<std::string> names;
  names.reserve(deps_.size());
  for (const auto& entry : deps_) names.push_back(entry.first);
  return names;
}

namespace {

struct KindsState {
  std::map<std::string, AssetKinds::Reader> readers;
  bool defaults = false;
};

KindsState& Kinds() { return Statics::Get<KindsState>(); }

Ref<Asset> ReadText(AssetData& data) { return New<TextAsset>(std::move(data.bytes)); }

}  // namespace

void AssetKinds::Register(const std::string& extension, Reader reader) {
  Kinds().readers[ToLower(extension)] = std::move(reader);
}

Ref<Asset> AssetKinds::Read(AssetData& data) {
  KindsState& s = Kinds();
  if (!s.defaults) InstallDefaults();
  auto it = s.readers.find(ToLower(data.extension));
  Ref<Asset> asset = it == s.readers.end() ? ReadText(data) : it->second(data);
  if (asset) asset->SetName(data.name);
  return asset;
}

void AssetKinds::InstallDefaults() {
  KindsState& s = Kinds();
  s.defaults = true;
  // try_emplace leaves alone a reader that Register put there earlier, so a layer may replace a
  // built-in kind before or after this runs.
  s.readers.try_emplace(".prefab", [](AssetData& d) -> Ref<Asset> {
    return New<PrefabAsset>(SceneLoader::LoadTemplateText(d.bytes, d.source));
  });
  s.readers.try_emplace(".scene",
                        [](AssetData& d) -> Ref<Asset> { return New<SceneAsset>(std::move(d.bytes), d.source); });
  s.readers.try_emplace(".manifest",
                        [](AssetData& d) -> Ref<Asset> { return PackageManifest::Parse(d.bytes, d.source); });
}

}  // namespace Engine

#pragma once
// Assets: objects read out of resource packages or, in the editor, out of the
// project's files. An asset is counted (`Ref<Asset>`); one that a package
// keeps is also tracked, so that unloading the package can mark it
// destroyed: handles and script proxies of an unloaded asset test false from
// then on. An asset read outside a package (by the editor's loader, or made
// by a script) is only counted and lives while someone holds it. A script's
// proxy counts as one holder while a script can reach it, like any counted
// object's.
//
// Kinds are chosen by the file extension through `AssetKinds`: text assets
// for scripts, tables and data; templates for ".prefab"; scenes for
// ".scene"; the dependency manifest. Later layers add kinds (images, sounds,
// atlases) through the same seam.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/class.h"
#include "engine/scene/scene_object.h"

namespace Engine {

class ResourcePackage;
class Scene;

class Asset : public Object {
 public:
  Asset() = default;
  ~Asset() override;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;
  static void Describe(Class<Asset, Object>& type);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Marks the asset destroyed and lets go of what it holds; its package
  // unloads it, and so does the collection of unused assets.
  void Unload();

 protected:
  virtual void OnUnload() {}

 private:
  friend class ResourcePackage;
  // A package keeps the asset from now on; see the note at the top.
  void KeptByPackage() { Track(); }

  std::string name_;
};

// Bytes of a file: scripts, tables, JSON, anything without a kind of its own.
class TextAsset : public Asset {
 public:
  explicit TextAsset(std::string bytes = {}) : bytes_(std::move(bytes)) {}
  static void Describe(Class<TextAsset, Asset>& type);
  const std::string& bytes() const { return bytes_; }
  const std::string& text() const { return bytes_; }

 protected:
  void OnUnload() override { std::string().swap(bytes_); }

 private:
  std::string bytes_;
};

// A template object (".prefab"): one root kept outside every scene, copied by
// whoever instantiates it. Unloading destroys the template.
class PrefabAsset : public Asset {
 public:
  explicit PrefabAsset(SceneObject* root = nullptr) : root_(root) {}
  ~PrefabAsset() override;
  PrefabAsset(const PrefabAsset&) = delete;
  PrefabAsset& operator=(const PrefabAsset&) = delete;
  static void Describe(Class<PrefabAsset, Asset>& type);
  SceneObject* root() const { return root_.Get(); }

 protected:
  void OnUnload() override;

 private:
  Handle<SceneObject> root_;
};

// A scene file (".scene") kept as text; loading it fills a scene.
class SceneAsset : public Asset {
 public:
  explicit SceneAsset(std::string text = {}, std::string fileName = {})
      : text_(std::move(text)), file_(std::move(fileName)) {}
  static void Describe(Class<SceneAsset, Asset>& type);
  void LoadInto(Scene& scene) const;
  const std::string& fileName() const { return file_; }

 protected:
  void OnUnload() override { std::string().swap(text_); }

 private:
  std::string text_;
  std::string file_;
};

// The dependency manifest of a set of packages: for each package file name
// the full, transitive list of the packages it needs, in load order.
//   {"bundles": {"name": ["dep", ...], ...}}
class PackageManifest : public Asset {
 public:
  static void Describe(Class<PackageManifest, Asset>& type);
  static Ref<PackageManifest> Parse(const std::string& text, const std::string& fileName);
  std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
  std::vector<std::string> GetAllPackages() const;

 private:
  std::map<std::string, std::vector<std::string>> deps_;
};

// What a kind's reader gets: the asset's name (lower case, no extension),
// the extension with its dot, and the file's bytes. `source` names the file
// or the package entry for error messages. `readBeside` gives the bytes of
// another file of the asset's own folder (a name relative to it that does not
// climb out, any letter case), or none; it is valid while the reader runs.
// An atlas reads its image so.
struct AssetData {
  std::string name;
  std::string extension;
  std::string bytes;
  std::string source;
  std::function<std::optional<std::string>(const std::string& fileName)> readBeside;
};

// The one seam through which layers add asset kinds. Readers run on the main
// thread; a reader throws on malformed bytes. Kept in the Application's statics.
class AssetKinds {
 public:
  using Reader = std::function<Ref<Asset>(AssetData&)>;
  // Replaces the reader of an extension (".png"; compared in lower case).
  static void Register(const std::string& extension, Reader reader);
  // The reader of the extension, or the text reader when none is registered.
  static Ref<Asset> Read(AssetData& data);
  // Installs the built-in kinds: text, templates, scenes, the manifest.
  static void InstallDefaults();
};

}  // namespace Engine

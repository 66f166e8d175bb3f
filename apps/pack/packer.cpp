/*
 * Turns a project folder into an in-memory set of files and writes it out as an application or as
 * a patch-host tree. Build and Publish both start with Collect, which boots the runtime as an
 * editor on the project and lets Collector gather, check and pack everything. Assets go in before
 * scripts, checks and dependency search follow, and zipping comes last, since each step reads the
 * two tables that the earlier ones filled. Output is written after Collect has returned, so a
 * fault it finds leaves an earlier build untouched. Faults travel as PackError up to the caller.
 */
#include "apps/pack/packer.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/text.h"
#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_loader.h"
#include "runtime/boot/lua_module.h"
#include "runtime/bootstrap.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/file_utils.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/version_text.h"

namespace Pack {
namespace {

namespace fs = std::filesystem;
using Drask::Resource::Bundle::BundleConfig;
using Drask::Resource::Bundle::BundlePackStrategy;
using Drask::Utils::FileUtils;

// Every entry carries this time and these attributes, so that the same
// content gives the same bytes whenever and wherever it is packed.
constexpr time_t kEntryTime = 1577836800;  // 2020-01-01
// The Unix mode sits in the upper 16 bits of a zip entry's external attributes: 0100644 is a
// regular file with rw-r--r--.
constexpr zip_uint32_t kEntryAttributes = 0100644u << 16;

using Files = std::map<std::string, std::string>;  // relative path -> bytes, in byte order of the names

// All that one project yields, held in memory. It owns its bytes, so it stays valid after the
// runtime that Collect started is gone.
struct Content {
  Files streaming;  // below the packaged streaming-assets folder
  Files data;       // the engine's data: scenes and built-in resources
  std::string marker;
  std::string stage;
  std::string version;
  // Publish reads this copy line by line, because the one in `streaming` is compressed.
  std::string versionList;  // the file list's plain text
};

std::string Read(const fs::path& file) {
  auto bytes = Engine::ReadFile(file);
  if (!bytes) throw PackError(file.generic_string() + ": cannot be read");
  return *bytes;
}

// An error from creating the folders is not tested by itself: the open then fails too, and the
// stream test at the end reports it.
void Write(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw PackError(file.generic_string() + ": cannot be written");
}

// Regular files below `root`, sorted by relative path; ".meta" side files skipped.
std::vector<fs::path> FilesBelow(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing folder counts as an empty one, so a project may leave out optional folders such as
  // Assets/Resources.
  if (!fs::is_directory(root, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() != ".meta") files.push_back(it->path());
  }
  // Directory iteration has no fixed order. Sorting keeps the order of packing, and the file named
  // first in a clash, the same on each machine.
  std::sort(files.begin(), files.end());
  return files;
}

// A dot counts only after the last slash: "ui/main.prefab" gives "ui/main", while "v1.2/readme"
// stays whole because its dot (2) lies before the slash (4).
std::string WithoutExtension(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  const size_t dot = rel.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return rel;
  return rel.substr(0, dot);
}

// A zip archive of the files, entry by entry in name order.
std::string ZipOf(const Files& files, bool store) {
  // The process id and the address of the map keep this name apart from that of another running
  // packer or another live map. The name does not reach the archive's bytes.
  const fs::path tmp = fs::temp_directory_path() / ("quillmere-pack-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(reinterpret_cast<uintptr_t>(&files)) + ".zip");
  int code = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) throw PackError(tmp.generic_string() + ": cannot be created");
  for (const auto& [name, bytes] : files) {
    // libzip does not copy the buffer and reads it only in zip_close, so `files` must stay alive
    // and unchanged until then.
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    const zip_int64_t idx = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it still
      // belongs to this function.
      if (src) zip_source_free(src);
      zip_discard(za);
      throw PackError(name + ": cannot be added to a package");
    }
    const auto i = static_cast<zip_uint64_t>(idx);
    zip_set_file_compression(za, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 6);
    // Without a set time libzip would stamp the entry with the current one, and equal content
    // would give different bytes and a different MD5.
    zip_file_set_mtime(za, i, kEntryTime, 0);
    zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kEntryAttributes);
  }
  // The entries are compressed and written here. After a failed close the handle is still open, so
  // its error text is copied first and the handle discarded afterwards.
  if (zip_close(za) != 0) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    throw PackError(tmp.generic_string() + ": " + why);
  }
  std::string bytes = Read(tmp);
  std::error_code ec;
  fs::remove(tmp, ec);
  return bytes;
}

// Every `{"asset": "path"}` of a scene or template file.
void CollectReferences(const nlohmann::json& v, std::vector<std::string>& out) {
  if (v.is_object()) {
    // Only an object whose single key is "asset" is a reference. {"asset": "ui/a", "x": 1} is
    // walked like any other object and yields nothing. Repeated references are kept; Dependencies
    // folds them through a set.
    if (v.size() == 1 && v.contains("asset") && v["asset"].is_string()) {
      out.push_back(v["asset"].get<std::string>());
      return;
    }
    for (const auto& [k, child] : v.items()) CollectReferences(child, out);
  } else if (v.is_array()) {
    for (const auto& child : v) CollectReferences(child, out);
  }
}

// Says where a resource path ended up. The bytes themselves are in bundles_[bundle][entry].
struct Packed {
  std::string bundle;  // the package file name
  std::string entry;   // the entry name inside it
  fs::path file;       // the source, for messages
};

// Gathers and packs one project. An object serves one Run: a second would find its own asset keys
// already placed and stop with a clash.
class Collector {
 public:
  explicit Collector(const Options& o) : o_(o) {}

  // Reads the small fixed files first, so that a bad version or configuration fails before any
  // asset is loaded.
  Content Run() {
    const fs::path streaming = o_.project / "Assets" / "StreamingAssets";
    Content c;
    c.version = Read(streaming / "version.txt");
    if (!Drask::Resource::ParseVersionText(c.version))
      throw PackError((streaming / "version.txt").generic_string() + ": does not hold a version such as 1.0.0");
    c.stage = Read(streaming / "stage");
    const std::string config = Read(streaming / "config.json");
    // This form of parse returns a discarded value instead of throwing. The document serves for
    // the check alone; the original text is what gets shipped.
    const auto configDoc = nlohmann::json::parse(config, nullptr, false);
    if (configDoc.is_discarded() || !configDoc.is_object())
      throw PackError((streaming / "config.json").generic_string() + ": not a JSON object");
    // The order matters: scripts may replace entries already placed, assets may not. Checking
    // after both means that only what really ships is checked as a scene or string table.
    AddAssets();
    AddScripts();
    CheckPacked();
    std::map<std::string, std::set<std::string>> direct = Dependencies();

    const std::string folder = "Bundles/" + FolderName(o_.platform) + "/";
    // When the setting is on, each package starts with a prefix made from its own name, so a
    // package's bytes belong to the file name it was packed under.
    const bool prefix = EngineSetting::Inst()->AssetBundleEncrypt();
    auto package = [&](const std::string& name, const Files& entries) {
      std::string bytes = ZipOf(entries, false);
      if (prefix) bytes = FileUtils::PackagePrefix(name) + bytes;
      c.streaming[folder + name] = std::move(bytes);
    };
    // The two extra steps are the configuration package and the manifest: ten packages count from
    // [1/12] to [10/12], then come [11/12] and [12/12].
    const size_t total = bundles_.size() + 2;
    size_t step = 0;
    for (const auto& [name, entries] : bundles_) {
      Tell("[" + std::to_string(++step) + "/" + std::to_string(total) + "] package " + name + " (" +
           std::to_string(entries.size()) + " assets)");
      package(name, entries);
    }
    // The configuration package: the pack table as the text asset "bundle".
    Files configEntries;
    for (const fs::path& f : FilesBelow(o_.project / "Assets/BundleResources/ConfigBundle"))
      configEntries[Engine::ToLower(f.filename().string())] = Read(f);
    // A project without a pack table gets an empty JSON array, so the configuration package has
    // its "bundle.txt" entry in any case.
    if (!configEntries.contains("bundle.txt")) configEntries["bundle.txt"] = "[]";
    Tell("[" + std::to_string(++step) + "/" + std::to_string(total) + "] configuration package");
    package(BundleConfig::ConfigBundleFileName(), configEntries);
    // The manifest: each package's full list of dependencies, those first
    // that others need.
    nlohmann::ordered_json manifest;
    manifest["bundles"] = nlohmann::ordered_json::object();
    for (const auto& entry : bundles_) {
      std::vector<std::string> order;
      // The package itself counts as seen from the start, so a circle of references cannot list it
      // among its own dependencies.
      std::set<std::string> seen{entry.first};
      Walk(entry.first, direct, seen, order);
      manifest["bundles"][entry.first] = order;
    }
    // AddAssets leaves the ConfigBundle folder out, so no reference leads to or from this package
    // and its list is empty.
    manifest["bundles"][BundleConfig::ConfigBundleFileName()] = nlohmann::ordered_json::array();
    Tell("[" + std::to_string(++step) + "/" + std::to_string(total) + "] manifest");
    package(FolderName(o_.platform), Files{{"assetbundlemanifest.manifest", manifest.dump(1) + "\n"}});
    c.streaming[folder + "config.json"] = FileUtils::Zip(config);

    // The file list: every file of the package folder, then the commit
    // record that names the content, then the list itself.
    std::string lines;
    // Gives one line "path=md5=size", such as "Bundles/Android/ui=<md5>=1234". Hash and size are
    // those of the final bytes, with compression and prefix included.
    auto line = [&](const std::string& rel) {
      const std::string& bytes = c.streaming[rel];
      lines += rel + "=" + FileUtils::md5ForBytes(bytes) + "=" + std::to_string(bytes.size()) + "\n";
    };
    for (const auto& [rel, bytes] : c.streaming)
      if (Engine::StartsWith(rel, folder)) line(rel);
    // The content hash covers the lines gathered so far, so a change in any listed package changes
    // it. It has to be taken before fileVersion's own line is added below.
    c.streaming[folder + "fileVersion"] =
        "version=" + Engine::Trim(c.version) + "\ncontent=" + FileUtils::md5ForBytes(lines) + "\n";
    line(folder + "fileVersion");
    c.versionList = lines;
    // Stored after the list is complete and not named in it, since a list cannot hold its own
    // hash.
    c.streaming[folder + "version_list"] = FileUtils::Zip(lines);
    c.streaming["version.txt"] = c.version;
    c.streaming["stage"] = c.stage;
    for (const fs::path& f : FilesBelow(streaming)) {
      const std::string rel = fs::relative(f, streaming).generic_string();
      // The first three are handled above, with config.json shipped compressed in the package
      // folder. Files under "Bundles/" are left out because they could overwrite the packages just
      // made or ship without a line in the list.
      if (rel == "config.json" || rel == "version.txt" || rel == "stage" || Engine::StartsWith(rel, "Bundles/"))
        continue;
      c.streaming[rel] = Read(f);
    }
    // The engine's data: scene files and built-in resources, outside the packages.
    for (const fs::path& f : FilesBelow(o_.project / "Assets")) {
      const std::string rel = fs::relative(f, o_.project).generic_string();
      // Scenes below BundleResources are the business of AddAssets; the other scenes ship as loose
      // files under their full project path, with its case kept.
      const bool scene = f.extension() == ".scene" && !Engine::StartsWith(rel, "Assets/BundleResources/");
      if (scene || Engine::StartsWith(rel, "Assets/Resources/")) c.data[rel] = Read(f);
      if (scene) CheckScene(c.data[rel], rel);
    }
    nlohmann::ordered_json marker;
    // Lower case is needed here: the player compares the word exactly, so "IOS" must be written as
    // "ios".
    marker["platform"] = Engine::ToLower(FolderName(o_.platform));
    marker["version"] = Engine::Trim(c.version);
    c.marker = marker.dump(1) + "\n";
    return c;
  }

 private:
  void Tell(const std::string& text) const {
    if (o_.progress) o_.progress(text);
  }

  // The one place that changes packed_ and bundles_, which keeps the two in step. The key is the
  // resource path without its extension, so "ui/a.png" and "ui/a.json" clash: with `replace` off
  // that is an error, with it on the later file wins.
  void Place(const std::string& key, const std::string& entry, const fs::path& file, std::string bytes, bool replace) {
    const std::string bundle = BundleConfig::GetBundleName(key, false, true);
    if (bundle.empty()) throw PackError(file.generic_string() + ": its folder has no package");
    if (auto it = packed_.find(key); it != packed_.end()) {
      if (!replace)
        throw PackError(file.generic_string() + ": " + it->second.file.generic_string() +
                        " has the same resource path");
      // The old entry may sit in another package or under another name, so it is removed through
      // its record before that record is overwritten.
      bundles_[it->second.bundle].erase(it->second.entry);
      // Packages left without entries are dropped. libzip writes no file for an empty archive, and
      // ZipOf would then fail to read it back.
      if (bundles_[it->second.bundle].empty()) bundles_.erase(it->second.bundle);
    }
    packed_[key] = Packed{bundle, entry, file};
    bundles_[bundle][entry] = std::move(bytes);
  }

  void AddAssets() {
    const fs::path root = o_.project / "Assets/BundleResources";
    for (const fs::path& f : FilesBelow(root)) {
      const std::string rel = fs::relative(f, root).generic_string();
      if (Engine::StartsWith(rel, "ConfigBundle/")) continue;
      const std::string key = Engine::ToLower(WithoutExtension(rel));
      // Assets with this strategy get no key, so a reference to one from a packed scene or
      // template fails in Dependencies.
      if (BundleConfig::GetBundlePackStrategy(key)->Strategy == BundlePackStrategy::NoBundle) continue;
      // "UI/Main.prefab" gets the key "ui/main" and the entry "ui/main.prefab".
      Place(key, Engine::ToLower(rel), f, Read(f), false);
    }
  }

  // Places each script's source text under "luac/". The Lua environment serves only to check
  // syntax.
  void AddScripts() {
    Engine::Ref<Engine::LuaEnv> env = Engine::New<Engine::LuaEnv>();
    // Folders are taken in list order and placed with `replace` on, so a module in a later folder
    // takes the place of one with the same name from an earlier folder.
    for (const char* folder : Drask::LuaModule::luaFilePath) {
      const fs::path root = o_.project / folder;
      const bool shared = Engine::EndsWith(folder, "/Shared");
      for (const fs::path& f : FilesBelow(root)) {
        if (f.extension() != ".lua") continue;
        const std::string module = WithoutExtension(fs::relative(f, root).generic_string());
        const std::string text = Read(f);
        const Engine::Value args[2] = {Engine::Value::FromString(text),
                                       Engine::Value::FromString(fs::relative(f, o_.project).generic_string())};
        // load only compiles the text; the script does not run. It returns nil plus a message on a
        // syntax error, so `err` is nil for a good script. The "@" marks the chunk name as a file
        // name in that message.
        auto result =
            env->DoString("local src, name = ...; local f, err = load(src, '@' .. name); return err", "pack", args);
        if (!result.empty() && !result[0].IsNil())
          throw PackError(f.generic_string() + ": does not compile: " + std::string(result[0].AsString()));
        const std::string key = "luac/" + Engine::ToLower(module);
        Place(key, key + ".lua", f, text, true);
        // "Util.lua" in a shared folder is placed as "luac/util" and again as "luac/shared/util".
        // The second key still reaches the shared version when a later folder replaces the first.
        if (shared) {
          const std::string sharedKey = "luac/shared/" + Engine::ToLower(module);
          Place(sharedKey, sharedKey + ".lua", f, text, true);
        }
      }
    }
  }

  // What the player would refuse to read fails the build here: every scene
  // and template as the scene loader reads it, and every string table.
  void CheckPacked() {
    for (const auto& [key, p] : packed_) {
      const std::string ext = p.file.extension().string();
      const std::string rel = fs::relative(p.file, o_.project).generic_string();
      const std::string& bytes = bundles_[p.bundle][p.entry];
      if (ext == ".prefab" || ext == ".scene") CheckScene(bytes, rel);
      // The key is in lower case already, so a folder written "I18n" is checked as well.
      if (ext == ".json" && Engine::StartsWith(key, "i18n/")) CheckStringTable(bytes, rel);
    }
  }

  // Turns whatever the loader throws into a PackError with the same message. Run uses it too, for
  // the scenes outside the packages.
  static void CheckScene(const std::string& bytes, const std::string& rel) {
    try {
      Engine::SceneLoader::Check(bytes, rel);
    } catch (const std::exception& e) {
      throw PackError(e.what());
    }
  }

  static void CheckStringTable(const std::string& bytes, const std::string& rel) {
    const std::string what = rel + ": not a string table (one flat JSON object of texts): ";
    nlohmann::json doc;
    // The throwing form of parse is used here because its message, which tells where the text goes
    // wrong, is passed on to the user.
    try {
      doc = nlohmann::json::parse(bytes);
    } catch (const std::exception& e) {
      throw PackError(what + e.what());
    }
    if (!doc.is_object()) throw PackError(what + "the file holds no object");
    // Nesting fails here: in {"menu": {"ok": "Yes"}} the key "menu" holds an object, not a text.
    // An empty object passes.
    for (const auto& [name, text] : doc.items())
      if (!text.is_string()) throw PackError(what + "the key \"" + name + "\" holds no text");
  }

  // The packages each package needs directly, from the asset references of
  // its scenes and templates; a reference to nothing fails the build.
  std::map<std::string, std::set<std::string>> Dependencies() {
    std::map<std::string, std::set<std::string>> direct;
    for (const auto& [key, p] : packed_) {
      const std::string ext = p.file.extension().string();
      if (ext != ".prefab" && ext != ".scene") continue;
      const auto doc = nlohmann::json::parse(bundles_[p.bundle][p.entry], nullptr, false);
      if (doc.is_discarded()) throw PackError(p.file.generic_string() + ": not JSON");
      std::vector<std::string> refs;
      CollectReferences(doc, refs);
      for (const std::string& ref : refs) {
        // Keys are in lower case and without extension, so the reference "UI/Main" finds
        // "ui/main".
        auto target = packed_.find(Engine::ToLower(ref));
        if (target == packed_.end())
          throw PackError(p.file.generic_string() + ": broken reference to the asset " + ref);
        // References within one package are no dependency. A package that needs no other gets no
        // entry in `direct`, which Walk takes as the end of a path.
        if (target->second.bundle != p.bundle) direct[p.bundle].insert(target->second.bundle);
      }
    }
    return direct;
  }

  // Adds a package's dependencies to `order`, depth first, each after those it needs itself. If a
  // needs b and b needs c, the list for a is c, b.
  static void Walk(const std::string& bundle, const std::map<std::string, std::set<std::string>>& direct,
                   std::set<std::string>& seen, std::vector<std::string>& order) {
    auto it = direct.find(bundle);
    if (it == direct.end()) return;
    for (const std::string& dep : it->second) {
      // Marked before the descent, so a circle ends: with a and b needing each other, the list for
      // a is just b.
      if (!seen.insert(dep).second) continue;
      Walk(dep, direct, seen, order);
      order.push_back(dep);
    }
  }

  // Only a reference, so the options must outlive the collector; in Collect they do.
  const Options& o_;
  // Resource path in lower case, without extension, to its place. Each record points to an
  // existing entry of bundles_.
  std::map<std::string, Packed> packed_;
  std::map<std::string, Files> bundles_;
};

// Runs the Collector inside a runtime set up for this project. The application must live until Run
// returns, since naming, settings and scene checks go through the runtime.
Content Collect(const Options& o) {
  std::error_code ec;
  if (!fs::is_directory(o.project / "Assets", ec))
    throw PackError(o.project.generic_string() + ": not a project folder (no Assets)");
  // Filled completely before the application is built from it. The platform is an editor whatever
  // the target is; the target shows only in buildTarget, for example "iOS" for Platform::IOS.
  Engine::Device device;
  device.platform = Engine::RuntimePlatform::WindowsEditor;
  device.buildTarget = o.platform == Platform::Android ? "Android"
                       : o.platform == Platform::IOS   ? "iOS"
                       : o.platform == Platform::MacOS ? "StandaloneOSX"
                                                       : "StandaloneWindows64";
  device.dataPath = fs::absolute(o.project).lexically_normal().generic_string();
  device.streamingAssetsPath = device.dataPath + "/Assets/StreamingAssets";
  Engine::Application app(device);
  Drask::InstallRuntime(app);
  // The game's classes must be known before Run checks the scenes that may name them.
  if (o.registerClasses) o.registerClasses(Engine::Registry::Current());
  // The pack table is read from the project's files.
  EngineSetting::Inst()->SetUsedAssetBundle(false);
  Collector collector(o);
  return collector.Run();
}

}  // namespace

Platform ParsePlatform(const std::string& word) {
  const std::string w = Engine::ToLower(word);
  if (w == "android") return Platform::Android;
  if (w == "ios") return Platform::IOS;
  if (w == "windows") return Platform::Windows;
  if (w == "macos") return Platform::MacOS;
  throw PackError("unknown platform " + word);
}

// The spelling is part of the content: it names the folder below "Bundles/" and the manifest
// package in it. The return after the switch serves values outside the enum.
std::string FolderName(Platform platform) {
  switch (platform) {
    case Platform::Android:
      return "Android";
    case Platform::IOS:
      return "IOS";
    case Platform::Windows:
      return "Windows";
    case Platform::MacOS:
      return "MacOS";
  }
  return "Windows";
}

void Build(const Options& o) {
  const Content c = Collect(o);
  std::error_code ec;
  if (o.platform == Platform::Android) {
    // Loose data keeps its project path: "Assets/Boot.scene" becomes "Data/Assets/Boot.scene",
    // which the player unpacks again.
    Files archive;
    archive["quillmere-build.json"] = c.marker;
    for (const auto& [rel, bytes] : c.data) archive["Data/" + rel] = bytes;
    for (const auto& [rel, bytes] : c.streaming) archive["assets/" + rel] = bytes;
    // Stored, so that packages are read in place inside the archive.
    if (o.out.has_parent_path()) fs::create_directories(o.out.parent_path(), ec);
    Write(o.out, ZipOf(archive, true));
  } else {
    // Clears just the parts that a build writes, so files dropped from the project do not linger,
    // while other things in the output folder stay.
    for (const char* old : {"Data", "StreamingAssets", "quillmere-build.json"}) fs::remove_all(o.out / old, ec);
    Write(o.out / "quillmere-build.json", c.marker);
    for (const auto& [rel, bytes] : c.data) Write(o.out / "Data" / rel, bytes);
    for (const auto& [rel, bytes] : c.streaming) Write(o.out / "StreamingAssets" / rel, bytes);
  }
  if (o.progress) o.progress("built " + o.out.generic_string());
}

// Publishes what the file list names, plus the list itself; loose scenes and built-in resources
// are not part of it.
void Publish(const Options& o) {
  const Content c = Collect(o);
  const fs::path folder = o.out / "quillmere" / c.stage / Engine::Trim(c.version);
  const std::string list = "Bundles/" + FolderName(o.platform) + "/version_list";
  std::istringstream lines(c.versionList);
  std::string line;
  size_t files = 0;
  while (std::getline(lines, line)) {
    // Splits at the first two "=" signs and ignores the size. In "Bundles/Android/ui=abc=12" they
    // are at 18 and 22, which gives the name "Bundles/Android/ui" and the hash "abc". A path must
    // therefore hold no "=".
    const size_t a = line.find('=');
    const size_t b = line.find('=', a + 1);
    const std::string name = line.substr(0, a);
    const std::string md5 = line.substr(a + 1, b - a - 1);
    // With the hash in the name, changed content becomes a new file beside the old one instead of
    // overwriting it.
    Write(folder / (name + "." + md5), c.streaming.at(name));
    ++files;
  }
  // The list keeps a fixed name and goes out last, so a run that stops halfway has not yet
  // replaced it with one that names files still to be written.
  Write(folder / list, c.streaming.at(list));
  if (o.progress) o.progress("published " + std::to_string(files) + " files to " + folder.generic_string());
}

}  // namespace Pack

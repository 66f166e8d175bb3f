/*
 * Opens zip packages, from a plain file or from an entry inside the application archive, and hands
 * out the assets in them by lower-case name without extension. Opening checks the CRC, builds an
 * Archive and passes it to Adopt, which indexes the entries and lists the package in the shared
 * registry. OpenAsync does the first two steps on a worker thread and leaves Adopt to whoever
 * polls or waits on the request. LoadAsset reads an entry, gives it to AssetKinds and keeps the
 * result until Unload or UnloadUnusedAssets lets it go. A null archive_ marks a package as
 * unloaded.
 */
#include "engine/assets/resource_package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/base/text.h"

namespace Engine {

// Open zip handles and the memory they read from. It stays behind a unique_ptr and cannot be
// copied, because zip may point into the buffer of memory, which must neither move nor change
// while zip is open.
struct ResourcePackage::Archive {
  zip_t* outer = nullptr;  // the application archive of a "jar:" address
  zip_t* zip = nullptr;
  std::string memory;  // the package's bytes when it could not be read in place
  std::string name;
  // Indexed by zip entry number, so that a position here can be passed to ReadEntry.
  std::vector<std::string> entryNames;

  Archive() = default;
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() {
    // zip may read through outer when the package is a stored entry, so it goes first; memory is
    // freed after this body.
    if (zip) zip_discard(zip);
    if (outer) zip_discard(outer);
  }
};

namespace {}  // namespace

// The packages loaded and not unloaded. Each package holds the registry it
// is listed in, so that it can leave it from its destructor even while the
// Application's statics are being torn down.
struct ResourcePackage::Registry {
  std::vector<ResourcePackage*> bundles;
  std::vector<std::weak_ptr<PackageLoadRequest::Work>> inFlight;
};

namespace {

struct LoadedBundles {
  std::shared_ptr<ResourcePackage::Registry> registry = std::make_shared<ResourcePackage::Registry>();
};

ResourcePackage::Registry& Loaded() { return *Statics::Get<LoadedBundles>().registry; }

std::string ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

bool HasSignature(zip_source_t* src, std::string& error) {
  if (zip_source_open(src) < 0) {
    error = zip_error_strerror(zip_source_error(src));
    return false;
  }
  char head[4] = {};
  const zip_int64_t n = zip_source_read(src, head, sizeof head);
  zip_source_close(src);
  const std::string_view h(head, n > 0 ? static_cast<size_t>(n) : 0);
  // A zip is found by the directory at its end, so its first bytes are checked to catch a wrong
  // offset. The second form is a zip without entries.
  if (h == std::string_view("PK\x03\x04", 4) || h == std::string_view("PK\x05\x06", 4)) return true;
  error = n <= 0 ? "the package is empty" : "no package starts at this offset";
  return false;
}

// Opens the archive that `src` holds; takes `src` in every case.
bool OpenFromSource(ResourcePackage::Archive& a, zip_source_t* src, std::string& error) {
  if (!HasSignature(src, error)) {
    zip_source_free(src);
    return false;
  }
  zip_error_t ze;
  zip_error_init(&ze);
  a.zip = zip_open_from_source(src, ZIP_RDONLY, &ze);
  if (!a.zip) {
    error = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    // A failed zip_open_from_source leaves src with the caller; on success the archive owns it and
    // zip_discard frees it.
    zip_source_free(src);
    return false;
  }
  zip_error_fini(&ze);
  const zip_int64_t count = zip_get_num_entries(a.zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* n = zip_get_name(a.zip, static_cast<zip_uint64_t>(i), 0);
    // A nameless entry still takes a place, or the later positions would no longer match the zip's
    // indexes.
    a.entryNames.emplace_back(n ? n : "");
  }
  return true;
}

// "jar:file://ARCHIVE!/ENTRY": the package is an entry of the application archive.
bool OpenInArchive(ResourcePackage::Archive& a, const std::string& address, uint64_t offset, std::string& error) {
  std::string rest = address.substr(4);
  if (StartsWith(rest, "file://")) rest = rest.substr(7);
  const size_t bang = rest.find("!/");
  if (bang == std::string::npos) {
    error = "the address names no entry of the application archive";
    return false;
  }
  const std::string outerPath = rest.substr(0, bang);
  const std::string entry = rest.substr(bang + 2);
  int code = 0;
  a.outer = zip_open(outerPath.c_str(), ZIP_RDONLY, &code);
  if (!a.outer) {
    error = "the application archive cannot be opened: " + ZipErrorText(code);
    return false;
  }
  const zip_int64_t index = zip_name_locate(a.outer, entry.c_str(), 0);
  zip_stat_t st;
  if (index < 0 || zip_stat_index(a.outer, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
    error = "the application archive has no entry " + entry;
    return false;
  }
  const auto idx = static_cast<zip_uint64_t>(index);
  if (st.comp_method == ZIP_CM_STORE && offset <= st.size) {
    // A stored entry is read in place, like a file.
    if (zip_source_t* src = zip_source_zip(a.outer, a.outer, idx, 0, offset, -1)) {
      // A failure here is not final: src has been freed and a.zip is still null, so the entry is
      // unpacked and tried again.
      if (OpenFromSource(a, src, error)) return true;
    }
  }
  // A compressed entry cannot be read at an offset: its bytes are unpacked.
  zip_file_t* f = zip_fopen_index(a.outer, idx, 0);
  if (!f) {
    error = "the entry " + entry + " cannot be read";
    return false;
  }
  a.memory.resize(st.size);
  const zip_int64_t got = zip_fread(f, a.memory.data(), st.size);
  zip_fclose(f);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
    error = "the entry " + entry + " is damaged";
    return false;
  }
  // Keeps the subtraction below from wrapping: with 100 bytes and offset 120 no bytes are left,
  // and the package is reported as empty.
  if (offset > a.memory.size()) offset = a.memory.size();
  zip_error_t ze;
  zip_error_init(&ze);
  // The 0 leaves the bytes owned by a.memory; libzip neither copies nor frees them.
  zip_source_t* src = zip_source_buffer_create(a.memory.data() + offset, a.memory.size() - offset, 0, &ze);
  zip_error_fini(&ze);
  if (!src) {
    error = "out of memory";
    return false;
  }
  return OpenFromSource(a, src, error);
}

std::unique_ptr<ResourcePackage::Archive> OpenArchive(const std::string& path, uint64_t offset, std::string& error) {
  auto a = std::make_unique<ResourcePackage::Archive>();
  a->name = std::filesystem::path(path).filename().string();
  if (StartsWith(path, "jar:")) {
    if (!OpenInArchive(*a, path, offset, error)) return nullptr;
    return a;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "the file cannot be read";
    return nullptr;
  }
  if (offset >= size) {
    error = size == 0 ? "the package is empty" : "the package is shorter than its prefix";
    return nullptr;
  }
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_file_create(path.c_str(), offset, -1, &ze);
  zip_error_fini(&ze);
  if (!src) {
    error = "the file cannot be opened";
    return nullptr;
  }
  if (!OpenFromSource(*a, src, error)) return nullptr;
  return a;
}

std::string AssetNameOf(const std::string& entry) {
  std::string name = ToLower(entry);
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // "UI/Icon.PNG" gives "ui/icon"; in "v1.2/readme" the dot lies before the slash, so it belongs
  // to a folder and the name stays whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name;
}

std::string ExtensionOf(const std::string& entry) {
  const size_t slash = entry.rfind('/');
  const size_t dot = entry.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return entry.substr(dot);
}

bool CheckCrc(const std::string& path, uint32_t crc, std::string& error) {
  if (crc == 0 || StartsWith(path, "jar:")) return true;
  std::ifstream in(path, std::ios::binary);
  uLong sum = 0;
  char buf[1 << 16];
  // The last read usually fails for being short, yet its bytes count: 70000 bytes come as 65536
  // and then 4464, and the next read of 0 ends the loop. A file that cannot be opened leaves the
  // sum at 0 and so fails the check.
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    sum = crc32(sum, reinterpret_cast<const Bytef*>(buf), static_cast<uInt>(in.gcount()));
  if (sum == crc) return true;
  error = "the file's CRC-32 does not match";
  return false;
}

}  // namespace

ResourcePackage::~ResourcePackage() {
  if (registry_) std::erase(registry_->bundles, this);
}

void ResourcePackage::Describe(Class<ResourcePackage, Object>& type) {
  type.Name("Engine", "ResourcePackage");
  type.Property<&ResourcePackage::name>("name");
  type.Method<&ResourcePackage::Contains>("Contains");
  type.Method<&ResourcePackage::GetAllAssetNames>("GetAllAssetNames");
  type.Method<&ResourcePackage::GetAllScenePaths>("GetAllScenePaths");
  type.Property<&ResourcePackage::isStreamedSceneAssetBundle>("isStreamedSceneAssetBundle");
  type.Method<&ResourcePackage::LoadAsset>("LoadAsset");
  type.Method<&ResourcePackage::Unload>("Unload");
  type.Method<&ResourcePackage::Open>("Open").Defaults(0u, uint64_t{0});
  type.Method<&ResourcePackage::UnloadAll>("UnloadAll");
}

// Uses the shared registry without a lock, so the worker thread leaves this step to Finish.
Ref<ResourcePackage> ResourcePackage::Adopt(std::unique_ptr<Archive> archive) {
  Ref<ResourcePackage> b(new ResourcePackage());
  b->SetType(&TypeOf<ResourcePackage>());
  b->name_ = archive->name;
  for (size_t i = 0; i < archive->entryNames.size(); ++i) {
    const std::string& entry = archive->entryNames[i];
    if (entry.empty() || entry.back() == '/') continue;
    b->entries_.emplace(AssetNameOf(entry), i);
  }
  b->archive_ = std::move(archive);
  b->registry_ = Statics::Get<LoadedBundles>().registry;
  b->registry_->bundles.push_back(b.Get());
  return b;
}

Ref<ResourcePackage> ResourcePackage::Open(const std::string& path, uint32_t crc, uint64_t offset) {
  std::string error;
  std::unique_ptr<Archive> a;
  if (CheckCrc(path, crc, error)) a = OpenArchive(path, offset, error);
  if (!a) {
    Log::Error("ResourcePackage.Open " + path + " failed: " + error);
    return nullptr;
  }
  return Adopt(std::move(a));
}

std::vector<Ref<ResourcePackage>> ResourcePackage::LoadedPackages() {
  std::vector<Ref<ResourcePackage>> out;
  // Taking a Ref to each lets callers unload packages while they walk the result, as Unload erases
  // from the list itself.
  for (ResourcePackage* b : Loaded().bundles) out.emplace_back(b);
  return out;
}

void ResourcePackage::UnloadAll(bool unloadAllObjects) {
  for (const Ref<ResourcePackage>& b : LoadedPackages()) b->Unload(unloadAllObjects);
}

size_t ResourcePackage::UnloadUnusedAssets() {
  size_t n = 0;
  for (const Ref<ResourcePackage>& b : LoadedPackages()) {
    // A count of 1 is the reference loaded_ holds. Each entry is judged once per call, so one that
    // becomes unused after its turn waits for the next call.
    n += std::erase_if(b->loaded_, [](auto& entry) {
      Asset* a = entry.second.Get();
      if (a->RefCount() > 1) return false;  // held elsewhere, a script's proxy among them
      a->Unload();
      return true;
    });
  }
  return n;
}

bool ResourcePackage::Contains(const std::string& assetName) const {
  return archive_ && entries_.contains(ToLower(assetName));
}

// Paths keep their extension, as in "scenes/main.scene", while LoadAsset wants "scenes/main".
std::vector<std::string> ResourcePackage::GetAllScenePaths() const {
  std::vector<std::pair<uint64_t, std::string>> scenes;
  if (!archive_) return {};
  for (const auto& e : entries_) {
    const std::string& entry = archive_->entryNames[e.second];
    if (ToLower(ExtensionOf(entry)) == ".scene") scenes.emplace_back(e.second, ToLower(entry));
  }
  std::sort(scenes.begin(), scenes.end());
  std::vector<std::string> paths;
  paths.reserve(scenes.size());
  for (auto& s : scenes) paths.push_back(std::move(s.second));
  return paths;
}

std::vector<std::string> ResourcePackage::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.first);
  return names;
}

Ref<Asset> ResourcePackage::LoadAsset(const std::string& assetName) {
  if (!archive_) return nullptr;
  const std::string key = ToLower(assetName);
  if (auto it = loaded_.find(key); it != loaded_.end()) return it->second;
  auto entry = entries_.find(key);
  if (entry == entries_.end()) return nullptr;
  const std::string entryName = archive_->entryNames[entry->second];
  // A reader may load further assets. If a needs b and b needs a, reading_ is [a, b] when a is
  // asked for again, and stopping here ends what would be endless recursion.
  if (std::find(reading_.begin(), reading_.end(), key) != reading_.end()) {
    Log::Error("ResourcePackage " + name_ + ": " + entryName + " needs itself through its references");
    return nullptr;
  }
  AssetData data{key, ExtensionOf(entryName), {}, name_ + ":" + entryName, {}};
  std::optional<std::string> bytes = ReadEntry(entry->second);
  if (!bytes) {
    Log::Error("ResourcePackage " + name_ + ": the entry " + entryName + " cannot be read");
    return nullptr;
  }
  data.bytes = std::move(*bytes);
  // "UI/Atlas.json" gives "UI/"; without a slash npos + 1 wraps to 0 and the folder is empty.
  const std::string folder = entryName.substr(0, entryName.rfind('/') + 1);
  data.readBeside = [this, folder](const std::string& fileName) -> std::optional<std::string> {
    // The added slashes make ".." show up as a whole part at either end too: "../a" becomes
    // "/../a/", while "a..b" passes. The archive is tested again because a reader may have
    // unloaded the package.
    if (!archive_ || fileName.empty() || fileName.front() == '/' ||
        ("/" + fileName + "/").find("/../") != std::string::npos)
      return std::nullopt;
    const zip_int64_t index = zip_name_locate(archive_->zip, (folder + fileName).c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    return ReadEntry(static_cast<uint64_t>(index));
  };
  Ref<Asset> asset;
  reading_.push_back(key);
  try {
    asset = AssetKinds::Read(data);
  } catch (const std::exception& e) {
    reading_.pop_back();
    Log::Error("ResourcePackage " + name_ + ": " + e.what());
    return nullptr;
  }
  reading_.pop_back();
  if (!archive_) return nullptr;  // unloaded by what the references did
  if (asset) {
    asset->KeptByPackage();
    // Only a finished asset is kept, so a failed read is tried again on the next call.
    loaded_[key] = asset;
  }
  return asset;
}

std::optional<std::string> ResourcePackage::ReadEntry(uint64_t index) const {
  zip_stat_t st;
  if (zip_stat_index(archive_->zip, index, 0, &st) != 0) return std::nullopt;
  zip_file_t* f = zip_fopen_index(archive_->zip, index, 0);
  if (!f) return std::nullopt;
  std::string bytes(st.size, '\0');
  const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
  zip_fclose(f);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) return std::nullopt;
  return bytes;
}

void ResourcePackage::Unload(bool unloadAllObjects) {
  if (!archive_) return;
  std::map<std::string, Ref<Asset>> assets;
  // loaded_ is emptied first, so nothing an asset sets off while unloading can change the map
  // being walked.
  assets.swap(loaded_);
  // Otherwise the assets only lose the package's reference: those held elsewhere live on and keep
  // their contents.
  if (unloadAllObjects)
    for (auto& entry : assets) entry.second->Unload();
  archive_.reset();
  entries_.clear();
  if (registry_) std::erase(registry_->bundles, this);
  registry_.reset();
}

// ---- asynchronous loads

struct PackageLoadRequest::Work {
  std::string path;
  uint32_t crc = 0;
  uint64_t offset = 0;
  std::thread thread;
  std::atomic<bool> finished{false};
  std::unique_ptr<ResourcePackage::Archive> archive;  // written by the worker before `finished`
  std::string error;
};

Ref<PackageLoadRequest> ResourcePackage::OpenAsync(const std::string& path, uint32_t crc, uint64_t offset) {
  Ref<PackageLoadRequest> r(new PackageLoadRequest());
  r->SetType(&TypeOf<PackageLoadRequest>());
  auto work = std::make_shared<PackageLoadRequest::Work>();
  work->path = path;
  work->crc = crc;
  work->offset = offset;
  r->work_ = work;
  std::erase_if(Loaded().inFlight, [](const auto& w) { return w.expired(); });
  Loaded().inFlight.push_back(work);
  // The worker gets a plain pointer: with a shared one it could drop the last reference and
  // destroy its own joinable thread. The Work outlives it because ~PackageLoadRequest joins first.
  work->thread = std::thread([w = work.get()] {
    std::string error;
    if (CheckCrc(w->path, w->crc, error)) w->archive = OpenArchive(w->path, w->offset, error);
    w->error = std::move(error);
    // Release here pairs with the acquire in isDone, so a caller that sees true also sees archive
    // and error.
    w->finished.store(true, std::memory_order_release);
  });
  return r;
}

// Waits for the workers whose requests still exist; those requests stay usable, since Finish joins
// only a thread that is still joinable.
void ResourcePackage::JoinLoadsInFlight() {
  for (const auto& weak : Loaded().inFlight)
    if (auto w = weak.lock(); w && w->thread.joinable()) w->thread.join();
  Loaded().inFlight.clear();
}

PackageLoadRequest::~PackageLoadRequest() {
  // Destroying a joinable std::thread ends the program, so a request dropped early waits for its
  // worker, and an archive nobody adopted is discarded.
  if (work_ && work_->thread.joinable()) work_->thread.join();
}

void PackageLoadRequest::Describe(Class<PackageLoadRequest, Object>& type) {
  type.Name("Engine", "PackageLoadRequest");
  type.Property<&PackageLoadRequest::isDone>("isDone");
  type.Method<&PackageLoadRequest::IsDone>("IsDone");
  type.Property<&PackageLoadRequest::assetBundle>("assetBundle");
}

bool PackageLoadRequest::isDone() {
  if (!done_ && work_ && work_->finished.load(std::memory_order_acquire)) Finish();
  return done_;
}

Ref<ResourcePackage> PackageLoadRequest::assetBundle() {
  if (!done_) Finish();
  return bundle_;
}

void PackageLoadRequest::Finish() {
  if (done_) return;
  if (work_->thread.joinable()) work_->thread.join();
  if (work_->archive)
    bundle_ = ResourcePackage::Adopt(std::move(work_->archive));
  else
    Log::Error("ResourcePackage.OpenAsync " + work_->path + " failed: " + work_->error);
  // Set on failure too, so the error is logged once and isDone becomes true.
  done_ = true;
}

}  // namespace Engine

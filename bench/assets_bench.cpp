// Resource packages and the asset cache, as the player uses them:
//  - a cached LoadAsset plus its Release against lower-casing the path and
//    looking it up twice in a std::unordered_map (goal: at most 3 times);
//  - the memory that taking one small asset out of a 200 MB package adds,
//    from a file and from inside an Android archive (goal: under 8 MB);
//  - 10,000 rounds of load and release: nothing stays loaded and memory is
//    flat (reported as the growth between round 1,000 and round 10,000).

#include <zip.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "apps/pack/packer.h"
#include "bench/bench_ratios.h"
#include "engine/assets/resource_package.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/scene/application.h"
#include "engine/scene/resources.h"
#include "runtime/bootstrap.h"
#include "runtime/core/engine_setting.h"
#include "runtime/resource/assets_mgr.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/bundle_mgr.h"
#include "runtime/resource/res_path_mgr.h"
#include "runtime/resource/resource_manager.h"

namespace {

namespace fs = std::filesystem;
using Drask::Resource::ResourceManager;

// 200 shifted left by 20 bits is 209,715,200 bytes, so the sizes here are counted in units of
// 1,048,576 bytes.
constexpr size_t kBigBytes = size_t{200} << 20;

// Every fixture builds its paths from this folder when it is constructed, so main must set it
// before a benchmark runs.
fs::path gRoot;

// Finds the first line that starts with the field and lets atol skip the blanks and stop at the
// unit: "VmRSS:   5120 kB" asked for "VmRSS:" gives 5120. A field that is not there gives -1.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the next step reads it.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A small project, packed for Windows, played by a Windows player.
struct Game {
  fs::path project = gRoot / "project";
  fs::path build = gRoot / "build";
  // Optional because the Application needs a Device that points at the build folder, which exists
  // only once the constructor has packed the project.
  std::optional<Engine::Application> app;

  Game() {
    Write(project / "Assets/StreamingAssets/version.txt", "1.0.0");
    Write(project / "Assets/StreamingAssets/stage", "Local");
    Write(project / "Assets/StreamingAssets/config.json", "{}");
    Write(project / "Assets/BundleResources/ConfigBundle/bundle.txt",
          R"([{"DirPath": "Assets/BundleResources/Tables"}, {"DirPath": "Assets/BundleResources/Parts"}])");
    Write(project / "Assets/BundleResources/Tables/Items.json", R"({"sword": 3})");
    Write(project / "Assets/BundleResources/Parts/Wheel.prefab", R"({"objects": [{"name": "Wheel"}]})");
    // The packer reads the files written above, so they must all be there before this call; the
    // Device below then points at its output.
    Pack::Build({project, build, Pack::Platform::Windows, {}});
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsPlayer;
    d.dataPath = (build / "Data").string();
    d.streamingAssetsPath = (build / "StreamingAssets").string();
    d.persistentDataPath = (gRoot / "persistent").string();
    app.emplace(d);
    Drask::InstallRuntime(*app);
    // Logging stays off for as long as a Game lives; the destructor turns it on again.
    Engine::Log::SetEnabled(false);
    Drask::Resource::ResPathMgr::Instance();
    EngineSetting::Inst()->SetUsedAssetBundle(true);
    ResourceManager::PreloadManifest();
    Drask::Resource::AssetsMgr::Inst();
  }
  ~Game() {
    app->Shutdown();
    Engine::Log::SetEnabled(true);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
};

void CachedLoadAndRelease(benchmark::State& state) {
  // Built before the loop, so packing the project and starting the runtime stay out of the
  // measured time.
  Game game;
  auto held = ResourceManager::LoadAsset("Tables/Items");  // keeps the entry cached
  for (auto _ : state) {
    benchmark::DoNotOptimize(ResourceManager::LoadAsset("Tables/Items"));
    // Each round gives back the one load it took. The load held outside the loop is never released
    // here, so the asset stays in use between rounds and no round loads it afresh.
    ResourceManager::Release("Tables/Items");
  }
}

// The reference cost for CachedLoadAndRelease: one lower-casing and two hash lookups. The map
// holds 64 numbered keys plus the wanted one, 65 in all, and "Tables/Items" becomes
// "tables/items", so both lookups hit.
void LowerAndTwoLookups(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < 64; ++i) map["tables/items" + std::to_string(i)] = i;
  map["tables/items"] = 1;
  const std::string path = "Tables/Items";
  for (auto _ : state) {
    const std::string key = Engine::ToLower(path);
    // Handing each result to DoNotOptimize keeps the compiler from dropping a lookup or merging
    // the two into one.
    benchmark::DoNotOptimize(map.find(key));
    benchmark::DoNotOptimize(map.find(key));
  }
}

// A package of one 200 MB entry and one small one, written without holding
// the big one in memory; inside an Android-style archive too.
struct BigPackage {
  fs::path file = gRoot / "big" / "big.pkg";
  fs::path archive = gRoot / "big" / "app.apk";
  BigPackage() {
    // The file and archive variants share one pair of packages. The archive is written last, so
    // finding it means that big.pkg is finished as well. Making them needs about 600 MB of disk
    // for a while: the blob, the package and the archive, 200 MB each.
    if (fs::exists(archive)) return;
    fs::create_directories(file.parent_path());
    const fs::path blob = gRoot / "big" / "blob.bin";
    {
      std::ofstream out(blob, std::ios::binary);
      std::string chunk(1 << 20, '\0');
      uint32_t x = 12345;
      // Writes 200 chunks of 1 MB and holds only one of them in memory. The generator's state x
      // carries over from chunk to chunk, so the chunks differ; its unsigned arithmetic wraps on
      // overflow, which is well defined.
      for (size_t done = 0; done < kBigBytes; done += chunk.size()) {
        for (char& c : chunk) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      }
    }
    // The order matters: the package takes in the blob, the archive then takes in the finished
    // package, and only after that may the blob go.
    Zip(file, {{"big/blob.bytes", blob}}, "small/note.txt", "a small asset");
    Zip(archive, {{"assets/Bundles/Android/big.pkg", file}}, "", "");
    fs::remove(blob);
  }
  // Writes the files as stored entries and, when smallName is not empty, one more entry from
  // memory. libzip reads its sources only in zip_close, so the files and the small string must
  // stay valid and unchanged until then.
  static void Zip(const fs::path& out, const std::vector<std::pair<std::string, fs::path>>& files,
                  const std::string& smallName, const std::string& small) {
    int code = 0;
    zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, path] : files) {
      zip_source_t* src = zip_source_file(za, path.c_str(), 0, -1);
      const auto i = static_cast<zip_uint64_t>(zip_file_add(za, name.c_str(), src, 0));
      // Stored without compression, so the big entry keeps its full 200 MB in the package, and the
      // package lies byte for byte inside the archive.
      zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
    }
    if (!smallName.empty()) {
      // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees it.
      zip_source_t* src = zip_source_buffer(za, small.data(), small.size(), 0);
      zip_file_add(za, smallName.c_str(), src, 0);
    }
    zip_close(za);
  }
};

void SmallAssetOutOfABigPackage(benchmark::State& state, bool insideArchive) {
  BigPackage big;
  Engine::Application app;
  long growth = 0;
  // The part after "!/" must equal the entry name that BigPackage gives the package inside the
  // archive.
  const std::string where =
      insideArchive ? "jar:file://" + big.archive.string() + "!/assets/Bundles/Android/big.pkg" : big.file.string();
  for (auto _ : state) {
    // Hands free heap pages back to the system first. Pages kept from an earlier round would raise
    // the starting figure and could be reused unseen, which would hide growth.
    malloc_trim(0);
    // Writing 5 here resets the process's peak resident size to its present size. Without it VmHWM
    // would still show the highest point of earlier work, such as building the packages.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS:");
    auto bundle = Engine::ResourcePackage::Open(where);
    auto asset = bundle->LoadAsset("small/note");
    benchmark::DoNotOptimize(asset);
    // Peak minus start, in kilobytes, keeping the worst round: rounds of 900, 1,200 and 1,000 give
    // 1,200, reported as about 1.17 MB.
    growth = std::max(growth, StatusKilobytes("VmHWM:") - before);
    bundle->Unload(true);
  }
  state.counters["peak_growth_MB"] = static_cast<double>(growth) / 1024.0;
  state.counters["growth_goal_MB"] = 8;
}

void RoundsOfLoadAndRelease(benchmark::State& state) {
  Game game;
  long at1000 = 0;
  long at10000 = 0;
  size_t loadedAfter = 0;
  for (auto _ : state) {
    // All 10,000 rounds make up one iteration, so the benchmark is registered with a single one.
    // Each round pairs its LoadAsset and its Instantiate with one Release each; leaving one out
    // would show up in packages_left_loaded.
    for (int round = 1; round <= 10000; ++round) {
      benchmark::DoNotOptimize(ResourceManager::LoadAsset("Tables/Items"));
      game.app->Destroy(ResourceManager::Instantiate("Parts/Wheel"));
      ResourceManager::Release("Tables/Items");
      ResourceManager::Release("Parts/Wheel");
      if (round % 100 == 0) game.app->Frame(1.0 / 60.0);  // destroyed copies go back between frames
      // The first 1,000 rounds let heaps and pools reach their working size. Rounds 1,000 and
      // 10,000 are both multiples of 100, so both samples are taken just after a Frame and no
      // backlog of destroyed copies skews the difference.
      if (round == 1000) at1000 = StatusKilobytes("VmRSS:");
    }
    at10000 = StatusKilobytes("VmRSS:");
    loadedAfter = Drask::Resource::Bundle::BundleMgr::LoadedBundleNames().size();
  }
  state.counters["packages_left_loaded"] = static_cast<double>(loadedAfter);
  state.counters["growth_1000_to_10000_KB"] = static_cast<double>(at10000 - at1000);
}

}  // namespace

BENCHMARK(CachedLoadAndRelease);
BENCHMARK(LowerAndTwoLookups);
// A fixed iteration count adds "/iterations:3" to the benchmark's name. The names that main looks
// up contain it, so the two must change together, or the result is printed as not measured and the
// program returns 1.
BENCHMARK_CAPTURE(SmallAssetOutOfABigPackage, file, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SmallAssetOutOfABigPackage, inside_archive, true)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RoundsOfLoadAndRelease)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  char pattern[] = "/tmp/quillmere-assets-bench-XXXXXX";
  // mkdtemp replaces the X's in place, hence a writable array and not a string literal.
  gRoot = mkdtemp(pattern);
  const int status = Bench::RunAndCompare(
      argc, argv, {{"cached_load_release", "CachedLoadAndRelease", "LowerAndTwoLookups", 3.0}},
      {{"MB added: small asset, 200 MB package", "SmallAssetOutOfABigPackage/file/iterations:3", "peak_growth_MB", 8},
       {"MB added: the same inside an archive", "SmallAssetOutOfABigPackage/inside_archive/iterations:3",
        "peak_growth_MB", 8},
       {"packages loaded after 10,000 rounds", "RoundsOfLoadAndRelease/iterations:1", "packages_left_loaded", 0}});
  std::error_code ec;
  // The error_code form does not throw, so a folder that cannot be deleted does not cost the run
  // its status.
  fs::remove_all(gRoot, ec);
  return status;
}

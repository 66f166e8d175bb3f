// A content update's downloads against the command-line baseline: 20 files
// of 16 MB from the patch host (the built quillmere-servers, on loopback),
// fetched by the downloader at 60 frames a second and checked by their MD5,
// against `curl --parallel --parallel-max 5` followed by `md5sum` over the
// same files; also the peak memory growth of the process while it updates.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_ratios.h"
#include "engine/scene/application.h"
#include "runtime/bootstrap.h"
#include "runtime/core/co_util.h"
#include "runtime/core/file_utils.h"
#include "runtime/hotupdate/downloader.h"
#include "runtime/resource/res_path_mgr.h"
#include "tests/support/servers_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Drask::HotUpdate::Downloader;
using Drask::HotUpdate::FileVersion;

constexpr int kFiles = 20;
// One pass moves 20 x 16 MiB = 320 MiB.
constexpr size_t kFileBytes = size_t{16} << 20;

// Filled by `main` before the benchmarks start, so both fetch the same list.
std::vector<FileVersion> gFiles;
fs::path gWork;

// The number after `field`, which must include the colon: "VmRSS:  5120 kB" gives 5120, as atol
// skips the blanks and stops at the unit. Returns -1 when no line starts with `field`.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

// Writing 5 makes Linux lower VmHWM to the current resident size; otherwise the peak of an earlier
// pass would count again. The temporary stream closes within the statement, so the reset is done
// on return.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs a program found through PATH and waits for it, so the caller's timing covers the whole
// child. True only for a normal exit with status 0. `args` is a copy because argv needs writable
// pointers that last until the spawn.
bool Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (started) waitpid(pid, &status, 0);
  return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void UpdateDownloads(benchmark::State& state) {
  const fs::path data = gWork / "persistent";
  Engine::Device device;
  device.platform = Engine::RuntimePlatform::Android;
  device.persistentDataPath = data.string();
  device.streamingAssetsPath = (gWork / "streaming").string();
  device.dataPath = gWork.string();
  Engine::Application app(device);
  Drask::InstallRuntime(app);
  app.RunStartupHooks();
  Drask::Resource::ResPathMgr::Instance();
  long growth = 0;
  for (auto _ : state) {
    // Every file name starts with "Bundles", so this makes each pass download everything again.
    fs::remove_all(data / "Bundles");
    ResetPeakMemory();
    const long before = StatusKilobytes("VmRSS:");
    bool done = false;
    // The lambda takes parameters instead of captures because a coroutine copies its parameters
    // into its own frame. `finished` points at `done`, which outlives the routine's use of it: the
    // frame loop below runs until it is set.
    auto run = [](std::shared_ptr<Downloader> d, bool* finished) -> Engine::Routine {
      Engine::Ref<Engine::Enumerator> passes = Downloader::Start(std::move(d), false).Start();
      co_yield passes;
      *finished = true;
    };
    Drask::CoUtil::StartCoroutine(run(std::make_shared<Downloader>(5, gFiles, nullptr, ""), &done).Start(), nullptr,
                                  {});
    // Frames at 60 a second, as the player runs them.
    const auto tick =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / 60));
    // Deadlines are absolute, so a slow frame does not shift later ones: after a 20 ms frame the
    // sleep lasts about 13 ms, not 16.7.
    auto next = std::chrono::steady_clock::now();
    while (!done) {
      app.Frame(1.0 / 60);
      next += tick;
      std::this_thread::sleep_until(next);
    }
    // Keeps the worst pass, in kilobytes.
    growth = std::max(growth, StatusKilobytes("VmHWM:") - before);
  }
  // Runs outside the timed loop and sees the last pass's files, as each pass deletes those before
  // it.
  for (const FileVersion& f : gFiles)
    if (Drask::Utils::FileUtils::md5file((data / f.Name).string()) != f.MD5) state.SkipWithError("a file is damaged");
  state.counters["peak_growth_MB"] = static_cast<double>(growth) / 1024.0;
  state.counters["growth_goal_MB"] = 32;
  app.Shutdown();
}

void CurlThenMd5sum(benchmark::State& state) {
  const fs::path out = gWork / "curl";
  for (auto _ : state) {
    fs::remove_all(out);
    // curl does not create the folder of an `-o` path by itself.
    fs::create_directories(out);
    std::vector<std::string> curl{"curl", "--silent", "--fail", "--parallel", "--parallel-max", "5"};
    std::vector<std::string> md5sum{"md5sum"};
    for (const FileVersion& f : gFiles) {
      const std::string file = (out / fs::path(f.Name).filename()).string();
      // Each `-o` belongs to the URL after it, so the pair must be added together.
      curl.insert(curl.end(), {"-o", file, f.Url});
      md5sum.push_back(file);
    }
    if (!Spawn(curl)) state.SkipWithError("curl failed");
    if (!Spawn(md5sum)) state.SkipWithError("md5sum failed");
  }
}

// Iterations and UseRealTime add "/iterations:3/real_time" to the reported name, which `main`
// looks up; change both together. Real time is needed because the work happens largely in sleeps,
// other threads or child processes.
BENCHMARK(UpdateDownloads)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CurlThenMd5sum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the XXXXXX in place, so `folder` holds the real name afterwards.
  std::string folder = (fs::temp_directory_path() / "quillmere-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  gWork = folder;
  int status = 1;
  {
    // The inner block ends the servers before the work folder is removed.
    Tests::ServersProcess servers;
    const fs::path version = servers.Root() / "quillmere/Develop/1.0.1";
    // A fixed seed gives the same bytes on every run. It must not be zero, since xorshift would
    // then yield only zeros. The state carries on from file to file, so their contents differ.
    uint64_t x = 88172645463325252ull;
    std::string bytes(kFileBytes, '\0');
    for (int i = 0; i < kFiles; ++i) {
      for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
      }
      FileVersion f;
      f.Name = "Bundles/Android/f" + std::to_string(i);
      f.MD5 = Drask::Utils::FileUtils::md5ForBytes(bytes);
      f.Size = static_cast<int64_t>(bytes.size());
      f.Url = servers.HttpBase() + "/quillmere/Develop/1.0.1/" + f.Name + "." + f.MD5;
      fs::create_directories((version / f.Name).parent_path());
      // The host's file carries the MD5 as a suffix, matching `f.Url`, while the downloaded copy
      // is looked up under the plain `f.Name`.
      std::ofstream(version / (f.Name + "." + f.MD5), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      gFiles.push_back(f);
    }
    status = Bench::RunAndCompare(
        argc, argv,
        {{"update / curl+md5sum", "UpdateDownloads/iterations:3/real_time", "CurlThenMd5sum/iterations:3/real_time",
          1.3}},
        {{"MB added while updating", "UpdateDownloads/iterations:3/real_time", "peak_growth_MB", 32}});
  }
  fs::remove_all(folder);
  return status;
}

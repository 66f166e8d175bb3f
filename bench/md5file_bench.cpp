// md5file over a 256 MB file against the system's md5sum, both on a warm
// page cache; also the peak memory growth while hashing.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench/bench_ratios.h"
#include "runtime/core/file_utils.h"

// Handed to the child process so that it gets this one's environment, PATH included.
extern char** environ;

namespace {

constexpr size_t kFileBytes = size_t{256} << 20;

// Set by main before the benchmarks run. Not const, because the argument list for the child wants
// a plain char pointer.
std::string gFile;

// Finds the line that starts with the field and reads the number after it; atol skips the blanks
// and stops at the unit, so "VmRSS:   5120 kB" gives 5120. The field must include its colon.
// Returns -1 if no line matches.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// On Linux, writing 5 here lowers the peak, VmHWM, to the current resident size. The temporary
// stream closes at the end of the statement, so the write is done on return.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Md5File(benchmark::State& state) {
  long growth = 0;
  for (auto _ : state) {
    // The reset must come before each hash, or the peak would still hold an earlier, larger one,
    // such as from building the file.
    ResetPeakMemory();
    const long before = StatusKilobytes("VmRSS:");
    benchmark::DoNotOptimize(Drask::Utils::FileUtils::md5file(gFile));
    // Keeps the worst pass, in kB; a growth of 3072 is reported as 3 MB.
    growth = std::max(growth, StatusKilobytes("VmHWM:") - before);
  }
  state.counters["peak_growth_MB"] = static_cast<double>(growth) / 1024.0;
  // Only shown beside the result; main passes its own 4 for the check.
  state.counters["growth_goal_MB"] = 4;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// The time covers starting the process and waiting for it. The hashing runs in the child, so wall
// time has to be compared, not this process's CPU time.
void Md5sum(benchmark::State& state) {
  for (auto _ : state) {
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output away, so its digest doesn't mix with the benchmark's
    // report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* args[] = {const_cast<char*>("md5sum"), gFile.data(), nullptr};
    if (posix_spawnp(&pid, "md5sum", &actions, nullptr, args, environ) != 0) state.SkipWithError("no md5sum");
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

BENCHMARK(Md5File)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
BENCHMARK(Md5sum)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the six X's in place, so the string must be writable and then holds the real
  // folder name.
  std::string folder = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  gFile = folder + "/blob.bin";
  {
    // The enclosing block closes the stream, so the whole file is written out before it is hashed.
    std::ofstream out(gFile, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    // A xorshift generator: the seed must not be zero, since zero would yield zeros for ever. Each
    // byte is the low eight bits of the state.
    uint64_t x = 88172645463325252ull;
    for (size_t written = 0; written < kFileBytes; written += chunk.size()) {
      for (char& c : chunk) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
      }
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
  }
  Drask::Utils::FileUtils::md5file(gFile);  // warm the page cache for both
  const int status = Bench::RunAndCompare(
      argc, argv, {{"md5file / md5sum", "Md5File/iterations:6/real_time", "Md5sum/iterations:6/real_time", 1.1}},
      {{"MB added while hashing", "Md5File/iterations:6/real_time", "peak_growth_MB", 4}});
  std::filesystem::remove_all(folder);
  return status;
}

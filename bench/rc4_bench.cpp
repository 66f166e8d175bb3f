// RC4 against OpenSSL's RC4 over the same 16 KiB buffers; prints the ratio
// of our time to OpenSSL's beside its goal.

#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level RC4 interface is what we compare with
#include <benchmark/benchmark.h>
#include <openssl/rc4.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/network/rc4.h"

namespace {

constexpr size_t kBytes = 16384;
const std::vector<uint8_t> kKey(32, 0x5C);

void OurRc4(benchmark::State& state) {
  Fenwrit::Crypto::RC4 cipher(kKey);
  std::vector<uint8_t> data(kBytes, 1);
  for (auto _ : state) {
    cipher.Apply(data.data(), data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void OpenSslRc4(benchmark::State& state) {
  RC4_KEY key;
  RC4_set_key(&key, static_cast<int>(kKey.size()), kKey.data());
  std::vector<uint8_t> data(kBytes, 1);
  for (auto _ : state) {
    RC4(&key, data.size(), data.data(), data.data());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(OurRc4);
BENCHMARK(OpenSslRc4);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.times.count("OurRc4") && reporter.times.count("OpenSslRc4"))
    std::printf("RC4 / OpenSSL RC4: %.2f (goal at most 1.2)\n",
                reporter.times["OurRc4"] / reporter.times["OpenSslRc4"]);
  return 0;
}

// RC4 against OpenSSL's RC4 over the same 16 KiB buffers; prints the ratio
// of our time to OpenSSL's beside its goal.

#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level RC4 interface is what we compare with
#include <openssl/rc4.h>

#include <vector>

#include "bench/bench_ratios.h"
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

}  // namespace

int main(int argc, char** argv) {
  return Bench::RunAndCompare(argc, argv, {{"RC4 / OpenSSL RC4", "OurRc4", "OpenSslRc4", 1.2}});
}

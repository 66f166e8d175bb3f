// FileUtils' gzip making and reading against bare zlib making and reading the same
// gzip member at level 6.

#include <zlib.h>

#include "bench/bench_ratios.h"
#include "runtime/core/file_utils.h"

namespace {

// Builds the input once, on first use, and hands back the same string afterwards, so both makers
// pack identical bytes. The seed is fixed and unsigned wrap-around is well defined, so each run
// gets the same text. The first x is 1664525 + 1013904223 = 1015568748, which gives
// "Bundles/Android/3748@1=1015568748=247941".
const std::string& Text() {
  static const std::string text = [] {
    std::string t;
    uint32_t x = 1;
    // The size is tested before a line is added, so the text ends a little over 24 MiB; callers
    // must use Text().size().
    while (t.size() < (size_t{24} << 20)) {
      x = x * 1664525u + 1013904223u;
      t += "Bundles/Android/" + std::to_string(x % 5000) + "@1=" + std::to_string(x) + "=" + std::to_string(x >> 12) +
           "\n";
    }
    return t;
  }();
  return text;
}

// Both readers unpack this one member, so a difference in packing can't tilt the comparison.
const std::string& Packed() {
  static const std::string packed = Drask::Utils::FileUtils::Zip(Text());
  return packed;
}

std::string BareGzip(const std::string& in) {
  z_stream z{};
  // Adding 16 to the 15 window bits asks zlib for a gzip header and trailer instead of its own.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound has to follow deflateInit2, as it depends on the settings; with that much room a
  // single Z_FINISH call can write the whole member.
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The caller must pass the full unpacked size: the output is filled by one inflate call and never
// grown.
std::string BareInflate(const std::string& in, size_t size) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  std::string out(size, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return out;
}

void Gzip(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Drask::Utils::FileUtils::Zip(Text()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
void ZlibGzip(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BareGzip(Text()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
void Inflate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Drask::Utils::FileUtils::Unzip(Packed()));
  // Throughput is counted in unpacked bytes for reading as for making, so the four rates compare.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
void ZlibInflate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BareInflate(Packed(), Text().size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// Iterations and UseRealTime become part of the reported name, "Gzip/iterations:5/real_time"; main
// looks results up by that name, so change both together.
BENCHMARK(Gzip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ZlibGzip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Inflate)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Makes the text and its packed form before any timing starts; otherwise the first benchmark to
  // use them would pay for it.
  Packed();
  return Bench::RunAndCompare(
      argc, argv,
      {{"gzip / zlib level 6", "Gzip/iterations:5/real_time", "ZlibGzip/iterations:5/real_time", 1.2},
       {"gzip read / zlib", "Inflate/iterations:10/real_time", "ZlibInflate/iterations:10/real_time", 1.2}});
}

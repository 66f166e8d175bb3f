// gzip members over zlib.

#include <zlib.h>

#include <climits>

#include "engine/base/error.h"
#include "runtime/core/file_utils.h"

namespace Drask::Utils {
namespace {

constexpr int kLevel = 6;
constexpr int kGzipWindow = 15 + 16;  // deflate window, gzip wrapper
constexpr size_t kChunk = 64 * 1024;
// zlib counts in 32-bit units; feed it at most this much a call.
constexpr size_t kMaxFeed = 1u << 30;

}  // namespace

namespace {

// Hands zlib the next piece of input (when it has used the last) and room
// for output behind `used`, growing `out` when full; returns the room given.
size_t NextStep(z_stream& z, std::string_view bytes, size_t& fed, std::string& out, size_t used) {
  if (z.avail_in == 0 && fed < bytes.size()) {
    const size_t feed = std::min(kMaxFeed, bytes.size() - fed);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + fed));
    z.avail_in = static_cast<uInt>(feed);
    fed += feed;
  }
  if (used == out.size()) out.resize(out.size() * 2);
  const size_t room = std::min(kMaxFeed, out.size() - used);
  z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
  z.avail_out = static_cast<uInt>(room);
  return room;
}

}  // namespace

std::string FileUtils::Zip(std::string_view bytes) {
  if (bytes.empty()) return {};
  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw Engine::Error("gzip: cannot start the compressor");
  }
  std::string out;
  // One pass into a buffer of the worst-case size, then trimmed: no copying
  // through small buffers.
  out.resize(bytes.size() <= kMaxFeed ? deflateBound(&z, static_cast<uLong>(bytes.size())) : kChunk);
  size_t used = 0;
  size_t fed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const size_t room = NextStep(z, bytes, fed, out, used);
    status = deflate(&z, fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    used += room - z.avail_out;
    if (status == Z_STREAM_ERROR) {
      deflateEnd(&z);
      throw Engine::Error("gzip: compressor failed");
    }
  }
  deflateEnd(&z);
  out.resize(used);
  return out;
}

std::string FileUtils::UnzipBytes(const std::optional<std::string_view>& input) {
  if (!input) throw Engine::ArgumentError("UnzipBytes: no bytes given");
  const std::string_view bytes = *input;
  if (bytes.empty()) return {};
  z_stream z{};
  if (inflateInit2(&z, kGzipWindow) != Z_OK) throw Engine::Error("gunzip: cannot start the decompressor");
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  std::string out;
  out.resize(std::max(kChunk, std::min(bytes.size() * 4, size_t{64} << 20)));
  size_t used = 0;
  size_t fed = 0;
  while (true) {
    const size_t room = NextStep(z, bytes, fed, out, used);
    const int status = inflate(&z, Z_NO_FLUSH);
    used += room - z.avail_out;
    if (status == Z_STREAM_END) {
      const size_t consumed = fed - z.avail_in;
      if (consumed == bytes.size()) break;
      // Another member may follow, as after `cat a.gz b.gz`; anything else is damage.
      if (bytes.size() - consumed < 2 || static_cast<unsigned char>(bytes[consumed]) != 0x1f ||
          static_cast<unsigned char>(bytes[consumed + 1]) != 0x8b) {
        throw Engine::FormatError("gunzip: unexpected bytes after the gzip data");
      }
      inflateReset(&z);
      continue;
    }
    if (status == Z_BUF_ERROR && z.avail_in == 0 && fed == bytes.size()) {
      throw Engine::FormatError("gunzip: the gzip data is truncated");
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      throw Engine::FormatError(std::string("gunzip: the gzip data is damaged: ") + (z.msg ? z.msg : "unknown error"));
    }
  }
  out.resize(used);
  return out;
}

std::string FileUtils::Unzip(std::string_view bytes) {
  if (bytes.empty()) return {};
  return UnzipBytes(bytes);
}

}  // namespace Drask::Utils

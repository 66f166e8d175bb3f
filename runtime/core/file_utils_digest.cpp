// Digests, the content hash, the digest memo and the package prefix.

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "runtime/core/file_utils.h"

namespace Drask::Utils {
namespace {

// Process-wide state of FileUtils, owned by the Application's statics.
struct FileUtilsState {
  // Source to digest; its partner below maps back from digest to source. MD5Path fills both
  // together.
  std::unordered_map<std::string, std::string> cachedMD5;
  std::unordered_map<std::string, std::string> md5ToPath;
  std::function<bool()> packagePrefixSwitch;
};

FileUtilsState& State() {
  if (!Engine::Statics::Current()) throw Engine::Error("FileUtils: no Application is running");
  return Engine::Statics::Get<FileUtilsState>();
}

std::string HexText(const unsigned char* digest, unsigned length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(length * 2, '0');
  for (unsigned i = 0; i < length; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return out;
}

// One digest per object: Update any number of times, then Text once, because finalising ends the
// computation. It owns ctx, so copying is disabled to avoid a double free.
struct DigestContext {
  DigestContext() : ctx(EVP_MD_CTX_new()) {
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) throw Engine::Error("MD5 is not available");
  }
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;

  void Update(const void* data, size_t size) { EVP_DigestUpdate(ctx, data, size); }
  std::string Text() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    return HexText(digest, length);
  }

  EVP_MD_CTX* ctx;
};

// Closes the descriptor on each way out, including the throw in md5file's read loop; a negative
// value from a failed open is not closed.
struct FileDescriptor {
  explicit FileDescriptor(int f) : fd(f) {}
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int fd;
};

// Walks the UTF-8 text and returns the UTF-8 of the tail that starts at the
// given UTF-16 unit. A tail that starts between the two halves of a
// surrogate pair begins with the replacement character, as the lone low half
// encodes.
std::string Utf16Tail(std::string_view text, size_t startUnit) {
  size_t unit = 0;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, and a four-byte sequence takes two UTF-16 units. In
    // "a" plus an emoji, the "a" is unit 0 and the emoji units 1 and 2, so startUnit 2 falls
    // inside the pair.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const size_t units = length == 4 ? 2 : 1;
    if (unit == startUnit) return std::string(text.substr(i));
    if (units == 2 && unit + 1 == startUnit) {
      // The min keeps a sequence cut short at the end of the text from giving a position beyond
      // it, on which substr throws.
      return "\xEF\xBF\xBD" + std::string(text.substr(std::min(text.size(), i + length)));
    }
    unit += units;
    i += length;
  }
  return {};
}

// Must count by the same lead-byte rule as Utf16Tail, since PackagePrefix uses a third of this
// count as that function's start.
size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

}  // namespace

std::string FileUtils::md5(std::string_view source) { return md5ForBytes(source); }

std::string FileUtils::md5ForBytes(std::string_view data) {
  DigestContext digest;
  digest.Update(data.data(), data.size());
  return digest.Text();
}

std::string FileUtils::MD5Path(const std::string& source) {
  FileUtilsState& state = State();
  auto it = state.cachedMD5.find(source);
  if (it != state.cachedMD5.end()) return it->second;
  std::string digest = md5(source);
  state.cachedMD5.emplace(source, digest);
  state.md5ToPath[digest] = source;
  return digest;
}

std::string FileUtils::MD5ToPath(const std::string& digest) {
  FileUtilsState& state = State();
  auto it = state.md5ToPath.find(digest);
  return it == state.md5ToPath.end() ? digest : it->second;
}

std::string FileUtils::md5file(const std::string& file) {
  constexpr size_t kChunk = 256 * 1024;
  FileDescriptor in(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) throw Engine::IOError("md5file() fail, error:" + std::string(std::strerror(errno)) + ": " + file);
  // Only a read-ahead hint, so its result is not checked.
  posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  DigestContext digest;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  while (true) {
    const ssize_t n = read(in.fd, buffer.get(), kChunk);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data arrived; reading again loses nothing.
      if (errno == EINTR) continue;
      throw Engine::IOError("md5file() fail, error:" + std::string(std::strerror(errno)) + ": " + file);
    }
    digest.Update(buffer.get(), static_cast<size_t>(n));
  }
  return digest.Text();
}

int32_t FileUtils::ComputeHash(std::string_view data) {
  // Unsigned arithmetic wraps by definition; only the right shifts need the
  // sign, and C++20 defines them on negative values as arithmetic.
  uint32_t hash = 2166136261u;
  // The XOR comes before the multiplication, as FNV-1a requires, and unsigned char keeps bytes
  // above 127 from being sign-extended.
  for (unsigned char b : data) hash = (hash ^ b) * 16777619u;
  auto shiftRight = [](uint32_t v, int bits) { return static_cast<uint32_t>(static_cast<int32_t>(v) >> bits); };
  hash += hash << 13;
  hash ^= shiftRight(hash, 7);
  hash += hash << 3;
  hash ^= shiftRight(hash, 17);
  hash += hash << 5;
  return static_cast<int32_t>(hash);
}

std::string FileUtils::PackagePrefix(std::string_view name) {
  // "bundle" has 6 units, the tail starts at 6/3 = 2, and the prefix is "bundlendle", 10 bytes.
  // With one or two units the start is 0 and the name appears twice: "ab" gives "abab".
  return std::string(name) + Utf16Tail(name, Utf16Length(name) / 3);
}

void FileUtils::SetPackagePrefixSwitch(std::function<bool()> source) {
  State().packagePrefixSwitch = std::move(source);
}

int FileUtils::FileOffset(const std::string& name) {
  const FileUtilsState& state = State();
  if (state.packagePrefixSwitch && !state.packagePrefixSwitch()) return 0;
  // The bare name: no folders (either separator), no last extension.
  std::string_view bare = name;
  // "ui/main.ab" becomes "main"; 4/3 = 1 gives the tail "ain", so the offset is 7. Folders are
  // stripped before the extension, so a dot in a folder name cannot cut the path short.
  const size_t slash = bare.find_last_of("/\\");
  if (slash != std::string_view::npos) bare.remove_prefix(slash + 1);
  const size_t dot = bare.rfind('.');
  if (dot != std::string_view::npos) bare = bare.substr(0, dot);
  // Counted in bytes, not UTF-16 units, since the package data starts this many bytes into the
  // file.
  const int length = static_cast<int>(PackagePrefix(bare).size());
  Engine::Log::Infof("FileOffset name:{},nameByte:{}", bare, length);
  return length;
}

}  // namespace Drask::Utils

// Zip archives over libzip: packing folders and extracting archives from a
// path, a stream or bytes in memory.

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "runtime/core/file_utils.h"

namespace fs = std::filesystem;

namespace Drask::Utils {
namespace {

constexpr size_t kCopyChunk = 64 * 1024;

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

bool IsPasswordCode(int code) { return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD; }

// The archive itself cannot be read: damaged data, a wrong password.
class ArchiveReadError : public std::runtime_error {
 public:
  ArchiveReadError(const std::string& message, int zipCode) : std::runtime_error(message), code(zipCode) {}
  int code;
};

[[noreturn]] void RethrowForCaller(const ArchiveReadError& e) {
  if (IsPasswordCode(e.code)) throw Engine::ArgumentError(std::string("zip: ") + e.what());
  throw Engine::FormatError(std::string("zip: ") + e.what());
}

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// True when `path` (canonical) is `root` or lies below it.
bool Inside(const fs::path& root, const fs::path& path) {
  const fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

// The first link on an entry's way below `root` that extraction must not
// pass: one that leads nowhere (a file or folder made through it would land
// wherever it points), or, for a file entry, the file itself. A link to a
// folder that exists is followed; where it leads is checked afterwards.
std::optional<fs::path> DanglingOrLastLink(const fs::path& root, const fs::path& relative, bool isFolder) {
  fs::path at = root;
  auto part = relative.begin();
  while (part != relative.end()) {
    at /= *part;
    ++part;
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(at, ec);
    if (ec || !fs::exists(own)) return std::nullopt;  // nothing on disk from here on
    if (!fs::is_symlink(own)) continue;
    const bool last = part == relative.end() || (part->empty() && std::next(part) == relative.end());
    if (last && !isFolder) return at;
    if (!fs::exists(fs::status(at, ec))) return at;
  }
  return std::nullopt;
}

// The reasons an entry is not extracted; each ends the extraction.
[[nodiscard]] bool Refuse(const std::string& message) {
  Engine::Log::Errorf("[UnzipFile]: {}", message);
  return false;
}

// Writes one file entry; false (logged) when the file cannot be written.
// Throws ArchiveReadError when the entry's bytes cannot be read. A file left
// half-written by either failure is removed.
bool ExtractFile(zip_t* archive, zip_uint64_t index, const fs::path& target) {
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry) {
    zip_error_t* error = zip_get_error(archive);
    throw ArchiveReadError(zip_error_strerror(error), zip_error_code_zip(error));
  }
  // Never through a link: one that appeared since the entry's path was
  // checked fails the open instead of leading elsewhere.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Refuse("cannot create " + target.string() + ": " + std::strerror(errno));
  std::unique_ptr<FILE, FileCloser> out(::fdopen(fd, "wb"));
  if (!out) {
    const int cause = errno;
    ::close(fd);
    return Refuse("cannot create " + target.string() + ": " + std::strerror(cause));
  }
  std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
  auto dropPartial = [&] {
    out.reset();
    std::error_code ec;
    fs::remove(target, ec);
  };
  while (true) {
    const zip_int64_t n = zip_fread(entry.get(), buffer.get(), kCopyChunk);
    if (n == 0) break;
    if (n < 0) {
      zip_error_t* error = zip_file_get_error(entry.get());
      const std::string text = zip_error_strerror(error);
      int code = zip_error_code_zip(error);
      // The old zip encryption checks a password against one byte only: one
      // wrong password in 256 passes it and shows up as damaged data instead.
      zip_stat_t stat;
      zip_stat_init(&stat);
      const bool encrypted = zip_stat_index(archive, index, 0, &stat) == 0 &&
                             (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
      if (encrypted &&
          (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_INCONS))
        code = ZIP_ER_WRONGPASSWD;
      dropPartial();
      throw ArchiveReadError(code == ZIP_ER_WRONGPASSWD ? ZipErrorText(code) : text, code);
    }
    if (std::fwrite(buffer.get(), 1, static_cast<size_t>(n), out.get()) != static_cast<size_t>(n)) {
      const int cause = errno;
      dropPartial();
      return Refuse("cannot write " + target.string() + ": " + std::strerror(cause));
    }
  }
  const bool flushed = std::fflush(out.get()) == 0;
  const int cause = errno;
  if (std::fclose(out.release()) != 0 || !flushed) {
    std::error_code ec;
    fs::remove(target, ec);
    return Refuse("cannot write " + target.string() + ": " + std::strerror(cause ? cause : errno));
  }
  return true;
}

// Extracts every entry in archive order. False (logged) for an entry that
// would leave `outputPath` or a file that cannot be written; throws
// ArchiveReadError when the archive cannot be read.
bool Extract(zip_t* archive, const std::string& outputPath, const std::string& password) {
  fs::path root;
  try {
    fs::create_directories(outputPath);
    root = fs::canonical(outputPath);
  } catch (const fs::filesystem_error& e) {
    return Refuse(e.what());
  }
  if (!password.empty()) zip_set_default_password(archive, password.c_str());

  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (!rawName) {
      zip_error_t* error = zip_get_error(archive);
      throw ArchiveReadError(zip_error_strerror(error), zip_error_code_zip(error));
    }
    const std::string name = rawName;
    if (name.empty()) continue;
    const bool isFolder = name.back() == '/';

    // Names are relative and stay below the output folder, also after every
    // symbolic link already on disk is followed.
    const bool absolute = name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':');
    const fs::path relative = fs::path(name).lexically_normal();
    if (absolute || relative.empty() || *relative.begin() == "..") {
      return Refuse("entry " + name + " lies outside " + outputPath);
    }
    const fs::path target = root / relative;
    if (const std::optional<fs::path> link = DanglingOrLastLink(root, relative, isFolder)) {
      return Refuse("entry " + name + " meets the link " + link->string());
    }
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec || !(resolved == root || Inside(root, resolved))) {
      return Refuse("entry " + name + " lies outside " + outputPath);
    }

    try {
      if (isFolder) {
        fs::create_directories(resolved);
        continue;
      }
      fs::create_directories(resolved.parent_path());
    } catch (const fs::filesystem_error& e) {
      return Refuse(e.what());
    }
    if (!ExtractFile(archive, index, resolved)) return false;
  }
  return true;
}

// A libzip source over a seekable std::istream, from its current position to
// its end. The stream must outlive the archive opened on it.
class StreamSource {
 public:
  StreamSource(std::istream& in, std::streamoff start, zip_uint64_t length) : in_(in), start_(start), length_(length) {
    zip_error_init(&error_);
  }
  ~StreamSource() { zip_error_fini(&error_); }
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<StreamSource*>(self)->Handle(data, length, command);
  }

 private:
  zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        offset_ = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const zip_uint64_t wanted = std::min(length, length_ - std::min(offset_, length_));
        if (wanted == 0) return 0;
        in_.clear();
        in_.seekg(start_ + static_cast<std::streamoff>(offset_));
        in_.read(static_cast<char*>(data), static_cast<std::streamsize>(wanted));
        const std::streamsize got = in_.gcount();
        if (in_.bad() || got <= 0) {
          zip_error_set(&error_, ZIP_ER_READ, EIO);
          return -1;
        }
        offset_ += static_cast<zip_uint64_t>(got);
        return got;
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = length_;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t next = zip_source_seek_compute_offset(offset_, length_, data, length, &error_);
        if (next < 0) return -1;
        offset_ = static_cast<zip_uint64_t>(next);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(offset_);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  std::istream& in_;
  std::streamoff start_;
  zip_uint64_t length_;
  zip_uint64_t offset_ = 0;
  zip_error_t error_;
};

// Opens an archive on a source; the archive owns the source from then on.
Archive OpenFromSource(zip_source_t* source, zip_error_t* error) {
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, error);
  if (!archive) {
    zip_source_free(source);
    throw ArchiveReadError(zip_error_strerror(error), zip_error_code_zip(error));
  }
  return Archive(archive);
}

// Extracts the archive that `makeSource(&error)` reads; a source that
// cannot be made or opened is the caller's error.
template <typename MakeSource>
bool ExtractFromSource(MakeSource makeSource, const std::string& outputPath, const std::string& password) {
  zip_error_t error;
  zip_error_init(&error);
  try {
    zip_source_t* source = makeSource(&error);
    if (!source) throw ArchiveReadError(zip_error_strerror(&error), zip_error_code_zip(&error));
    Archive archive = OpenFromSource(source, &error);
    zip_error_fini(&error);
    return Extract(archive.get(), outputPath, password);
  } catch (const ArchiveReadError& e) {
    zip_error_fini(&error);
    RethrowForCaller(e);
  }
}

bool ExtractFromBuffer(std::string_view bytes, const std::string& outputPath, const std::string& password) {
  return ExtractFromSource(
      [&](zip_error_t* error) { return zip_source_buffer_create(bytes.data(), bytes.size(), 0, error); }, outputPath,
      password);
}

// Writes an archive of `files` (full path, entry name); level < 0 keeps the
// writer's default compression; `stampNow` sets each entry's time to now.
void WriteArchive(const std::string& target, const std::vector<std::pair<fs::path, std::string>>& files, int level,
                  bool stampNow) {
  int code = 0;
  zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw Engine::IOError("zip: cannot create " + target + ": " + ZipErrorText(code));
  Archive guard(archive);
  const time_t now = std::time(nullptr);
  for (const auto& [file, name] : files) {
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, 0);
    if (!source) throw Engine::IOError("zip: cannot read " + file.string() + ": " + zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      throw Engine::IOError("zip: cannot add " + name + ": " + zip_strerror(archive));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (level >= 0 && zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0) {
      throw Engine::IOError(std::string("zip: ") + zip_strerror(archive));
    }
    if (stampNow && zip_file_set_mtime(archive, entry, now, 0) != 0) {
      throw Engine::IOError(std::string("zip: ") + zip_strerror(archive));
    }
  }
  // Closing writes the archive (through a temporary file that libzip removes
  // when it fails, as on a full disk).
  if (zip_close(archive) != 0) throw Engine::IOError("zip: cannot write " + target + ": " + zip_strerror(archive));
  (void)guard.release();  // closed above: the guard must not close it again
}

std::vector<fs::path> FilesBelow(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

bool FileUtils::LooksLikeZip(std::string_view bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
         ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8));
}

bool FileUtils::UnZipFile(const std::string& fileOrBytes, const std::string& outputPath, const std::string& password) {
  if (LooksLikeZip(fileOrBytes)) return UnZipFileFromBytes(std::string_view(fileOrBytes), outputPath, password);
  return UnZipFileAtPath(fileOrBytes, outputPath, password);
}

bool FileUtils::UnZipFileAtPath(const std::string& filePathName, const std::string& outputPath,
                                const std::string& password) {
  if (filePathName.empty() || outputPath.empty()) return false;
  try {
    int code = 0;
    zip_t* archive = zip_open(filePathName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) throw ArchiveReadError(ZipErrorText(code) + ": " + filePathName, code);
    Archive guard(archive);
    return Extract(archive, outputPath, password);
  } catch (const ArchiveReadError& e) {
    Engine::Log::Errorf("[UnZipFile]: {}", e.what());
    return false;
  }
}

bool FileUtils::UnZipFile(std::istream* inputStream, const std::string& outputPath, const std::string& password) {
  if (!inputStream || outputPath.empty()) return false;
  std::istream& in = *inputStream;
  const std::streamoff start = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (start < 0 || end < start) {
    // Not seekable: read the rest into memory.
    in.clear();
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ExtractFromBuffer(bytes, outputPath, password);
  }
  StreamSource stream(in, start, static_cast<zip_uint64_t>(end - start));
  return ExtractFromSource(
      [&](zip_error_t* error) { return zip_source_function_create(&StreamSource::Callback, &stream, error); },
      outputPath, password);
}

bool FileUtils::UnZipFileFromBytes(const std::optional<std::string_view>& fileBytes, const std::string& outputPath,
                                   const std::string& password) {
  if (!fileBytes || outputPath.empty()) return false;
  return ExtractFromBuffer(*fileBytes, outputPath, password);
}

void FileUtils::PackZip(const std::string& source, const std::string& target) {
  try {
    DeleteFile(target);
    const fs::path root = fs::path(source).lexically_normal();
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& file : FilesBelow(root)) {
      const std::string name = file.lexically_relative(root).generic_string();
      if (!IsIgnoreFile(name)) files.emplace_back(file, name);
    }
    WriteArchive(target, files, -1, false);
  } catch (const fs::filesystem_error& e) {
    throw Engine::IOError(e.what());
  }
}

void FileUtils::ZipFolder(const std::string& targetDir, const std::string& zipFile) {
  try {
    DeleteFile(zipFile);
    const fs::path root = fs::path(targetDir).lexically_normal();
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& file : FilesBelow(root)) {
      const std::string full = file.string();
      if (full.find("release.zip") != std::string::npos || full.find("develop.zip") != std::string::npos) continue;
      files.emplace_back(file, file.lexically_relative(root).generic_string());
    }
    WriteArchive(zipFile, files, 6, true);
  } catch (const fs::filesystem_error& e) {
    throw Engine::IOError(e.what());
  }
}

}  // namespace Drask::Utils

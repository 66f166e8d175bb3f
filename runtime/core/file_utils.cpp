// Whole-file reads and writes, folder chores, copies and mirrors.

#include "runtime/core/file_utils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/base/error.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "runtime/core/dot_net_extend.h"

namespace fs = std::filesystem;

namespace Drask::Utils {
namespace {

// Runs a file-system chore and turns the library's errors into the house's.
template <typename F>
auto Guard(F&& chore) -> decltype(chore()) {
  // Only the library's filesystem_error is translated; an Engine::IOError thrown inside passes
  // through unchanged, so guarded calls can nest, as the recursion in DirectoryCopy does.
  try {
    return chore();
  } catch (const fs::filesystem_error& e) {
    throw Engine::IOError(e.what());
  }
}

// Whether `inner` is `outer` or lies inside it (both absolute, with links resolved).
bool Within(const fs::path& inner, const fs::path& outer) {
  // The comparison goes by path components, not characters: "/a/b" against "/a" gives "b" and "/a"
  // against itself gives ".", both inside, while "/ab" against "/a" gives "../ab" and is outside.
  // An empty result means no relative path exists.
  const fs::path relative = inner.lexically_relative(outer);
  return !relative.empty() && *relative.begin() != "..";
}

// Whether two folders are the same or one lies inside the other.
bool Nested(const fs::path& a, const fs::path& b) { return Within(a, b) || Within(b, a); }

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string ReadWhole(const fs::path& path) {
  std::optional<std::string> bytes = Engine::ReadFile(path);
  if (!bytes) throw Engine::IOError("cannot read " + path.string());
  return std::move(*bytes);
}

// "*" any run, "?" one character; the whole name must match.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Greedy match that backtracks to the latest "*": starP is its place in the pattern, starN the
  // place in the name where matching resumes after it. For "aab" against "*ab" the star first
  // takes nothing, "b" fails at the second "a", then the star takes one character and "ab" matches
  // the rest.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Copies `from` over `to`, creating its folder.
void CopyReplacing(const fs::path& from, const fs::path& to) {
  if (to.has_parent_path()) fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The folder as a canonical path without a trailing separator, so that
// "dst", "dst/" and "./dst" compare equal.
fs::path Normalised(const std::string& folder) {
  // weakly_canonical resolves links in the part that exists and accepts a tail that does not, so a
  // target folder not yet created can be compared. The path is made absolute first because a
  // relative path with no existing part would stay relative.
  fs::path path = fs::weakly_canonical(fs::absolute(folder));
  // "dst/" has an empty file name, and its parent path is "dst"; the root is left as it is.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  return path;
}

}  // namespace

std::string FileUtils::GetFileText(const std::string& path, bool compress) {
  if (!IsFile(path)) return {};
  std::string bytes = ReadWhole(path);
  return compress ? Unzip(bytes) : bytes;
}

void FileUtils::WriteFile(const std::string& path, std::string_view bytes, bool compress) {
  EnsureHaveDir(path);
  const std::string packed = compress ? Zip(bytes) : std::string();
  // Cleared so that a nonzero errno in the handler comes from this write and not from an earlier
  // call.
  errno = 0;
  try {
    Engine::WriteFileAtomic(path, compress ? std::string_view(packed) : bytes);
  } catch (const Engine::IOError& e) {
    // A write that failed (a full disk) leaves the temporary file; the old
    // content stays in place.
    const int cause = errno;
    // Removing the temporary file may change errno, hence the copy taken above, and the error_code
    // form keeps a failed removal from replacing the original error.
    std::error_code ec;
    fs::remove(path + ".tmp", ec);
    throw Engine::IOError(cause ? std::string(e.what()) + ": " + std::strerror(cause) : std::string(e.what()));
  }
}

void FileUtils::WriteTextFile(const std::string& path, std::string_view content, bool compress) {
  WriteFile(path, content, compress);
}

int64_t FileUtils::fileSize(const std::string& file) {
  return Guard([&] { return static_cast<int64_t>(fs::file_size(file)); });
}

void FileUtils::EnsureHaveDir(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return;
  Guard([&] { fs::create_directories(folder); });
}

void FileUtils::DeleteFile(const std::string& path) {
  if (IsFile(path)) Guard([&] { fs::remove(path); });
}

void FileUtils::DeleteDir(const std::string& path) {
  if (IsFolder(path)) Guard([&] { fs::remove_all(path); });
}

void FileUtils::ClearFiles(const std::string& path) {
  if (!IsFolder(path)) return;
  Guard([&] {
    // Collected first, since the standard leaves open whether a directory iterator sees entries
    // removed during the walk.
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(path)) children.push_back(entry.path());
    for (const auto& child : children) fs::remove_all(child);
  });
}

void FileUtils::EmptyDir(const std::string& path) {
  DeleteDir(path);
  Guard([&] { fs::create_directories(path); });
}

std::vector<std::string> FileUtils::GetDirectoryFiles(const std::string& path, std::string_view searchPattern) {
  return Guard([&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (MatchesPattern(name, searchPattern)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> files;
    files.reserve(names.size());
    for (const auto& name : names) files.push_back((fs::path(path) / name).string());
    return files;
  });
}

std::string FileUtils::GetRelativePath(const std::string& path, const std::string& root) {
  return DotNetExtend::GetRelativePath(path, root);
}

void FileUtils::CopyFile(const std::string& from, const std::string& to, const std::string& name) {
  if (!IsFile(from + name)) return;
  WriteFile(to + name, ReadWhole(from + name), false);
}

void FileUtils::CopyAndEncryptBundle(const std::string& from, const std::string& to, const std::string& name) {
  if (!IsFile(from + name)) return;
  // The prefix is built from the name as given, while FileOffset first strips folders and the last
  // extension; pass a name that has neither, so that the two lengths agree. The source bytes
  // follow the prefix unchanged.
  const std::string prefix = PackagePrefix(name);
  const std::string data = ReadWhole(from + name);
  std::string all;
  all.reserve(prefix.size() + data.size());
  all.append(prefix).append(data);
  Engine::Log::Infof(
      "CopyAndEncryptBundle name:{},nameByte:{},data:{}\xEF\xBC\x8C"
      "allBytes\xEF\xBC\x9A{}",
      name, prefix.size(), data.size(), all.size());
  WriteFile(to + name, all, false);
}

void FileUtils::CopyFiles(const std::string& source, const std::string& target, const std::vector<std::string>& files) {
  Guard([&] {
    for (const auto& name : files) {
      // Plain concatenation, as the callers' relative names expect.
      std::string from = source;
      from.append("/").append(name);
      std::string to = target;
      to.append("/").append(name);
      if (IsFile(from)) CopyReplacing(from, to);
    }
  });
}

void FileUtils::DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName,
                              const std::vector<std::string>* ignores, bool addMD5Extension) {
  if (!IsFolder(sourceDirName)) {
    throw Engine::IOError("Source directory does not exist or could not be found: " + sourceDirName);
  }
  Guard([&] {
    // A copy into the source itself, or below it, would copy its own copies
    // again and again, until the names grow too long.
    const fs::path sourceRoot = Normalised(sourceDirName);
    const fs::path destRoot = Normalised(destDirName);
    // Only this direction is refused: a source below the destination is allowed here, because this
    // copy deletes nothing, unlike the sweep in CopyDir.
    if (Within(destRoot, sourceRoot)) {
      Engine::Log::Error("DirectoryCopy: " + destDirName + " lies inside " + sourceDirName + "; nothing is copied");
      return;
    }
    fs::create_directories(destDirName);
    std::vector<fs::path> files, folders;
    for (const auto& entry : fs::directory_iterator(sourceDirName)) {
      if (entry.is_directory() && entry.is_symlink()) {
        // A link back to this folder or one above it would be copied
        // without end; a link to any other folder is copied as a folder.
        const fs::path leadsTo = fs::canonical(entry.path());
        // With source "/a/b", a link to "/a" or "/a/b" is skipped and a link to "/c" goes on to
        // the folder list.
        if (Within(sourceRoot, leadsTo)) {
          Engine::Log::Warning("DirectoryCopy: " + entry.path().string() + " links back to " + leadsTo.string() +
                               " and is not copied");
          continue;
        }
      }
      if (entry.is_directory())
        folders.push_back(entry.path());
      else if (entry.is_regular_file())
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& file : files) {
      if (ignores) {
        // An ignore matches anywhere in the path, including the source folder's own part, so
        // "/tmp/" drops each file below a tmp folder. Only files are tested; the folder itself is
        // still created, without those files.
        std::string text = file.generic_string();
        std::replace(text.begin(), text.end(), '\\', '/');
        const bool ignored = std::any_of(ignores->begin(), ignores->end(), [&](const std::string& ignore) {
          return text.find(ignore) != std::string::npos;
        });
        if (ignored) continue;
      }
      std::string copy = (fs::path(destDirName) / file.filename()).string();
      if (addMD5Extension) {
        const std::string digest = md5file(file.string());
        copy += "." + digest;
        // "a.txt" is copied as "a.txt." plus the digest. An existing copy is hashed again and not
        // accepted by its name, so a damaged one is rewritten. A changed source gets a new name,
        // and the old copy stays.
        if (IsFile(copy) && md5file(copy) == digest) continue;
      }
      CopyReplacing(file, copy);
    }
    for (const auto& folder : folders) {
      DirectoryCopy(folder.string(), (fs::path(destDirName) / folder.filename()).string(), ignores, addMD5Extension);
    }
  });
}

void FileUtils::CopyDir(const std::string& source, const std::string& target, const std::vector<std::string>* ignores,
                        bool addMD5Extension) {
  Guard([&] {
    const bool useIgnores = ignores && !ignores->empty();
    const fs::path sourceRoot = Normalised(source);
    const fs::path targetRoot = Normalised(target);
    // The final sweep deletes what the source does not have: with one folder
    // inside the other (or both the same) it would delete the source's own
    // files, or the copying would feed on itself.
    if (Nested(sourceRoot, targetRoot)) {
      Engine::Log::Error("CopyDir: " + source + " and " + target + " lie one inside the other; nothing is copied");
      return;
    }
    std::vector<fs::path> files;
    // A missing source throws here, before the sweep, so the target keeps its files. Folder links
    // are not followed by default, so what lies behind them is not mirrored.
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    // Paths the sweep must spare. Ignored files are not entered, so copies of them from an earlier
    // run are deleted.
    std::set<fs::path> produced;
    for (const auto& file : files) {
      if (useIgnores) {
        const std::string extension = file.extension().string();
        const std::string name = file.filename().string();
        const bool ignored = std::any_of(ignores->begin(), ignores->end(), [&](const std::string& ignore) {
          return ignore == extension || ignore == name;
        });
        if (ignored) continue;
      }
      // With roots "/s" and "/t", "/s/a/b.bin" goes to "/t/a/b.bin". Building from targetRoot
      // keeps the spelling equal to what the sweep's iterator yields.
      fs::path copy = targetRoot / file.lexically_relative(sourceRoot);
      std::string digest;
      if (addMD5Extension) {
        digest = md5file(file.string());
        copy += "." + digest;
      }
      // Entered before the skip below, or the sweep would delete a copy that is already up to
      // date.
      produced.insert(copy);
      if (addMD5Extension && IsFile(copy) && md5file(copy.string()) == digest) continue;
      CopyReplacing(file, copy);
    }

    // When nothing was copied the target may not exist, and iterating it would throw.
    if (!IsFolder(targetRoot)) return;
    // Files are deleted after the walk, not during it. Folders are passed over, so ones left empty
    // remain; with digest names, the copy of an older content is stale too.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::recursive_directory_iterator(targetRoot)) {
      if (!entry.is_directory() && !produced.contains(entry.path())) stale.push_back(entry.path());
    }
    for (const auto& file : stale) fs::remove(file);
  });
}

bool FileUtils::IsIgnoreFile(const std::string& path) {
  // This tests the start of the whole path, so "./a.txt" is ignored as well as ".git/x".
  if (path.starts_with('.')) return true;
  for (const char* part : {".idea", ".meta", ".vscode", ".rb", ".iml"}) {
    if (path.find(part) != std::string::npos) return true;
  }
  // This file system's hidden attribute is a name that starts with a dot.
  return fs::path(path).filename().string().starts_with('.');
}

}  // namespace Drask::Utils

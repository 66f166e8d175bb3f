#pragma once
// The runtime's static file services: MD5 texts and the path-digest memo, the
// 32-bit content hash, gzip, zip archives, whole-file reads and writes,
// folder copies and mirrors, and the resource-package prefix.
//
// Byte arrays are std::string (scripts see them as strings). Paths are plain
// file-system paths as the caller gives them. Failures follow the house rule:
// a missing file gives a neutral result where noted; any other file-system
// fault throws Engine::IOError; damaged gzip or zip data throws
// Engine::FormatError (zip extraction from a file path logs and answers false
// instead). Main thread only; the digest memo is not locked.
//
// Formats owned here:
//   MD5 text      32 lower-case hex digits of the MD5 digest.
//   gzip bytes    one RFC 1952 member, deflate level 6.
//   package prefix  UTF-8 of N + N[L/3 ..], N the bare file name, L its length
//                 in UTF-16 units; the package data follows directly.

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/object.h"

namespace Drask::Utils {

class FileUtils {
 public:
  // Every operation is visible to scripts under its own name; overloads that
  // differ only in taking bytes or text are one there, since both are strings.
  static void Describe(Engine::Class<FileUtils>& type);

  // --- digests and hashes ---------------------------------------------------
  static std::string md5(std::string_view source);
  static std::string md5ForBytes(std::string_view data);
  // Memoised md5 that also records digest -> source for MD5ToPath. The memo
  // lives in the Application's statics and is never trimmed.
  static std::string MD5Path(const std::string& source);
  // The source recorded for `md5` by MD5Path, else `md5` itself.
  static std::string MD5ToPath(const std::string& md5);
  // Hashes the file as a stream in constant memory. Every failure throws
  // IOError "md5file() fail, error:" + the failure's message.
  static std::string md5file(const std::string& file);
  // FNV-1a 32-bit followed by an avalanche mix, all in wrapping 32-bit arithmetic.
  static int32_t ComputeHash(std::string_view data);

  // --- gzip (the names say Zip; the format is gzip) ---------------------------
  // Empty input gives empty output, not an empty member.
  static std::string Zip(std::string_view bytes);
  // gunzip; the result is the text's UTF-8 bytes. Empty input gives "";
  // truncated or damaged input throws FormatError.
  static std::string Unzip(std::string_view bytes);
  // gunzip; an absent input throws ArgumentError.
  static std::string UnzipBytes(const std::optional<std::string_view>& bytes);

  // --- reading and writing --------------------------------------------------
  // "" when the file does not exist; with `compress` the file is gzip text.
  static std::string GetFileText(const std::string& path, bool compress = false);
  // Create the folder and replace the file atomically (a reader sees the old
  // or the new content); a full disk throws IOError and leaves the old file.
  static void WriteFile(const std::string& path, std::string_view bytes, bool compress);
  static void WriteTextFile(const std::string& path, std::string_view content, bool compress);
  static int64_t fileSize(const std::string& file);
  // Creates the folder that contains `path`: for "a/b/c" that is "a/b".
  static void EnsureHaveDir(const std::string& path);
  static void DeleteFile(const std::string& path);
  static void DeleteDir(const std::string& path);
  static void ClearDir(const std::string& path) { DeleteDir(path); }
  // Empties the folder but keeps it.
  static void ClearFiles(const std::string& path);
  static void EmptyDir(const std::string& path);
  // The folder's own files (sorted by name) as `path` joined with each name;
  // the pattern takes "*" and "?" wildcards.
  static std::vector<std::string> GetDirectoryFiles(const std::string& path, std::string_view searchPattern = "*");
  static std::string GetRelativePath(const std::string& path, const std::string& root);

  // --- copying and mirroring ------------------------------------------------
  // `from`+`name` to `to`+`name`, by plain concatenation; nothing when missing.
  static void CopyFile(const std::string& from, const std::string& to, const std::string& name);
  // Writes package prefix + source bytes to `to`+`name`; `name` is the bare file name.
  static void CopyAndEncryptBundle(const std::string& from, const std::string& to, const std::string& name);
  // The prefix length of the package at relative path `name`; 0 while the
  // package-prefix switch is off.
  static int FileOffset(const std::string& name);
  static void CopyFiles(const std::string& source, const std::string& target, const std::vector<std::string>& files);
  // Recursive copy; skips files whose full path (with "/") contains an
  // ignore; throws IOError when the source folder is missing.
  static void DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName,
                            const std::vector<std::string>* ignores, bool addMD5Extension);
  // Mirror: copies what changed, skips exact name or extension ignores, and
  // deletes from `target` every file it did not just produce. Trailing
  // separators on either folder do not matter.
  static void CopyDir(const std::string& source, const std::string& target, const std::vector<std::string>* ignores,
                      bool addMD5Extension);
  static bool IsIgnoreFile(const std::string& path);

  // --- zip archives ---------------------------------------------------------
  // Archive of every file under `source` that IsIgnoreFile keeps, entries
  // named relative to `source`, default compression. Throws IOError.
  static void PackZip(const std::string& source, const std::string& target);
  // Archive of the folder at deflate level 6, entries named relative to it,
  // skipping earlier release.zip / develop.zip archives. Throws IOError.
  static void ZipFolder(const std::string& targetDir, const std::string& zipFile);
  // Extracts into `outputPath` (created). An entry that would land outside
  // it, by name or through a symbolic link, or a file that cannot be
  // written, is logged and stops the extraction with false. These three
  // differ in what happens when the archive itself cannot be read:
  //   a path       logs "[UnZipFile]: ..." and answers false;
  //   a stream / bytes  throws FormatError (ArgumentError for a wrong or
  //                missing password) after the reader is closed.
  // The script-facing overload takes a string that starts with the zip
  // signature as the archive's bytes and any other as a path.
  static bool UnZipFile(const std::string& fileOrBytes, const std::string& outputPath, const std::string& password);
  static bool UnZipFileAtPath(const std::string& filePathName, const std::string& outputPath,
                              const std::string& password);
  static bool UnZipFile(std::istream* inputStream, const std::string& outputPath, const std::string& password);
  static bool UnZipFileFromBytes(const std::optional<std::string_view>& fileBytes, const std::string& outputPath,
                                 const std::string& password);
  static bool LooksLikeZip(std::string_view bytes);

  // --- integration hooks ----------------------------------------------------
  // The package-prefix switch (the settings asset's AssetBundleEncrypt). Until
  // a source is set the switch reads as on, its default. Kept in the
  // Application's statics.
  static void SetPackagePrefixSwitch(std::function<bool()> source);

  // The prefix bytes for a bare package file name.
  static std::string PackagePrefix(std::string_view name);
};

}  // namespace Drask::Utils

// What scripts see of the file services.

#include <optional>

#include "engine/reflect/class.h"
#include "runtime/core/file_utils.h"

namespace Drask::Utils {
namespace {

using Ignores = std::optional<std::vector<std::string>>;

// Turns the optional list into the nullable pointer that FileUtils takes: no value becomes null,
// while an empty list still gives a non-null pointer. That pointer refers into the caller's
// optional, so it holds only for the length of the call.
void DirectoryCopy(const std::string& source, const std::string& target, const Ignores& ignores, bool addMD5) {
  FileUtils::DirectoryCopy(source, target, ignores ? &*ignores : nullptr, addMD5);
}

void CopyDir(const std::string& source, const std::string& target, const Ignores& ignores, bool addMD5) {
  FileUtils::CopyDir(source, target, ignores ? &*ignores : nullptr, addMD5);
}

std::string GetFileText(const std::string& path, bool compress) { return FileUtils::GetFileText(path, compress); }

std::vector<std::string> GetDirectoryFiles(const std::string& path, std::string_view pattern) {
  return FileUtils::GetDirectoryFiles(path, pattern);
}

// FileUtils overloads UnZipFile for strings and streams; this wrapper gives the registration a
// single function to point at. Text that starts with a zip signature is taken as the archive
// itself, anything else as a path. An unreadable archive given as bytes throws, but one given as a
// path returns false.
bool UnZipFile(const std::string& fileOrBytes, const std::string& outputPath, const std::string& password) {
  return FileUtils::UnZipFile(fileOrBytes, outputPath, password);
}

}  // namespace

// Inside this member function a plain name finds the FileUtils member first, so the wrappers above
// need their full Drask::Utils:: name. Without it the registration would bypass them.
void FileUtils::Describe(Engine::Class<FileUtils>& type) {
  type.Method<&md5>("md5");
  type.Method<&md5ForBytes>("md5ForBytes");
  type.Method<&MD5Path>("MD5Path");
  type.Method<&MD5ToPath>("MD5ToPath");
  type.Method<&md5file>("md5file");
  type.Method<&ComputeHash>("ComputeHash");
  type.Method<&Zip>("Zip");
  type.Method<&Unzip>("Unzip");
  type.Method<&UnzipBytes>("UnzipBytes");
  type.Method<&Drask::Utils::GetFileText>("GetFileText").Defaults(false);
  type.Method<&WriteFile>("WriteFile");
  type.Method<&WriteTextFile>("WriteTextFile");
  type.Method<&fileSize>("fileSize");
  type.Method<&EnsureHaveDir>("EnsureHaveDir");
  type.Method<&DeleteFile>("DeleteFile");
  type.Method<&DeleteDir>("DeleteDir");
  type.Method<&ClearDir>("ClearDir");
  type.Method<&ClearFiles>("ClearFiles");
  type.Method<&EmptyDir>("EmptyDir");
  type.Method<&Drask::Utils::GetDirectoryFiles>("GetDirectoryFiles").Defaults(std::string("*"));
  type.Method<&GetRelativePath>("GetRelativePath");
  type.Method<&CopyFile>("CopyFile");
  type.Method<&CopyAndEncryptBundle>("CopyAndEncryptBundle");
  type.Method<&FileOffset>("FileOffset");
  type.Method<&CopyFiles>("CopyFiles");
  type.Method<&Drask::Utils::DirectoryCopy>("DirectoryCopy");
  type.Method<&Drask::Utils::CopyDir>("CopyDir");
  type.Method<&IsIgnoreFile>("IsIgnoreFile");
  type.Method<&PackZip>("PackZip");
  type.Method<&ZipFolder>("ZipFolder");
  // An empty password means that none is set on the archive.
  type.Method<&Drask::Utils::UnZipFile>("UnZipFile").Defaults(std::string());
}

}  // namespace Drask::Utils

/*
 * Reads a file whole into a string, and replaces a file by filling a sibling and renaming it over
 * the target.
 */
#include "engine/base/files.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/error.h"

namespace Engine {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty string, which callers can tell from nullopt. The extra
  // parentheses keep this line from parsing as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  std::error_code ec;
  bool written = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Flushing brings a buffered write error into the stream's state before it is tested; the
      // scope then closes the file ahead of the rename.
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  // A failed write (a full disk, say) leaves neither half a file nor the temporary one.
  if (!written) {
    std::filesystem::remove(tmp, ec);
    throw IOError("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw IOError("cannot replace " + path.string());
  }
}

}  // namespace Engine

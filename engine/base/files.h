#pragma once
// Whole-file reads and writes. Writes that replace a file go through a
// temporary file beside it and a rename, so a reader never sees half a file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The file's bytes; none when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Throws IOError when the file cannot be written.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Engine

#pragma once
// The editor's loader: assets read straight from a project's files, the way
// the packer would pack them. Paths are matched without regard to letter
// case, also on a case-sensitive disk, so a project that runs here runs on a
// device whose packages hold lower-case names.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/assets/asset.h"

namespace Engine {

class EditorAssets {
 public:
  // The file at `relative` below `root` (folders separated by "/"), matching
  // each part exactly first and else without regard to case; none when missing.
  static std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& root,
                                                               const std::string& relative);
  // The first file below `root` whose path without extension is `relative`
  // (any case), skipping ".meta" side files; none when missing.
  static std::optional<std::filesystem::path> FindWithoutExtension(const std::filesystem::path& root,
                                                                   const std::string& relative);
  // Reads the file as an asset of its extension's kind, named `name`. A
  // missing file gives none; a malformed one is logged and gives none.
  static Ref<Asset> LoadAtPath(const std::filesystem::path& file, const std::string& name);
};

}  // namespace Engine

#include "engine/assets/editor_assets.h"

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/text.h"

namespace Engine {

namespace fs = std::filesystem;

std::optional<fs::path> EditorAssets::FindIgnoringCase(const fs::path& root, const std::string& relative) {
  std::error_code ec;
  fs::path at = root;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    if (fs::exists(at / part, ec)) {
      at /= part;
      continue;
    }
    const std::string wanted = ToLower(part);
    std::optional<fs::path> match;
    for (fs::directory_iterator it(at, ec), stop; !ec && it != stop; it.increment(ec)) {
      if (ToLower(it->path().filename().string()) == wanted) {
        match = it->path();
        break;
      }
    }
    if (!match) return std::nullopt;
    at = *match;
  }
  if (!fs::is_regular_file(at, ec)) return std::nullopt;
  return at;
}

std::optional<fs::path> EditorAssets::FindWithoutExtension(const fs::path& root, const std::string& relative) {
  const size_t slash = relative.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
  const std::string stem = ToLower(slash == std::string::npos ? relative : relative.substr(slash + 1));
  fs::path dir = root;
  if (!folder.empty()) {
    std::error_code ec;
    // The folder itself, found part by part without regard to case.
    fs::path at = root;
    size_t start = 0;
    while (start <= folder.size()) {
      size_t end = folder.find('/', start);
      if (end == std::string::npos) end = folder.size();
      const std::string part = ToLower(folder.substr(start, end - start));
      start = end + 1;
      if (part.empty()) continue;
      std::optional<fs::path> match;
      for (fs::directory_iterator it(at, ec), stop; !ec && it != stop; it.increment(ec)) {
        if (it->is_directory(ec) && ToLower(it->path().filename().string()) == part) {
          match = it->path();
          break;
        }
      }
      if (!match) return std::nullopt;
      at = *match;
    }
    dir = at;
  }
  std::error_code ec;
  std::optional<fs::path> best;
  for (fs::directory_iterator it(dir, ec), stop; !ec && it != stop; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() == ".meta") continue;
    if (ToLower(it->path().stem().string()) != stem) continue;
    if (!best || it->path().filename() < best->filename()) best = it->path();
  }
  return best;
}

Ref<Asset> EditorAssets::LoadAtPath(const fs::path& file, const std::string& name) {
  auto bytes = ReadFile(file);
  if (!bytes) return nullptr;
  AssetData data{ToLower(name), file.extension().string(), std::move(*bytes), file.string()};
  try {
    return AssetKinds::Read(data);
  } catch (const std::exception& e) {
    Log::Error(std::string("EditorAssets: ") + e.what());
    return nullptr;
  }
}

}  // namespace Engine

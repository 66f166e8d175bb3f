#include "engine/assets/editor_assets.h"

#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/text.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// The parts of a relative path, without empty and "." parts; none when a
// part climbs out with "..".
std::optional<std::vector<std::string>> PartsOf(const std::string& relative) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return parts;
}

// The entry of `folder` called `name`: that exact one, else the first in
// name order that differs in letter case only.
std::optional<fs::path> EntryIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return folder / name;
  const std::string wanted = ToLower(name);
  std::optional<fs::path> found;
  try {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      if (ToLower(e.path().filename().string()) != wanted) continue;
      if (!found || e.path() < *found) found = e.path();
    }
  } catch (const fs::filesystem_error&) {
    return std::nullopt;
  }
  return found;
}

std::optional<fs::path> Walk(const fs::path& root, const std::vector<std::string>& parts) {
  fs::path at = root;
  for (const std::string& part : parts) {
    std::optional<fs::path> next = EntryIgnoringCase(at, part);
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

}  // namespace

std::optional<fs::path> EditorAssets::FindIgnoringCase(const fs::path& root, const std::string& relative) {
  const auto parts = PartsOf(relative);
  if (!parts || parts->empty()) return std::nullopt;
  std::optional<fs::path> file = Walk(root, *parts);
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
  return file;
}

std::optional<fs::path> EditorAssets::FindWithoutExtension(const fs::path& root, const std::string& relative) {
  auto parts = PartsOf(relative);
  if (!parts || parts->empty()) return std::nullopt;
  const std::string stem = ToLower(parts->back());
  parts->pop_back();
  const std::optional<fs::path> folder = Walk(root, *parts);
  if (!folder) return std::nullopt;
  std::optional<fs::path> best;
  try {
    for (const fs::directory_entry& e : fs::directory_iterator(*folder)) {
      const fs::path& p = e.path();
      if (!e.is_regular_file() || p.extension() == ".meta" || ToLower(p.stem().string()) != stem) continue;
      if (!best || p.filename() < best->filename()) best = p;
    }
  } catch (const fs::filesystem_error&) {
    return std::nullopt;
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

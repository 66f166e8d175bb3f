#include "engine/assets/editor_assets.h"

#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/text.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// The parts of a relative path, without empty and "." parts; false when a
// part climbs out with "..".
bool PartsOf(const std::string& relative, std::vector<std::string>& parts) {
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return true;
}

// The entry of `folder` called `name`: that exact one, else the first in
// name order that differs in letter case only; empty when there is none.
fs::path EntryIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return folder / name;
  const std::string wanted = ToLower(name);
  fs::path found;
  try {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      if (ToLower(e.path().filename().string()) != wanted) continue;
      if (found.empty() || e.path() < found) found = e.path();
    }
  } catch (const fs::filesystem_error&) {
    return {};
  }
  return found;
}

// The path below `root` whose parts match without regard to case; empty when there is none.
fs::path Walk(const fs::path& root, const std::vector<std::string>& parts) {
  fs::path at = root;
  for (const std::string& part : parts) {
    at = EntryIgnoringCase(at, part);
    if (at.empty()) return {};
  }
  return at;
}

// The file of `folder` whose name without extension is `stem` (any case),
// ".meta" side files skipped; empty when there is none.
fs::path FileByStem(const fs::path& folder, const std::string& stem) {
  fs::path best;
  try {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      const fs::path& p = e.path();
      if (!e.is_regular_file() || p.extension() == ".meta" || ToLower(p.stem().string()) != stem) continue;
      if (best.empty() || p.filename() < best.filename()) best = p;
    }
  } catch (const fs::filesystem_error&) {
    return {};
  }
  return best;
}

}  // namespace

std::optional<fs::path> EditorAssets::FindIgnoringCase(const fs::path& root, const std::string& relative) {
  std::vector<std::string> parts;
  if (!PartsOf(relative, parts) || parts.empty()) return std::nullopt;
  const fs::path file = Walk(root, parts);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::optional<fs::path> EditorAssets::FindWithoutExtension(const fs::path& root, const std::string& relative) {
  std::vector<std::string> parts;
  if (!PartsOf(relative, parts) || parts.empty()) return std::nullopt;
  const std::string stem = ToLower(parts.back());
  parts.pop_back();
  const fs::path folder = Walk(root, parts);
  if (folder.empty()) return std::nullopt;
  const fs::path file = FileByStem(folder, stem);
  if (file.empty()) return std::nullopt;
  return file;
}

Ref<Asset> EditorAssets::LoadAtPath(const fs::path& file, const std::string& name) {
  auto bytes = ReadFile(file);
  if (!bytes) return nullptr;
  AssetData data{ToLower(name), file.extension().string(), std::move(*bytes), file.string(), {}};
  data.readBeside = [folder = file.parent_path()](const std::string& fileName) -> std::optional<std::string> {
    const std::optional<fs::path> beside = FindIgnoringCase(folder, fileName);
    if (!beside) return std::nullopt;
    return ReadFile(*beside);
  };
  try {
    return AssetKinds::Read(data);
  } catch (const std::exception& e) {
    Log::Error(std::string("EditorAssets: ") + e.what());
    return nullptr;
  }
}

}  // namespace Engine

#include "runtime/core/dot_net_extend.h"

#include <vector>

#include "engine/base/text.h"

namespace {

std::vector<std::string> Segments(const std::string& path) {
  return Engine::Split(Engine::ReplaceAll(path, "\\", "/"), '/');
}

}  // namespace

std::string DotNetExtend::GetRelativePath(const std::string& fullPath, const std::string& rootPath) {
  std::vector<std::string> root = Segments(rootPath);
  // A root that does not end in a separator names a folder all the same.
  if (root.empty() || !root.back().empty()) root.emplace_back();
  root.pop_back();
  const std::vector<std::string> full = Segments(fullPath);

  size_t common = 0;
  while (common < root.size() && common + 1 < full.size() && root[common] == full[common]) ++common;
  // A full path that is the root itself, with its separator, points nowhere.
  if (common == root.size() && common + 1 == full.size() && full.back().empty()) return {};

  std::string out;
  for (size_t i = common; i < root.size(); ++i) out += "..\\";
  for (size_t i = common; i < full.size(); ++i) {
    out += full[i];
    if (i + 1 < full.size()) out += '\\';
  }
  return out;
}

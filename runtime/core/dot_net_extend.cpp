#include "runtime/core/dot_net_extend.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <pugixml.hpp>
#include <system_error>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/text.h"

namespace {

std::vector<std::string> Segments(const std::string& path) {
  return Engine::Split(Engine::ReplaceAll(path, "\\", "/"), '/');
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

template <typename T>
T Parse(std::string_view text, const char* typeName) {
  if (text.empty()) return T{};
  std::string_view digits = Trimmed(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  T value{};
  const char* end = digits.data() + digits.size();
  std::from_chars_result r{};
  if constexpr (std::is_floating_point_v<T>)
    r = std::from_chars(digits.data(), end, value, std::chars_format::general);
  else
    r = std::from_chars(digits.data(), end, value);
  if (digits.empty() || r.ec != std::errc() || r.ptr != end)
    throw Engine::FormatError("'" + std::string(text) + "' is not a valid " + typeName);
  return value;
}

// The absolute, normalised form of a folder path, without a trailing separator.
std::filesystem::path FullName(const std::string& path) {
  std::filesystem::path p = std::filesystem::absolute(Engine::ReplaceAll(path, "\\", "/")).lexically_normal();
  if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
  return p;
}

}  // namespace

uint8_t DotNetExtend::ToByte(std::string_view text) { return Parse<uint8_t>(text, "Byte"); }
int32_t DotNetExtend::ToInt32(std::string_view text) { return Parse<int32_t>(text, "Int32"); }
int64_t DotNetExtend::ToInt64(std::string_view text) { return Parse<int64_t>(text, "Int64"); }
float DotNetExtend::ToFloat(std::string_view text) { return Parse<float>(text, "Single"); }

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

std::string DotNetExtend::GetFileRelativePath(const std::string& file, const std::string& relativeDir) {
  if (file.empty() || relativeDir.empty()) return {};
  const std::filesystem::path fullFile = std::filesystem::absolute(file).lexically_normal();
  const std::string stop = FullName(relativeDir).filename().string();
  std::vector<std::string> names;
  for (std::filesystem::path dir = fullFile.parent_path(); dir.has_filename(); dir = dir.parent_path()) {
    const std::string name = dir.filename().string();
    if (name == stop) break;
    names.push_back(name);
  }
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) out += *it + "/";
  return out + fullFile.filename().string();
}

std::string DotNetExtend::GetDirRelativePath(const std::string& dir, const std::string& relativeDir) {
  if (dir.empty()) return {};
  if (relativeDir.empty()) return relativeDir;
  const std::filesystem::path full = FullName(dir);
  const std::filesystem::path top = FullName(relativeDir);
  if (full.string().find(top.string()) == std::string::npos) return {};
  std::vector<std::string> names;
  for (std::filesystem::path d = full; d.has_filename() && d != top; d = d.parent_path())
    names.push_back(d.filename().string());
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) out += *it + "/";
  return out;
}

std::vector<std::string> DotNetExtend::Connect(const std::vector<std::string>& array,
                                               const std::vector<std::string>* param) {
  if (!param) return array;
  std::vector<std::string> out = array;
  out.insert(out.end(), param->begin(), param->end());
  return out;
}

bool DotNetExtend::HaveAttr(const pugi::xml_node& node, std::string_view attrName) {
  for (const pugi::xml_attribute& a : node.attributes())
    if (attrName == a.name()) return true;
  return false;
}

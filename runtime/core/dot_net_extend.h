#pragma once
// Number parsing, path and collection helpers for system code.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

class DotNetExtend {
 public:
  // 0 for the empty text; otherwise the whole text (surrounding spaces
  // allowed) must be a number of the type, else FormatError.
  static uint8_t ToByte(std::string_view text);
  static int32_t ToInt32(std::string_view text);
  static int64_t ToInt64(std::string_view text);
  static float ToFloat(std::string_view text);

  // The reference from the folder `rootPath` to `fullPath` by URI arithmetic
  // ("../" where the path leaves the root), with "\" as separator in the
  // result. Either separator is accepted in the arguments; `rootPath` is a
  // folder whether or not it ends in one.
  static std::string GetRelativePath(const std::string& fullPath, const std::string& rootPath);
  // The folder names from the nearest ancestor folder named like
  // `relativeDir`'s last name (exclusive) down to the file, each with "/",
  // then the file name; the walk stops at the root when no name matches.
  // "" when either is empty.
  static std::string GetFileRelativePath(const std::string& file, const std::string& relativeDir);
  // The names below `relativeDir` down to `dir`, each followed by "/"; ""
  // unless the full name of `dir` contains that of `relativeDir`. An empty
  // `dir` gives "", an empty `relativeDir` gives itself.
  static std::string GetDirRelativePath(const std::string& dir, const std::string& relativeDir);

  // `array` followed by `param`'s items (`array` itself when there is none).
  static std::vector<std::string> Connect(const std::vector<std::string>& array, const std::vector<std::string>* param);
  static bool HaveAttr(const pugi::xml_node& node, std::string_view attrName);

  template <typename T, typename Match>
  static T Find(const std::vector<T>* array, Match&& match) {
    if (array)
      for (const T& item : *array)
        if (match(item)) return item;
    return T{};
  }
  template <typename T, typename Match>
  static std::vector<T> FindAll(const std::vector<T>* array, Match&& match) {
    std::vector<T> out;
    if (array)
      for (const T& item : *array)
        if (match(item)) out.push_back(item);
    return out;
  }
  // The range's iteration ends with this call, also when the callback throws.
  template <typename Range, typename F>
  static void ForEach(Range&& sequence, F&& callback) {
    for (auto&& item : sequence) callback(item);
  }
  template <typename T, typename C>
  static bool TryDequeue(std::queue<T, C>& queue, T& item) {
    if (queue.empty()) {
      item = T{};
      return false;
    }
    item = std::move(queue.front());
    queue.pop();
    return true;
  }
};

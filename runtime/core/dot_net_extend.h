#pragma once
// Path helpers for system code.

#include <string>

class DotNetExtend {
 public:
  // The reference from the folder `rootPath` to `fullPath` by URI arithmetic
  // ("../" where the path leaves the root), with "\" as separator in the
  // result. Either separator is accepted in the arguments; `rootPath` is a
  // folder whether or not it ends in one.
  static std::string GetRelativePath(const std::string& fullPath, const std::string& rootPath);
};

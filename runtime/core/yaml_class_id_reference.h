#pragma once
// The engine's numeric class ids in scene files, by their decimal text.

#include <string>
#include <string_view>

class YAMLClassIDReference {
 public:
  // The class name, or "None" for an id the table does not hold.
  static std::string GetClassIDReference(std::string_view id);
};

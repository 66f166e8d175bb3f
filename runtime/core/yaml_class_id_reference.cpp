#include "runtime/core/yaml_class_id_reference.h"

#include <array>
#include <utility>

std::string YAMLClassIDReference::GetClassIDReference(std::string_view id) {
  // Only the ids that the tools meet in our scenes; any other answers "None".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNames{{
      {"4", "Transform"},
      {"20", "Camera"},
      {"21", "Material"},
      {"28", "Texture2D"},
      {"82", "AudioSource"},
  }};
  for (const auto& [key, name] : kNames)
    if (key == id) return std::string(name);
  return "None";
}

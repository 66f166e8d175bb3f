/*
 * Builds fault messages as "file: place: what" and throws them; Number checks the JSON type first,
 * so get<float> is never reached for a string or a null.
 */
#include "engine/animation/asset_json.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/base/error.h"

namespace Engine::AnimationAssets {

void Bad(const std::string& file, const std::string& place, const std::string& what) {
  throw FormatError(file + ": " + place + ": " + what);
}

float Number(const nlohmann::json& j, const std::string& file, const std::string& place) {
  if (!j.is_number()) Bad(file, place, "expected a number");
  const float v = j.get<float>();
  if (!std::isfinite(v)) Bad(file, place, "expected a finite number");
  return v;
}

}  // namespace Engine::AnimationAssets

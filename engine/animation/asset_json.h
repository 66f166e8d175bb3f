#pragma once
// What the readers of the animation assets (clips, controllers, skeletons)
// share: a fault in a file is a format error naming the file and the place.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace Engine::AnimationAssets {

[[noreturn]] void Bad(const std::string& file, const std::string& place, const std::string& what);

// The finite number at `place`; anything else is Bad.
float Number(const nlohmann::json& j, const std::string& file, const std::string& place);

}  // namespace Engine::AnimationAssets

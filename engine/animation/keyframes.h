#pragma once
// Keyframes as clips and skeletons hold them: (time, value) pairs sorted by
// time. Between two keys a value runs linearly; before the first key and
// after the last it holds that key's value.

#include <algorithm>
#include <utility>
#include <vector>

namespace Engine::Keyframes {

// The value at `t`; `keys` must not be empty.
template <typename V>
V Sample(const std::vector<std::pair<float, V>>& keys, float t) {
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const auto& k) { return x < k.first; });
  auto lo = hi - 1;
  const float span = hi->first - lo->first;
  const float u = span > 0 ? (t - lo->first) / span : 1;
  return lo->second + (hi->second - lo->second) * u;
}

}  // namespace Engine::Keyframes

#pragma once
// A colour gradient: colour keys and alpha keys, each at a time in 0..1,
// blended linearly. Before the first key and after the last, the end key's
// value holds. A new gradient runs from opaque white to opaque white.

#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"

namespace Engine {

class GradientColorKey : public Object {
 public:
  static void Describe(Class<GradientColorKey, Object>& type);
  GradientColorKey() = default;
  GradientColorKey(const Color& c, float t) : color(c), time(t) {}
  Color color{1, 1, 1, 1};
  float time = 0;
};

class GradientAlphaKey : public Object {
 public:
  static void Describe(Class<GradientAlphaKey, Object>& type);
  GradientAlphaKey() = default;
  GradientAlphaKey(float a, float t) : alpha(a), time(t) {}
  float alpha = 1;
  float time = 0;
};

class Gradient : public Object {
 public:
  static void Describe(Class<Gradient, Object>& type);
  Gradient();

  // The colour keys' colour (alpha ignored) with the alpha keys' alpha.
  Color Evaluate(float time) const;
  // Replaces both key lists.
  void SetKeys(const std::vector<Ref<GradientColorKey>>& colors, const std::vector<Ref<GradientAlphaKey>>& alphas);

  std::vector<Ref<GradientColorKey>> colorKeys;
  std::vector<Ref<GradientAlphaKey>> alphaKeys;
};

}  // namespace Engine

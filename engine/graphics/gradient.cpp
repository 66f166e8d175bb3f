/*
 * Evaluates a gradient by sorting its set keys on each call and blending the two around the given
 * time. Colour and alpha run through the same helpers separately, so their keys may differ in
 * number and times. The public lists can be in any order and are left as they are.
 */
#include "engine/graphics/gradient.h"

#include <algorithm>

namespace Engine {

namespace {

// The keys that are set, in time order; the lists may hold none entries.
template <typename Key>
std::vector<const Key*> Sorted(const std::vector<Ref<Key>>& keys) {
  std::vector<const Key*> out;
  out.reserve(keys.size());
  for (const auto& k : keys)
    if (k) out.push_back(k.Get());
  // Stable, so keys at the same time keep their list order, which decides the two sides of a hard
  // step.
  std::stable_sort(out.begin(), out.end(), [](const Key* a, const Key* b) { return a->time < b->time; });
  return out;
}

// Blends `value(key)` between the two keys around `t`.
template <typename Key, typename Value, typename Get>
Value Blend(const std::vector<const Key*>& keys, float t, Value none, Get value) {
  if (keys.empty()) return none;
  if (t <= keys.front()->time) return value(*keys.front());
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = *keys[i - 1];
    const Key& b = *keys[i];
    // Stops at the first key not before `t`. With keys at 0.2 and 0.6, t = 0.3 gives f = 0.1 / 0.4
    // = 0.25. With two keys at 0.5, t = 0.5 gives the first one's value and anything later starts
    // from the second.
    if (t > b.time) continue;
    const float span = b.time - a.time;
    const float f = span > 0 ? (t - a.time) / span : 1;
    return value(a) + (value(b) - value(a)) * f;
  }
  return value(*keys.back());
}

}  // namespace

void GradientColorKey::Describe(Class<GradientColorKey, Object>& type) {
  type.Name("Engine", "GradientColorKey");
  type.Constructor<>();
  type.Constructor<Color, float>();
  type.Field<&GradientColorKey::color>("color");
  type.Field<&GradientColorKey::time>("time");
}

void GradientAlphaKey::Describe(Class<GradientAlphaKey, Object>& type) {
  type.Name("Engine", "GradientAlphaKey");
  type.Constructor<>();
  type.Constructor<float, float>();
  type.Field<&GradientAlphaKey::alpha>("alpha");
  type.Field<&GradientAlphaKey::time>("time");
}

void Gradient::Describe(Class<Gradient, Object>& type) {
  type.Name("Engine", "Gradient");
  type.Constructor<>();
  type.Field<&Gradient::colorKeys>("colorKeys");
  type.Field<&Gradient::alphaKeys>("alphaKeys");
  type.Method<&Gradient::Evaluate>("Evaluate");
  type.Method<&Gradient::SetKeys>("SetKeys");
}

// Each gradient makes its own key objects, so editing one's keys leaves other new gradients white.
Gradient::Gradient()
    : colorKeys{New<GradientColorKey>(Color{1, 1, 1, 1}, 0.0f), New<GradientColorKey>(Color{1, 1, 1, 1}, 1.0f)},
      alphaKeys{New<GradientAlphaKey>(1.0f, 0.0f), New<GradientAlphaKey>(1.0f, 1.0f)} {}

Color Gradient::Evaluate(float time) const {
  // Gives Blend the arithmetic it needs and keeps the colour keys' alpha out of the result.
  struct Rgb {
    float r, g, b;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float f) const { return {r * f, g * f, b * f}; }
  };
  // White, and an alpha of 1 below, stand in when a list has no set keys.
  const Rgb rgb = Blend(Sorted(colorKeys), time, Rgb{1, 1, 1}, [](const GradientColorKey& k) {
    return Rgb{k.color.r, k.color.g, k.color.b};
  });
  const float a = Blend(Sorted(alphaKeys), time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return Color{rgb.r, rgb.g, rgb.b, a};
}

void Gradient::SetKeys(const std::vector<Ref<GradientColorKey>>& colors,
                       const std::vector<Ref<GradientAlphaKey>>& alphas) {
  // The references are copied, not the keys: a key changed later by the caller changes this
  // gradient too.
  colorKeys = colors;
  alphaKeys = alphas;
}

}  // namespace Engine

/*
 * Draws numbers, points and raw bits from one generator kept in the statics. Callers share its
 * sequence, so an added or removed draw shifts the results of those after it, even under a fixed
 * seed.
 */
#include "engine/scene/random.h"

#include <random>

#include "engine/base/statics.h"

namespace Engine {

namespace {

struct RandomState {
  RandomState() : engine(std::random_device{}()) {}
  std::mt19937 engine;
};

std::mt19937& Source() { return Statics::Get<RandomState>().engine; }

}  // namespace

void Random::Describe(Class<Random>& type) {
  type.Method<&Random::InitState>("InitState");
  type.Property<&Random::value>("value");
  type.Method<&Random::Range, &Random::RangeInt>("Range");
  type.Property<&Random::insideUnitSphere>("insideUnitSphere");
  type.Property<&Random::onUnitSphere>("onUnitSphere");
  type.Property<&Random::insideUnitCircle>("insideUnitCircle");
}

// Only the low 32 bits count: seeds 7 and 4294967303 start the same sequence.
void Random::InitState(int64_t seed) { Source().seed(static_cast<uint32_t>(seed)); }

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Source()); }

float Random::Range(float min, float max) {
  // Equal, reversed or NaN bounds return min without advancing the generator.
  if (!(min < max)) return min;
  return min + (max - min) * value();
}

int Random::RangeInt(int min, int max) {
  if (min == max) return min;
  // Reversed bounds still include min and exclude max: (5, 2) yields 3, 4 or 5.
  if (min > max) return std::uniform_int_distribution<int>(max + 1, min)(Source());
  return std::uniform_int_distribution<int>(min, max - 1)(Source());
}

Vector3 Random::insideUnitSphere() {
  // Points of the cube outside the sphere are redrawn, which keeps the density even but makes the
  // number of draws vary.
  for (;;) {
    const Vector3 v(Range(-1, 1), Range(-1, 1), Range(-1, 1));
    if (glm::dot(v, v) <= 1) return v;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    const Vector3 v = insideUnitSphere();
    const float l = glm::length(v);
    // Rejects points too near the centre, where dividing by the length would be inexact or divide
    // by zero.
    if (l > 1e-4f) return v / l;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    const Vector2 v(Range(-1, 1), Range(-1, 1));
    if (glm::dot(v, v) <= 1) return v;
  }
}

uint32_t Random::Bits() { return Source()(); }

}  // namespace Engine

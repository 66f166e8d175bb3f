#pragma once
// The engine's one source of random numbers, per Application. Everything in
// the engine that draws a random number draws it here, so a test that seeds
// it (`Host.Engine.Random.InitState(7)`) sees the same jitter, shakes and
// particles every run. Unseeded, each Application starts from the system's
// entropy.

#include <cstdint>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"

namespace Engine {

class Random {
 public:
  static void Describe(Class<Random>& type);

  static void InitState(int64_t seed);
  // In [0, 1].
  static float value();
  // Floats: in [min, max]. Integers: in [min, max), max excluded; min when they are equal.
  static float Range(float min, float max);
  static int RangeInt(int min, int max);
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  // 32 random bits, for seeds of other generators.
  static uint32_t Bits();
};

}  // namespace Engine

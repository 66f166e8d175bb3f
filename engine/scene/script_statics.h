#pragma once
// The frame clock and the application as scripts see them:
// `Host.Engine.Time.deltaTime`, `Host.Engine.Application.Quit()`.

#include <string>

#include "engine/reflect/class.h"

namespace Engine {

class Application;

class Time {
 public:
  static void Describe(Class<Time>& type);
  static double time();
  static double deltaTime();
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double realtimeSinceStartup();
  static double fixedDeltaTime();
  static double timeScale();
  static void SetTimeScale(double scale);
  static int64_t frameCount();
};

template <>
struct Describer<Application> {
  static void Describe(Class<Application>& type);
};

}  // namespace Engine

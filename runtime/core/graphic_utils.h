#pragma once
// What scripts may ask of the drawing layer before they pick textures or
// batching: texture formats by their stored numbers, and instancing.

#include "engine/reflect/class.h"

namespace Drask::Utils {

class GraphicUtils {
 public:
  static void Describe(Engine::Class<GraphicUtils>& type);

  static bool IsSupportTextrueFormat(int textrueFormat);
  // True only when all of ASTC 4x4, 5x5, 6x6, 8x8 and 10x10 are supported;
  // the test stops at the first one that is not.
  static bool IsSupportTextrueFormatASTC();
  static bool IsSupportGPUInstancing();
};

}  // namespace Drask::Utils

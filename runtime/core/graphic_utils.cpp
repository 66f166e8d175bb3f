/*
 * Answers questions about device support by passing them on to Engine::GraphicsDevice, and keeps
 * no state or cached result of its own.
 */
#include "runtime/core/graphic_utils.h"

#include "engine/graphics/graphics_device.h"

namespace Drask::Utils {

void GraphicUtils::Describe(Engine::Class<GraphicUtils>& type) {
  type.Name("Drask.Utils", "GraphicUtils");
  type.Method<&IsSupportTextrueFormat>("IsSupportTextrueFormat");
  type.Method<&IsSupportTextrueFormatASTC>("IsSupportTextrueFormatASTC");
  type.Method<&IsSupportGPUInstancing>("IsSupportGPUInstancing");
}

bool GraphicUtils::IsSupportTextrueFormat(int textrueFormat) {
  return Engine::GraphicsDevice::SupportsTextureFormat(textrueFormat);
}

bool GraphicUtils::IsSupportTextrueFormatASTC() {
  using Engine::TextureFormat;
  // Each format goes through the same integer query that scripts can call, so the combined answer
  // agrees with asking for the five formats one by one.
  for (TextureFormat f : {TextureFormat::ASTC_4x4, TextureFormat::ASTC_5x5, TextureFormat::ASTC_6x6,
                          TextureFormat::ASTC_8x8, TextureFormat::ASTC_10x10})
    if (!IsSupportTextrueFormat(static_cast<int>(f))) return false;
  return true;
}

bool GraphicUtils::IsSupportGPUInstancing() { return Engine::GraphicsDevice::SupportsInstancing(); }

}  // namespace Drask::Utils

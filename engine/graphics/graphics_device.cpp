/*
 * Keeps the drawing layer's name in the Application's statics, so each Application starts with the
 * default, and checks formats against a fixed list.
 */
#include "engine/graphics/graphics_device.h"

#include "engine/base/statics.h"

namespace Engine {

namespace {

struct DeviceName {
  std::string name = "Software";
};

}  // namespace

const std::string& GraphicsDevice::Name() { return Statics::Get<DeviceName>().name; }

void GraphicsDevice::SetName(std::string name) { Statics::Get<DeviceName>().name = std::move(name); }

bool GraphicsDevice::SupportsTextureFormat(int format) {
  switch (static_cast<TextureFormat>(format)) {
    case TextureFormat::Alpha8:
    case TextureFormat::RGB24:
    case TextureFormat::RGBA32:
      return true;
    // Numbers without an enumerator end here as well.
    default:
      return false;
  }
}

}  // namespace Engine

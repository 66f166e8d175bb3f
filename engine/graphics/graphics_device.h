#pragma once
// What the drawing layer can do: its name, the texture formats it draws and
// whether it draws instances in batches. The window layer names itself when
// it opens its renderer; before that, and headless, the pictures are drawn
// in memory by "Software".

#include <string>

namespace Engine {

// Texture formats by their stored numbers; the drawing layer holds every
// texture as RGBA32 and can take Alpha8 and RGB24 data, none compressed.
enum class TextureFormat : int {
  Alpha8 = 1,
  RGB24 = 3,
  RGBA32 = 4,
  ASTC_4x4 = 48,
  ASTC_5x5 = 49,
  ASTC_6x6 = 50,
  ASTC_8x8 = 51,
  ASTC_10x10 = 52,
  ASTC_12x12 = 53,
};

class GraphicsDevice {
 public:
  // The running Application's drawing layer.
  static const std::string& Name();
  static void SetName(std::string name);
  static bool SupportsTextureFormat(int format);
  static bool SupportsInstancing() { return false; }
};

}  // namespace Engine

#pragma once
// The world as the cameras see it, ready for the presenter to draw beneath
// the UI with a depth buffer.
//
// Cameras go by depth; a base camera draws, then the overlay cameras of its
// stack, each one pass over its pixel rectangle. A pass first clears: solid
// colour and skybox fill the rectangle with `backgroundColor` and clear its
// depth, depth-only clears the depth, nothing leaves both. Then it draws the
// renderers on its culling mask's layers: the opaque ones first (writing
// depth), then what blends (particles, lines and trails, sprites and text in
// the world, and the shaders that blend) from far to near without writing
// depth. `sortingOrder` orders within each group; between two opaque
// renderers the depth buffer decides. Nothing is lit.
//
// Vertices are in the camera's clip space: the drawing cuts at the near and
// far planes and interpolates with perspective.

#include <cstdint>
#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/shading.h"
#include "engine/graphics/texture.h"

namespace Engine {

struct WorldClipVertex {
  Vector4 position;  // clip space of the pass's camera
  Color color;
  Vector2 uv;
};

struct WorldDrawItem {
  const Texture2D* texture = nullptr;  // none: plain colour
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  Shading shading;
  bool blends = false;  // drawn without writing depth, after every opaque item of its pass
};

struct WorldPass {
  Rect viewport;  // the camera's pixel rectangle, origin bottom left
  bool clearColor = false;
  Color color;
  bool clearDepth = false;
  size_t firstItem = 0;
  size_t itemCount = 0;  // the opaque first, then what blends, far to near
};

struct WorldDrawList {
  std::vector<WorldPass> passes;
  std::vector<WorldClipVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<WorldDrawItem> items;
  void Clear() {
    passes.clear();
    vertices.clear();
    indices.clear();
    items.clear();
  }
};

class WorldDrawing {
 public:
  // Fills `out` from every loaded scene's cameras and renderers.
  static void Build(WorldDrawList& out);
};

}  // namespace Engine

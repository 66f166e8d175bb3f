#pragma once
// The world as the cameras see it, in screen pixels (origin bottom left),
// ready for the presenter to draw beneath the UI.
//
// Cameras go by depth; a base camera draws, then the overlay cameras of its
// stack. A camera first clears its pixel rectangle (solid colour and skybox
// both fill it with `backgroundColor`; depth-only and nothing leave it),
// then draws the triangles of the renderers on its culling mask's layers:
// in order of their renderer's `sortingOrder`, and within one order the
// farthest first (a painter's order, triangle by triangle; there is no depth
// buffer). Triangles are cut at the near plane; nothing is lit.

#include <cstdint>
#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/texture.h"

namespace Engine {

struct WorldScreenVertex {
  Vector2 position;
  Color color;
  Vector2 uv;
};

struct WorldDrawItem {
  const Texture2D* texture = nullptr;  // none: plain colour
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  Rect clip;  // the camera's pixel rectangle
};

struct WorldClear {
  Rect rect;
  Color color;
};

struct WorldDrawList {
  std::vector<WorldClear> clears;   // each before the items that follow it
  std::vector<size_t> clearBefore;  // item index at which clear i happens
  std::vector<WorldScreenVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<WorldDrawItem> items;
  void Clear() {
    clears.clear();
    clearBefore.clear();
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

#pragma once
// Draws a frame through OpenGL ES 3 into a picture of its own (a colour and a
// 24-bit depth buffer): the world's camera passes with the depth buffer, then
// the canvases over them in their order. A window shows the picture by
// `Present`; a screenshot reads it back.
//
// Needs a current GL ES 3 context for its whole life, on the thread that made
// it (the main thread). Textures are uploaded when first drawn and again when
// their version changes; they repeat, and one that no frame has drawn for a
// while is given back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct WorldDrawList;
struct DrawList;

class GlDrawing {
 public:
  // Throws IOError naming what the context lacks (the shaders would not build).
  GlDrawing();
  ~GlDrawing();
  GlDrawing(const GlDrawing&) = delete;
  GlDrawing& operator=(const GlDrawing&) = delete;

  // The context's own name of its renderer, "llvmpipe, OpenGL ES 3.2 ..." say.
  static std::string RendererName();

  // Draws the world and the UI into the picture, `width` by `height` pixels.
  void Draw(const WorldDrawList& world, const DrawList& ui, int width, int height);
  // Waits until every drawing asked for so far is in the picture.
  void Finish() const;
  // Copies the picture onto the context's own surface (the window), which
  // has that size.
  void Present(int width, int height) const;
  // The picture's pixels as RGBA, bottom row first; empty before the first Draw.
  std::vector<uint8_t> ReadPixels(int& width, int& height) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine

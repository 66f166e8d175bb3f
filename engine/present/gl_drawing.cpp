/*
 * Draws a frame with OpenGL ES 3: first the world's passes, then the canvases over them, into an
 * offscreen framebuffer. Both lists are merged into one vertex and one index buffer, and an item
 * is a range of indices with a texture and a shading. Draw has to come first, since it makes the
 * framebuffer at the asked size; Present and ReadPixels then work on what the last Draw left
 * there. Textures are uploaded when first drawn, cached by pointer and dropped once idle. The GL
 * context must be current throughout, destruction included.
 */
#include "engine/present/gl_drawing.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/world_drawing.h"
#include "engine/ui/canvas.h"

namespace Engine {

namespace {

// One shader program serves every built-in shader: `u_mode` picks the look.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform vec2 u_offset;  // a shift in normalised screen units (outline passes)
out vec4 v_color;
out vec2 v_uv;
void main() {
  gl_Position = a_position + vec4(u_offset * a_position.w, 0.0, 0.0);
  v_color = a_color;
  v_uv = a_uv;
}
)";

// Mode 1 keeps the item's own alpha, so an outline follows the texture's silhouette; mode 2
// ignores the base colour altogether. Modes 3 and 4 brighten and clamp at 1: for ice, a base of
// 0.5 with an effect of 1 and an amount of 0.5 gives 0.75 + 0.06 = 0.81. The discard also keeps
// clear texels from marking the stencil during outline passes.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform bool u_textured;
uniform int u_mode;      // 0 unlit, 1 outline pass, 2 ghost, 3 flash, 4 ice
uniform vec4 u_effect;   // the shader's colour
uniform float u_amount;  // the shader's strength
out vec4 o_color;
void main() {
  vec4 base = v_color;
  if (u_textured) base *= texture(u_texture, v_uv);
  vec4 c = base;
  if (u_mode == 1) {
    c = vec4(u_effect.rgb, u_effect.a * base.a);
  } else if (u_mode == 2) {
    c = vec4(u_effect.rgb, u_effect.a * u_amount);
  } else if (u_mode == 3) {
    c = vec4(min(base.rgb + u_effect.rgb * u_amount, vec3(1.0)), base.a);
  } else if (u_mode == 4) {
    c = vec4(min(mix(base.rgb, u_effect.rgb, u_amount) + vec3(0.12 * u_amount), vec3(1.0)), base.a);
  }
  // What shows nothing hides nothing: a clear texel writes no depth.
  if (c.a <= 0.004) discard;
  o_color = c;
}
)";

// The layout Build describes to GL: ten floats, 40 bytes, with the colour at offset 16 and the uv
// at 32. A change here must be matched by the attribute calls and the shader's inputs.
struct GpuVertex {
  float position[4];
  float color[4];
  float uv[2];
};

// Textures not drawn for this many frames are given back.
constexpr uint64_t kTextureIdleFrames = 300;

// Returns a shader the caller must delete. On failure it deletes the shader itself and throws with
// the compiler's log, cut to fit the buffer.
GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw IOError(std::string("the drawing's shader does not compile: ") + log);
  }
  return shader;
}

// Outline maps to 0 because DrawOne sets mode 1 itself for the outline passes; the item on top of
// them is then drawn plain.
int ModeOf(BuiltInShader s) {
  switch (s) {
    case BuiltInShader::Ghost:
      return 2;
    case BuiltInShader::Flash:
      return 3;
    case BuiltInShader::Ice:
      return 4;
    case BuiltInShader::Unlit:
    case BuiltInShader::Outline:
    case BuiltInShader::Transparent:
      break;
  }
  return 0;
}

// GL takes an offset into the bound buffer in the place of a pointer.
const void* BufferOffset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

struct PixelBox {
  GLint x, y;
  GLsizei w, h;
};

// A whole pixel within 0..limit. Clamped before it becomes an int: a rect far
// off the screen, or one that is not a number, must not overflow the cast.
int PixelWithin(float v, int limit) {
  // Written as a negation because a comparison with NaN is false: NaN lands here and becomes 0
  // along with the negatives.
  if (!(v > 0)) return 0;
  return v >= static_cast<float>(limit) ? limit : static_cast<int>(v);
}

// Rounds outwards, so a partly covered pixel counts as inside, then cuts to the picture. With x =
// -10.5 and a width of 20 the edges are -11 and 10, which gives x = 0 and w = 10. The max keeps
// sizes from going negative; a rect wholly outside comes out with no width or no height, which
// Draw skips.
PixelBox BoxOf(const Rect& r, int width, int height) {
  const int x0 = PixelWithin(std::floor(r.x), width);
  const int y0 = PixelWithin(std::floor(r.y), height);
  const int x1 = std::max(x0, PixelWithin(std::ceil(r.x + r.width), width));
  const int y1 = std::max(y0, PixelWithin(std::ceil(r.y + r.height), height));
  return PixelBox{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

struct GlDrawing::Impl {
  GLuint program = 0;
  // -1 is GL's answer for a uniform it does not find, and setting a uniform at -1 does nothing.
  GLint uOffset = -1, uTextured = -1, uMode = -1, uEffect = -1, uAmount = -1, uTexture = -1;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLuint fbo = 0, colour = 0, depth = 0;
  int width = 0, height = 0;
  uint64_t frame = 0;
  GLint outlineMark = 0;  // the stencil value of the last outline drawn
  struct Cached {
    GLuint id = 0;
    uint64_t version = 0;
    int w = 0, h = 0;
    uint64_t lastFrame = 0;
    Ref<Texture2D> keep;  // the cache's key stays alive while it is cached
  };
  std::unordered_map<const Texture2D*, Cached> textures;
  std::vector<GpuVertex> vertices;
  std::vector<uint32_t> indices;

  void Build() {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = 0;
    try {
      fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    } catch (...) {
      // The vertex shader is not yet attached to a program, so nothing else would free it.
      glDeleteShader(vs);
      throw;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // The program's name is already stored in the member, so the destructor frees it after this
    // throw.
    if (!ok) throw IOError("the drawing's shaders do not link");
    uOffset = glGetUniformLocation(program, "u_offset");
    uTextured = glGetUniformLocation(program, "u_textured");
    uMode = glGetUniformLocation(program, "u_mode");
    uEffect = glGetUniformLocation(program, "u_effect");
    uAmount = glGetUniformLocation(program, "u_amount");
    uTexture = glGetUniformLocation(program, "u_texture");

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    // The vertex array records the attribute layout and the index buffer binding, so Draw needs to
    // bind only this. Each attribute call also captures the vertex buffer bound at that moment,
    // hence the buffers are bound first.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(GpuVertex, uv)));
    glBindVertexArray(0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }

  ~Impl() {
    for (auto& [key, c] : textures) glDeleteTextures(1, &c.id);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (program) glDeleteProgram(program);
  }

  // Makes the framebuffer on the first call and gives it new storage when the size changes, under
  // the same names. An unchanged size returns early without binding anything, which is why Draw
  // binds the framebuffer itself.
  void Target(int w, int h) {
    if (fbo && w == width && h == height) return;
    if (!fbo) {
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &colour);
      glGenRenderbuffers(1, &depth);
    }
    width = w;
    height = h;
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Depth and stencil share one buffer; its 8 stencil bits are what limits outline marks to 255.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw IOError("the drawing cannot make a " + std::to_string(w) + " x " + std::to_string(h) + " picture");
  }

  // Returns the GL texture holding the current pixels, or 0 when there is nothing to show, which
  // DrawOne turns into drawing with the vertex colour alone. The pixels are sent again only if the
  // version or the size differs from what was last uploaded.
  GLuint TextureFor(const Texture2D* t) {
    if (!t || t->width() <= 0 || t->height() <= 0 || !t->Pixels()) return 0;
    // Makes an empty entry for a new texture; its id of 0 leads to the creation below.
    Cached& c = textures[t];
    // Stamped on cache hits too, or a texture in constant use would be dropped as idle.
    c.lastFrame = frame;
    if (c.id && c.version == t->version() && c.w == t->width() && c.h == t->height()) return c.id;
    if (!c.id) {
      glGenTextures(1, &c.id);
      glBindTexture(GL_TEXTURE_2D, c.id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      // Only level 0 is uploaded. A filter that uses mipmaps would leave the texture incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      // Holding a reference also means that the address used as key cannot pass to another texture
      // while the entry exists.
      c.keep = Ref<Texture2D>(const_cast<Texture2D*>(t));
    } else {
      glBindTexture(GL_TEXTURE_2D, c.id);
    }
    // Rows are kept bottom first, as the drawing reads them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->Pixels());
    c.version = t->version();
    c.w = t->width();
    c.h = t->height();
    return c.id;
  }

  void DropIdleTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
      // A texture last drawn in frame 10 survives up to frame 310 and is deleted in frame 311.
      // Erasing the entry also gives up its reference to the Texture2D.
      if (frame - it->second.lastFrame > kTextureIdleFrames) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // One item: the outline passes of its shader first, then the item itself.
  // `viewW` and `viewH` turn the outline's pixels into normalised units; in
  // the world the outline stays behind what it outlines.
  void DrawOne(const Texture2D* texture, uint32_t firstIndex, uint32_t count, const Shading& shading, bool world,
               bool writesDepth, int viewW, int viewH) {
    const GLuint id = TextureFor(texture);
    // Bound again here because a cache hit in TextureFor returns without binding.
    glBindTexture(GL_TEXTURE_2D, id);
    glUniform1i(uTextured, id ? 1 : 0);
    const void* at = BufferOffset(size_t{firstIndex} * sizeof(uint32_t));
    const auto n = static_cast<GLsizei>(count);
    if (shading.shader == BuiltInShader::Outline && shading.amount > 0) {
      // The outline writes no depth, so it cannot hide the item drawn after it.
      glDepthMask(GL_FALSE);
      if (world) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Positive values push the outline's depth away from the viewer, so it loses against
        // surfaces at the item's own depth.
        glPolygonOffset(1, 4);
      }
      // The eight copies overlap: the stencil lets each pixel of one outline
      // take its colour once, so its alpha is the outline colour's.
      if (++outlineMark > 255) {
        // The marks start again for the whole picture: a clear within the
        // current viewport or clip would leave old marks standing outside it.
        const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
        // glClear obeys the scissor rectangle, so the test has to be off for the clear to reach
        // the whole picture.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_STENCIL_BUFFER_BIT);
        if (scissored) glEnable(GL_SCISSOR_TEST);
        outlineMark = 1;
      }
      glEnable(GL_STENCIL_TEST);
      // A pixel passes only if it does not yet hold this outline's mark, and takes the mark once
      // it is drawn. A pixel that fails the depth test keeps its old value. Since each outline has
      // a mark of its own, outlines of different items can still blend over each other.
      glStencilFunc(GL_NOTEQUAL, outlineMark, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glUniform1i(uMode, 1);
      glUniform4f(uEffect, shading.color.r, shading.color.g, shading.color.b, shading.color.a);
      // Normalised units run from -1 to 1, two across the view, hence the factor 2. An amount of 3
      // pixels in a view 600 wide gives 6 / 600 = 0.01.
      const float sx = 2 * shading.amount / static_cast<float>(std::max(viewW, 1));
      const float sy = 2 * shading.amount / static_cast<float>(std::max(viewH, 1));
      // About one over the square root of two, so the diagonal copies move as far as the straight
      // ones.
      constexpr float kDiagonal = 0.7071f;
      const float directions[8][2] = {{1, 0},
                                      {-1, 0},
                                      {0, 1},
                                      {0, -1},
                                      {kDiagonal, kDiagonal},
                                      {-kDiagonal, kDiagonal},
                                      {kDiagonal, -kDiagonal},
                                      {-kDiagonal, -kDiagonal}};
      for (const auto& d : directions) {
        glUniform2f(uOffset, d[0] * sx, d[1] * sy);
        glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_INT, at);
      }
      // The offset is a uniform of the shared program and would shift the items that follow if it
      // stayed set.
      glUniform2f(uOffset, 0, 0);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDisable(GL_STENCIL_TEST);
    }
    // A redraw adds only its outline, and nothing when that has no width.
    if (shading.extraPassesOnly) return;
    glUniform1i(uMode, ModeOf(shading.shader));
    glUniform4f(uEffect, shading.color.r, shading.color.g, shading.color.b, shading.color.a);
    glUniform1f(uAmount, shading.amount);
    // Set for each item, because the outline passes and earlier blended items may have left depth
    // writes off.
    glDepthMask(writesDepth ? GL_TRUE : GL_FALSE);
    glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_INT, at);
  }

  // Joins both lists into one pair of buffers, world first. World positions go in as clip
  // coordinates with their own w; canvas positions are converted here and get w = 1. The caller
  // must have the vertex array bound, since the index buffer binding belongs to it.
  void Upload(const WorldDrawList& world, const DrawList& ui, int w, int h) {
    vertices.clear();
    indices.clear();
    vertices.reserve(world.vertices.size() + ui.vertices.size());
    for (const WorldClipVertex& v : world.vertices)
      vertices.push_back(GpuVertex{{v.position.x, v.position.y, v.position.z, v.position.w},
                                   {v.color.r, v.color.g, v.color.b, v.color.a},
                                   {v.uv.x, v.uv.y}});
    // The canvases are in pixels, origin bottom left: the same in normalised units.
    const float sx = 2.0f / static_cast<float>(w), sy = 2.0f / static_cast<float>(h);
    // In a picture 800 wide, x = 0 becomes -1, x = 400 becomes 0 and x = 800 becomes 1.
    for (const ScreenVertex& v : ui.vertices)
      vertices.push_back(GpuVertex{{v.position.x * sx - 1, v.position.y * sy - 1, 0, 1},
                                   {v.color.r, v.color.g, v.color.b, v.color.a},
                                   {v.uv.x, v.uv.y}});
    indices.reserve(world.indices.size() + ui.indices.size());
    indices.insert(indices.end(), world.indices.begin(), world.indices.end());
    const auto base = static_cast<uint32_t>(world.vertices.size());
    // Canvas indices count from the canvas's own first vertex. With 100 world vertices ahead of
    // them, index 3 becomes 103.
    for (uint32_t i : ui.indices) indices.push_back(base + i);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
  }

  void Draw(const WorldDrawList& world, const DrawList& ui, int w, int h) {
    ++frame;
    Target(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Scissor, depth mask and stencil mask all limit glClear, so they are opened up before the
    // whole picture is cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Goes with the stencil clear above: with no marks left in the buffer, numbering can start
    // again.
    outlineMark = 0;
    glUseProgram(program);
    glBindVertexArray(vao);
    Upload(world, ui, w, h);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(uTexture, 0);
    glUniform2f(uOffset, 0, 0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the picture stays opaque: a source alpha of 0.25 over 1
    // gives 0.25 + 0.75 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    for (const WorldPass& pass : world.passes) {
      const PixelBox box = BoxOf(pass.viewport, w, h);
      if (box.w <= 0 || box.h <= 0) continue;
      glViewport(box.x, box.y, box.w, box.h);
      // The viewport does not limit glClear; the scissor keeps the pass's clears inside its own
      // box.
      glEnable(GL_SCISSOR_TEST);
      glScissor(box.x, box.y, box.w, box.h);
      if (pass.clearColor) {
        glClearColor(pass.color.r, pass.color.g, pass.color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      if (pass.clearDepth) {
        // The previous pass may have ended on a blended item with depth writes off, and the clear
        // would then do nothing.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      glEnable(GL_DEPTH_TEST);
      // At equal depth the later item wins, so items in the same plane show in list order.
      glDepthFunc(GL_LEQUAL);
      for (size_t i = pass.firstItem; i < pass.firstItem + pass.itemCount; ++i) {
        const WorldDrawItem& item = world.items[i];
        // The box's size is passed as the view because normalised units span the pass's viewport,
        // not the whole picture. Blended items are tested against depth but do not write it.
        DrawOne(item.texture, item.firstIndex, item.indexCount, item.shading, true, !item.blends, box.w, box.h);
      }
    }

    // The canvases ignore the world's depth and cover one another purely in list order.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, w, h);
    // Upload put the world's indices first, so the canvas items' ranges start after them.
    const auto uiFirst = static_cast<uint32_t>(world.indices.size());
    for (const DrawItem& item : ui.items) {
      if (item.clipped) {
        const PixelBox box = BoxOf(item.clip, w, h);
        if (box.w <= 0 || box.h <= 0) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.w, box.h);
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      DrawOne(item.texture, uiFirst + item.firstIndex, item.indexCount, item.shading, false, false, w, h);
    }
    // Left off for the code that follows, as a blit obeys the scissor too.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    // Runs after the items are drawn, when the textures of this frame carry its number and cannot
    // count as idle.
    DropIdleTextures();
  }
};

// The member is complete before Build runs, so if Build throws, the Impl destructor still frees
// whatever had been made.
GlDrawing::GlDrawing() : impl_(std::make_unique<Impl>()) { impl_->Build(); }

GlDrawing::~GlDrawing() = default;

// glGetString may return null, for instance without a current context; the name then falls back to
// a plain one and the version is left out.
std::string GlDrawing::RendererName() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  std::string name = renderer ? renderer : "OpenGL ES";
  if (version) name += std::string(", ") + version;
  return name;
}

void GlDrawing::Draw(const WorldDrawList& world, const DrawList& ui, int width, int height) {
  // A size below 1 is raised to 1: Upload divides by the width and height.
  impl_->Draw(world, ui, std::max(width, 1), std::max(height, 1));
}

// Blocks until GL has carried out the commands issued so far.
void GlDrawing::Finish() const { glFinish(); }

// Copies the last drawn picture to the default framebuffer, stretching it to the given size
// without smoothing if the two differ. Does nothing before the first Draw. Afterwards the
// offscreen framebuffer is bound again for both reading and drawing.
void GlDrawing::Present(int width, int height) const {
  if (!impl_->fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, impl_->width, impl_->height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
}

// Returns four bytes per pixel in RGBA order, with the bottom row first as GL delivers it, and
// sets the size to that of the last Draw. Before any Draw the result is empty and both sizes are
// 0.
std::vector<uint8_t> GlDrawing::ReadPixels(int& width, int& height) const {
  width = impl_->width;
  height = impl_->height;
  std::vector<uint8_t> pixels;
  if (!impl_->fbo) return pixels;
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace Engine

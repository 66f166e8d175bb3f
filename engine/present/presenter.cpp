#include "engine/present/presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/world_drawing.h"
#include "engine/input/input.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"

namespace Engine {

namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A vertex of the world's or the canvases' drawing list (origin bottom left,
// texture rows bottom up) as the renderer takes it, in a picture `h` high.
template <typename Vertex>
SDL_Vertex ToRenderer(const Vertex& v, float h) {
  SDL_Vertex sv;
  sv.position = SDL_FPoint{v.position.x, h - v.position.y};
  sv.color = SDL_Color{Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)};
  sv.tex_coord = SDL_FPoint{v.uv.x, 1 - v.uv.y};
  return sv;
}

// The drawing interface takes texture coordinates only within 0..1, while a
// texture repeats: a triangle that reaches beyond is cut along the texture's
// edges, and each piece is drawn with its coordinates moved back into 0..1.
// Triangles within 0..1 pass as they are.
SDL_Vertex Between(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  auto mix8 = [&](Uint8 x, Uint8 y) { return static_cast<Uint8>(std::lround(mix(x, y))); };
  return SDL_Vertex{SDL_FPoint{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
                    SDL_Color{mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g), mix8(a.color.b, b.color.b),
                              mix8(a.color.a, b.color.a)},
                    SDL_FPoint{mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
}

float Coordinate(const SDL_Vertex& v, int axis) { return axis == 0 ? v.tex_coord.x : v.tex_coord.y; }

// Keeps the part of `poly` on one side of the line coordinate `axis` = `edge`.
void ClipAt(std::vector<SDL_Vertex>& poly, int axis, float edge, bool above, std::vector<SDL_Vertex>& scratch) {
  scratch.clear();
  auto inside = [&](const SDL_Vertex& v) { return above ? Coordinate(v, axis) >= edge : Coordinate(v, axis) <= edge; };
  for (size_t i = 0; i < poly.size(); ++i) {
    const SDL_Vertex& a = poly[i];
    const SDL_Vertex& b = poly[(i + 1) % poly.size()];
    if (inside(a)) scratch.push_back(a);
    if (inside(a) != inside(b)) {
      const float da = Coordinate(a, axis) - edge, db = Coordinate(b, axis) - edge;
      scratch.push_back(Between(a, b, da / (da - db)));
    }
  }
  poly.swap(scratch);
}

void AppendRepeating(const SDL_Vertex* tri, std::vector<SDL_Vertex>& out) {
  float lo[2], hi[2];
  for (int axis = 0; axis < 2; ++axis) {
    lo[axis] = std::min({Coordinate(tri[0], axis), Coordinate(tri[1], axis), Coordinate(tri[2], axis)});
    hi[axis] = std::max({Coordinate(tri[0], axis), Coordinate(tri[1], axis), Coordinate(tri[2], axis)});
  }
  if (lo[0] >= 0 && lo[1] >= 0 && hi[0] <= 1 && hi[1] <= 1) {
    out.insert(out.end(), tri, tri + 3);
    return;
  }
  if (!std::isfinite(lo[0]) || !std::isfinite(lo[1]) || !std::isfinite(hi[0]) || !std::isfinite(hi[1])) return;
  const float u0 = std::floor(lo[0]), u1 = std::ceil(hi[0]), v0 = std::floor(lo[1]), v1 = std::ceil(hi[1]);
  if ((u1 - u0) * (v1 - v0) > 1024) return;  // repeated that often on one triangle: not drawn
  std::vector<SDL_Vertex> poly, scratch;
  for (float u = u0; u < u1; ++u)
    for (float v = v0; v < v1; ++v) {
      poly.assign(tri, tri + 3);
      ClipAt(poly, 0, u, true, scratch);
      ClipAt(poly, 0, u + 1, false, scratch);
      ClipAt(poly, 1, v, true, scratch);
      ClipAt(poly, 1, v + 1, false, scratch);
      if (poly.size() < 3) continue;
      for (SDL_Vertex& p : poly)
        p.tex_coord = SDL_FPoint{std::clamp(p.tex_coord.x - u, 0.0f, 1.0f), std::clamp(p.tex_coord.y - v, 0.0f, 1.0f)};
      for (size_t k = 1; k + 1 < poly.size(); ++k) {
        out.push_back(poly[0]);
        out.push_back(poly[k]);
        out.push_back(poly[k + 1]);
      }
    }
}

// The triangle list `tris` with every triangle's coordinates within 0..1; `out` is scratch.
std::vector<SDL_Vertex>& Repeating(std::vector<SDL_Vertex>& tris, std::vector<SDL_Vertex>& out) {
  bool inside = true;
  for (const SDL_Vertex& v : tris)
    inside = inside && v.tex_coord.x >= 0 && v.tex_coord.x <= 1 && v.tex_coord.y >= 0 && v.tex_coord.y <= 1;
  if (inside) return tris;
  out.clear();
  for (size_t i = 0; i + 2 < tris.size(); i += 3) AppendRepeating(&tris[i], out);
  return out;
}

int KeyFor(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return static_cast<int>(KeyCode::Backspace);
    case SDLK_TAB:
      return static_cast<int>(KeyCode::Tab);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return static_cast<int>(KeyCode::Return);
    case SDLK_ESCAPE:
      return static_cast<int>(KeyCode::Escape);
    case SDLK_SPACE:
      return static_cast<int>(KeyCode::Space);
    case SDLK_DELETE:
      return static_cast<int>(KeyCode::Delete);
    case SDLK_UP:
      return static_cast<int>(KeyCode::UpArrow);
    case SDLK_DOWN:
      return static_cast<int>(KeyCode::DownArrow);
    case SDLK_RIGHT:
      return static_cast<int>(KeyCode::RightArrow);
    case SDLK_LEFT:
      return static_cast<int>(KeyCode::LeftArrow);
    case SDLK_HOME:
      return static_cast<int>(KeyCode::Home);
    case SDLK_END:
      return static_cast<int>(KeyCode::End);
    case SDLK_LSHIFT:
      return static_cast<int>(KeyCode::LeftShift);
    case SDLK_LCTRL:
      return static_cast<int>(KeyCode::LeftControl);
    default:
      return k >= 32 && k < 127 ? static_cast<int>(k) : 0;
  }
}

int ButtonFor(uint8_t b) {
  return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
}

struct Slot {
  Presenter* presenter = nullptr;
  std::unique_ptr<Presenter> owned;
};

}  // namespace

struct Presenter::Impl {
  Application* app = nullptr;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // headless target
  SDL_Renderer* renderer = nullptr;
  int width = 0, height = 0;
  struct Cached {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int w = 0, h = 0;
  };
  std::unordered_map<const Texture2D*, Cached> textures;
  std::vector<Ref<Texture2D>> keep;  // what the cache points at stays alive
  DrawList list;
  WorldDrawList world;
  std::vector<SDL_Vertex> vertices;
  std::vector<SDL_Vertex> wrapped;  // triangles cut where a texture repeats
  std::vector<int> indices;
  Connection drawing;
  Connection polling;

  ~Impl() {
    drawing.Disconnect();
    polling.Disconnect();
    for (auto& [k, c] : textures)
      if (c.texture) SDL_DestroyTexture(c.texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // False without a display: no X11 or Wayland display named, or only
  // SDL's stand-in drivers that show nothing.
  bool OpenWindow(const std::string& title) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
      SDL_SetError("no display is set");
      return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      SDL_SetError("only the %s video driver is available", driver.c_str());
      return false;
    }
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name) GraphicsDevice::SetName(info.name);
    SDL_StartTextInput();
    return true;
  }

  bool OpenHeadless() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    renderer = SDL_CreateSoftwareRenderer(surface);
    return renderer != nullptr;
  }

  SDL_Texture* TextureFor(const Texture2D* t) {
    if (!t || t->width() == 0 || t->height() == 0) return nullptr;
    Cached& c = textures[t];
    if (c.texture && c.version == t->version() && c.w == t->width() && c.h == t->height()) return c.texture;
    if (c.texture && (c.w != t->width() || c.h != t->height())) {
      SDL_DestroyTexture(c.texture);
      c.texture = nullptr;
    }
    if (!c.texture) {
      c.texture =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
      if (!c.texture) return nullptr;
      SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      keep.emplace_back(const_cast<Texture2D*>(t));
    }
    // Textures keep their bottom row first; the renderer wants the top row.
    std::vector<uint8_t> flipped(static_cast<size_t>(t->width()) * static_cast<size_t>(t->height()) * 4);
    const size_t row = static_cast<size_t>(t->width()) * 4;
    for (int y = 0; y < t->height(); ++y)
      std::memcpy(flipped.data() + static_cast<size_t>(t->height() - 1 - y) * row,
                  t->Pixels() + static_cast<size_t>(y) * row, row);
    SDL_UpdateTexture(c.texture, nullptr, flipped.data(), static_cast<int>(row));
    c.version = t->version();
    c.w = t->width();
    c.h = t->height();
    return c.texture;
  }

  void Poll() {
    if (!window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          app->Quit();
          break;
        case SDL_MOUSEMOTION:
          InputFeed::MoveMouse(static_cast<float>(e.motion.x), static_cast<float>(height - 1 - e.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          const int b = ButtonFor(e.button.button);
          if (b < 0) break;
          InputFeed::MoveMouse(static_cast<float>(e.button.x), static_cast<float>(height - 1 - e.button.y));
          if (e.type == SDL_MOUSEBUTTONDOWN)
            InputFeed::PressMouse(b);
          else
            InputFeed::ReleaseMouse(b);
          break;
        }
        case SDL_MOUSEWHEEL:
          InputFeed::Scroll(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
          break;
        case SDL_KEYDOWN:
          if (int k = KeyFor(e.key.keysym.sym); k && !e.key.repeat) InputFeed::PressKey(k);
          break;
        case SDL_KEYUP:
          if (int k = KeyFor(e.key.keysym.sym)) InputFeed::ReleaseKey(k);
          break;
        case SDL_TEXTINPUT:
          InputFeed::TypeText(e.text.text);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app->SetFocus(true);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app->SetFocus(false);
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            width = std::max(e.window.data1, 1);
            height = std::max(e.window.data2, 1);
            Device& d = app->device();
            d.screenWidth = width;
            d.screenHeight = height;
            d.safeArea = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
          }
          break;
        default:
          break;
      }
    }
  }

  SDL_Rect PixelRect(const Rect& r) const {
    const float h = static_cast<float>(height);
    return SDL_Rect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(h - r.y - r.height)),
                    static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
  }

  // The cameras' pictures of the world, beneath the UI.
  void DrawWorld() {
    WorldDrawing::Build(world);
    const float h = static_cast<float>(height);
    size_t clear = 0;
    auto clearsUpTo = [&](size_t item) {
      for (; clear < world.clears.size() && world.clearBefore[clear] <= item; ++clear) {
        const WorldClear& c = world.clears[clear];
        const SDL_Rect r = PixelRect(c.rect);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b), 255);
        SDL_RenderFillRect(renderer, &r);
      }
    };
    for (size_t i = 0; i < world.items.size(); ++i) {
      clearsUpTo(i);
      const WorldDrawItem& item = world.items[i];
      vertices.clear();
      for (uint32_t k = 0; k < item.indexCount; ++k) {
        vertices.push_back(ToRenderer(world.vertices[world.indices[item.firstIndex + k]], h));
      }
      const SDL_Rect clip = PixelRect(item.clip);
      SDL_RenderSetClipRect(renderer, &clip);
      SDL_Texture* texture = TextureFor(item.texture);
      const std::vector<SDL_Vertex>& drawn = texture ? Repeating(vertices, wrapped) : vertices;
      SDL_RenderGeometry(renderer, texture, drawn.data(), static_cast<int>(drawn.size()), nullptr, 0);
    }
    clearsUpTo(world.items.size());
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  void Draw() {
    UiLayout::BuildDrawList(list);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderClear(renderer);
    DrawWorld();
    const float h = static_cast<float>(height);
    for (const DrawItem& item : list.items) {
      vertices.clear();
      indices.clear();
      for (uint32_t i = 0; i < item.indexCount; ++i) {
        vertices.push_back(ToRenderer(list.vertices[list.indices[item.firstIndex + i]], h));
      }
      if (item.clipped) {
        const SDL_Rect clip{
            static_cast<int>(std::floor(item.clip.x)), static_cast<int>(std::floor(h - item.clip.y - item.clip.height)),
            static_cast<int>(std::ceil(item.clip.width)), static_cast<int>(std::ceil(item.clip.height))};
        if (clip.w <= 0 || clip.h <= 0) continue;
        SDL_RenderSetClipRect(renderer, &clip);
      } else {
        SDL_RenderSetClipRect(renderer, nullptr);
      }
      SDL_Texture* texture = TextureFor(item.texture);
      const std::vector<SDL_Vertex>& drawn = texture ? Repeating(vertices, wrapped) : vertices;
      SDL_RenderGeometry(renderer, texture, drawn.data(), static_cast<int>(drawn.size()), nullptr, 0);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    if (window) SDL_RenderPresent(renderer);
  }
};

Presenter::Presenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Presenter::~Presenter() = default;

Presenter* Presenter::Current() {
  Statics* s = Statics::Current();
  return s ? Statics::Get<Slot>().presenter : nullptr;
}

Presenter& Presenter::Open(Application& app, const PresenterOptions& options) {
  Slot& slot = Statics::Get<Slot>();
  if (slot.presenter) return *slot.presenter;
  auto impl = std::make_unique<Impl>();
  impl->app = &app;
  impl->width = std::max(app.device().screenWidth, 1);
  impl->height = std::max(app.device().screenHeight, 1);
  bool windowed = false;
  if (!options.headless) {
    windowed = impl->OpenWindow(options.title);
    if (!windowed) {
      Log::Warningf("No display ({}): running headless", SDL_GetError());
      if (impl->renderer) SDL_DestroyRenderer(impl->renderer);
      if (impl->window) SDL_DestroyWindow(impl->window);
      impl->renderer = nullptr;
      impl->window = nullptr;
    }
  }
  if (!windowed && !impl->OpenHeadless()) Log::Errorf("Presenter: cannot draw into memory: {}", SDL_GetError());
  Impl* raw = impl.get();
  raw->drawing = app.Phase(FramePhase::Draw).Add([raw] {
    if (raw->renderer) raw->Draw();
  });
  raw->polling = app.Phase(FramePhase::EndOfFrame).Add([raw] { raw->Poll(); });
  slot.owned.reset(new Presenter(std::move(impl)));
  slot.presenter = slot.owned.get();
  return *slot.presenter;
}

void Presenter::Close() {
  if (!Statics::Current()) return;
  Slot& slot = Statics::Get<Slot>();
  slot.presenter = nullptr;
  slot.owned.reset();
}

bool Presenter::headless() const { return impl_->window == nullptr; }

void Presenter::Draw() {
  if (impl_->renderer) impl_->Draw();
}

Ref<Texture2D> Presenter::Capture() const {
  const int w = impl_->width, h = impl_->height;
  Ref<Texture2D> out = New<Texture2D>(w, h);
  if (!impl_->renderer) return out;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
    Log::Errorf("Presenter: cannot read the picture: {}", SDL_GetError());
    return out;
  }
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(out->MutablePixels() + static_cast<size_t>(h - 1 - y) * row,
                pixels.data() + static_cast<size_t>(y) * row, row);
  // The picture is opaque whatever the drawing left in alpha.
  for (size_t i = 3; i < pixels.size(); i += 4) out->MutablePixels()[i] = 255;
  out->Apply();
  return out;
}

bool Presenter::Screenshot(const std::string& path) const {
  const std::string png = Capture()->EncodeToPNG();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(png.data(), static_cast<std::streamsize>(png.size()));
  if (!f || png.empty()) {
    Log::Errorf("--screenshot: cannot write {}", path);
    return false;
  }
  Log::Infof("Screenshot written: {}", path);
  return true;
}

}  // namespace Engine

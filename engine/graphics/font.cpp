/*
 * Opens font faces with FreeType and packs their glyphs, as they are first asked for, into the
 * font's texture. Glyph looks in its cache, then has Rasterise try the font's own face and each
 * fallback in turn; Rasterise gets room from Place, which may double the texture's height and
 * raise the rebuilt event. Glyphs from a fallback land in the asking font's texture, so a text
 * needs just one. Atlas positions are in pixels and survive growth, but coordinates divided by the
 * height do not.
 */
#include "engine/graphics/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"

namespace Engine {

namespace {

struct Library {
  FT_Library lib = nullptr;
  Library() { FT_Init_FreeType(&lib); }
  ~Library() { FT_Done_FreeType(lib); }
  // A copy would release the same FreeType library twice.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Faces keep the library alive: the Application's statics go in no set order.
struct LibrarySlot {
  std::shared_ptr<Library> library = std::make_shared<Library>();
};

std::shared_ptr<Library> Lib() { return Statics::Get<LibrarySlot>().library; }

struct DefaultFont {
  // Kept apart from `font` so that a search that found nothing isn't repeated on each call of
  // Default.
  bool looked = false;
  Ref<Font> font;
};

// The system's font folders: "fonts" below each data folder of the desktop's
// base-directory convention.
std::vector<std::filesystem::path> FontFolders() {
  std::vector<std::filesystem::path> out;
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
    out.emplace_back(std::filesystem::path(home) / "fonts");
  const char* env = std::getenv("XDG_DATA_DIRS");
  // Unset and empty both mean the standard pair, giving /usr/local/share/fonts and
  // /usr/share/fonts. The user's own folder is already in the list, so it is searched first.
  std::stringstream dirs(env && *env ? env : "/usr/local/share:/usr/share");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty()) out.emplace_back(std::filesystem::path(dir) / "fonts");
  return out;
}

std::string FindFontFile(const std::string& fileName) {
  for (const auto& folder : FontFolders()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) continue;
    // The error code overloads don't throw: an error ends the walk of this folder and the search
    // goes on with the next one.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->path().filename() == fileName) return it->path().string();
  }
  return {};
}

// Width and height at the start. Place doubles the height alone, so 512 reaches its limit of 8192
// in four steps.
constexpr int kTextureSize = 512;

}  // namespace

struct Font::Face {
  std::shared_ptr<Library> library = Lib();
  std::string bytes;  // FreeType reads the face from here for as long as it lives
  FT_Face face = nullptr;
  int size = 0;
  // The destructor's body runs before the members go, so the bytes and the library still exist
  // when FreeType closes the face.
  ~Face() {
    if (face) FT_Done_Face(face);
  }
  // Glyph and Metrics share the face's one active size, so each sets it before use. `px` must be
  // at least 1: 0 would match the initial `size` and report success with nothing set.
  bool SetSize(int px) {
    if (size == px) return true;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) return false;
    size = px;
    return true;
  }
};

Font::Font() : texture_(New<Texture2D>(kTextureSize, kTextureSize)) {}
// Defined here because destroying the unique_ptr needs the complete Face.
Font::~Font() = default;

void Font::Describe(Class<Font, Object>& type) {
  type.Method<&Font::CreateFromFile>("CreateFromFile");
  type.Method<&Font::CreateFromBytes>("CreateFromBytes");
  type.Property<&Font::Default>("Default");
  type.Property<&Font::name>("name");
  type.Method<&Font::AddFallback>("AddFallback");
  type.Method<&Font::HasCharacter>("HasCharacter");
}

Ref<Font> Font::CreateFromBytes(const std::string& bytes, const std::string& name) {
  auto face = std::make_unique<Face>();
  // FreeType keeps a pointer into this string, so the face must be opened from its own copy, not
  // from the argument. Moving the unique_ptr later leaves the string where it is.
  face->bytes = bytes;
  if (bytes.empty() || FT_New_Memory_Face(face->library->lib, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                                          static_cast<FT_Long>(face->bytes.size()), 0, &face->face) != 0) {
    // Keeps ~Face from closing a face that was never opened.
    face->face = nullptr;
    Log::Warningf("Font: {} is no font", name);
    return nullptr;
  }
  Ref<Font> f = New<Font>();
  f->name_ = name;
  f->face_ = std::move(face);
  f->texture_->SetName(name);
  return f;
}

Ref<Font> Font::CreateFromFile(const std::string& path) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) {
    Log::Warningf("Font: cannot read {}", path);
    return nullptr;
  }
  return CreateFromBytes(*bytes, std::filesystem::path(path).stem().string());
}

Font* Font::Default() {
  DefaultFont& d = Statics::Get<DefaultFont>();
  if (!d.looked) {
    d.looked = true;
    Ref<Font> latin, cjk;
    if (std::string p = FindFontFile("DejaVuSans.ttf"); !p.empty()) latin = CreateFromFile(p);
    if (std::string p = FindFontFile("wqy-microhei.ttc"); !p.empty()) cjk = CreateFromFile(p);
    if (latin && cjk) latin->AddFallback(cjk.Get());
    // With just the second font installed, that one becomes the default itself.
    d.font = latin ? latin : cjk;
    if (!d.font) Log::Warning("Font: neither DejaVu Sans nor WenQuanYi Micro Hei is installed; texts stay empty");
  }
  return d.font.Get();
}

void Font::AddFallback(Font* font) {
  // Fallbacks are tried in the order added. The font itself is refused, as HasCharacter would call
  // itself without end. Add them before asking for glyphs: a character already cached as missing
  // keeps its blank.
  if (font && font != this) fallbacks_.emplace_back(font);
}

bool Font::HasCharacter(uint32_t codepoint) const {
  // FreeType returns index 0 for a character the face lacks.
  if (face_ && FT_Get_Char_Index(face_->face, codepoint) != 0) return true;
  return std::any_of(fallbacks_.begin(), fallbacks_.end(),
                     [&](const Ref<Font>& f) { return f->HasCharacter(codepoint); });
}

LineMetrics Font::Metrics(int size) const {
  LineMetrics m;
  if (!face_ || size <= 0 || !face_->SetSize(size)) {
    // Without a usable face the lines still get a height: size 20 gives 16 above, 4 below and a
    // line of 23.
    m.ascender = static_cast<float>(size) * 0.8f;
    m.descender = static_cast<float>(size) * 0.2f;
    m.lineHeight = static_cast<float>(size) * 1.15f;
    return m;
  }
  const FT_Size_Metrics& sm = face_->face->size->metrics;
  // FreeType counts in 64ths of a pixel, so 1216 is 19 pixels. Its descender is negative below the
  // baseline, hence the changed sign.
  m.ascender = static_cast<float>(sm.ascender) / 64.0f;
  m.descender = -static_cast<float>(sm.descender) / 64.0f;
  m.lineHeight = static_cast<float>(sm.height) / 64.0f;
  return m;
}

// Fills rows from left to right, each as high as its tallest glyph, with one pixel between
// neighbours so that filtering doesn't mix them. A first glyph of 10 by 12 goes to (1, 1) and the
// next starts at x = 12.
bool Font::Place(int w, int h, int& x, int& y) {
  for (;;) {
    if (shelfX_ + w + 1 > texture_->width()) {
      shelfX_ = 1;
      shelfY_ += shelfH_ + 1;
      shelfH_ = 0;
    }
    if (shelfY_ + h + 1 <= texture_->height()) break;
    if (texture_->height() >= 8192 || w + 2 > texture_->width()) return false;
    // Rows keep their place when the texture grows upwards; only the
    // texture coordinates of earlier meshes change.
    texture_->Resize(texture_->width(), texture_->height() * 2);
    rebuilt_.Raise();
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

// `font` supplies the face, while the pixels go into this font's texture. False lets the caller
// try the next face; true ends the search, even for a glyph without pixels.
bool Font::Rasterise(Font& font, uint32_t codepoint, int size, GlyphInfo& out) {
  Face* f = font.face_.get();
  if (!f) return false;
  const FT_UInt index = FT_Get_Char_Index(f->face, codepoint);
  if (index == 0 || !f->SetSize(size)) return false;
  if (FT_Load_Glyph(f->face, index, FT_LOAD_RENDER) != 0) return false;
  const FT_GlyphSlotRec* g = f->face->glyph;
  out.advance = static_cast<float>(g->advance.x) / 64.0f;
  out.left = static_cast<float>(g->bitmap_left);
  out.top = static_cast<float>(g->bitmap_top);
  out.width = static_cast<int>(g->bitmap.width);
  out.height = static_cast<int>(g->bitmap.rows);
  out.found = true;
  // A space, for example, has an advance but no bitmap and takes no room.
  if (out.width == 0 || out.height == 0) return true;
  int x = 0, y = 0;
  if (!Place(out.width, out.height, x, y)) {
    // No room left: the advance stays, so the text keeps its spacing, but nothing is drawn.
    out.width = out.height = 0;
    return true;
  }
  out.atlasX = x;
  out.atlasY = y;
  // Taken after Place, which may have resized the texture.
  uint8_t* pixels = texture_->MutablePixels();
  const int tw = texture_->width();
  for (int row = 0; row < out.height; ++row) {
    const uint8_t* src = g->bitmap.buffer + static_cast<ptrdiff_t>(row) * g->bitmap.pitch;
    const int ty = y + out.height - 1 - row;  // bitmap rows run downwards
    for (int col = 0; col < out.width; ++col) {
      uint8_t* p = pixels + (static_cast<size_t>(ty) * static_cast<size_t>(tw) + static_cast<size_t>(x + col)) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = src[col];
    }
  }
  texture_->Apply();
  return true;
}

const GlyphInfo& Font::Glyph(uint32_t codepoint, int size) {
  size = std::clamp(size, 1, 512);
  // The clamped size fits the low 16 bits, so keys can't collide: character 65 at size 32 gives 65
  // * 65536 + 32 = 4259872.
  const uint64_t key = (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(size);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  GlyphInfo g;
  if (!Rasterise(*this, codepoint, size, g)) {
    for (const auto& fb : fallbacks_)
      if (Rasterise(*fb, codepoint, size, g)) break;
  }
  if (!g.found) g.advance = static_cast<float>(size) * 0.5f;  // missing: a blank of half an em
  // Misses are cached too, so the faces are asked once. References into an unordered_map outlive
  // later insertions, so callers may hold several glyphs.
  return glyphs_.emplace(key, g).first->second;
}

}  // namespace Engine

#pragma once
// Fonts: FreeType faces rasterised on demand into one glyph texture per
// font (white, coverage in alpha). A font may name fallbacks; a character
// missing from a face is taken from the first fallback that has it, so the
// default font (DejaVu Sans) shows Chinese, Japanese and Korean through
// WenQuanYi Micro Hei.
//
// The glyph texture grows when full; `textureRebuilt` tells the texts that
// used it to lay themselves out again.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/event.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/class.h"

namespace Engine {

struct GlyphInfo {
  float advance = 0;  // pixels to the next pen position
  float left = 0;     // bitmap's left edge from the pen
  float top = 0;      // bitmap's top edge above the baseline
  int width = 0, height = 0;
  int atlasX = 0, atlasY = 0;  // bottom-left corner in the glyph texture
  bool found = false;          // some face had it
};

struct LineMetrics {
  float ascender = 0;   // above the baseline
  float descender = 0;  // below it, positive
  float lineHeight = 0;
};

class Font : public Object {
 public:
  Font();
  ~Font() override;
  static void Describe(Class<Font, Object>& type);

  // None and a warning when the file is missing or no font.
  static Ref<Font> CreateFromFile(const std::string& path);
  static Ref<Font> CreateFromBytes(const std::string& bytes, const std::string& name);
  // DejaVu Sans with WenQuanYi Micro Hei as its fallback, looked up in the
  // system's font folders once per Application. None when neither is installed.
  static Font* Default();

  const std::string& name() const { return name_; }
  void AddFallback(Font* font);
  // Has this face or a fallback this character?
  bool HasCharacter(uint32_t codepoint) const;

  // The glyph at a pixel size, rasterised into the texture on first use.
  const GlyphInfo& Glyph(uint32_t codepoint, int size);
  LineMetrics Metrics(int size) const;
  Texture2D* texture() const { return texture_.Get(); }
  Event<>& textureRebuilt() { return rebuilt_; }

 private:
  struct Face;
  bool Place(int w, int h, int& x, int& y);
  bool Rasterise(Font& face, uint32_t codepoint, int size, GlyphInfo& out);

  std::string name_;
  std::unique_ptr<Face> face_;
  std::vector<Ref<Font>> fallbacks_;
  Ref<Texture2D> texture_;
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  Event<> rebuilt_;
};

}  // namespace Engine

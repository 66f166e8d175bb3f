#pragma once
// The one text layout under every text kind: UTF-8 (invalid bytes show as
// U+FFFD), hard breaks, word wrapping (and breaking anywhere inside a word
// that is wider than the line, which is how Chinese and Japanese wrap), nine
// alignments, line spacing, and with rich text the tags <color=#RRGGBB[AA]>
// or <color=name>, <size=N>, <b> and <i> with their closing forms. A tag
// that is not one of these, or has no closing '>', is shown as written.

#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/font.h"

namespace Engine {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

struct TextSettings {
  Font* font = nullptr;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;              // else lines run past the right edge
  bool overflowVertical = true;  // else lines below the bottom edge are dropped
  float lineSpacing = 1;
  Color color{1, 1, 1, 1};
  Vector2 size{0, 0};  // the rectangle laid into
  // One quad for every character that is neither a blank (space, tab, line
  // feed) nor part of a colour tag, so that quad i is character i of the text
  // counted that way: a glyph without pixels (U+3000, "\r") and every other
  // character of a <b>, <i> or <size> tag give an empty quad at the pen. A
  // colour tag is then also one written with blanks inside, or with a colour
  // that does not parse (which keeps the colour before it). Else one quad a
  // visible glyph.
  bool quadPerCharacter = false;
};

// One visible glyph (or an empty stand-in, see `quadPerCharacter`): its rectangle from the layout rectangle's
// bottom-left corner, its pixels in the font texture, and its colour.
struct GlyphQuad {
  Rect rect;
  Rect atlas;
  Color color;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  float preferredWidth = 0;   // the widest line unwrapped
  float preferredHeight = 0;  // the lines as wrapped
  int lineCount = 0;
  // Characters after tags are taken away (what the text shows).
  int characterCount = 0;
};

// Lays `text` out into `out`, reusing its storage.
void LayoutText(const std::string& text, const TextSettings& settings, TextLayout& out);

// A colour by name ("red") or as #RGB, #RRGGBB or #RRGGBBAA; false when neither.
bool ParseHtmlColor(std::string_view text, Color& out);

}  // namespace Engine

/*
 * Turns a UTF-8 string into positioned glyph quads. LayoutText has Decode flatten the text into
 * characters that each carry a colour and a size, with ApplyTag consuming rich-text tags on the
 * way. It then measures advances, cuts the characters into lines held as index ranges, and finally
 * walks those lines from the top down to place the quads. Line heights must be summed before
 * placing, since middle and lower alignment depend on the total. The working vectors are kept per
 * thread and refilled on each call.
 */
#include "engine/graphics/text_layout.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Engine {

namespace {

struct Char {
  uint32_t code;
  Color color;
  int size;  // 0 for a character of markup
  bool markup = false;
};

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Decides which characters get no quad when quads are counted by character. IsSpace below differs:
// it serves line breaking, so it takes in U+3000 and leaves out the line feed.
bool IsBlank(uint32_t c) { return c == ' ' || c == '\t' || c == '\n'; }

struct Tag {
  size_t length = 0;  // 0 when it is no tag
  bool color = false;
};

// A colour value without its quotes; false when it does not parse.
bool ParseTagColor(std::string_view v, Color& out) {
  // Two characters are required because a lone quote would be both the front and the back.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return ParseHtmlColor(v, out);
}

// Applies a tag at `text[0] == '<'`. With `anyColor` (one quad a counted
// character), a colour tag is what the counting takes for one: the tag with
// its blanks taken out reads "/color", or "color=" and a value without other
// white space, whether or not the colour parses (one that does not keeps the
// colour before it).
Tag ApplyTag(std::string_view text, std::vector<Color>& colors, std::vector<int>& sizes, bool anyColor) {
  // The first '>' closes the tag, whatever lies between. In "< b <i>" the first '<' therefore
  // matches no known tag and is shown as text, and the "<i>" is tried again when Decode reaches
  // it.
  const size_t close = text.find('>');
  if (close == std::string_view::npos) return {};
  const std::string_view tag = text.substr(1, close - 1);
  if (anyColor) {
    std::string squeezed;
    for (char c : tag)
      if (!IsBlank(static_cast<unsigned char>(c))) squeezed += c;
    if (squeezed == "/color") {
      // The bottom entry is the colour from the settings and is never popped, so front() and
      // back() stay valid however many closing tags the text has.
      if (colors.size() > 1) colors.pop_back();
      return {close + 1, true};
    }
    // The start is capped at the length because substr throws when it lies past the end; "color="
    // is six characters long.
    const std::string_view v = std::string_view(squeezed).substr(std::min<size_t>(6, squeezed.size()));
    if (StartsWith(squeezed, "color=") && !v.empty() && v.find_first_of("\r\f") == std::string_view::npos) {
      Color c;
      if (ParseTagColor(v, c))
        c.a *= colors.front().a;
      else
        c = colors.back();
      // A colour that did not parse still pushes an entry, so that its closing tag removes this
      // one and not the colour of an enclosing tag.
      colors.push_back(c);
      return {close + 1, true};
    }
  }
  if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") return {close + 1};
  if (tag == "/color") {
    if (colors.size() > 1) colors.pop_back();
    return {close + 1, true};
  }
  if (tag == "/size") {
    if (sizes.size() > 1) sizes.pop_back();
    return {close + 1};
  }
  if (StartsWith(tag, "color=")) {
    Color c;
    if (!ParseTagColor(tag.substr(6), c)) return {};
    // The tag's alpha is scaled by that of the settings, so fading the whole text fades its
    // coloured parts too: alpha 0.5 in a text of alpha 0.5 gives 0.25.
    c.a *= colors.front().a;
    colors.push_back(c);
    return {close + 1, true};
  }
  if (StartsWith(tag, "size=")) {
    const std::string_view v = tag.substr(5);
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || n <= 0) return {};
    sizes.push_back(std::min(n, 512));
    return {close + 1};
  }
  return {};
}

// Fills `out` with one entry for each character shown. With quadPerCharacter, a <b> also adds
// three markup entries, for '<', 'b' and '>', of size 0 so that they do not affect the line
// height.
void Decode(const std::string& text, const TextSettings& s, std::vector<Char>& out) {
  out.clear();
  std::string valid;
  const std::string* src = &text;
  // utf8::next throws on malformed input, so invalid bytes are replaced before the loop starts.
  if (!utf8::is_valid(text.begin(), text.end())) {
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    src = &valid;
  }
  std::vector<Color> colors{s.color};
  std::vector<int> sizes{s.fontSize};
  const std::string_view view(*src);
  size_t i = 0;
  while (i < view.size()) {
    if (s.richText && view[i] == '<') {
      if (const Tag tag = ApplyTag(view.substr(i), colors, sizes, s.quadPerCharacter); tag.length) {
        if (s.quadPerCharacter && !tag.color) {
          // Each character of the tag but a blank stands in the count as an empty quad.
          auto it = view.begin() + static_cast<ptrdiff_t>(i);
          const auto end = it + static_cast<ptrdiff_t>(tag.length);
          while (it < end)
            if (const uint32_t cp = utf8::next(it, end); !IsBlank(cp)) out.push_back(Char{cp, colors.back(), 0, true});
        }
        i += tag.length;
        continue;
      }
    }
    auto it = view.begin() + static_cast<ptrdiff_t>(i);
    const uint32_t cp = utf8::next(it, view.end());
    i = static_cast<size_t>(it - view.begin());
    out.push_back(Char{cp, colors.back(), sizes.back()});
  }
}

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

}  // namespace

// Names match exactly, in lower case. `out` is written only on success.
bool ParseHtmlColor(std::string_view t, Color& out) {
  static const std::pair<std::string_view, Color> kNames[] = {
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},      {"yellow", {1, 0.92f, 0.016f, 1}},
      {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"clear", {0, 0, 0, 0}},
  };
  for (const auto& [name, c] : kNames)
    if (t == name) {
      out = c;
      return true;
    }
  if (t.empty() || t[0] != '#') return false;
  t.remove_prefix(1);
  if (t.size() != 3 && t.size() != 6 && t.size() != 8) return false;
  uint32_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  // Every digit must be consumed, so "#12G456" is refused rather than read as 12.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  if (t.size() == 3) {
    // Each single digit is spread over the full range by dividing by 15: "#F80" gives 1, 0.533, 0.
    out = Color{((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f, 1};
  } else if (t.size() == 6) {
    out = Color{((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1};
  } else {
    out = Color{((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
  }
  return true;
}

void LayoutText(const std::string& text, const TextSettings& s, TextLayout& out) {
  out.quads.clear();
  out.preferredWidth = out.preferredHeight = 0;
  out.lineCount = 0;
  out.characterCount = 0;
  Font* font = s.font;
  // The results were cleared above, so a missing font or a size of zero or less leaves an empty
  // layout and not the previous one.
  if (!font || s.fontSize <= 0) return;
  thread_local std::vector<Char> chars;
  thread_local std::vector<float> advance;
  struct Line {
    size_t begin, end;  // chars [begin, end)
    float width;
    int size;  // largest size on the line
  };
  thread_local std::vector<Line> lines;
  Decode(text, s, chars);
  out.characterCount =
      static_cast<int>(std::count_if(chars.begin(), chars.end(), [](const Char& c) { return !c.markup; }));
  advance.resize(chars.size());
  for (size_t i = 0; i < chars.size(); ++i)
    advance[i] = chars[i].code == '\n' || chars[i].markup ? 0 : font->Glyph(chars[i].code, chars[i].size).advance;

  const float maxWidth = s.size.x;
  const bool wrap = s.wrap && maxWidth > 0;
  lines.clear();
  float hardWidth = 0;
  size_t begin = 0;
  float width = 0;
  size_t lastSpace = SIZE_MAX;
  size_t firstGlyph = SIZE_MAX;  // the current line's first character that is no markup
  // Records the characters [b, e) as a line. An empty line, or one of markup alone, has no size of
  // its own and takes the settings' font size, so it keeps its height.
  auto push = [&](size_t b, size_t e) {
    float w = 0;
    int size = 0;
    for (size_t k = b; k < e; ++k) {
      w += advance[k];
      size = std::max(size, chars[k].size);
    }
    // Trailing blanks do not count towards the width.
    for (size_t k = e; k > b && (IsSpace(chars[k - 1].code) || chars[k - 1].markup); --k) w -= advance[k - 1];
    lines.push_back(Line{b, e, w, size > 0 ? size : s.fontSize});
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    const uint32_t c = chars[i].code;
    if (chars[i].markup) continue;  // takes no room, so never starts a line
    if (c == '\n') {
      push(begin, i);
      hardWidth = std::max(hardWidth, width);
      begin = i + 1;
      width = 0;
      lastSpace = SIZE_MAX;
      firstGlyph = SIZE_MAX;
      continue;
    }
    // Only a line that already holds a character is broken: markup alone is no line.
    if (wrap && width + advance[i] > maxWidth && firstGlyph < i && !IsSpace(c)) {
      // Breaks after the last space, or right before this character when there is none to use.
      // With advances of 10 and a width of 45, "ab cdef" overflows at 'd': the cut falls before
      // 'c', leaving "ab " with a width of 20.
      size_t cut = (lastSpace != SIZE_MAX && lastSpace > begin) ? lastSpace + 1 : i;
      push(begin, cut);
      begin = cut;
      width = 0;
      firstGlyph = SIZE_MAX;
      // The characters between the cut and i were already passed on the old line, so their width
      // is counted again for the new one. In the example above, 'c' brings 10.
      for (size_t k = begin; k < i; ++k) {
        width += advance[k];
        if (!chars[k].markup && firstGlyph == SIZE_MAX) firstGlyph = k;
      }
      lastSpace = SIZE_MAX;
    }
    if (IsSpace(c)) lastSpace = i;
    // A glyph wider than the rectangle still gets a line: the break test needs an earlier
    // character on it, so cutting never yields an empty line.
    if (firstGlyph == SIZE_MAX) firstGlyph = i;
    width += advance[i];
  }
  // Runs even when nothing is left, so an empty text has one line and a text ending in a line feed
  // has an empty last line.
  push(begin, chars.size());
  {
    // The preferred width is the widest hard line, wrapping aside.
    float w = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (chars[i].code == '\n') {
        hardWidth = std::max(hardWidth, w);
        w = 0;
      } else {
        w += advance[i];
      }
    }
    hardWidth = std::max(hardWidth, w);
  }

  // Line heights and the block's height.
  float total = 0;
  // Every line counts here, including those that the overflow check below leaves without quads.
  for (const Line& l : lines) total += font->Metrics(l.size).lineHeight * s.lineSpacing;
  out.preferredWidth = hardWidth;
  out.preferredHeight = total;
  out.lineCount = static_cast<int>(lines.size());

  // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so the column is
  // 2 (right) and the row is 1 (middle).
  const int col = static_cast<int>(s.alignment) % 3;
  const int row = static_cast<int>(s.alignment) / 3;
  float top = s.size.y;  // from the bottom edge
  // With a height of 100 and lines totalling 40, the block starts at 70 and ends at 30.
  if (row == 1) top = s.size.y * 0.5f + total * 0.5f;
  if (row == 2) top = total;
  const Texture2D* tex = font->texture();
  (void)tex;
  float y = top;
  for (const Line& l : lines) {
    const LineMetrics m = font->Metrics(l.size);
    const float baseline = y - m.ascender;
    y -= m.lineHeight * s.lineSpacing;
    // By now y is the bottom of this line. The first line is always drawn, and half a pixel of
    // overhang is allowed.
    if (!s.overflowVertical && &l != &lines.front() && y < -0.5f) break;
    float x = 0;
    // The line's width leaves out trailing blanks, so a space left at a wrap does not shift
    // centred or right-aligned text.
    if (col == 1) x = (s.size.x - l.width) * 0.5f;
    if (col == 2) x = s.size.x - l.width;
    for (size_t k = l.begin; k < l.end; ++k) {
      if (chars[k].markup) {
        out.quads.push_back(
            GlyphQuad{Rect{std::round(x), std::round(baseline), 0, 0}, Rect{0, 0, 0, 0}, chars[k].color});
        continue;
      }
      const GlyphInfo& g = font->Glyph(chars[k].code, chars[k].size);
      // Keeps the quad count in step with the characters when a glyph has no pixels; blanks are
      // not counted and get none.
      if (s.quadPerCharacter && !IsBlank(chars[k].code) && !(g.width > 0 && g.height > 0)) {
        out.quads.push_back(
            GlyphQuad{Rect{std::round(x), std::round(baseline), 0, 0}, Rect{0, 0, 0, 0}, chars[k].color});
      } else if (g.width > 0 && g.height > 0) {
        // Whole pixels: a glyph drawn one texel to one pixel stays sharp.
        out.quads.push_back(
            GlyphQuad{Rect{std::round(x + g.left), std::round(baseline + g.top - static_cast<float>(g.height)),
                           static_cast<float>(g.width), static_cast<float>(g.height)},
                      Rect{static_cast<float>(g.atlasX), static_cast<float>(g.atlasY), static_cast<float>(g.width),
                           static_cast<float>(g.height)},
                      chars[k].color});
      }
      // The pen itself is not rounded, only the quads are, so rounding errors do not add up along
      // the line.
      x += advance[k];
    }
  }
}

}  // namespace Engine

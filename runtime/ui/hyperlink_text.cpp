/*
 * Builds the text's mesh and, from the same text, a list of links with their boxes. The base class
 * lays out shownText, which has the link tags removed; ParseLinks then walks the raw text to work
 * out which glyphs belong to each link, MeasureBoxes reads those glyphs' vertices, and
 * AddUnderlines appends its quads behind them. The list stays until the next mesh build, and Tap
 * searches it to turn a screen point into an event.
 */
#include "runtime/ui/hyperlink_text.h"

#include <re2/re2.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <iterator>

#include "engine/graphics/text_layout.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace Hyperlink {

namespace {

// Compiled once for every text; the dot also matches line feeds.
struct Patterns {
  static RE2::Options Options() {
    RE2::Options o;
    o.set_dot_nl(true);
    return o;
  }
  // The target ends at the first closing bracket or white space, and the lazy middle group stops
  // at the nearest closing tag, so two links in one text stay two matches.
  RE2 link{R"(<a href=([^>\n\s]+)>(.*?)(</a>))", Options()};
  RE2 colored{R"(<color=([^>\n\s]+)>(.*?)(</color>))", Options()};
  RE2 colorOpen{R"(<color=([^>\n\s]+)>)", Options()};
  RE2 colorClose{R"(</color>)", Options()};
  RE2 blank{R"([ \t\n])", Options()};
};

const Patterns& Shared() {
  static const Patterns patterns;
  return patterns;
}

// Characters as the layout sees them: invalid bytes become one replacement each.
int CountCharacters(std::string_view text) {
  // The checked utf8::distance throws on a broken sequence, so bad text is counted from a repaired
  // copy.
  if (utf8::is_valid(text.begin(), text.end())) return static_cast<int>(utf8::distance(text.begin(), text.end()));
  std::string valid;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
  return static_cast<int>(utf8::distance(valid.begin(), valid.end()));
}

void RemoveBlanks(std::string& text) { RE2::GlobalReplace(&text, Shared().blank, ""); }

}  // namespace

// Members are set in the order the header declares them. Length has to come before Text, because
// text is moved away there, and before EndIndex, which adds it to the start.
LinkInfo::LinkInfo(int startIndex, std::string link, std::string text, const Engine::Color& color)
    : StartIndex(startIndex),
      Length(CountCharacters(text)),
      EndIndex(startIndex + Length),
      Link(std::move(link)),
      Text(std::move(text)),
      Color(color) {}

void TextHyperlink::Describe(Engine::Class<TextHyperlink, Engine::UI::Text>& type) {
  type.Name("Hyperlink", "TextHyperlink");
  type.Hidden();  // scripts reach it through its watcher
  type.Field<&TextHyperlink::underline>("underline");
  type.Event<&TextHyperlink::onClickLink>("onClickLink");
  type.Property<&TextHyperlink::RootCanvas>("RootCanvas");
}

Engine::Canvas* TextHyperlink::RootCanvas() {
  // The handle reads as null once its canvas is gone, so the search runs again then, and also
  // after a search that found nothing.
  if (!canvas_ && sceneObject())
    canvas_ = Engine::Handle<Engine::Canvas>(
        static_cast<Engine::Canvas*>(sceneObject()->GetComponentInParent(&Engine::TypeOf<Engine::Canvas>())));
  return canvas_.Get();
}

const std::string& TextHyperlink::shownText() const {
  // Comparing the whole text means the replacement runs once for each new text, however often the
  // result is asked for. Colour tags are left in.
  if (!shownValid_ || shownFor_ != text()) {
    shownFor_ = text();
    shown_ = shownFor_;
    RE2::GlobalReplace(&shown_, Shared().link, R"(\2)");
    shownValid_ = true;
  }
  return shown_;
}

// The order matters: glyphs can be measured once the links have their indices, and underlines need
// the boxes. Underlines go at the end, so vertex 4 * i still begins character i.
void TextHyperlink::OnPopulateMesh(Engine::UI::VertexHelper& vh) {
  Engine::UI::Text::OnPopulateMesh(vh);
  ParseLinks();
  MeasureBoxes(vh);
  AddUnderlines(vh);
}

// With "Hi " before a link that reads "the shop", the text before counts as "Hi", so the link
// starts at glyph 2. Its own text shrinks to "theshop", 7 characters, so EndIndex is 9 and
// counting goes on from there.
void TextHyperlink::ParseLinks() {
  const Patterns& p = Shared();
  links_.clear();
  counted_.clear();
  int counted = 0;
  const std::string& all = text();
  const re2::StringPiece input(all);
  size_t at = 0;
  re2::StringPiece groups[4];
  while (at <= all.size() && p.link.Match(input, at, all.size(), RE2::UNANCHORED, groups, 4)) {
    // The groups point into `all`, so a pointer difference gives the offset. A match contains at
    // least its tags, so `at` moves forward each time and the loop ends.
    const auto begin = static_cast<size_t>(groups[0].data() - all.data());
    counted_.assign(all, at, begin - at);
    RemoveBlanks(counted_);
    RE2::GlobalReplace(&counted_, p.colorOpen, "");
    RE2::GlobalReplace(&counted_, p.colorClose, "");
    counted += CountCharacters(counted_);

    std::string shown(groups[2].data(), groups[2].size());
    re2::StringPiece colored[3];
    if (p.colored.Match(shown, 0, shown.size(), RE2::UNANCHORED, colored, 3)) {
      Engine::Color parsed;
      // A colour that does not parse leaves the former one in use. This has to run before the
      // assign below, because colored points into shown, which the assign overwrites.
      if (Engine::ParseHtmlColor(std::string_view(colored[1].data(), colored[1].size()), parsed)) linkColor_ = parsed;
      shown.assign(colored[2].data(), colored[2].size());
    }
    RemoveBlanks(shown);
    links_.emplace_back(counted, std::string(groups[1].data(), groups[1].size()), std::move(shown), linkColor_);
    // shown has been moved away by now, so the length comes from the stored link.
    counted += links_.back().Length;
    at = begin + groups[0].size();
  }
}

// Each character owns four vertices, so a link with StartIndex 2 and EndIndex 9 reads vertices 8
// to 35. The end is cut to the vertices that exist; a link wholly beyond them gets no box, and so
// neither an underline nor a tap.
void TextHyperlink::MeasureBoxes(const Engine::UI::VertexHelper& vh) {
  const int count = vh.currentVertCount();
  const auto& vertices = vh.mesh().vertices;
  for (LinkInfo& link : links_) {
    link.Boxes.clear();
    const int first = 4 * link.StartIndex;
    const int last = std::min(4 * link.EndIndex, count);
    if (first >= last) continue;
    Engine::Vector2 lo(vertices[first].position), hi = lo;
    auto close = [&] { link.Boxes.push_back(Engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}); };
    for (int i = first + 1; i < last; ++i) {
      const Engine::Vector2 v(vertices[i].position);
      // Evaluated for every vertex, so the index is held at 0 for the first few.
      const Engine::Vector3& previousGlyph = vertices[i >= 4 ? i - 4 : 0].position;
      // A glyph whose first corner lies both left of and below that of the glyph before it starts
      // a new line, and with it a new box.
      if (i % 4 == 0 && i >= 4 && v.x < previousGlyph.x && v.y < previousGlyph.y) {
        close();
        lo = hi = v;
      } else {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
    }
    close();
  }
}

void TextHyperlink::AddUnderlines(Engine::UI::VertexHelper& vh) {
  Engine::Font* f = font();
  const Engine::RectTransform* rt = rectTransform();
  if (!f || !rt) return;
  const Engine::Rect r = rt->rect();
  const Engine::Texture2D* tex = f->texture();
  const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  Engine::TextLayout glyph;
  for (const LinkInfo& link : links_) {
    const Engine::Color color = Engine::UI::ToVertexColor(link.Color);
    for (const Engine::Rect& box : link.Boxes) {
      Engine::LayoutText(underline, Settings(Engine::Vector2(r.width, r.height)), glyph);
      // The line is one stretched glyph; a string that yields none or several draws nothing.
      if (glyph.quads.size() != 1) continue;
      const Engine::Rect& a = glyph.quads[0].atlas;
      const float u0 = a.x / tw, v0 = a.y / th, u1 = (a.x + a.width) / tw, v1 = (a.y + a.height) / th;
      const float left = box.x, right = box.x + box.width, bottom = box.y;
      // Read before the vertices go in, so the triangles index these four. A box from x 10 to 50
      // with its bottom at 20 gets a quad from 2 to 58, between 20 and 16.
      const int base = vh.currentVertCount();
      // The glyph's corners in their order (bottom left, top left, top right,
      // bottom right), each moved to its place under the line.
      vh.AddVert(Engine::Vector3(left - 8, bottom, 0), color, Engine::Vector2(u0, v0));
      vh.AddVert(Engine::Vector3(right + 8, bottom, 0), color, Engine::Vector2(u0, v1));
      vh.AddVert(Engine::Vector3(right + 8, bottom - 4, 0), color, Engine::Vector2(u1, v1));
      vh.AddVert(Engine::Vector3(left - 8, bottom - 4, 0), color, Engine::Vector2(u1, v0));
      vh.AddTriangle(base, base + 1, base + 2);
      vh.AddTriangle(base + 2, base + 3, base);
    }
  }
}

void TextHyperlink::OnPointerClick(Engine::UI::PointerEventData& e) { Tap(e.position, e.GetPressCamera()); }

void TextHyperlink::Tap(const Engine::Vector2& screenPoint, Engine::Camera* camera) {
  Engine::Vector2 local(0, 0);
  if (Engine::Canvas* c = RootCanvas()) {
    // In overlay mode screen points are already world points, so the transform alone converts
    // them.
    if (c->renderMode == static_cast<int>(Engine::RenderMode::ScreenSpaceOverlay))
      local = Engine::Vector2(transform()->InverseTransformPoint(Engine::Vector3(screenPoint.x, screenPoint.y, 0)));
    else if (Engine::RectTransform* rt = rectTransform())
      Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, camera, local);
  }
  for (const LinkInfo& link : links_)
    for (const Engine::Rect& box : link.Boxes)
      if (local.x >= box.x && local.x < box.x + box.width && local.y >= box.y && local.y < box.y + box.height) {
        const std::string target = link.Link, shown = link.Text;  // a handler may rebuild the links
        onClickLink.Raise(target, shown);
        // Leaves at once, since after a rebuild the loop's references would dangle.
        return;
      }
}

}  // namespace Hyperlink

/*
 * Queues the rectangles and texts of debug overlays for one frame and turns them into textured
 * quads. In the layout phase `Frame` empties the queue and raises `onGui`; handlers then add
 * shapes through `Box`, `Label`, `Button` and `Row`, and `AppendDrawList` later converts the queue
 * in the order it was filled. All calls share one `GuiState`, so the area, column and row cursor
 * carry over from call to call, and `BeginArea`, `BeginVertical` and `Row` must run in that order.
 */
#include "engine/ui/immediate_gui.h"

#include "engine/base/statics.h"
#include "engine/graphics/font.h"
#include "engine/input/input.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"

namespace Engine::UI {

namespace {

struct Shape {
  Rect rect;  // top-left origin
  Ref<Texture2D> texture;
  Color color;
  std::string text;
  int fontSize = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

struct GuiState {
  Event<> onGui;
  std::vector<Shape> shapes;
  Rect area;
  Rect column;
  float cursor = 0;
  Ref<Texture2D> white;
};

GuiState& G() { return Statics::Get<GuiState>(); }

float ScreenHeight() { return static_cast<float>(Application::Current().device().screenHeight); }

// Pointer positions count y from the bottom, so y is flipped first: on a screen 600 high, p.y =
// 590 becomes 10 from the top. All four edges count as inside.
bool Inside(const Rect& r, const Vector3& p) {
  const float y = ScreenHeight() - p.y;
  return p.x >= r.x && p.x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

void Frame() {
  GuiState& g = G();
  // Cleared before the handlers run, so a shape lasts one frame; anything queued between two
  // layout phases is dropped here.
  g.shapes.clear();
  g.onGui.Raise();
}

}  // namespace

void ImmediateGui::Describe(Class<ImmediateGui>& type) {
  type.Method<&ImmediateGui::Label>("Label");
  type.Method<&ImmediateGui::Button>("Button");
  type.Method<&ImmediateGui::ShapeCount>("ShapeCount");
  type.Method<&ImmediateGui::LabelsText>("LabelsText");
}

void ImmediateGui::Install(Application& app) { app.Phase(FramePhase::Layout).Add(&Frame); }
Event<>& ImmediateGui::onGui() { return G().onGui; }
void ImmediateGui::Clear() { G().shapes.clear(); }
int ImmediateGui::ShapeCount() { return static_cast<int>(G().shapes.size()); }

// One line per text in queue order, boxes skipped. A `Row` gives two lines, its title and then its
// value.
std::string ImmediateGui::LabelsText() {
  std::string out;
  for (const Shape& s : G().shapes)
    if (!s.text.empty()) out += s.text + "\n";
  return out;
}

void ImmediateGui::Box(const Rect& r, Texture2D* background, const Color& color) {
  G().shapes.push_back(Shape{r, Ref<Texture2D>(background), color, {}, 0, TextAnchor::UpperLeft});
}

void ImmediateGui::Label(const Rect& r, const std::string& text, int fontSize, TextAnchor alignment,
                         const Color& color) {
  G().shapes.push_back(Shape{r, nullptr, color, text, fontSize, alignment});
}

// Queues two shapes, the background before the caption. The answer is worked out at once from this
// frame's input, not when the shapes are drawn.
bool ImmediateGui::Button(const Rect& r, const std::string& text, int fontSize) {
  Box(r, nullptr, Color{0.25f, 0.25f, 0.25f, 0.9f});
  Label(r, text, fontSize, TextAnchor::MiddleCenter, Color{1, 1, 1, 1});
  return Input::GetMouseButtonUp(0) && Inside(r, Input::mousePosition());
}

void ImmediateGui::BeginArea(const Rect& r) {
  G().area = r;
  G().cursor = 0;
}

void ImmediateGui::BeginVertical(float width, Texture2D* background) {
  GuiState& g = G();
  // The column takes the area's corner and full height, but is never wider than the area: width
  // 300 in an area of 200 gives 200.
  g.column = Rect{g.area.x, g.area.y, std::min(width, g.area.width), g.area.height};
  g.cursor = 0;
  Box(g.column, background, Color{1, 1, 1, 1});
}

void ImmediateGui::Row(const std::string& title, const std::string& value, int fontSize) {
  GuiState& g = G();
  // The row height follows the font: size 10 gives rows 14 apart, the second starting 14 below the
  // column's top. Rows are not cut off at the column's height.
  const float h = static_cast<float>(fontSize) * 1.4f;
  // Inset by 4 on each side. Title and value share this rectangle, and only their alignment keeps
  // them apart.
  const Rect r{g.column.x + 4, g.column.y + g.cursor, g.column.width - 8, h};
  Label(r, title, fontSize, TextAnchor::MiddleLeft, Color{1, 1, 1, 1});
  Label(r, value, fontSize, TextAnchor::MiddleRight, Color{1, 1, 1, 1});
  g.cursor += h;
}

void ImmediateGui::EndVertical() {}
void ImmediateGui::EndArea() {}

void ImmediateGui::AppendDrawList(DrawList& out) {
  GuiState& g = G();
  if (g.shapes.empty()) return;
  const float sh = ScreenHeight();
  auto quad = [&](const Rect& r, const Vector4& uv, const Color& c, const Texture2D* tex) {
    // The list may already hold other vertices, so indices are offset by the count before this
    // quad's corners are added. Each quad becomes its own item of six indices.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.push_back({{r.x, r.y}, c, {uv.x, uv.y}});
    out.vertices.push_back({{r.x, r.y + r.height}, c, {uv.x, uv.w}});
    out.vertices.push_back({{r.x + r.width, r.y + r.height}, c, {uv.z, uv.w}});
    out.vertices.push_back({{r.x + r.width, r.y}, c, {uv.z, uv.y}});
    DrawItem item;
    item.texture = tex;
    item.firstIndex = static_cast<uint32_t>(out.indices.size());
    item.indexCount = 6;
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) out.indices.push_back(base + i);
    out.items.push_back(item);
  };
  TextLayout layout;
  for (const Shape& s : g.shapes) {
    // From top-left to bottom-left origin: with a screen height of 600, a rectangle at y = 10 and
    // 20 high gets its lower edge at 570.
    const Rect flipped{s.rect.x, sh - s.rect.y - s.rect.height, s.rect.width, s.rect.height};
    if (s.text.empty()) {
      quad(flipped, Vector4(0, 0, 1, 1), s.color, s.texture.Get());
      continue;
    }
    Font* font = Font::Default();
    // Without a default font texts are skipped, while boxes still draw.
    if (!font) continue;
    TextSettings ts;
    ts.font = font;
    ts.fontSize = s.fontSize;
    ts.alignment = s.alignment;
    ts.color = s.color;
    // The layout is given only the size, so the label's position is added to each glyph rectangle
    // below. Atlas rectangles are in pixels and are divided by the texture size: x = 64 in a
    // texture 256 wide gives u = 0.25.
    ts.size = Vector2(flipped.width, flipped.height);
    LayoutText(s.text, ts, layout);
    const float tw = static_cast<float>(font->texture()->width()), th = static_cast<float>(font->texture()->height());
    for (const GlyphQuad& q : layout.quads)
      quad(Rect{flipped.x + q.rect.x, flipped.y + q.rect.y, q.rect.width, q.rect.height},
           Vector4(q.atlas.x / tw, q.atlas.y / th, (q.atlas.x + q.atlas.width) / tw, (q.atlas.y + q.atlas.height) / th),
           q.color, font->texture());
  }
}

}  // namespace Engine::UI

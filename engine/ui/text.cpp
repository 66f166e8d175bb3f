/*
 * Lays out a string and turns each quad of the layout into a textured mesh quad. Setters store a
 * value and mark the vertices dirty; the layout itself runs when `OnPopulateMesh` builds the mesh,
 * and its result stays in `layout_`. The preferred sizes run layouts of their own and leave
 * `layout_` alone, so the line count belongs to the last mesh. Both paths take their settings from
 * `Settings`, which keeps measuring and drawing in agreement.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

void TextGraphic::Describe(Class<TextGraphic, Graphic>& type) {
  type.Property<&TextGraphic::text, &TextGraphic::SetText>("text", kScripted | kStored);
  type.Property<&TextGraphic::font, &TextGraphic::SetFont>("font");
  type.Property<&TextGraphic::fontSize, &TextGraphic::SetFontSize>("fontSize", kScripted | kStored);
  type.Property<&TextGraphic::alignment, &TextGraphic::SetAlignment>("alignment", kScripted | kStored);
  type.Property<&TextGraphic::supportRichText, &TextGraphic::SetRichText>("supportRichText", kScripted | kStored);
  type.Property<&TextGraphic::wrapping, &TextGraphic::SetWrapping>("wrapping", kScripted | kStored);
  type.Property<&TextGraphic::lineSpacing, &TextGraphic::SetLineSpacing>("lineSpacing", kScripted | kStored);
  type.Property<&TextGraphic::verticalOverflow, &TextGraphic::SetVerticalOverflow>("verticalOverflow",
                                                                                   kScripted | kStored);
  type.Property<&TextGraphic::preferredWidth>("preferredWidth");
  type.Property<&TextGraphic::preferredHeight>("preferredHeight");
  type.Property<&TextGraphic::lineCount>("lineCount");
}

// Setting the same string again costs no rebuild.
void TextGraphic::SetText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  SetVerticesDirty();
}

Font* TextGraphic::font() const { return font_ ? font_.Get() : Font::Default(); }

// Disabling and enabling moves the texture subscription from the old font to the new one. An
// inactive text subscribes once it is enabled.
void TextGraphic::SetFont(Font* f) {
  font_ = Ref<Font>(f);
  if (IsActiveAndEnabled()) {
    OnDisable();
    OnEnable();
  }
}

// Clamped before the comparison, so asking for 600 when the size is already 512 redraws nothing.
void TextGraphic::SetFontSize(int s) {
  s = std::clamp(s, 0, 512);
  if (s == fontSize_) return;
  fontSize_ = s;
  SetVerticesDirty();
}

// Bounds the number that `Settings` casts to `TextAnchor`: 12 becomes 8.
void TextGraphic::SetAlignment(int a) {
  alignment_ = std::clamp(a, 0, 8);
  SetVerticesDirty();
}
void TextGraphic::SetRichText(bool v) {
  richText_ = v;
  SetVerticesDirty();
}
void TextGraphic::SetWrapping(bool v) {
  wrap_ = v;
  SetVerticesDirty();
}
void TextGraphic::SetLineSpacing(float v) {
  lineSpacing_ = std::isfinite(v) ? v : 1.0f;
  SetVerticesDirty();
}
void TextGraphic::SetVerticalOverflow(bool v) {
  overflowVertical_ = v;
  SetVerticesDirty();
}

Texture2D* TextGraphic::mainTexture() const {
  Font* f = font();
  return f ? f->texture() : nullptr;
}

void TextGraphic::OnEnable() {
  Graphic::OnEnable();
  // A grown glyph texture moves every glyph's texture coordinates.
  if (Font* f = font()) {
    // The callback holds a handle and not `this`, and does nothing if the text is gone by then.
    Handle<TextGraphic> self(this);
    fontWatch_ = f->textureRebuilt().Add([self] {
      if (TextGraphic* t = self.Get()) t->SetVerticesDirty();
    });
  }
}

void TextGraphic::OnDisable() {
  fontWatch_.Disconnect();
  Graphic::OnDisable();
}

TextSettings TextGraphic::Settings(Vector2 size) const {
  TextSettings s;
  s.font = font();
  s.fontSize = fontSize_;
  s.alignment = static_cast<TextAnchor>(alignment_);
  s.richText = richText_;
  s.wrap = wrap_;
  s.overflowVertical = overflowVertical_;
  s.lineSpacing = lineSpacing_;
  s.color = color_;
  s.size = size;
  s.quadPerCharacter = quadPerCharacter();
  return s;
}

// Independent of the current rectangle. Rounded up, so that 80.2 asks for 81 and not for less than
// the text needs.
float TextGraphic::preferredWidth() const {
  TextLayout l;
  LayoutText(shownText(), Settings(Vector2(0, 0)), l);
  return std::ceil(l.preferredWidth);
}

// Wrapping makes the line count depend on the width, so the current width goes in; settle the
// width before asking for the height.
float TextGraphic::preferredHeight() const {
  const RectTransform* rt = rectTransform();
  TextLayout l;
  LayoutText(shownText(), Settings(Vector2(rt ? rt->rect().width : 0, 0)), l);
  return std::ceil(l.preferredHeight);
}

void TextGraphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = rectTransform()->rect();
  // Written as a negated test so that NaN sizes are refused too. An early return keeps the
  // previous `layout_`.
  if (!(r.width > 0 && r.height > 0) || !std::isfinite(r.width) || !std::isfinite(r.height)) return;
  Font* f = font();
  if (!f) return;
  LayoutText(shownText(), Settings(Vector2(r.width, r.height)), layout_);
  // Taken after the layout, so the coordinates fit the texture as it is then. A glyph at x 64, 16
  // wide, in a texture 256 wide spans 0.25 to 0.3125.
  const Texture2D* tex = f->texture();
  const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  for (const GlyphQuad& q : layout_.quads) {
    const Rect at{r.x + q.rect.x, r.y + q.rect.y, q.rect.width, q.rect.height};
    vh.AddQuad(
        at,
        Vector4(q.atlas.x / tw, q.atlas.y / th, (q.atlas.x + q.atlas.width) / tw, (q.atlas.y + q.atlas.height) / th),
        q.color);
  }
}

void Text::Describe(Class<Text, TextGraphic>&) {}
Text::Text() { color_ = Color{0.196f, 0.196f, 0.196f, 1}; }

void SdfText::Describe(Class<SdfText, TextGraphic>& type) {
  // A second name for the same flag; `wrapping` remains registered on the base.
  type.Property<&SdfText::wrapping, &SdfText::SetWrapping>("enableWordWrapping");
}
SdfText::SdfText() { SetFontSize(36); }

void RichMeshText::Describe(Class<RichMeshText, TextGraphic>&) {}
RichMeshText::RichMeshText() { SetFontSize(36); }

}  // namespace Engine::UI

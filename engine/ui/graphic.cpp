/*
 * Builds the meshes of UI graphics and tests whether a screen point hits them. Setters that change
 * the look call SetVerticesDirty, which marks the graphic once and reports it to UiLayout. Rebuild
 * then empties the vertex buffer, has OnPopulateMesh fill it and passes it through the mesh
 * effects on the same object. Image draws a plain, nine-sliced or partly filled rectangle,
 * RawImage a quad with freely chosen texture coordinates. All geometry goes through VertexHelper,
 * which refuses vertex indices that do not exist.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"

namespace Engine::UI {

namespace {

// Empty, inverted or non-finite rectangles yield no geometry, so the divisions by width and height
// further down always meet positive, finite numbers.
bool Usable(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) && r.width > 0 &&
         r.height > 0;
}

}  // namespace

// ---------------------------------------------------------------------------

void VertexHelper::Describe(Class<VertexHelper, Object>& type) {
  type.Method<&VertexHelper::Clear>("Clear");
  type.Property<&VertexHelper::currentVertCount>("currentVertCount");
  type.Property<&VertexHelper::currentIndexCount>("currentIndexCount");
  type.Method<&VertexHelper::AddVert>("AddVert");
  type.Method<&VertexHelper::AddTriangle>("AddTriangle");
  type.Method<&VertexHelper::GetPosition>("GetPosition");
  type.Method<&VertexHelper::SetPosition>("SetPosition");
  type.Method<&VertexHelper::GetColor>("GetColor");
  type.Method<&VertexHelper::SetColor>("SetColor");
}

void VertexHelper::AddTriangle(int a, int b, int c) {
  const int n = currentVertCount();
  // All three are checked before any is stored, so a refused triangle leaves the index list
  // untouched. Vertices have to be added before the triangles that use them.
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) throw ArgumentError("AddTriangle: no such vertex");
  mesh_.indices.push_back(static_cast<uint32_t>(a));
  mesh_.indices.push_back(static_cast<uint32_t>(b));
  mesh_.indices.push_back(static_cast<uint32_t>(c));
}

Color ToVertexColor(const Color& c) {
  // Clamps, then rounds to the nearest of 256 steps: 0.5 becomes 127.5, rounds to 128 and comes
  // back as about 0.502, while 1.7 becomes 1.
  const auto q = [](float v) { return std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
  return Color(q(c.r), q(c.g), q(c.b), q(c.a));
}

void VertexHelper::AddQuad(const Rect& r, const Vector4& uv, const Color& color) {
  // Indices are relative to what is already there: with four vertices present, the new triangles
  // are 4, 5, 6 and 6, 7, 4. The corners run bottom left, top left, top right, bottom right, and
  // uv holds the lower corner in x and y and the upper one in z and w.
  const int base = currentVertCount();
  AddVert(Vector3(r.x, r.y, 0), color, Vector2(uv.x, uv.y));
  AddVert(Vector3(r.x, r.y + r.height, 0), color, Vector2(uv.x, uv.w));
  AddVert(Vector3(r.x + r.width, r.y + r.height, 0), color, Vector2(uv.z, uv.w));
  AddVert(Vector3(r.x + r.width, r.y, 0), color, Vector2(uv.z, uv.y));
  AddTriangle(base, base + 1, base + 2);
  AddTriangle(base + 2, base + 3, base);
}

UIVertex VertexHelper::GetVertex(int i) const {
  // Returns a copy, so a change reaches the mesh only through SetVertex.
  if (i < 0 || i >= currentVertCount()) throw ArgumentError("VertexHelper: no such vertex");
  return mesh_.vertices[static_cast<size_t>(i)];
}

void VertexHelper::SetVertex(int i, const UIVertex& v) {
  if (i < 0 || i >= currentVertCount()) throw ArgumentError("VertexHelper: no such vertex");
  mesh_.vertices[static_cast<size_t>(i)] = v;
}

void VertexHelper::SetPosition(int i, const Vector3& p) {
  // Reading the whole vertex first keeps its colour and texture coordinates, and a bad index
  // throws here before anything is written.
  UIVertex v = GetVertex(i);
  v.position = p;
  SetVertex(i, v);
}

void VertexHelper::SetColor(int i, const Color& c) {
  UIVertex v = GetVertex(i);
  v.color = c;
  SetVertex(i, v);
}

// ---------------------------------------------------------------------------

void BaseMeshEffect::Describe(Class<BaseMeshEffect, Component>&) {}

// An effect alters the mesh of the graphic beside it, so turning it on or off has to trigger a
// rebuild; after disabling, the mesh is built without it.
void BaseMeshEffect::MarkGraphicDirty() {
  if (!sceneObject()) return;
  if (auto* g = sceneObject()->GetComponent<Graphic>()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnEnable() { MarkGraphicDirty(); }
void BaseMeshEffect::OnDisable() { MarkGraphicDirty(); }

// ---------------------------------------------------------------------------

void Graphic::Describe(Class<Graphic, Component>& type) {
  type.Property<&Graphic::color, &Graphic::SetColor>("color", kScripted | kStored);
  type.Field<&Graphic::raycastTarget>("raycastTarget");
  type.Property<&Graphic::material, &Graphic::SetMaterial>("material", kScripted | kStored);
  type.Property<&Graphic::materialForRendering>("materialForRendering");
  type.Property<&Graphic::mainTexture>("mainTexture");
  type.Property<&Graphic::rectTransform>("rectTransform");
  type.Property<&Graphic::canvas>("canvas");
  type.Field<&Graphic::depth>("depth", kScripted);
  type.Method<&Graphic::SetVerticesDirty>("SetVerticesDirty");
  type.Method<&Graphic::SetMaterialDirty>("SetMaterialDirty");
  type.Method<&Graphic::SetAllDirty>("SetAllDirty");
  type.Property<&Graphic::vertexCount>("vertexCount");
}

void Graphic::SetColor(const Color& c) {
  // Setting the same colour again, even every frame, costs no rebuild.
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

void Graphic::SetMaterial(Material* m) {
  material_ = Ref<Material>(m);
  SetVerticesDirty();
}

Material* Graphic::materialForRendering() {
  // Start of a chain: each enabled modifier gets the result of the one before it, in component
  // order. material_ itself is not replaced, and the start is null when no material is set.
  Material* m = material_.Get();
  if (!sceneObject()) return m;
  for (const auto& c : sceneObject()->Components())
    if (auto* mod = dynamic_cast<IMaterialModifier*>(c.Get()); mod && c->IsActiveAndEnabled())
      m = mod->GetModifiedMaterial(m);
  return m;
}

RectTransform* Graphic::rectTransform() const {
  Transform* t = transform();
  // The reflected type check is what makes the static_cast valid. Callers must expect null for an
  // object with a plain transform.
  return t && t->Type() && t->Type()->DerivesFrom(&TypeOf<RectTransform>()) ? static_cast<RectTransform*>(t) : nullptr;
}

Canvas* Graphic::canvas() const {
  return sceneObject() ? static_cast<Canvas*>(sceneObject()->GetComponentInParent(&TypeOf<Canvas>())) : nullptr;
}

void Graphic::SetVerticesDirty() {
  // The flag keeps a graphic from being reported twice before Rebuild clears it. Inactive graphics
  // are skipped, since OnEnable marks them anyway.
  if (dirty_ || !IsActiveAndEnabled()) return;
  dirty_ = true;
  UiLayout::Dirty(this);
  // A fitter on the same object is told as well, because new content can change the preferred
  // size.
  if (auto* f = sceneObject()->GetComponent<ContentSizeFitter>()) f->SetDirty();
}

void Graphic::OnEnable() {
  // A flag left over from before the graphic was disabled would make SetVerticesDirty return
  // early, and the graphic would not be reported for a rebuild.
  dirty_ = false;
  SetVerticesDirty();
}

void Graphic::OnDisable() { vh_.Clear(); }

void Graphic::Rebuild() {
  // Cleared before the mesh is filled, so a change made during the rebuild can mark the graphic
  // again. The buffer is emptied ahead of the active check, which leaves an inactive graphic with
  // no geometry and no rebuilt event.
  dirty_ = false;
  vh_.Clear();
  if (!IsActiveAndEnabled() || !rectTransform()) return;
  OnPopulateMesh(vh_);
  // Effects run in component order, each working on the mesh the previous one left, so their order
  // on the object affects the result.
  for (const auto& c : sceneObject()->Components())
    if (auto* effect = dynamic_cast<BaseMeshEffect*>(c.Get()); effect && c->IsActiveAndEnabled())
      effect->ModifyMesh(vh_);
  rebuilt.Raise();
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = rectTransform()->rect();
  if (Usable(r)) vh.AddQuad(r, Vector4(0, 0, 1, 1), color_);
}

bool Graphic::Raycast(const Vector2& screenPoint, Camera* eventCamera) {
  RectTransform* rt = rectTransform();
  // Tests the whole rectangle, not the mesh that OnPopulateMesh built.
  if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, eventCamera)) return false;
  // Filters on the object and its parents may turn the hit down.
  for (SceneObject* o = sceneObject(); o;) {
    for (const auto& c : o->Components())
      if (auto* f = dynamic_cast<ICanvasRaycastFilter*>(c.Get()); f && c->IsActiveAndEnabled())
        if (!f->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
    Transform* p = o->transform()->parent();
    o = p ? p->sceneObject() : nullptr;
  }
  return true;
}

// ---------------------------------------------------------------------------

void Image::Describe(Class<Image, Graphic>& type) {
  type.Property<&Image::sprite, &Image::SetSprite>("sprite", kScripted | kStored);
  type.Property<&Image::type, &Image::SetType>("type", kScripted | kStored);
  type.Property<&Image::fillMethod, &Image::SetFillMethod>("fillMethod", kScripted | kStored);
  type.Property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount", kScripted | kStored);
  type.Property<&Image::fillOrigin, &Image::SetFillOrigin>("fillOrigin", kScripted | kStored);
  type.Property<&Image::fillClockwise, &Image::SetFillClockwise>("fillClockwise", kScripted | kStored);
  type.Property<&Image::preserveAspect, &Image::SetPreserveAspect>("preserveAspect", kScripted | kStored);
  type.Field<&Image::fillCenter>("fillCenter");
  type.Field<&Image::atlasTag>("atlasTag");
  type.Field<&Image::spriteName>("spriteName");
  type.Method<&Image::SetNativeSize>("SetNativeSize");
}

void Image::OnEnable() {
  Graphic::OnEnable();
  // The atlas is asked only when no sprite is set and both names are given.
  if (sprite_ || atlasTag.empty() || spriteName.empty()) return;
  // The callback may run after the image is gone, so it captures a handle instead of this. A
  // sprite set in the meantime is kept.
  Handle<Image> self(this);
  SpriteAtlasManager::Request(atlasTag, [self](SpriteAtlas* atlas) {
    Image* image = self.Get();
    if (!image || !atlas || image->sprite_) return;
    image->SetSprite(atlas->GetSprite(image->spriteName).Get());
  });
}

void Image::SetSprite(Sprite* s) {
  if (s == sprite_.Get()) return;
  sprite_ = Ref<Sprite>(s);
  SetVerticesDirty();
}
void Image::SetType(int t) {
  // Clamping keeps the later cast to ImageType within 0 to 3: 7 becomes 3 and -1 becomes 0.
  // SetFillMethod does the same for 0 to 4.
  type_ = std::clamp(t, 0, 3);
  SetVerticesDirty();
}
void Image::SetFillMethod(int m) {
  fillMethod_ = std::clamp(m, 0, 4);
  SetVerticesDirty();
}
void Image::SetFillAmount(float v) {
  // NaN and both infinities become 0, since a clamp alone would let NaN through; 1.4 becomes 1.
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  if (v == fillAmount_) return;
  fillAmount_ = v;
  SetVerticesDirty();
}
void Image::SetFillOrigin(int v) {
  // Stored as given. Only the horizontal and vertical fills read it, where 1 means the far end and
  // anything else the near end.
  fillOrigin_ = v;
  SetVerticesDirty();
}
void Image::SetFillClockwise(bool v) {
  fillClockwise_ = v;
  SetVerticesDirty();
}
void Image::SetPreserveAspect(bool v) {
  preserveAspect_ = v;
  SetVerticesDirty();
}

Texture2D* Image::mainTexture() const { return sprite_ ? sprite_->texture() : nullptr; }
float Image::preferredWidth() const { return sprite_ ? sprite_->rect().width : 0; }
float Image::preferredHeight() const { return sprite_ ? sprite_->rect().height : 0; }

void Image::SetNativeSize() {
  if (!sprite_ || !rectTransform()) return;
  RectTransform* rt = rectTransform();
  // With the anchors joined, the size delta is the actual size; with anchors apart it would be
  // added to the stretched span.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(Vector2(sprite_->rect().width, sprite_->rect().height));
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  Rect r = rectTransform()->rect();
  if (!Usable(r)) return;
  if (preserveAspect_ && sprite_ && sprite_->rect().height > 0) {
    const float aspect = sprite_->rect().width / sprite_->rect().height;
    // Shrinks the side that is too long and shares the spare room by the pivot. A square sprite in
    // a 200 by 100 rectangle gives w = 100, and a pivot of 0.5 moves x by 50.
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * rectTransform()->pivot().x;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * rectTransform()->pivot().y;
      r.height = h;
    }
  }
  const ImageType t = static_cast<ImageType>(type_);
  // Slicing without a sprite or without borders would look the same as one stretched quad, so
  // those cases fall through to the last branch, as do the remaining types.
  if (t == ImageType::Sliced && sprite_ && sprite_->border() != Vector4(0)) {
    Sliced(vh, r, color_);
  } else if (t == ImageType::Filled) {
    Filled(vh, r, color_);
  } else {
    vh.AddQuad(r, sprite_ ? sprite_->UV() : Vector4(0, 0, 1, 1), color_);
  }
}

void Image::Sliced(VertexHelper& vh, const Rect& r, const Color& c) {
  const Vector4 uv = sprite_->UV();
  const Vector4 b = sprite_->border();  // left, bottom, right, top
  const Rect sr = sprite_->rect();
  // Borders shrink together when the rectangle is smaller than they are.
  float sx = 1, sy = 1;
  // Two borders of 30 in a width of 40 give sx = 40 / 60, so each is drawn 20 wide and the middle
  // column shrinks to nothing.
  if (b.x + b.z > r.width && b.x + b.z > 0) sx = r.width / (b.x + b.z);
  if (b.y + b.w > r.height && b.y + b.w > 0) sy = r.height / (b.y + b.w);
  // The four lines per axis cut the rectangle into nine cells: corners keep their border size,
  // edges stretch one way and the middle stretches both ways.
  const float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
  const float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
  // Uses the unscaled borders, so a shrunken border still shows all of its artwork. For uv 0 to 1,
  // sprite width 100 and borders of 30, the lines lie at 0, 0.3, 0.7 and 1.
  const float us[4] = {uv.x, uv.x + (uv.z - uv.x) * b.x / sr.width, uv.z - (uv.z - uv.x) * b.z / sr.width, uv.z};
  const float vs[4] = {uv.y, uv.y + (uv.w - uv.y) * b.y / sr.height, uv.w - (uv.w - uv.y) * b.w / sr.height, uv.w};
  for (int yi = 0; yi < 3; ++yi)
    for (int xi = 0; xi < 3; ++xi) {
      if (xi == 1 && yi == 1 && !fillCenter) continue;
      const Rect cell{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
      // A border of 0 leaves an empty row or column, which gets no quad.
      if (cell.width <= 0 || cell.height <= 0) continue;
      vh.AddQuad(cell, Vector4(us[xi], vs[yi], us[xi + 1], vs[yi + 1]), c);
    }
}

void Image::Filled(VertexHelper& vh, const Rect& r, const Color& c) {
  if (fillAmount_ <= 0) return;
  const Vector4 uv = sprite_ ? sprite_->UV() : Vector4(0, 0, 1, 1);
  const FillMethod m = static_cast<FillMethod>(fillMethod_);
  if (m == FillMethod::Horizontal || m == FillMethod::Vertical) {
    Rect part = r;
    Vector4 puv = uv;
    const bool fromEnd = fillOrigin_ == 1;
    if (m == FillMethod::Horizontal) {
      // The texture is cropped along with the shape, not squeezed into it. Filling 0.25 of a width
      // of 200 from the far end gives a part 50 wide at x + 150, with u from 0.75 to 1 of the
      // sprite's span.
      part.width = r.width * fillAmount_;
      const float du = (uv.z - uv.x) * fillAmount_;
      if (fromEnd) {
        part.x = r.x + r.width - part.width;
        puv.x = uv.z - du;
      } else {
        puv.z = uv.x + du;
      }
    } else {
      part.height = r.height * fillAmount_;
      const float dv = (uv.w - uv.y) * fillAmount_;
      if (fromEnd) {
        part.y = r.y + r.height - part.height;
        puv.y = uv.w - dv;
      } else {
        puv.w = uv.y + dv;
      }
    }
    vh.AddQuad(part, puv, c);
    return;
  }
  // Radial fills: a fan around the centre (Radial360), a corner (Radial90) or
  // the middle of the bottom edge (Radial180), swept from the top.
  float sweep = 360;
  Vector2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  float start = 90;
  if (m == FillMethod::Radial90) {
    sweep = 90;
    centre = Vector2(r.x, r.y);
    start = 90;
  } else if (m == FillMethod::Radial180) {
    sweep = 180;
    centre = Vector2(r.x + r.width * 0.5f, r.y);
    start = 180;
  }
  // Angles are in degrees and grow counterclockwise from the right, so a clockwise fill counts
  // down.
  const float dir = fillClockwise_ ? -1.0f : 1.0f;
  // Quarter and half fills cover the same range either way: clockwise from 90 or 180 down to 0,
  // counterclockwise from 0 up. The full circle starts at 90, the top, in both directions.
  if (m == FillMethod::Radial90 || m == FillMethod::Radial180) start = fillClockwise_ ? start : 0;
  const float end = start + dir * sweep * fillAmount_;
  auto toUV = [&](const Vector2& p) {
    // Maps a position in the rectangle to its place in the sprite, so the fan uncovers the picture
    // without distorting it.
    return Vector2(uv.x + (uv.z - uv.x) * (p.x - r.x) / r.width, uv.y + (uv.w - uv.y) * (p.y - r.y) / r.height);
  };
  // A point on the rectangle's edge in the direction of the angle.
  auto edge = [&](float degrees) {
    const float a = degrees * kDeg2Rad;
    const Vector2 d(std::cos(a), std::sin(a));
    // Takes the nearest side that the ray meets. The 1e-6 margin matters when the centre lies on
    // an edge: at 180 degrees rounding may leave d.y just below zero, and dividing by it would
    // give t = 0 and drop the point onto the centre.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (r.x + r.width - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - centre.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.y + r.height - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - centre.y) / d.y);
    return centre + d * t;
  };
  // The swept edge runs from `start` to `end`, turning at every corner it passes.
  std::vector<float> angles{start};
  const Vector2 corners[4] = {{r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}, {r.x, r.y}, {r.x + r.width, r.y}};
  for (const Vector2& corner : corners) {
    const Vector2 d = corner - centre;
    // The corner that is itself the centre, as in Radial90, has no direction.
    if (glm::length(d) < 1e-6f) continue;
    // atan2 answers within -180 to 180, so whole turns are added until the corner lies past the
    // start in the sweep direction, at most one turn away. Clockwise from 90 in a square, the top
    // left corner at 135 becomes -225 and so comes last.
    float a = std::atan2(d.y, d.x) * kRad2Deg;
    while (dir * (a - start) <= 1e-3f) a += dir * 360;  // first angle past the start
    while (dir * (a - start) > 360) a -= dir * 360;
    // Only corners strictly before the end are kept. A clockwise quarter of the full circle runs
    // from 90 to 0 and, in a square, keeps just the top right corner at 45.
    if (dir * (end - a) > 1e-3f) angles.push_back(a);
  }
  // Orders the corners by distance along the sweep. The first entry is left out because the start
  // has to stay in front, and the end is added after sorting.
  std::sort(angles.begin() + 1, angles.end(), [&](float a, float b) { return dir * (a - start) < dir * (b - start); });
  angles.push_back(end);
  const int n = static_cast<int>(angles.size());
  const int base = vh.currentVertCount();
  vh.AddVert(Vector3(centre, 0), c, toUV(centre));
  for (int i = 0; i < n; ++i) {
    const Vector2 p = edge(angles[static_cast<size_t>(i)]);
    vh.AddVert(Vector3(p, 0), c, toUV(p));
  }
  // Every triangle joins the centre, stored at base, with two neighbouring edge points, so n
  // points give n - 1 triangles: angles 90, 45 and 0 give two.
  for (int i = 0; i + 1 < n; ++i) vh.AddTriangle(base, base + 1 + i, base + 2 + i);
}

// ---------------------------------------------------------------------------

void RawImage::Describe(Class<RawImage, Graphic>& type) {
  type.Property<&RawImage::texture, &RawImage::SetTexture>("texture", kScripted | kStored);
  type.Property<&RawImage::uvRect, &RawImage::SetUvRect>("uvRect", kScripted | kStored);
  type.Method<&RawImage::SetNativeSize>("SetNativeSize");
}

void RawImage::SetTexture(Texture2D* t) {
  texture_ = Ref<Texture2D>(t);
  SetVerticesDirty();
}

void RawImage::SetUvRect(const Rect& r) {
  uvRect_ = r;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  if (!texture_ || !rectTransform()) return;
  rectTransform()->SetSizeDelta(Vector2(texture_->width(), texture_->height()));
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = rectTransform()->rect();
  if (!Usable(r)) return;
  // uvRect is a position and a size, while AddQuad wants two corners: (0.5, 0, 0.5, 1) becomes
  // (0.5, 0, 1, 1), the right half of the texture.
  vh.AddQuad(r, Vector4(uvRect_.x, uvRect_.y, uvRect_.x + uvRect_.width, uvRect_.y + uvRect_.height), color_);
}

}  // namespace Engine::UI

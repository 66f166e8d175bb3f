/*
 * Turns scene components into coloured, textured triangles in world space, appended to a
 * WorldGeometry that the caller supplies. A renderer's Emit reads its component fields and the
 * object's transform, builds vertices and sets the texture and blending flags; lines and trails
 * share one ribbon builder, and both kinds of text share one glyph emitter. Material lookups sit
 * beside this in Renderer, where a property block is asked before the first material. Most state
 * is plain component data, but skinning may store bind poses on its mesh, and trails depend on
 * LateUpdate having gathered points before Emit draws them.
 */
#include "engine/graphics/renderers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/error.h"
#include "engine/graphics/camera.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

// Blends the four channels, alpha included. `t` is not clamped here, so callers keep it within 0
// to 1.
Color Lerp(const Color& a, const Color& b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A camera-facing ribbon through `points` with per-point half widths and colours.
void Ribbon(const Camera& camera, const std::vector<Vector3>& points, const std::vector<float>& widths,
            const std::vector<Color>& colors, WorldGeometry& out) {
  // `widths` and `colors` are indexed by point, so both must hold at least as many entries as
  // `points`. The result is two vertices a point and two triangles a segment: 4 points give 8
  // vertices and 18 indices.
  const size_t n = points.size();
  if (n < 2) return;
  const Transform* eye = camera.transform();
  const Vector3 eyePos = eye->position();
  const Vector3 forward = eye->forward();
  // `out` may already hold vertices, so indices count from its present end.
  const uint32_t base = static_cast<uint32_t>(out.vertices.size());
  for (size_t i = 0; i < n; ++i) {
    // The direction at an inner point runs from its previous to its next neighbour, which smooths
    // the bend. At either end the point itself stands in for the missing neighbour.
    const Vector3 prev = points[i == 0 ? 0 : i - 1];
    const Vector3 next = points[i + 1 < n ? i + 1 : n - 1];
    Vector3 along = next - prev;
    // The limit is on a squared length, so it catches neighbours closer than about 1e-6. A zero
    // direction would leave no usable cross product below.
    if (glm::dot(along, along) < 1e-12f) along = Vector3(1, 0, 0);
    // In an orthographic view the lines of sight are parallel, so one direction serves the whole
    // ribbon. In perspective it differs from point to point.
    Vector3 view = camera.orthographic ? forward : points[i] - eyePos;
    if (glm::dot(view, view) < 1e-12f) view = forward;
    Vector3 side = glm::cross(along, view);
    const float l = glm::length(side);
    // When the line runs straight along the line of sight the cross product vanishes. The fixed up
    // vector avoids a division by zero.
    side = l > 1e-6f ? side / l : Vector3(0, 1, 0);
    // `u` goes by point index and not by length: three points get 0, 0.5 and 1 however far apart
    // they are.
    const float u = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0;
    out.vertices.push_back(WorldVertex{points[i] - side * widths[i], colors[i], Vector2(u, 0)});
    out.vertices.push_back(WorldVertex{points[i] + side * widths[i], colors[i], Vector2(u, 1)});
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    // Vertices lie in pairs, the minus side even and the plus side odd. With base 0, segment 1 has
    // a = 2 and yields the triangles 2, 4, 5 and 2, 5, 3.
    const uint32_t a = base + i * 2;
    out.indices.insert(out.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
  }
}

// Glyph quads of a layout into world space: `place` turns layout pixels into object space.
void EmitLayout(const TextLayout& layout, Font* font, const Transform* t, float unitsPerPixel, const Vector2& origin,
                WorldGeometry& out) {
  // Without a glyph texture nothing is added and the flags of `out` stay as they were.
  if (!font || !font->texture()) return;
  const Texture2D* tex = font->texture();
  // At least 1, since the atlas coordinates are divided by these sizes.
  const float tw = static_cast<float>(std::max(tex->width(), 1));
  const float th = static_cast<float>(std::max(tex->height(), 1));
  const Matrix4x4 m = t->localToWorldMatrix();
  // `origin` is in layout pixels and is added before scaling, so the anchor offset scales with the
  // text.
  auto at = [&](float x, float y) {
    return Vector3(m * Vector4((x + origin.x) * unitsPerPixel, (y + origin.y) * unitsPerPixel, 0, 1));
  };
  out.texture = tex;
  out.ownUV = true;
  out.blends = true;
  for (const GlyphQuad& q : layout.quads) {
    const Rect& r = q.rect;
    // Atlas pixels become fractions of the texture: a glyph at x 64, 32 wide, in a texture 256
    // wide spans u from 0.25 to 0.375.
    const Vector4 uv(q.atlas.x / tw, q.atlas.y / th, (q.atlas.x + q.atlas.width) / tw,
                     (q.atlas.y + q.atlas.height) / th);
    out.Quad(at(r.x, r.y), at(r.x + r.width, r.y), at(r.x + r.width, r.y + r.height), at(r.x, r.y + r.height), q.color,
             uv);
  }
}

}  // namespace

void WorldGeometry::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color,
                         const Vector4& uv) {
  // Taken before the four corners go in, so that the indices point at this quad even when others
  // precede it.
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(WorldVertex{a, color, Vector2(uv.x, uv.y)});
  vertices.push_back(WorldVertex{b, color, Vector2(uv.z, uv.y)});
  vertices.push_back(WorldVertex{c, color, Vector2(uv.z, uv.w)});
  vertices.push_back(WorldVertex{d, color, Vector2(uv.x, uv.w)});
  // The quad is split along the diagonal from a to c, and both halves keep the winding of the
  // corners.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// ---- Renderer

void Renderer::Describe(Class<Renderer, Component>& type) {
  type.Field<&Renderer::sharedMaterials>("sharedMaterials");
  type.Property<&Renderer::sharedMaterial, &Renderer::SetSharedMaterial>("sharedMaterial");
  // Reading this property is not passive: its getter may replace the first material with a copy,
  // whereas `sharedMaterial` returns the one in place.
  type.Property<&Renderer::material, &Renderer::SetMaterial>("material");
  type.Property<&Renderer::GetMaterials, &Renderer::SetMaterials>("materials");
  type.Field<&Renderer::sortingOrder>("sortingOrder");
  type.Field<&Renderer::sortingLayerName>("sortingLayerName");
  type.Field<&Renderer::receiveShadows>("receiveShadows");
  type.Field<&Renderer::shadowCastingMode>("shadowCastingMode");
  type.Method<&Renderer::SetPropertyBlock>("SetPropertyBlock");
  type.Method<&Renderer::GetPropertyBlock>("GetPropertyBlock");
  type.Method<&Renderer::HasPropertyBlock>("HasPropertyBlock");
}

void Renderer::SetSharedMaterial(Material* m) {
  // Only the first slot changes; further materials stay.
  if (sharedMaterials.empty())
    sharedMaterials.emplace_back(m);
  else
    sharedMaterials[0] = Ref<Material>(m);
  // The new material counts as shared, so the next read of `material` copies it.
  instanced_ = false;
}

Material* Renderer::material() {
  // The copy is made once and then handed out until a setter puts another material in place.
  if (!instanced_) {
    Ref<Material> copy = Material::Copy(sharedMaterial());
    if (sharedMaterial()) copy->SetName(sharedMaterial()->name() + " (Instance)");
    SetSharedMaterial(copy.Get());
    // Must follow SetSharedMaterial, which resets the flag. Set earlier, it would be lost and each
    // read would make another copy.
    instanced_ = true;
  }
  return sharedMaterial();
}

void Renderer::SetMaterial(Material* m) { SetSharedMaterial(m); }

std::vector<Ref<Material>> Renderer::GetMaterials() {
  // Gives slot 0 its own copy, and creates that slot if the list was empty and no copy had been
  // made. The loop therefore starts at 1.
  material();
  for (size_t i = 1; i < sharedMaterials.size(); ++i) sharedMaterials[i] = Material::Copy(sharedMaterials[i].Get());
  return sharedMaterials;
}

void Renderer::SetMaterials(const std::vector<Ref<Material>>& list) {
  sharedMaterials = list;
  instanced_ = false;
}

void Renderer::SetPropertyBlock(MaterialPropertyBlock* block) {
  // None is accepted here and drops the overrides, while GetPropertyBlock needs a block to fill
  // and throws without one.
  if (!block)
    block_.ClearAll();
  else
    block_.CopyValues(*block);
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock* block) const {
  if (!block) throw ArgumentError("Renderer.GetPropertyBlock: the block is none");
  block->CopyValues(block_);
}

Color Renderer::TintColor() const {
  // Both names are tried in the block before the material is looked at, so a block with only
  // "_BaseColor" still wins over a material that has "_Color". With neither, the tint is white,
  // which leaves colours unchanged when multiplied.
  for (const char* name : {"_Color", "_BaseColor"})
    if (block_.HasProperty(name)) return block_.GetColor(name);
  const Material* m = sharedMaterial();
  if (!m) return Color{1, 1, 1, 1};
  if (m->HasProperty("_Color")) return m->GetColor("_Color");
  if (m->HasProperty("_BaseColor")) return m->GetColor("_BaseColor");
  return Color{1, 1, 1, 1};
}

const Texture2D* Renderer::MainTexture() const {
  // Once the block has one of these properties its answer is final, and the material's texture is
  // not consulted.
  for (const char* name : {"_MainTex", "_BaseMap"})
    if (block_.HasProperty(name)) return block_.GetTexture(name);
  const Material* m = sharedMaterial();
  if (!m) return nullptr;
  if (Texture2D* t = m->GetTexture("_MainTex")) return t;
  return m->GetTexture("_BaseMap");
}

Vector4 Renderer::MainTextureST() const {
  // Scale is in x and y, offset in z and w. Without a material (1, 1, 0, 0) leaves the coordinates
  // as they are.
  if (block_.HasProperty("_MainTex_ST")) return block_.GetVector("_MainTex_ST");
  const Material* m = sharedMaterial();
  if (!m) return Vector4(1, 1, 0, 0);
  const Vector2 s = m->mainTextureScale(), o = m->mainTextureOffset();
  return Vector4(s.x, s.y, o.x, o.y);
}

// ---- meshes

void MeshFilter::Describe(Class<MeshFilter, Component>& type) {
  type.Property<&MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh>("sharedMesh", kScripted | kStored);
  // A second name for the same accessors. Unlike `material` on a renderer, reading `mesh` makes no
  // copy, so edits through it reach whoever shares the mesh.
  type.Property<&MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh>("mesh");
}

// Adds no members beyond those that Renderer describes.
void MeshRenderer::Describe(Class<MeshRenderer, Renderer>&) {}

void MeshRenderer::Emit(const Camera&, WorldGeometry& out) {
  const Transform* t = transform();
  // A text on the same object takes precedence: its glyphs are drawn and the mesh filter is not
  // looked at.
  if (auto* text = GetComponent<TextMesh>()) {
    text->EmitGlyphs(out);
    return;
  }
  auto* filter = GetComponent<MeshFilter>();
  const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return;
  const Matrix4x4 m = t->localToWorldMatrix();
  // Mesh indices count from 0, so they are shifted past the vertices already in `out`.
  const uint32_t base = static_cast<uint32_t>(out.vertices.size());
  for (const UIVertex& v : mesh->vertices)
    out.vertices.push_back(WorldVertex{Vector3(m * Vector4(v.position, 1)), v.color, v.uv0});
  for (uint32_t i : mesh->indices) out.indices.push_back(base + i);
}

void SkinnedMeshRenderer::Describe(Class<SkinnedMeshRenderer, Renderer>& type) {
  type.Property<&SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::SetSharedMesh>("sharedMesh",
                                                                                       kScripted | kStored);
  type.Field<&SkinnedMeshRenderer::bones>("bones");
  type.Field<&SkinnedMeshRenderer::rootBone>("rootBone");
  type.Method<&SkinnedMeshRenderer::BakeMesh>("BakeMesh");
}

bool SkinnedMeshRenderer::Skin(std::vector<Vector3>& out) {
  Mesh* mesh = mesh_.Get();
  if (!mesh) return false;
  const size_t boneCount = bones.size();
  // The test compares counts, so it also fires when bones were added or removed since the poses
  // were stored.
  if (mesh->bindposes.size() != boneCount) {
    // From mesh space to each bone's space, as they stand now.
    const Matrix4x4 meshToWorld = transform()->localToWorldMatrix();
    // The poses are stored on the mesh itself, so later calls, and other renderers of this mesh
    // with as many bones, use them too.
    mesh->bindposes.assign(boneCount, Matrix4x4(1));
    for (size_t b = 0; b < boneCount; ++b)
      if (const Transform* bone = bones[b].Get()) mesh->bindposes[b] = bone->worldToLocalMatrix() * meshToWorld;
  }
  std::vector<Matrix4x4> skin(boneCount, Matrix4x4(1));
  // Undoes the bone's bind placement, then applies its present one. While a bone has not moved
  // since the bind pose was taken here, the two cancel and the vertex lands where the renderer's
  // own transform would put it.
  for (size_t b = 0; b < boneCount; ++b)
    if (const Transform* bone = bones[b].Get()) skin[b] = bone->localToWorldMatrix() * mesh->bindposes[b];
  const Matrix4x4 own = transform()->localToWorldMatrix();
  out.resize(mesh->vertices.size());
  for (size_t i = 0; i < mesh->vertices.size(); ++i) {
    const Vector4 p(mesh->vertices[i].position, 1);
    // A vertex without bone data follows the renderer's own transform, like a plain mesh.
    if (i >= mesh->boneIndices.size() || i >= mesh->boneWeights.size() || boneCount == 0) {
      out[i] = Vector3(own * p);
      continue;
    }
    const Vector4 idx = mesh->boneIndices[i], w = mesh->boneWeights[i];
    Vector4 sum(0);
    float total = 0;
    for (int k = 0; k < 4; ++k) {
      // Bone indices are stored as floats in a vector, hence the cast. Influences with no weight
      // or an index outside `bones` are skipped, which also guards the access to `skin`.
      const int b = static_cast<int>(idx[k]);
      if (w[k] <= 0 || b < 0 || static_cast<size_t>(b) >= boneCount) continue;
      sum += (skin[static_cast<size_t>(b)] * p) * w[k];
      total += w[k];
    }
    // Dividing by the weight actually used keeps the position right when weights do not add up to
    // 1. With 0.5 and 0.25 usable, the sum is divided by 0.75; undivided, the vertex would be
    // pulled towards the world origin.
    out[i] = total > 0 ? Vector3(sum) / total : Vector3(own * p);
  }
  return true;
}

void SkinnedMeshRenderer::BakeMesh(Mesh* target) {
  if (!target) throw ArgumentError("SkinnedMeshRenderer.BakeMesh: the mesh is none");
  std::vector<Vector3> world;
  if (!Skin(world)) {
    // With no source mesh the target ends up empty and does not keep an earlier pose.
    target->Clear();
    return;
  }
  // Skin answers in world space, so the positions are brought back through the inverse of this
  // transform.
  const Matrix4x4 toLocal = transform()->worldToLocalMatrix();
  // Copies colours and texture coordinates along with the positions; the loop below then
  // overwrites only the positions.
  target->vertices = mesh_->vertices;
  target->indices = mesh_->indices;
  // The pose is already in the vertices, so bone data is dropped from the result.
  target->boneIndices.clear();
  target->boneWeights.clear();
  target->bindposes.clear();
  for (size_t i = 0; i < world.size(); ++i) target->vertices[i].position = Vector3(toLocal * Vector4(world[i], 1));
}

void SkinnedMeshRenderer::Emit(const Camera&, WorldGeometry& out) {
  std::vector<Vector3> world;
  if (!Skin(world)) return;
  const uint32_t base = static_cast<uint32_t>(out.vertices.size());
  // Skin sizes `world` to the mesh's vertex count, so one index serves both.
  for (size_t i = 0; i < world.size(); ++i)
    out.vertices.push_back(WorldVertex{world[i], mesh_->vertices[i].color, mesh_->vertices[i].uv0});
  for (uint32_t i : mesh_->indices) out.indices.push_back(base + i);
}

// ---- sprites

void SpriteRenderer::Describe(Class<SpriteRenderer, Renderer>& type) {
  type.Property<&SpriteRenderer::sprite, &SpriteRenderer::SetSprite>("sprite", kScripted | kStored);
  type.Field<&SpriteRenderer::color>("color");
  type.Field<&SpriteRenderer::flipX>("flipX");
  type.Field<&SpriteRenderer::flipY>("flipY");
}

void SpriteRenderer::Emit(const Camera&, WorldGeometry& out) {
  const Sprite* s = sprite_.Get();
  if (!s || !s->texture()) return;
  // A scale of zero or less would break the divisions below, so 100 pixels a unit stands in.
  const float ppu = s->pixelsPerUnit() > 0 ? s->pixelsPerUnit() : 100;
  const float w = s->rect().width / ppu, h = s->rect().height / ppu;
  // The pivot is a fraction of the sprite and lands on the object's origin. A 200 by 100 pixel
  // sprite at 100 pixels a unit with pivot (0.5, 0.5) is 2 by 1 units and starts at (-1, -0.5).
  const float x0 = -s->pivot().x * w, y0 = -s->pivot().y * h;
  Vector4 uv = s->UV();
  // Flipping swaps texture edges and not corners, so the quad keeps its place and winding.
  if (flipX) std::swap(uv.x, uv.z);
  if (flipY) std::swap(uv.y, uv.w);
  const Matrix4x4 m = transform()->localToWorldMatrix();
  auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
  out.texture = s->texture();
  out.ownUV = true;
  out.blends = true;
  out.Quad(at(x0, y0), at(x0 + w, y0), at(x0 + w, y0 + h), at(x0, y0 + h), color, uv);
}

// ---- lines and trails

void LineRenderer::Describe(Class<LineRenderer, Renderer>& type) {
  type.Field<&LineRenderer::positions>("positions");
  type.Property<&LineRenderer::positionCount, &LineRenderer::SetPositionCount>("positionCount");
  type.Method<&LineRenderer::SetPosition>("SetPosition");
  type.Method<&LineRenderer::GetPosition>("GetPosition");
  type.Method<&LineRenderer::SetPositions>("SetPositions");
  type.Method<&LineRenderer::GetPositions>("GetPositions");
  type.Field<&LineRenderer::startWidth>("startWidth");
  type.Field<&LineRenderer::endWidth>("endWidth");
  type.Field<&LineRenderer::widthMultiplier>("widthMultiplier");
  type.Field<&LineRenderer::startColor>("startColor");
  type.Field<&LineRenderer::endColor>("endColor");
  type.Field<&LineRenderer::useWorldSpace>("useWorldSpace");
  type.Field<&LineRenderer::loop>("loop");
}

void LineRenderer::SetPositionCount(int n) {
  // Exactly kMaxPoints, 65536, is still accepted. A negative count is treated as 0, and a smaller
  // count drops points from the end.
  if (n > kMaxPoints)
    throw ArgumentError("LineRenderer.positionCount: " + std::to_string(n) + " points are more than " +
                        std::to_string(kMaxPoints));
  positions.resize(static_cast<size_t>(n < 0 ? 0 : n));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index < 0 || index >= positionCount())
    throw ArgumentError("LineRenderer.SetPosition: index " + std::to_string(index) + " is outside the " +
                        std::to_string(positionCount()) + " points");
  positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount())
    throw ArgumentError("LineRenderer.GetPosition: index " + std::to_string(index) + " is outside the " +
                        std::to_string(positionCount()) + " points");
  return positions[static_cast<size_t>(index)];
}

void LineRenderer::Emit(const Camera& camera, WorldGeometry& out) {
  // Besides having nothing to draw, fewer than two points would make the divisor `pts.size() - 1`
  // below zero or wrap around.
  if (positions.size() < 2) return;
  out.blends = true;
  std::vector<Vector3> pts;
  const Matrix4x4 m = transform()->localToWorldMatrix();
  for (const Vector3& p : positions) pts.push_back(useWorldSpace ? p : Vector3(m * Vector4(p, 1)));
  // Added after the transform, so the closing point is already in world space. It counts as a
  // point of its own and takes the end width and colour.
  if (loop) pts.push_back(pts.front());
  std::vector<float> widths;
  std::vector<Color> colors;
  for (size_t i = 0; i < pts.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
    // Ribbon wants half widths, hence the 0.5. For widths 1 to 0 with multiplier 2, the middle of
    // five points has t = 0.5 and a half width of 0.5.
    widths.push_back((startWidth + (endWidth - startWidth) * t) * widthMultiplier * 0.5f);
    colors.push_back(Lerp(startColor, endColor, t));
  }
  Ribbon(camera, pts, widths, colors, out);
}

void TrailRenderer::Describe(Class<TrailRenderer, Renderer>& type) {
  type.Field<&TrailRenderer::time>("time");
  type.Field<&TrailRenderer::startWidth>("startWidth");
  type.Field<&TrailRenderer::endWidth>("endWidth");
  type.Field<&TrailRenderer::startColor>("startColor");
  type.Field<&TrailRenderer::endColor>("endColor");
  type.Field<&TrailRenderer::minVertexDistance>("minVertexDistance");
  type.Field<&TrailRenderer::emitting>("emitting");
  type.Method<&TrailRenderer::Clear>("Clear");
  // Registered without a setter: the count follows from the points gathered.
  type.Property<&TrailRenderer::positionCount>("positionCount");
  type.Method<&TrailRenderer::GetPosition>("GetPosition");
  type.Method<&TrailRenderer::AddPosition>("AddPosition");
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount())
    throw ArgumentError("TrailRenderer.GetPosition: index " + std::to_string(index) + " is outside the " +
                        std::to_string(positionCount()) + " points");
  return points_[static_cast<size_t>(index)].position;
}

// Joins whatever its distance from the last point and whether or not `emitting` is set. It is
// stamped with the current time, so it ages like the others.
void TrailRenderer::AddPosition(const Vector3& p) { points_.push_back(Point{p, Application::Current().clock().time}); }

// Oldest first; a point older than `time` leaves, and the object's position
// joins once it is `minVertexDistance` away from the newest point.
void TrailRenderer::LateUpdate() {
  const double now = Application::Current().clock().time;
  // Runs before the `emitting` test, so a trail that has stopped emitting still shrinks away.
  std::erase_if(points_, [&](const Point& p) { return now - p.born > static_cast<double>(time); });
  if (!emitting) return;
  const Vector3 here = transform()->position();
  // The empty test must come first, since `back()` on an empty vector is undefined.
  if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
    points_.push_back(Point{here, now});
}

void TrailRenderer::Emit(const Camera& camera, WorldGeometry& out) {
  if (points_.size() < 2) return;
  out.blends = true;
  const double now = Application::Current().clock().time;
  std::vector<Vector3> pts;
  std::vector<float> widths;
  std::vector<Color> colors;
  // Head (newest) first: the start values belong to the object's end.
  for (size_t i = points_.size(); i-- > 0;) {
    // The subtraction is done in double and only the fraction becomes a float, which keeps short
    // ages exact late in a long session. A `time` of zero or less counts as fully aged and avoids
    // the division.
    const float age = time > 0 ? static_cast<float>((now - points_[i].born) / static_cast<double>(time)) : 1.0f;
    const float t = std::clamp(age, 0.0f, 1.0f);
    pts.push_back(points_[i].position);
    // Width follows age and not position in the list. With `time` 5 and widths 1 to 0, a point 2
    // seconds old has t = 0.4, width 0.6 and half width 0.3.
    widths.push_back((startWidth + (endWidth - startWidth) * t) * 0.5f);
    colors.push_back(Lerp(startColor, endColor, t));
  }
  Ribbon(camera, pts, widths, colors, out);
}

// ---- texts

void TextMesh::Describe(Class<TextMesh, Component>& type) {
  type.Field<&TextMesh::text>("text");
  type.Field<&TextMesh::fontSize>("fontSize");
  type.Field<&TextMesh::characterSize>("characterSize");
  type.Field<&TextMesh::lineSpacing>("lineSpacing");
  type.Field<&TextMesh::anchor>("anchor");
  type.Field<&TextMesh::alignment>("alignment");
  type.Field<&TextMesh::color>("color");
  type.Field<&TextMesh::richText>("richText");
  type.Property<&TextMesh::font, &TextMesh::SetFont>("font");
}

// Falls back to the default font, so a text without a font of its own can still be drawn.
Font* TextMesh::font() const { return font_ ? font_.Get() : Font::Default(); }

void TextMesh::EmitGlyphs(WorldGeometry& out) const {
  Font* f = font();
  if (!f || text.empty()) return;
  TextSettings s;
  s.font = f;
  s.fontSize = fontSize > 0 ? fontSize : 13;
  s.richText = richText;
  s.wrap = false;
  s.lineSpacing = lineSpacing;
  s.color = color;
  // Lay out once unbounded to learn the size, then align within it.
  TextLayout layout;
  LayoutText(text, s, layout);
  s.size = Vector2(layout.preferredWidth, layout.preferredHeight);
  const int a = std::clamp(anchor, 0, 8);
  // The anchor counts row by row from the upper left: 5 gives row 1 and column 2, the middle of
  // the right edge.
  const int row = a / 3, col = a % 3;
  const int align = std::clamp(alignment, 0, 2);
  // The box is as large as the measured text, so alignment only shifts shorter lines against the
  // longest one.
  s.alignment = static_cast<TextAnchor>(align);
  LayoutText(text, s, layout);
  // Moves the anchor point onto the object's origin. Upper left shifts by (0, -height), so the
  // text hangs below the origin; lower right shifts by (-width, 0).
  const Vector2 origin(-s.size.x * 0.5f * static_cast<float>(col), -s.size.y * (1 - 0.5f * static_cast<float>(row)));
  EmitLayout(layout, f, transform(), characterSize / 10, origin, out);
}

void SdfText3D::Describe(Class<SdfText3D, Renderer>& type) {
  type.Field<&SdfText3D::text>("text");
  type.Field<&SdfText3D::fontSize>("fontSize");
  type.Field<&SdfText3D::color>("color");
  type.Field<&SdfText3D::alignment>("alignment");
  type.Field<&SdfText3D::rectSize>("rectSize");
  type.Field<&SdfText3D::richText>("richText");
  type.Property<&SdfText3D::font, &SdfText3D::SetFont>("font");
}

Font* SdfText3D::font() const { return font_ ? font_.Get() : Font::Default(); }

// Glyphs are rasterised at eight pixels a font point (16 to 96) and scaled
// to the font size, so they stay sharp as a distance field would.
void SdfText3D::Emit(const Camera&, WorldGeometry& out) {
  Font* f = font();
  // Written as `!(fontSize > 0)` so that NaN is refused too. Infinity is refused because lround
  // has no defined result for it.
  if (!f || text.empty() || !(fontSize > 0) || !std::isfinite(fontSize)) return;
  const int pixels = std::clamp(static_cast<int>(std::lround(fontSize * 8)), 16, 96);
  // Cancels the raster size out again: 36 points would be 288 pixels, is held at 96, and gives
  // 0.0375 units a pixel, so 96 pixels still measure 3.6 units.
  const float unitsPerPixel = fontSize / static_cast<float>(pixels) / 10;
  TextSettings s;
  s.font = f;
  s.fontSize = pixels;
  s.richText = richText;
  s.color = color;
  s.wrap = rectSize.x > 0;
  TextLayout layout;
  // `rectSize` is in world units while the layout works in pixels. The first pass uses the
  // wrapping width, if there is one, to find the text's preferred size.
  s.size = Vector2(rectSize.x > 0 ? rectSize.x / unitsPerPixel : 0, 0);
  LayoutText(text, s, layout);
  // A side of the rectangle that is not set takes the measured size, so the second pass aligns
  // within a complete box.
  if (rectSize.x <= 0) s.size.x = layout.preferredWidth;
  s.size.y = rectSize.y > 0 ? rectSize.y / unitsPerPixel : layout.preferredHeight;
  s.alignment = static_cast<TextAnchor>(std::clamp(alignment, 0, 8));
  LayoutText(text, s, layout);
  // Half the box is subtracted on both axes, so its centre sits on the object's origin whatever
  // the alignment.
  EmitLayout(layout, f, transform(), unitsPerPixel, Vector2(-s.size.x * 0.5f, -s.size.y * 0.5f), out);
}

// ---- lights

void Light::Describe(Class<Light, Component>& type) {
  // `type` before the dot is the class description passed in; `&Light::type` is the light's own
  // field.
  type.Field<&Light::type>("type");
  type.Field<&Light::color>("color");
  type.Field<&Light::intensity>("intensity");
  type.Field<&Light::range>("range");
  type.Field<&Light::spotAngle>("spotAngle");
  type.Field<&Light::shadowStrength>("shadowStrength");
  type.Field<&Light::shadows>("shadows");
  type.Field<&Light::bounceIntensity>("bounceIntensity");
  type.Field<&Light::cullingMask>("cullingMask");
}

}  // namespace Engine

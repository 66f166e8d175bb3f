/*
 * Builds an outline by rewriting a graphic's mesh in place: `ModifyMesh` takes a snapshot of the
 * vertices and indices, empties the mesh and refills it with shifted, recoloured copies and then
 * the original. The setters store a value and mark the graphic dirty. Stored fields are bound
 * directly and bypass the setters, so the distance is held to its range once more when the mesh is
 * built.
 */
#include "engine/ui/outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Engine::UI {

namespace {

constexpr float kMaxDistance = 600;

// NaN and infinity become 0, since a clamp cannot bring a NaN into range; 900 becomes 600.
float Held(float v) { return std::isfinite(v) ? std::clamp(v, -kMaxDistance, kMaxDistance) : 0.0f; }

}  // namespace

void Outline::Describe(Class<Outline, BaseMeshEffect>& type) {
  // Scene files store the fields; scripts go through the properties, which redraw.
  type.Field<&Outline::effectColor_>("effectColor", kStored);
  type.Field<&Outline::effectDistance_>("effectDistance", kStored);
  type.Field<&Outline::useGraphicAlpha_>("useGraphicAlpha", kStored);
  type.Property<&Outline::effectColor, &Outline::SetEffectColor>("effectColor");
  type.Property<&Outline::effectDistance, &Outline::SetEffectDistance>("effectDistance");
  type.Property<&Outline::useGraphicAlpha, &Outline::SetUseGraphicAlpha>("useGraphicAlpha");
}

void Outline::SetEffectColor(const Color& c) {
  effectColor_ = c;
  MarkGraphicDirty();
}

void Outline::SetEffectDistance(const Vector2& d) {
  effectDistance_ = Vector2(Held(d.x), Held(d.y));
  MarkGraphicDirty();
}

void Outline::SetUseGraphicAlpha(bool use) {
  useGraphicAlpha_ = use;
  MarkGraphicDirty();
}

void Outline::ModifyMesh(VertexHelper& vh) {
  Mesh& mesh = vh.mesh();
  if (mesh.vertexCount() == 0) return;
  // Real copies, because the mesh's own vectors are cleared below while these are still being
  // read.
  const std::vector<UIVertex> own = mesh.vertices;
  const std::vector<uint32_t> ownIndices = mesh.indices;
  const float dx = Held(effectDistance_.x), dy = Held(effectDistance_.y);
  const std::array<Vector2, 4> offsets = {Vector2(dx, dy), Vector2(dx, -dy), Vector2(-dx, dy), Vector2(-dx, -dy)};
  mesh.vertices.clear();
  mesh.indices.clear();
  mesh.vertices.reserve(own.size() * 5);
  mesh.indices.reserve(ownIndices.size() * 5);
  // The copies come first, so the graphic itself is drawn over them.
  for (size_t copy = 0; copy <= offsets.size(); ++copy) {
    // Indices count from each copy's first vertex: for a quad of 4 vertices the original starts at
    // 16, so its index 2 becomes 18.
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (UIVertex v : own) {
      if (copy < offsets.size()) {
        v.position += Vector3(offsets[copy], 0);
        Color c = effectColor_;
        // Read the vertex's alpha here, before its colour is replaced.
        if (useGraphicAlpha_) c.a *= v.color.a;
        v.color = ToVertexColor(c);
      }
      mesh.vertices.push_back(v);
    }
    for (uint32_t i : ownIndices) mesh.indices.push_back(base + i);
  }
}

}  // namespace Engine::UI

#include "engine/graphics/world_drawing.h"

#include <algorithm>

#include "engine/graphics/camera.h"
#include "engine/graphics/renderers.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

Color Mul(const Color& a, const Color& b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A corner in view space (z forward), with what it carries to the screen.
struct Corner {
  Vector3 view;
  Color color;
  Vector2 uv;
};

Corner Between(const Corner& a, const Corner& b, float t) {
  return Corner{a.view + (b.view - a.view) * t,
                Color{a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                      a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t},
                a.uv + (b.uv - a.uv) * t};
}

// One triangle waiting for the painter: the farthest are drawn first.
struct Triangle {
  int order;
  float depth;
  size_t sequence;  // renderer, then triangle: ties keep the order they were given
  const Texture2D* texture;
  Corner corner[3];
};

// Cuts a triangle at the near plane: none, one or two triangles in front of it.
int ClipNear(const Corner in[3], float nearPlane, Corner out[6]) {
  Corner poly[4];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const Corner& a = in[i];
    const Corner& b = in[(i + 1) % 3];
    const bool aIn = a.view.z >= nearPlane, bIn = b.view.z >= nearPlane;
    if (aIn) poly[n++] = a;
    if (aIn != bIn) poly[n++] = Between(a, b, (nearPlane - a.view.z) / (b.view.z - a.view.z));
  }
  if (n < 3) return 0;
  out[0] = poly[0];
  out[1] = poly[1];
  out[2] = poly[2];
  if (n == 3) return 1;
  out[3] = poly[0];
  out[4] = poly[2];
  out[5] = poly[3];
  return 2;
}

void DrawCamera(const Camera& camera, const std::vector<Renderer*>& renderers, WorldDrawList& out) {
  const Rect px = camera.pixelRect();
  if (px.width <= 0 || px.height <= 0) return;
  if (camera.clearFlags == static_cast<int>(CameraClearFlags::SolidColor) ||
      camera.clearFlags == static_cast<int>(CameraClearFlags::Skybox)) {
    Color bg = camera.backgroundColor;
    bg.a = 1;
    out.clears.push_back(WorldClear{px, bg});
    out.clearBefore.push_back(out.items.size());
  }
  const Matrix4x4 view = camera.worldToCameraMatrix();
  const Matrix4x4 projection = camera.projectionMatrix();
  const float nearPlane = camera.nearClipPlane;
  std::vector<Triangle> triangles;
  WorldGeometry geometry;
  size_t sequence = 0;
  for (Renderer* r : renderers) {
    if ((camera.cullingMask & (1 << (r->sceneObject()->layer() & 31))) == 0) continue;
    geometry.Clear();
    r->Emit(camera, geometry);
    if (geometry.indices.empty()) continue;
    const Color tint = r->TintColor();
    const Texture2D* texture = geometry.texture ? geometry.texture : r->MainTexture();
    const Vector4 st = geometry.ownUV ? Vector4(1, 1, 0, 0) : r->MainTextureST();
    const size_t count = geometry.vertices.size();
    for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
      Corner in[3];
      bool valid = true;
      for (int k = 0; k < 3; ++k) {
        const uint32_t index = geometry.indices[i + static_cast<size_t>(k)];
        if (index >= count) {
          valid = false;
          break;
        }
        const WorldVertex& v = geometry.vertices[index];
        in[k] = Corner{Vector3(view * Vector4(v.position, 1)), Mul(v.color, tint),
                       Vector2(v.uv.x * st.x + st.z, v.uv.y * st.y + st.w)};
      }
      if (!valid) continue;
      Corner clipped[6];
      const int made = ClipNear(in, nearPlane, clipped);
      for (int t = 0; t < made; ++t) {
        Triangle tri{r->sortingOrder, 0, sequence++, texture, {clipped[t * 3], clipped[t * 3 + 1], clipped[t * 3 + 2]}};
        tri.depth = (tri.corner[0].view.z + tri.corner[1].view.z + tri.corner[2].view.z) / 3;
        triangles.push_back(tri);
      }
    }
  }
  std::sort(triangles.begin(), triangles.end(), [](const Triangle& a, const Triangle& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.sequence < b.sequence;
  });
  // Runs of one texture become one item.
  for (const Triangle& tri : triangles) {
    if (out.items.empty() || out.items.back().texture != tri.texture || out.items.back().clip.x != px.x ||
        out.items.back().clip.y != px.y || out.items.back().clip.width != px.width ||
        out.items.back().clip.height != px.height ||
        (!out.clearBefore.empty() && out.clearBefore.back() == out.items.size()))
      out.items.push_back(WorldDrawItem{tri.texture, static_cast<uint32_t>(out.indices.size()), 0, px});
    for (const Corner& c : tri.corner) {
      const Vector4 clip = projection * Vector4(c.view, 1);
      const float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
      const Vector2 screen(px.x + (clip.x / w + 1) * 0.5f * px.width, px.y + (clip.y / w + 1) * 0.5f * px.height);
      out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
      out.vertices.push_back(WorldScreenVertex{screen, c.color, c.uv});
    }
    out.items.back().indexCount += 3;
  }
}

}  // namespace

void WorldDrawing::Build(WorldDrawList& out) {
  out.Clear();
  Application* app = Application::TryCurrent();
  if (!app) return;
  std::vector<Renderer*> renderers;
  // Objects kept across scene loads (pools among them) are seen too.
  std::vector<Scene*> scenes = app->LoadedScenes();
  if (Scene* kept = app->DontDestroyScene()) scenes.push_back(kept);
  for (Scene* s : scenes)
    for (SceneObject* root : s->GetRootGameObjects())
      for (Component* c : root->GetComponentsInChildren(&TypeOf<Renderer>(), false))
        if (c->IsActiveAndEnabled()) renderers.push_back(static_cast<Renderer*>(c));
  for (Camera* camera : Camera::allCameras()) {
    if (camera->renderType != static_cast<int>(CameraRenderType::Base)) continue;
    DrawCamera(*camera, renderers, out);
    for (Camera* overlay : camera->GetCameraStack())
      if (overlay->IsActiveAndEnabled()) DrawCamera(*overlay, renderers, out);
  }
}

}  // namespace Engine

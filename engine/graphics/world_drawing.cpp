#include "engine/graphics/world_drawing.h"

#include <algorithm>

#include "engine/graphics/camera.h"
#include "engine/graphics/renderers.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

struct Pending {
  Renderer* renderer;
  float depth;
  size_t order;
};

Color Mul(const Color& a, const Color& b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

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
  const Matrix4x4 viewProjection = camera.projectionMatrix() * view;
  std::vector<Pending> pending;
  for (Renderer* r : renderers) {
    if ((camera.cullingMask & (1 << (r->sceneObject()->layer() & 31))) == 0) continue;
    const Vector3 centre = r->transform()->position();
    pending.push_back(Pending{r, (view * Vector4(centre, 1)).z, pending.size()});
  }
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
    return a.depth > b.depth;
  });
  WorldGeometry geometry;
  const float nearPlane = camera.nearClipPlane;
  for (const Pending& p : pending) {
    geometry.Clear();
    p.renderer->Emit(camera, geometry);
    if (geometry.indices.empty()) continue;
    const Color tint = p.renderer->TintColor();
    const Texture2D* texture = geometry.texture ? geometry.texture : p.renderer->MainTexture();
    const Vector4 st = geometry.ownUV ? Vector4(1, 1, 0, 0) : p.renderer->MainTextureST();
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    std::vector<bool> visible(geometry.vertices.size());
    for (size_t i = 0; i < geometry.vertices.size(); ++i) {
      const WorldVertex& v = geometry.vertices[i];
      const Vector4 clip = viewProjection * Vector4(v.position, 1);
      const float z = (view * Vector4(v.position, 1)).z;
      visible[i] = z >= nearPlane && std::abs(clip.w) > 1e-9f;
      Vector2 screen(0, 0);
      if (visible[i])
        screen = Vector2(px.x + (clip.x / clip.w + 1) * 0.5f * px.width, px.y + (clip.y / clip.w + 1) * 0.5f * px.height);
      out.vertices.push_back(WorldScreenVertex{screen, Mul(v.color, tint),
                                               Vector2(v.uv.x * st.x + st.z, v.uv.y * st.y + st.w)});
    }
    const uint32_t first = static_cast<uint32_t>(out.indices.size());
    for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
      const uint32_t a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
      if (a >= visible.size() || b >= visible.size() || c >= visible.size()) continue;
      if (!visible[a] || !visible[b] || !visible[c]) continue;
      out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
    }
    const uint32_t count = static_cast<uint32_t>(out.indices.size()) - first;
    if (count > 0) out.items.push_back(WorldDrawItem{texture, first, count, px});
  }
}

}  // namespace

void WorldDrawing::Build(WorldDrawList& out) {
  out.Clear();
  Application* app = Application::TryCurrent();
  if (!app) return;
  std::vector<Renderer*> renderers;
  for (Scene* s : app->LoadedScenes())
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

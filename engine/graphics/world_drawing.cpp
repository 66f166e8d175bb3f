/*
 * Turns the scenes' renderers into one flat list of passes, items, indices and clip-space
 * vertices. Build gathers the active renderers once, then runs DrawCamera for each base camera and
 * the active overlays of its stack. DrawCamera has each renderer emit into a shared scratch
 * geometry, appends the result to the output and sorts the items before it closes the pass. Items
 * refer to ranges of the shared index array, so sorting them moves no vertices or indices.
 */
#include "engine/graphics/world_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/graphics/renderers.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

Color Mul(const Color& a, const Color& b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One renderer's triangles as a camera sees them, before the pass is ordered.
struct Pending {
  // The sort keys stay beside the item and are dropped once the order is settled; sequence is the
  // place in the pending list and breaks ties.
  WorldDrawItem item;
  int order = 0;
  float distance = 0;  // of the triangles' middle, along the camera's view
  size_t sequence = 0;
};

void DrawCamera(const Camera& camera, const std::vector<Renderer*>& renderers, WorldDrawList& out,
                std::vector<Pending>& pending, WorldGeometry& geometry) {
  const Rect px = camera.pixelRect();
  // An empty viewport, or one that is not a place (a script's NaN), shows nothing.
  if (!(px.width > 0 && px.height > 0) || !std::isfinite(px.x) || !std::isfinite(px.y) || !std::isfinite(px.width) ||
      !std::isfinite(px.height))
    return;
  WorldPass pass;
  pass.viewport = px;
  const int flags = camera.clearFlags;
  // A skybox is treated as a solid colour here, and the alpha is forced to 1 whatever the camera's
  // background says.
  if (flags == static_cast<int>(CameraClearFlags::SolidColor) || flags == static_cast<int>(CameraClearFlags::Skybox)) {
    pass.clearColor = true;
    pass.color = camera.backgroundColor;
    pass.color.a = 1;
  }
  pass.clearDepth = pass.clearColor || flags == static_cast<int>(CameraClearFlags::Depth);

  const Matrix4x4 view = camera.worldToCameraMatrix();
  // The view applies first, then the projection; the view matrix is also kept alone to measure
  // depth below.
  const Matrix4x4 viewProjection = camera.projectionMatrix() * view;
  pending.clear();
  for (Renderer* r : renderers) {
    // Masking with 31 keeps the shift within the 32 bits of an int, so layer 33 would test the
    // same bit as layer 1.
    if ((camera.cullingMask & (1 << (r->sceneObject()->layer() & 31))) == 0) continue;
    geometry.Clear();
    r->Emit(camera, geometry);
    if (geometry.indices.empty()) continue;
    const Color tint = r->TintColor();
    // x and y scale the texture coordinate, z and w shift it: u = 0.5 with scale 2 and offset 0.25
    // gives 1.25. Geometry with its own UVs gets the identity.
    const Vector4 st = geometry.ownUV ? Vector4(1, 1, 0, 0) : r->MainTextureST();
    Pending p;
    p.item.texture = geometry.texture ? geometry.texture : r->MainTexture();
    p.item.shading = r->shading();
    p.item.shading.extraPassesOnly = geometry.redraw && p.item.shading.shader == BuiltInShader::Outline;
    p.item.blends = geometry.blends || p.item.shading.Blends();
    p.item.firstIndex = static_cast<uint32_t>(out.indices.size());
    p.order = r->sortingOrder;
    p.sequence = pending.size();
    // A renderer's indices count from its own first vertex; with 100 vertices already in the list,
    // its triangle 0, 1, 2 becomes 100, 101, 102.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    float depthSum = 0;
    // Vertices are appended even if no kept triangle uses them, since leaving one out would shift
    // the indices after it.
    for (const WorldVertex& v : geometry.vertices) {
      out.vertices.push_back(WorldClipVertex{viewProjection * Vector4(v.position, 1), Mul(v.color, tint),
                                             Vector2(v.uv.x * st.x + st.z, v.uv.y * st.y + st.w)});
      depthSum += Vector3(view * Vector4(v.position, 1)).z;
    }
    const size_t count = geometry.vertices.size();
    // One or two indices left over at the end form no triangle and are ignored.
    for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
      const uint32_t a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
      // A triangle that names a vertex it does not have, or one that is not a
      // place (a script's NaN), is left out rather than drawn wild.
      if (a >= count || b >= count || c >= count) continue;
      if (!Finite(geometry.vertices[a].position) || !Finite(geometry.vertices[b].position) ||
          !Finite(geometry.vertices[c].position))
        continue;
      out.indices.push_back(base + a);
      out.indices.push_back(base + b);
      out.indices.push_back(base + c);
    }
    p.item.indexCount = static_cast<uint32_t>(out.indices.size()) - p.item.firstIndex;
    // No index was added in this case, so the next renderer's firstIndex is still right; the
    // vertices just stay unreferenced.
    if (p.item.indexCount == 0) continue;
    p.distance = count ? depthSum / static_cast<float>(count) : 0;
    // A vertex that no kept triangle uses can still make the average NaN, and NaN would break the
    // consistent ordering that the sort requires.
    if (!std::isfinite(p.distance)) p.distance = 0;
    pending.push_back(p);
  }
  // The opaque in their order; then what blends, far to near.
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& x, const Pending& y) {
    // sortingOrder outranks distance: among blending items, order 0 at distance 2 comes before
    // order 1 at distance 9. With equal orders, distance 9 comes before distance 2.
    if (x.item.blends != y.item.blends) return !x.item.blends;
    if (x.order != y.order) return x.order < y.order;
    if (x.item.blends && x.distance != y.distance) return x.distance > y.distance;
    return x.sequence < y.sequence;
  });
  pass.firstItem = out.items.size();
  for (const Pending& p : pending) out.items.push_back(p.item);
  pass.itemCount = pending.size();
  // The pass is added even with no items, so that its clears are still recorded.
  out.passes.push_back(pass);
}

}  // namespace

// Without a current Application the list comes back empty, not with the contents of the previous
// build.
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
  // Both buffers are reused from camera to camera; DrawCamera clears them before filling them.
  std::vector<Pending> pending;
  WorldGeometry geometry;
  for (Camera* camera : Camera::allCameras()) {
    // Other cameras draw only through a base camera's stack, so an overlay listed in two stacks
    // gets a pass in each.
    if (camera->renderType != static_cast<int>(CameraRenderType::Base)) continue;
    DrawCamera(*camera, renderers, out, pending, geometry);
    for (Camera* overlay : camera->GetCameraStack())
      if (overlay->IsActiveAndEnabled()) DrawCamera(*overlay, renderers, out, pending, geometry);
  }
}

}  // namespace Engine

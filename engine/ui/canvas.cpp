/*
 * Turns the active canvases into one draw list and, before that, settles the layout the list is
 * built from. Changes to rectangles, graphics and size fitters are only queued; a pass in the
 * frame's layout phase fits root canvases to the screen or camera, settles sizes, then rebuilds
 * meshes. Drawing walks each root canvas's objects depth first, carrying opacity and clipping
 * downwards and appending vertices, indices and items. The queues and the canvas list are one
 * shared state, so the layout pass must run before the draw list is built for queued changes to
 * show.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/layout.h"

namespace Engine {

namespace {

// Handles rather than pointers, because an object can die while it is queued; every reader checks
// for null. The queues may hold the same object more than once.
struct LayoutState {
  std::vector<Handle<RectTransform>> rects;
  std::vector<Handle<UI::Graphic>> graphics;
  std::vector<Handle<UI::ContentSizeFitter>> fitters;
  std::vector<Handle<Canvas>> canvases;
  uint64_t rebuilds = 0;
};

LayoutState& L() { return Statics::Get<LayoutState>(); }

bool IsRect(const Transform* t) { return t && t->Type() && t->Type()->DerivesFrom(&TypeOf<RectTransform>()); }

// Rectangles that do not meet give a zero size, never a negative one: x 0 to 10 against x 20 to 25
// gives x0 = 20, x1 = 10 and so width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The canvas's root rectangle follows the screen, and in camera mode the camera.
void FitRoot(Canvas* c) {
  auto* rt = IsRect(c->transform()) ? static_cast<RectTransform*>(c->transform()) : nullptr;
  if (!rt || c->renderMode == static_cast<int>(RenderMode::WorldSpace)) return;
  const Device& d = Application::Current().device();
  const Vector2 screen(static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight));
  rt->SetAnchorMin(Vector2(0.5f, 0.5f));
  rt->SetAnchorMax(Vector2(0.5f, 0.5f));
  rt->SetPivot(Vector2(0.5f, 0.5f));
  // Run compares this size delta with the screen size to decide on a refit, so it must stay
  // exactly the screen size; scale does the fitting to a camera.
  rt->SetSizeDelta(screen);
  Camera* cam = c->EventCamera();
  if (!cam) {
    // Without a camera one world unit is one pixel, as in ToScreen, so on a 1920 by 1080 screen
    // the centre sits at (960, 540).
    rt->SetLocalPosition(Vector3(screen * 0.5f, 0));
    rt->SetLocalRotation(Quaternion(1, 0, 0, 0));
    rt->SetLocalScale(Vector3(1));
    return;
  }
  const Transform* ct = cam->transform();
  const float dist = c->planeDistance;
  // World height the camera sees at the plane distance: 60 degrees at distance 100 gives 2 * 100 *
  // tan(30°), about 115.5.
  const float h = cam->orthographic ? cam->orthographicSize * 2 : 2 * dist * std::tan(cam->fieldOfView * kDeg2Rad / 2);
  // World units per pixel: 115.5 over 1080 is about 0.107. A screen of no height falls back to 1
  // instead of dividing by zero.
  const float scale = screen.y > 0 ? h / screen.y : 1.0f;
  // Centre of the camera's pixel rectangle, at the plane distance.
  const Vector3 centre = cam->ScreenToWorldPoint(Vector3(screen * 0.5f, dist));
  (void)ct;
  rt->SetPosition(centre);
  rt->SetRotation(cam->transform()->rotation());
  rt->SetLocalScale(Vector3(scale));
}

// Passed by value down the tree, so what an object changes reaches its children but not its
// siblings. The clip rectangle means something only when clipped is set.
struct DrawState {
  float alpha;
  bool clipped;
  Rect clip;
};

void DrawObject(SceneObject* o, const Canvas* canvas, DrawState state, DrawList& out) {
  if (!o->activeInHierarchy()) return;
  // Groups and masks are gathered before any graphic is drawn, so they affect graphics on the same
  // object whatever the component order.
  for (const auto& c : o->Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    // Opacity multiplies downwards: 0.5 inside 0.5 gives 0.25, while a group that ignores its
    // parents restarts at its own 0.5.
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.Get()))
      state.alpha = g->ignoreParentGroups ? g->alpha : state.alpha * g->alpha;
    if (auto* m = dynamic_cast<const RectMask2D*>(c.Get())) {
      const Rect r = m->ScreenRect();
      // The first mask replaces the clip, since intersecting with the unset rectangle would hide
      // everything; nested masks only narrow it.
      state.clip = state.clipped ? Intersect(state.clip, r) : r;
      state.clipped = true;
    }
  }
  for (const auto& c : o->Components()) {
    auto* g = dynamic_cast<UI::Graphic*>(c.Get());
    if (!g || !g->IsActiveAndEnabled()) continue;
    const Mesh& mesh = g->mesh();
    // Skips just this graphic. Children are still visited, as a group below that ignores its
    // parents can be visible again.
    if (mesh.indices.empty() || state.alpha <= 0) continue;
    const Matrix4x4 m = g->transform()->localToWorldMatrix();
    // Mesh indices count from the mesh's own first vertex; with 8 vertices already in the list, 0,
    // 1, 2 become 8, 9, 10.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    Color tint = g->tint;
    tint.a *= state.alpha;
    for (const UIVertex& v : mesh.vertices) {
      const Vector3 w = Vector3(m * Vector4(v.position, 1));
      out.vertices.push_back(
          ScreenVertex{canvas->ToScreen(w),
                       Color{v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a}, v.uv0});
    }
    DrawItem item;
    Material* mat = g->materialForRendering();
    item.texture = g->mainTexture();
    if (!item.texture && mat) item.texture = mat->mainTexture();
    item.shading = Shading::Of(mat, nullptr);
    item.firstIndex = static_cast<uint32_t>(out.indices.size());
    item.indexCount = static_cast<uint32_t>(mesh.indices.size());
    item.clipped = state.clipped;
    item.clip = state.clip;
    for (uint32_t i : mesh.indices) out.indices.push_back(base + i);
    out.items.push_back(item);
  }
  for (Transform* k : o->transform()->Children()) DrawObject(k->sceneObject(), canvas, state, out);
}

// Visits in the same order as DrawObject, but also keeps graphics with an empty mesh or no
// opacity.
void Collect(SceneObject* o, std::vector<UI::Graphic*>& out) {
  if (!o->activeInHierarchy()) return;
  for (const auto& c : o->Components())
    if (auto* g = dynamic_cast<UI::Graphic*>(c.Get()); g && g->IsActiveAndEnabled()) out.push_back(g);
  for (Transform* k : o->transform()->Children()) Collect(k->sceneObject(), out);
}

}  // namespace

// ---------------------------------------------------------------------------

void Canvas::Describe(Class<Canvas, Component>& type) {
  type.Field<&Canvas::renderMode>("renderMode");
  type.Property<&Canvas::GetWorldCamera, &Canvas::SetWorldCamera>("worldCamera", kScripted | kStored);
  type.Field<&Canvas::planeDistance>("planeDistance");
  type.Field<&Canvas::sortingOrder>("sortingOrder");
  type.Field<&Canvas::overrideSorting>("overrideSorting");
  type.Property<&Canvas::isRootCanvas>("isRootCanvas");
  type.Property<&Canvas::rootCanvas>("rootCanvas");
}

void Canvas::OnEnable() {
  UiLayout::AddCanvas(this);
  if (isRootCanvas()) FitRoot(this);
}
void Canvas::OnDisable() { UiLayout::RemoveCanvas(this); }

bool Canvas::isRootCanvas() const {
  const Transform* p = transform()->parent();
  // The search starts at the parent's object so that this canvas cannot find itself.
  return !p || !p->sceneObject()->GetComponentInParent(&TypeOf<Canvas>());
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  // A false isRootCanvas guarantees both a parent and a canvas above, so neither lookup gives null
  // here; the two searches must stay alike.
  while (!c->isRootCanvas())
    c = static_cast<Canvas*>(c->transform()->parent()->sceneObject()->GetComponentInParent(&TypeOf<Canvas>()));
  return const_cast<Canvas*>(c);
}

Camera* Canvas::EventCameraOf(const Component* c) {
  auto* canvas = static_cast<Canvas*>(c->sceneObject()->GetComponentInParent(&TypeOf<Canvas>()));
  return canvas ? canvas->EventCamera() : nullptr;
}

Camera* Canvas::EventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == static_cast<int>(RenderMode::ScreenSpaceOverlay)) return nullptr;
  Camera* cam = root->worldCamera.Get();
  // Only world space falls back to the main camera. A camera-mode canvas with no camera gets null,
  // and is then placed and projected like an overlay.
  if (!cam && root->renderMode == static_cast<int>(RenderMode::WorldSpace)) cam = Camera::main();
  return cam;
}

Vector2 Canvas::ToScreen(const Vector3& world) const {
  Camera* cam = EventCamera();
  if (!cam) return {world.x, world.y};
  const Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

void CanvasGroup::Describe(Class<CanvasGroup, Component>& type) {
  type.Field<&CanvasGroup::alpha>("alpha");
  type.Field<&CanvasGroup::interactable>("interactable");
  type.Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts");
  type.Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
}

void RectMask2D::Describe(Class<RectMask2D, Component>&) {}

// The upright box around the four projected corners, so a rotated mask clips more loosely than its
// shape: a square of side 10 turned 45 degrees gives a box about 14.1 wide.
Rect RectMask2D::ScreenRect() const {
  const Transform* t = transform();
  if (!IsRect(t)) return {};
  const auto* rt = static_cast<const RectTransform*>(t);
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  const auto* canvas = static_cast<const Canvas*>(sceneObject()->GetComponentInParent(&TypeOf<Canvas>()));
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vector3& c : corners) {
    const Vector2 s = canvas ? canvas->ToScreen(c) : Vector2(c.x, c.y);
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// ---------------------------------------------------------------------------

void UiLayout::Install(Application& app) { app.Phase(FramePhase::Layout).Add(&UiLayout::Run); }

void UiLayout::Dirty(RectTransform* rect) { L().rects.emplace_back(rect); }
void UiLayout::Dirty(UI::Graphic* graphic) { L().graphics.emplace_back(graphic); }
void UiLayout::Dirty(UI::ContentSizeFitter* fitter) { L().fitters.emplace_back(fitter); }
uint64_t UiLayout::RebuildCount() { return L().rebuilds; }

// Reaches only components on the rectangle's own object; children are not marked here.
void UiLayout::RectChanged(RectTransform* rect) {
  for (const auto& c : rect->sceneObject()->Components()) {
    if (auto* g = dynamic_cast<UI::Graphic*>(c.Get())) g->SetVerticesDirty();
    if (auto* f = dynamic_cast<UI::ContentSizeFitter*>(c.Get())) f->SetDirty();
  }
}

void UiLayout::AddCanvas(Canvas* c) {
  auto& list = L().canvases;
  if (std::find(list.begin(), list.end(), Handle<Canvas>(c)) == list.end()) list.emplace_back(c);
}

void UiLayout::RemoveCanvas(Canvas* c) {
  auto& list = L().canvases;
  // Dead handles are swept out along with the canvas being removed.
  std::erase_if(list, [c](const Handle<Canvas>& h) { return !h || h.Get() == c; });
}

std::vector<Canvas*> UiLayout::RootCanvases() {
  std::vector<Canvas*> out;
  for (const auto& h : L().canvases)
    if (Canvas* c = h.Get(); c && c->IsActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // Lower orders come first, and the stable sort keeps canvases of equal order in the sequence
  // they joined the list.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void UiLayout::CollectGraphics(Canvas* canvas, std::vector<UI::Graphic*>& out) {
  out.clear();
  if (canvas) Collect(canvas->sceneObject(), out);
}

void UiLayout::Run() {
  LayoutState& s = L();
  // Root canvases follow the screen.
  const Device& d = Application::Current().device();
  for (const auto& h : s.canvases) {
    Canvas* c = h.Get();
    if (!c || !c->IsActiveAndEnabled() || !c->isRootCanvas()) continue;
    const Transform* t = c->transform();
    if (!IsRect(t)) continue;
    const auto* rt = static_cast<const RectTransform*>(t);
    // With a camera the root is refitted on every pass, because the camera may have moved;
    // otherwise only a changed screen size calls for it.
    if (rt->sizeDelta() != Vector2(static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)) ||
        c->EventCamera())
      FitRoot(c);
  }
  // A fitter changes a size, which may dirty more fitters and graphics: a few rounds at most.
  for (int round = 0; round < 4 && (!s.fitters.empty() || !s.rects.empty()); ++round) {
    // Indexed, with the size read again each time, because fitting may append to this queue and
    // invalidate iterators. Whatever is still queued after the last round waits for the next pass.
    for (size_t i = 0; i < s.fitters.size(); ++i)
      if (UI::ContentSizeFitter* f = s.fitters[i].Get()) f->Fit();
    s.fitters.clear();
    // The dirty flag is checked because a rectangle may be queued twice or already applied.
    for (size_t i = 0; i < s.rects.size(); ++i)
      if (RectTransform* r = s.rects[i].Get(); r && r->dirty_) r->Apply(false);
    s.rects.clear();
  }
  // Graphics come last so that meshes are built from settled sizes. One queued during this loop is
  // still reached before the clear.
  for (size_t i = 0; i < s.graphics.size(); ++i) {
    UI::Graphic* g = s.graphics[i].Get();
    if (!g || !g->IsDirty()) continue;
    g->Rebuild();
    ++s.rebuilds;
  }
  s.graphics.clear();
}

void UiLayout::BuildDrawList(DrawList& out) {
  out.Clear();
  // Each root starts opaque and unclipped. Nested canvases are drawn within their root's walk, and
  // immediate GUI is appended after all canvases.
  for (Canvas* c : RootCanvases()) DrawObject(c->sceneObject(), c, DrawState{1, false, {}}, out);
  UI::ImmediateGui::AppendDrawList(out);
}

}  // namespace Engine

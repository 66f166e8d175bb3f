#pragma once
// Canvases and the UI's frame work.
//
// A root canvas covers the screen: its rect transform takes the screen's size
// each layout pass. In overlay mode world x and y are screen pixels; in
// camera mode the canvas stands `planeDistance` in front of `worldCamera`,
// scaled so that one unit is one pixel. Below a canvas, graphics draw in
// hierarchy order (children over parents); root canvases by `sortingOrder`.
//
// `UiLayout` runs in the Application's layout phase: content-size fitters,
// then the rectangles marked dirty (and what depends on them), then the
// graphics whose meshes are dirty. Nothing that is not dirty is visited, so
// a frame of unchanged UI costs nothing.
//
// `BuildDrawList` turns every canvas into screen-space triangles for the
// window (or a screenshot): vertices in pixels with the origin bottom left.

#include <cstdint>
#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/shading.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

class Application;

namespace UI {
class Graphic;
class ContentSizeFitter;
}  // namespace UI

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
  static void Describe(Class<Canvas, Component>& type);

  int renderMode = static_cast<int>(RenderMode::ScreenSpaceOverlay);
  Handle<Camera> worldCamera;
  float planeDistance = 100;
  int sortingOrder = 0;
  bool overrideSorting = false;

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The camera through which this canvas is seen: none for overlay.
  Camera* EventCamera() const;
  // The event camera of the nearest canvas above the component, or none.
  static Camera* EventCameraOf(const Component* c);
  Camera* GetWorldCamera() const { return worldCamera.Get(); }
  void SetWorldCamera(Camera* c) { worldCamera = c; }
  // Screen point of a world point on this canvas.
  Vector2 ToScreen(const Vector3& world) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Fades and blocks a subtree: alphas multiply down the hierarchy.
class CanvasGroup : public Component {
 public:
  static void Describe(Class<CanvasGroup, Component>& type);
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips its subtree's drawing and hits to its own rectangle.
class RectMask2D : public Component {
 public:
  static void Describe(Class<RectMask2D, Component>& type);
  // The screen rectangle it clips to.
  Rect ScreenRect() const;
};

struct ScreenVertex {
  Vector2 position;
  Color color;
  Vector2 uv;
};

struct DrawItem {
  const Texture2D* texture = nullptr;  // none: plain colour
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool clipped = false;
  Rect clip;
  Shading shading;  // of the graphic's material after its material hooks
};

struct DrawList {
  std::vector<ScreenVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawItem> items;
  void Clear() {
    vertices.clear();
    indices.clear();
    items.clear();
  }
};

class UiLayout {
 public:
  // Joins the layout phase of the Application.
  static void Install(Application& app);
  // One layout pass (tests and the benchmark call it directly).
  static void Run();

  static void Dirty(RectTransform* rect);
  static void Dirty(UI::Graphic* graphic);
  static void Dirty(UI::ContentSizeFitter* fitter);
  // A rectangle's size or pivot changed: its graphics must build again.
  static void RectChanged(RectTransform* rect);
  // Meshes built since the Application started (for tests and benchmarks).
  static uint64_t RebuildCount();

  static void AddCanvas(Canvas* c);
  static void RemoveCanvas(Canvas* c);
  // Root canvases in drawing order.
  static std::vector<Canvas*> RootCanvases();
  // Every graphic under the canvas in drawing order (its own nested canvases included).
  static void CollectGraphics(Canvas* canvas, std::vector<UI::Graphic*>& out);

  // Screen-space triangles of every root canvas, then of the immediate-mode UI.
  static void BuildDrawList(DrawList& out);
};

}  // namespace Engine

#pragma once
// The event system: each frame it casts the pointer (the mouse, or the
// first touch) against every graphic raycaster and sends pointer events to
// the handlers found on the hit object or its nearest ancestor that has one:
// enter and exit, down, up and click, begin drag, drag, end drag and drop,
// scroll; and to the selected object the move (arrow keys), submit (return)
// and cancel (escape) events. A handler may destroy any object, its own too:
// objects are held by handle and checked after every call.

#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine::UI {

class Graphic;

struct RaycastResult {
  Handle<SceneObject> gameObject;
  Graphic* graphic = nullptr;
  int depth = 0;
  int sortingOrder = 0;
  Vector2 screenPosition{0, 0};
};

class PointerEventData : public Object {
 public:
  static void Describe(Class<PointerEventData, Object>& type);
  static Ref<PointerEventData> Make() { return New<PointerEventData>(); }

  int pointerId = -1;
  int button = 0;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  Vector2 scrollDelta{0, 0};
  int clickCount = 0;
  double clickTime = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  Handle<SceneObject> pointerEnter;
  Handle<SceneObject> pointerPress;
  Handle<SceneObject> rawPointerPress;
  Handle<SceneObject> pointerDrag;
  Handle<SceneObject> currentRaycast;
  Handle<Camera> pressEventCamera;
  Handle<Camera> enterEventCamera;
  bool used = false;

  SceneObject* GetEnter() const { return pointerEnter.Get(); }
  SceneObject* GetPress() const { return pointerPress.Get(); }
  SceneObject* GetDrag() const { return pointerDrag.Get(); }
  SceneObject* GetCurrentRaycast() const { return currentRaycast.Get(); }
  Camera* GetPressCamera() const { return pressEventCamera.Get(); }
  Camera* GetEnterCamera() const { return enterEventCamera.Get(); }
  void Use() { used = true; }
};

// Handler interfaces; a component implements those it answers.
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
struct IDeselectHandler {
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};
// dx, dy: -1, 0 or 1
struct IMoveHandler {
  virtual ~IMoveHandler() = default;
  virtual void OnMove(int dx, int dy) = 0;
};
struct ISubmitHandler {
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit() = 0;
};
struct ICancelHandler {
  virtual ~ICancelHandler() = default;
  virtual void OnCancel() = 0;
};

// The first component on the object or its ancestors that implements H.
template <typename H>
H* FindHandler(SceneObject* o, SceneObject** owner = nullptr) {
  for (; o;) {
    for (const auto& c : o->Components())
      if (auto* h = dynamic_cast<H*>(c.Get()); h && c->IsActiveAndEnabled()) {
        if (owner) *owner = o;
        return h;
      }
    Transform* p = o->transform()->parent();
    o = p ? p->sceneObject() : nullptr;
  }
  return nullptr;
}

// Casts screen points against the graphics of the canvas it sits on.
class GraphicRaycaster : public Component {
 public:
  static void Describe(Class<GraphicRaycaster, Component>& type);
  bool ignoreReversedGraphics = true;
  // Hits, top-most first.
  void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class EventSystem : public Component {
 public:
  static void Describe(Class<EventSystem, Component>& type);
  static EventSystem* current();

  int pixelDragThreshold = 10;
  bool sendNavigationEvents = true;

  SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(SceneObject* o);
  // Every hit of every raycaster at the point, top-most first.
  void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out) const;
  std::vector<SceneObject*> RaycastObjects(float x, float y) const;
  bool IsPointerOverGameObject() const;
  PointerEventData* pointer() const { return data_.Get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Process(bool pressed, bool released, const Vector2& pos, const Vector2& scroll);
  void Hover(SceneObject* target);

  Ref<PointerEventData> data_ = New<PointerEventData>();
  Handle<SceneObject> selected_;
  std::vector<RaycastResult> hits_;
  bool wasTouching_ = false;
};

}  // namespace Engine::UI

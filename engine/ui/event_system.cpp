/*
 * Turns each frame's input into calls on UI handler components. EventSystem::Update picks the
 * first touch or the mouse and hands it to Process, which raycasts, updates the hover, then runs
 * press, drag, release and scroll in that order on one PointerEventData reused from frame to
 * frame. Arrow, return and escape keys go to the selected object afterwards. Raycasters and event
 * systems join shared lists when enabled and leave them when disabled. Press, drag and selection
 * targets are held as handles and looked up again after handlers have run, since a handler may
 * destroy them.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/input/input.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace Engine::UI {

namespace {

// Registry shared by all event systems and raycasters; the order of its lists is the order of
// enabling.
struct Systems {
  std::vector<Handle<EventSystem>> systems;
  std::vector<Handle<GraphicRaycaster>> raycasters;
  // Reused buffer, so a raycast need not allocate a new vector each time. Its raw pointers are
  // meant only for the Raycast call that filled it.
  std::vector<Graphic*> scratch;
};

Systems& S() { return Statics::Get<Systems>(); }

// Blocked by a canvas group above, or clipped away by a rect mask?
bool Reachable(SceneObject* o) {
  // Walks from the object to its root, so the nearest group decides first. Disabled groups are
  // passed over, and an object with no group above it is reachable.
  for (; o;) {
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled()) {
      // Tested before ignoreParentGroups: a group that does not block raycasts makes its graphics
      // unreachable even if it ignores its parents.
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) return true;
    }
    Transform* parent = o->transform()->parent();
    o = parent ? parent->sceneObject() : nullptr;
  }
  return true;
}

// Every enabled mask on the object or above it must contain the point. Edges count as inside: for
// x 10 and width 100, both 10 and 110 pass while 110.5 fails.
bool InsideMasks(SceneObject* o, const Vector2& p) {
  for (; o;) {
    if (auto* m = o->GetComponent<RectMask2D>(); m && m->IsActiveAndEnabled()) {
      const Rect r = m->ScreenRect();
      if (p.x < r.x || p.x > r.x + r.width || p.y < r.y || p.y > r.y + r.height) return false;
    }
    Transform* parent = o->transform()->parent();
    o = parent ? parent->sceneObject() : nullptr;
  }
  return true;
}

// Every handler of the first object that has one hears the event, in
// component order; one that an earlier handler destroyed or disabled is skipped.
// The object's path from its scene root, for error messages.
std::string PathOf(const SceneObject* o) {
  // Puts each ancestor's name in front, giving for example Root/Panel/Button for an object two
  // levels down.
  std::string path = o->name();
  for (const Transform* t = o->transform()->parent(); t; t = t->parent()) path = t->name() + "/" + path;
  return path;
}

// Keeps the kind of error while adding the place: a ScriptError stays one, so code that catches
// that type still does, and any other exception becomes an Error.
[[noreturn]] void Rethrow(const std::string& where, const std::exception& e) {
  if (dynamic_cast<const ScriptError*>(&e)) throw ScriptError(where + ": " + e.what());
  throw Error(where + ": " + e.what());
}

// FindHandler picks the receiver, so a target without the interface passes the event up to its
// nearest ancestor that has it. Ancestors further up do not hear it, and with no receiver nothing
// happens.
template <typename H, typename F>
void Send(const char* event, SceneObject* target, F&& call) {
  SceneObject* owner = nullptr;
  if (!FindHandler<H>(target, &owner)) return;
  // Collected before the first call, because a handler may add or remove components and so upset a
  // walk over the live list.
  std::vector<Handle<Component>> handlers;
  for (const auto& c : owner->Components())
    if (dynamic_cast<H*>(c.Get())) handlers.emplace_back(c.Get());
  for (const auto& handle : handlers) {
    Component* c = handle.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    try {
      call(*dynamic_cast<H*>(c));
    } catch (const std::exception& e) {
      // The error leaves the input step: it names the event and its receiver.
      Rethrow(std::string(event) + " of " + c->Type()->fullName + " on " + PathOf(owner), e);
    }
  }
}

}  // namespace

void PointerEventData::Describe(Class<PointerEventData, Object>& type) {
  type.Factory<&PointerEventData::Make>();
  type.Field<&PointerEventData::pointerId>("pointerId");
  type.Field<&PointerEventData::button>("button");
  type.Field<&PointerEventData::position>("position");
  type.Field<&PointerEventData::delta>("delta");
  type.Field<&PointerEventData::pressPosition>("pressPosition");
  type.Field<&PointerEventData::scrollDelta>("scrollDelta");
  type.Field<&PointerEventData::clickCount>("clickCount");
  type.Field<&PointerEventData::clickTime>("clickTime");
  type.Field<&PointerEventData::dragging>("dragging");
  type.Field<&PointerEventData::eligibleForClick>("eligibleForClick");
  type.Field<&PointerEventData::useDragThreshold>("useDragThreshold");
  // The object and camera members are handles, so they are exposed through getters that give the
  // live object or null, with no setter.
  type.Property<&PointerEventData::GetEnter>("pointerEnter");
  type.Property<&PointerEventData::GetPress>("pointerPress");
  type.Property<&PointerEventData::GetDrag>("pointerDrag");
  type.Property<&PointerEventData::GetCurrentRaycast>("pointerCurrentRaycast");
  type.Property<&PointerEventData::GetPressCamera>("pressEventCamera");
  type.Property<&PointerEventData::GetEnterCamera>("enterEventCamera");
  type.Method<&PointerEventData::Use>("Use");
}

// ---------------------------------------------------------------------------

void GraphicRaycaster::Describe(Class<GraphicRaycaster, Component>& type) {
  type.Field<&GraphicRaycaster::ignoreReversedGraphics>("ignoreReversedGraphics");
}

void GraphicRaycaster::OnEnable() { S().raycasters.emplace_back(this); }
void GraphicRaycaster::OnDisable() {
  // Also sweeps out handles whose raycaster is already gone, so dead entries do not pile up.
  std::erase_if(S().raycasters, [this](const Handle<GraphicRaycaster>& h) { return !h || h.Get() == this; });
}

// Needs an enabled Canvas on the same object, otherwise it adds nothing. Hits are appended without
// clearing out, which lets RaycastAll gather several raycasters in one list.
void GraphicRaycaster::Raycast(const Vector2& p, std::vector<RaycastResult>& out) {
  auto* canvas = sceneObject()->GetComponent<Canvas>();
  if (!canvas || !canvas->IsActiveAndEnabled()) return;
  Camera* cam = canvas->EventCamera();
  std::vector<Graphic*>& graphics = S().scratch;
  UiLayout::CollectGraphics(canvas, graphics);
  const size_t before = out.size();
  // Goes backwards with the index as depth, so of three graphics the last is tested first and gets
  // depth 2.
  for (size_t i = graphics.size(); i-- > 0;) {
    Graphic* g = graphics[i];
    if (!g->raycastTarget) continue;
    if (!InsideMasks(g->sceneObject(), p) || !Reachable(g->sceneObject())) continue;
    if (!g->Raycast(p, cam)) continue;
    RaycastResult r;
    r.gameObject = g->sceneObject();
    r.graphic = g;
    r.depth = static_cast<int>(i);
    r.sortingOrder = canvas->rootCanvas()->sortingOrder;
    r.screenPosition = p;
    out.push_back(r);
  }
  (void)before;
}

// ---------------------------------------------------------------------------

void EventSystem::Describe(Class<EventSystem, Component>& type) {
  type.Property<&EventSystem::current>("current");
  type.Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold");
  type.Field<&EventSystem::sendNavigationEvents>("sendNavigationEvents");
  type.Property<&EventSystem::currentSelectedGameObject>("currentSelectedGameObject");
  type.Method<&EventSystem::SetSelectedGameObject>("SetSelectedGameObject");
  type.Method<&EventSystem::RaycastObjects>("RaycastAll");
  type.Method<&EventSystem::IsPointerOverGameObject>("IsPointerOverGameObject");
}

// The most recently enabled system that is still active wins; when it is disabled, the one enabled
// before it takes over.
EventSystem* EventSystem::current() {
  auto& list = S().systems;
  for (size_t i = list.size(); i-- > 0;)
    if (EventSystem* e = list[i].Get(); e && e->IsActiveAndEnabled()) return e;
  return nullptr;
}

void EventSystem::OnEnable() { S().systems.emplace_back(this); }
void EventSystem::OnDisable() {
  std::erase_if(S().systems, [this](const Handle<EventSystem>& h) { return !h || h.Get() == this; });
}

void EventSystem::SetSelectedGameObject(SceneObject* o) {
  if (o == selected_.Get()) return;
  Handle<SceneObject> old = selected_;
  // Switched before any event goes out, so handlers already see the new selection and selecting
  // the same object again returns at once. The handle is read back before OnSelect because the
  // deselect handler may have destroyed the object. Null clears the selection.
  selected_ = o;
  if (SceneObject* prev = old.Get())
    Send<IDeselectHandler>("OnDeselect", prev, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (SceneObject* now = selected_.Get())
    Send<ISelectHandler>("OnSelect", now, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::RaycastAll(const Vector2& p, std::vector<RaycastResult>& out) const {
  out.clear();
  // Works on a copy, so a raycaster that is enabled or disabled during the loop cannot invalidate
  // it.
  std::vector<Handle<GraphicRaycaster>> casters = S().raycasters;
  for (const auto& h : casters)
    if (GraphicRaycaster* r = h.Get(); r && r->IsActiveAndEnabled()) r->Raycast(p, out);
  // Sorting order outranks depth: order 1 with depth 2 comes before order 0 with depth 50. Full
  // ties keep the order in which the raycasters were enabled.
  std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
}

std::vector<SceneObject*> EventSystem::RaycastObjects(float x, float y) const {
  std::vector<RaycastResult> hits;
  RaycastAll(Vector2(x, y), hits);
  std::vector<SceneObject*> out;
  for (const auto& h : hits)
    if (SceneObject* o = h.gameObject.Get()) out.push_back(o);
  return out;
}

// Answers from the last Hover, without a fresh raycast.
bool EventSystem::IsPointerOverGameObject() const { return data_->pointerEnter.Get() != nullptr; }

void EventSystem::Hover(SceneObject* target) {
  PointerEventData& e = *data_;
  SceneObject* old = e.pointerEnter.Get();
  // Compares the hit objects, not their handlers. Moving from a button's label to its background
  // therefore sends exit and then enter, and both can reach the same button through Send.
  if (old == target) return;
  if (old) Send<IPointerExitHandler>("OnPointerExit", old, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  e.pointerEnter = target;
  if (target)
    Send<IPointerEnterHandler>("OnPointerEnter", target, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::Update() {
  // The first touch stands in for the mouse while there is one.
  if (Input::touchCount() > 0) {
    const Touch t = Input::GetTouch(0);
    const bool pressed = t.phase == static_cast<int>(TouchPhase::Began);
    // A cancelled touch counts as a release, so its press and drag are closed like any other.
    const bool released =
        t.phase == static_cast<int>(TouchPhase::Ended) || t.phase == static_cast<int>(TouchPhase::Canceled);
    Process(pressed, released, t.position, Vector2(0));
  } else {
    const Vector3 m = Input::mousePosition();
    Process(Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Vector2(m.x, m.y), Input::mouseScrollDelta());
  }
  if (!sendNavigationEvents) return;
  // Read after Process, so a press in this frame has already moved the selection that the keys go
  // to.
  SceneObject* sel = selected_.Get();
  if (!sel) return;
  int dx = 0, dy = 0;
  // Later tests win: left and right in the same frame give dx 1, up and down give dy -1.
  if (Input::GetKeyDown(static_cast<int>(KeyCode::LeftArrow))) dx = -1;
  if (Input::GetKeyDown(static_cast<int>(KeyCode::RightArrow))) dx = 1;
  if (Input::GetKeyDown(static_cast<int>(KeyCode::UpArrow))) dy = 1;
  if (Input::GetKeyDown(static_cast<int>(KeyCode::DownArrow))) dy = -1;
  if (dx || dy) Send<IMoveHandler>("OnMove", sel, [&](IMoveHandler& h) { h.OnMove(dx, dy); });
  // Read again before each event, as the previous handler may have changed the selection or
  // destroyed the object.
  sel = selected_.Get();
  if (sel && Input::GetKeyDown(static_cast<int>(KeyCode::Return)))
    Send<ISubmitHandler>("OnSubmit", sel, [](ISubmitHandler& h) { h.OnSubmit(); });
  sel = selected_.Get();
  if (sel && Input::GetKeyDown(static_cast<int>(KeyCode::Escape)))
    Send<ICancelHandler>("OnCancel", sel, [](ICancelHandler& h) { h.OnCancel(); });
}

void EventSystem::Process(bool pressed, bool released, const Vector2& pos, const Vector2& scroll) {
  // This reference keeps the event data alive even if a handler destroys the event system. The
  // self handle then tells whether members may still be touched, hence the check after the calls
  // below.
  Ref<PointerEventData> keep = data_;
  PointerEventData& e = *keep;
  Handle<EventSystem> self(this);
  // Must come before position is overwritten, as it measures the move since the last frame.
  e.delta = pos - e.position;
  e.position = pos;
  e.used = false;
  RaycastAll(pos, hits_);
  SceneObject* hit = hits_.empty() ? nullptr : hits_.front().gameObject.Get();
  Camera* hitCamera = nullptr;
  if (hit && hits_.front().graphic)
    if (Canvas* c = hits_.front().graphic->canvas()) hitCamera = c->EventCamera();
  e.currentRaycast = hit;
  e.enterEventCamera = hitCamera;
  Hover(hit);
  if (!self) return;

  if (pressed) {
    e.pressPosition = pos;
    e.eligibleForClick = true;
    e.dragging = false;
    e.rawPointerPress = hit;
    e.pressEventCamera = hitCamera;
    SceneObject* owner = nullptr;
    // The press goes to the nearest object that answers pointer-down. Failing that, the nearest
    // click handler is recorded without a call, so that the release has something to compare with.
    if (FindHandler<IPointerDownHandler>(hit, &owner)) {
      e.pointerPress = owner;
      Send<IPointerDownHandler>("OnPointerDown", owner, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    } else {
      owner = nullptr;
      FindHandler<IPointerClickHandler>(hit, &owner);
      // Null when nothing under the pointer answers, which clears the selection below.
      e.pointerPress = owner;
    }
    if (!self) return;
    // Pressing elsewhere moves the selection (and so ends an input field's edit).
    SetSelectedGameObject(e.pointerPress.Get());
    if (!self) return;
    owner = nullptr;
    // Searched from the raw hit, apart from the press target: a button inside a scroll list takes
    // the press while the list takes the drag.
    if (IDragHandler* d = FindHandler<IDragHandler>(e.rawPointerPress.Get(), &owner)) {
      (void)d;
      e.pointerDrag = owner;
      Send<IInitializePotentialDragHandler>(
          "OnInitializePotentialDrag", owner,
          [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    } else {
      e.pointerDrag = nullptr;
    }
    if (!self) return;
  }

  // Dragging starts past the threshold and follows every move after.
  if (SceneObject* drag = e.pointerDrag.Get();
      drag && (Input::GetMouseButton(0) || Input::touchCount() > 0 || released)) {
    // With the default threshold of 10, moving from (100, 100) to (106, 108) is a distance of
    // exactly 10 and starts the drag.
    if (!e.dragging &&
        glm::length(pos - e.pressPosition) >= static_cast<float>(e.useDragThreshold ? pixelDragThreshold : 0)) {
      e.dragging = true;
      // Once a drag has begun, letting go over the pressed object is no longer a click.
      e.eligibleForClick = false;
      Send<IBeginDragHandler>("OnBeginDrag", drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
      if (!self) return;
    }
    drag = e.pointerDrag.Get();
    if (e.dragging && drag && e.delta != Vector2(0)) {
      Send<IDragHandler>("OnDrag", drag, [&](IDragHandler& h) { h.OnDrag(e); });
      if (!self) return;
    }
  }

  if (released) {
    if (SceneObject* press = e.pointerPress.Get())
      Send<IPointerUpHandler>("OnPointerUp", press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (!self) return;
    SceneObject* owner = nullptr;
    FindHandler<IPointerClickHandler>(hit, &owner);
    // A click needs the release to find the same object that took the press, so pointer-down and
    // click handlers have to sit on one object to work together.
    if (SceneObject* press = e.pointerPress.Get(); press && press == owner && e.eligibleForClick) {
      e.clickCount += 1;
      e.clickTime = Application::Current().clock().unscaledTime;  // what click series are timed by
      Send<IPointerClickHandler>("OnPointerClick", press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
      if (!self) return;
    }
    if (e.dragging) {
      // Drop goes out before end drag, and the fields are cleared only after both, so either
      // handler can still read what was pressed and dragged.
      if (hit) Send<IDropHandler>("OnDrop", hit, [&](IDropHandler& h) { h.OnDrop(e); });
      if (!self) return;
      if (SceneObject* drag = e.pointerDrag.Get())
        Send<IEndDragHandler>("OnEndDrag", drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
      if (!self) return;
    }
    e.dragging = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    e.pointerDrag = nullptr;
    e.eligibleForClick = false;
    // A touch that ends leaves nothing hovered.
    if (Input::touchCount() > 0) Hover(nullptr);
  }

  // Sent to whatever lies under the pointer, so the wheel over a list item climbs to the enclosing
  // ScrollRect.
  if (scroll != Vector2(0) && hit) {
    e.scrollDelta = scroll;
    Send<IScrollHandler>("OnScroll", hit, [&](IScrollHandler& h) { h.OnScroll(e); });
  }
}

}  // namespace Engine::UI

/*
 * Fills recycling lists and grids from a script table and scrolls a scroll rect until a chosen
 * child is centred. A view passes each holder it updates to its ScriptDataSource, which calls the
 * script and remembers the holder; when the view recycles or disables that holder, the same object
 * tells the script and forgets it. The centring list adds a pass after its base step that picks
 * the middle visible item and fades the rest. ScrollToChild stands apart: it measures rectangles
 * in viewport space and runs one tween per axis.
 */
#include "runtime/ui/scroll_views.h"

#include <algorithm>
#include <array>

#include "engine/base/error.h"
#include "engine/scene/scene_object.h"

namespace Fenwrit {

using Engine::RectTransform;
using Engine::Value;
using Engine::Widgets::ViewsHolder;

namespace {

// Turns a failed lookup, reported by Call as false, into a script error that carries the
// function's name.
void CallSource(Engine::ScriptTable& table, std::string_view name, std::span<const Value> args,
                std::vector<Value>* results) {
  if (!table.Call(name, true, args, results)) throw Engine::ScriptError("no such function " + std::string(name));
}

}  // namespace

// --- The data source --------------------------------------------------------

void ScriptDataSource::OnInitialized() {
  if (Usable()) CallSource(*table, "OnInitialized", {}, nullptr);
}

// Runs SetupNode for one holder and records it, so that Remove later knows a RemoveNode is due.
// Without a live table nothing is called and nothing is recorded.
void ScriptDataSource::Setup(Engine::Widgets::RecyclingView& view, ViewsHolder& holder, RectTransform* node) {
  if (!Usable()) return;
  const Engine::Ref<Engine::ScriptTable> keep = table;  // the call may replace the data source
  // Scripts count items from 1, so the holder with itemIndex 0 is announced as 1.
  const std::array<Value, 2> args{Engine::Convert<RectTransform*>::To(node), Value::FromInt(holder.itemIndex + 1)};
  std::vector<Value> results;
  CallSource(*keep, "SetupNode", args, &results);
  if (!results.empty() && results[0].Truthy()) view.ScheduleComputeVisibilityTwinPass();
  // Recorded after the call, so a SetupNode that throws leaves no new entry. A holder set up twice
  // without a removal keeps its single entry and so gets one RemoveNode. The stored reference
  // keeps the holder alive, so its address stays valid as the key.
  setUp_.emplace(&holder, Engine::Ref<ViewsHolder>(&holder));
}

void ScriptDataSource::Remove(ViewsHolder& holder, RectTransform* node) {
  // Out of the set before the call: a failing RemoveNode is not repeated.
  const auto it = setUp_.find(&holder);
  // A holder that never completed a SetupNode, or was already removed, ends here.
  if (it == setUp_.end()) return;
  // Erasing the entry drops the set's reference, so this one holds the holder until the script
  // call is over.
  const Engine::Ref<ViewsHolder> keep = std::move(it->second);
  setUp_.erase(it);
  // With the table gone the holder is still forgotten; just the script call is left out.
  if (!Usable()) return;
  const Engine::Ref<Engine::ScriptTable> source = table;
  const std::array<Value, 1> args{Engine::Convert<RectTransform*>::To(node)};
  CallSource(*source, "RemoveNode", args, nullptr);
}

// --- The list ---------------------------------------------------------------

void OptimizedScrollView::Describe(Engine::Class<OptimizedScrollView, Engine::Widgets::ListAdapter>& type) {
  type.Name("Fenwrit", "OptimizedScrollView");
  type.Field<&OptimizedScrollView::Parameters>("Parameters");
  type.Property<&OptimizedScrollView::DataSource, &OptimizedScrollView::SetDataSource>("DataSource");
}

void OptimizedScrollView::UpdateViewsHolder(Engine::Widgets::ItemViewsHolder& holder) {
  source_.Setup(*this, holder, holder.root.Get());
}

void OptimizedScrollView::OnBeforeRecycleOrDisableViewsHolder(Engine::Widgets::ItemViewsHolder& holder,
                                                              int newItemIndex) {
  // The base class handles the holder first, then the script hears that the node leaves.
  ListAdapter::OnBeforeRecycleOrDisableViewsHolder(holder, newItemIndex);
  source_.Remove(holder, holder.root.Get());
}

// --- The grid ---------------------------------------------------------------

void BaseCellViewsHolder::Describe(Engine::Class<BaseCellViewsHolder, Engine::Widgets::CellViewsHolder>& type) {
  type.Name("Fenwrit", "BaseCellViewsHolder");
  type.Factory<&BaseCellViewsHolder::Make>();
}

void GridScrollView::Describe(Engine::Class<GridScrollView, Engine::Widgets::GridAdapter>& type) {
  type.Name("Fenwrit", "GridScrollView");
  type.Field<&GridScrollView::Parameters>("Parameters");
  type.Property<&GridScrollView::DataSource, &GridScrollView::SetDataSource>("DataSource");
}

Engine::Ref<Engine::Widgets::CellViewsHolder> GridScrollView::MakeCellHolder() {
  // The temporary from Make lives until the end of this statement, so the object has an owner
  // while the base-typed reference takes hold of it.
  return Engine::Ref<Engine::Widgets::CellViewsHolder>(BaseCellViewsHolder::Make().Get());
}

void GridScrollView::UpdateCellViewsHolder(Engine::Widgets::CellViewsHolder& holder) {
  // A cell hands its views node to the script, where the lists hand over the holder's root; Remove
  // below has to pass the same node.
  source_.Setup(*this, holder, holder.views.Get());
}

void GridScrollView::OnBeforeRecycleOrDisableCellViewsHolder(Engine::Widgets::CellViewsHolder& holder,
                                                             int newItemIndex) {
  GridAdapter::OnBeforeRecycleOrDisableCellViewsHolder(holder, newItemIndex);
  source_.Remove(holder, holder.views.Get());
}

// --- Scroll to a child --------------------------------------------------------

void ScrollToChild::Describe(Engine::Class<ScrollToChild, Engine::Component>& type) {
  type.Name("Fenwrit", "ScrollToChild");
  type.Field<&ScrollToChild::ScrollRect>("ScrollRect");
  type.Property<&ScrollToChild::Child, &ScrollToChild::SetChild>("Child");
  type.Field<&ScrollToChild::Duration>("Duration");
  type.Field<&ScrollToChild::ignoreTimeScale>("ignoreTimeScale");
  type.Method<&ScrollToChild::ScrollToCenter>("ScrollToCenter");
  type.Property<&ScrollToChild::HorizontalTween>("HorizontalTween");
  type.Property<&ScrollToChild::VerticalTween>("VerticalTween");
}

// Setting null clears the stored child and starts no scroll. Setting the same child again scrolls
// again, since there is no check for an unchanged value.
void ScrollToChild::SetChild(RectTransform* child) {
  child_ = child;
  if (child) ScrollToCenter(child);
}

// Treats each axis the scroll rect allows on its own. The axis's earlier tween is killed first, so
// that two tweens never pull the same position towards different targets.
void ScrollToChild::ScrollToCenter(RectTransform* child) {
  Engine::UI::ScrollRect* scroll = ScrollRect.Get();
  if (!scroll || !child) return;
  if (scroll->horizontal) {
    if (horizontalTween_) horizontalTween_->Kill(false);
    // Cleared before the call because Centre may return without making a tween, and the killed one
    // must not stay in the field.
    horizontalTween_ = nullptr;
    Centre(0, child, horizontalTween_);
  }
  if (scroll->vertical) {
    if (verticalTween_) verticalTween_->Kill(false);
    verticalTween_ = nullptr;
    Centre(1, child, verticalTween_);
  }
}

namespace {

// The smallest box around the rectangle's corners, in the viewport's space.
Engine::Rect BoundsIn(RectTransform* viewport, RectTransform* rect) {
  Engine::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  // The box starts at a real corner, so no artificial start value can end up in the result. All
  // corners are compared because a rotated or mirrored rectangle need not keep its lowest corner
  // first.
  Engine::Vector2 lo(viewport->InverseTransformPoint(corners[0])), hi = lo;
  for (const Engine::Vector3& w : corners) {
    const Engine::Vector2 l(viewport->InverseTransformPoint(w));
    lo = glm::min(lo, l);
    hi = glm::max(hi, l);
  }
  return Engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

float Middle(const Engine::Rect& r, int axis) { return axis == 0 ? r.x + r.width / 2 : r.y + r.height / 2; }
float Extent(const Engine::Rect& r, int axis) { return axis == 0 ? r.width : r.height; }

}  // namespace

// Converts the child's offset from the viewport's middle into a change of normalised position,
// where 0 to 1 spans the hidden part of the content. With a 400 wide viewport centred on 0,
// content 1000 wide and the child's middle at 150, distance is -150 and room 600; from position
// 0.2 the target is 0.2 + 0.25 = 0.45.
void ScrollToChild::Centre(int axis, RectTransform* child, Engine::Ref<Engine::Tween>& tween) {
  Engine::UI::ScrollRect* scroll = ScrollRect.Get();
  RectTransform* viewport = scroll->viewport.Get();
  // A scroll rect without its own viewport is measured by its own rectangle.
  if (!viewport) viewport = RectTransform::Of(scroll->transform());
  if (!viewport) return;
  const Engine::Rect view = viewport->rect();
  const float distance = Middle(view, axis) - Middle(BoundsIn(viewport, child), axis);
  RectTransform* content = scroll->content.Get();
  // Missing content counts as size 0, which leaves no room and ends the method below.
  const float contentSize = content ? Extent(BoundsIn(viewport, content), axis) : 0;
  // Content no larger than its viewport cannot scroll along this axis.
  const float room = contentSize - Extent(view, axis);
  // Guards the division by room; written as a negation so that a NaN size stops here too.
  if (!(room > 0)) return;
  const Engine::Vector2 now = scroll->normalizedPosition();
  // The clamp keeps a child near either end from pulling the content past its edge, so such a
  // child ends up off centre.
  const float target = std::clamp(now[axis] - distance / room, 0.0f, 1.0f);
  // The tween's functions hold a handle instead of the pointer, because the scroll rect may go
  // away while the tween runs; they then read 0 and write nothing.
  const Engine::Handle<Engine::UI::ScrollRect> handle(scroll);
  tween = Engine::Tweens::To(
      [handle, axis] {
        const Engine::UI::ScrollRect* s = handle.Get();
        return s ? s->normalizedPosition()[axis] : 0.0f;
      },
      [handle, axis](float v) {
        if (Engine::UI::ScrollRect* s = handle.Get()) {
          if (axis == 0)
            s->SetHorizontalNormalizedPosition(v);
          else
            s->SetVerticalNormalizedPosition(v);
        }
      },
      target, Duration);
  tween->SetTarget(scroll);
  // The setting is read when the tween is made, so a later change counts from the next scroll.
  tween->SetIgnoreTimeScale(ignoreTimeScale);
}

void ScrollToChild::OnDestroy() {
  if (horizontalTween_) horizontalTween_->Kill(false);
  if (verticalTween_) verticalTween_->Kill(false);
  horizontalTween_ = nullptr;
  verticalTween_ = nullptr;
}

}  // namespace Fenwrit

namespace Vintar {

void MyParams::Describe(Engine::Class<MyParams, Engine::Widgets::ListParams>& type) {
  type.Name("Vintar", "MyParams");
  type.Hidden();
  type.Factory<&MyParams::Make>();
  type.Field<&MyParams::selectedAlpha>("selectedAlpha");
  type.Field<&MyParams::nonSelectedAlpha>("nonSelectedAlpha");
}

void MyItemViewsHolder::Describe(Engine::Class<MyItemViewsHolder, Engine::Widgets::ItemViewsHolder>& type) {
  type.Name("Vintar", "MyItemViewsHolder");
  type.Hidden();
  type.Field<&MyItemViewsHolder::canvasGroup>("canvasGroup", Engine::kScripted);
}

// Keeps the root's canvas group at hand so that LateUpdate need not search for it every frame.
// LateUpdate passes over a holder whose handle is empty.
void MyItemViewsHolder::CollectViews() {
  ItemViewsHolder::CollectViews();
  if (Engine::RectTransform* r = root.Get()) canvasGroup = r->sceneObject()->GetComponent<Engine::CanvasGroup>();
}

void CenterScrollView::Describe(Engine::Class<CenterScrollView, Engine::Widgets::ListAdapter>& type) {
  type.Name("Vintar", "CenterScrollView");
  type.Hidden();
  type.Field<&CenterScrollView::Parameters>("Parameters");
  type.Property<&CenterScrollView::DataSource, &CenterScrollView::SetDataSource>("DataSource");
  type.Property<&CenterScrollView::SelectedValue>("SelectedValue");
  type.Event<&CenterScrollView::OnSelect>("OnSelect");
}

// Makes the holder type that carries a canvas group, which LateUpdate looks for with a cast. The
// item is built from the prefab under the content node, so without settings, prefab or content the
// base class takes over.
Engine::Ref<Engine::Widgets::ItemViewsHolder> CenterScrollView::CreateViewsHolder(int itemIndex) {
  const MyParams* p = Parameters.Get();
  if (!p || !p->itemPrefab || !p->content) return ListAdapter::CreateViewsHolder(itemIndex);  // logs the fault
  Engine::Ref<MyItemViewsHolder> h = MyItemViewsHolder::Make();
  h->Init(p->itemPrefab.Get(), p->content.Get(), itemIndex, true, true);
  return Engine::Ref<Engine::Widgets::ItemViewsHolder>(h.Get());
}

void CenterScrollView::UpdateViewsHolder(Engine::Widgets::ItemViewsHolder& holder) {
  source_.Setup(*this, holder, holder.root.Get());
}

void CenterScrollView::OnBeforeRecycleOrDisableViewsHolder(Engine::Widgets::ItemViewsHolder& holder, int newItemIndex) {
  ListAdapter::OnBeforeRecycleOrDisableViewsHolder(holder, newItemIndex);
  source_.Remove(holder, holder.root.Get());
}

void CenterScrollView::LateUpdate() {
  ListAdapter::LateUpdate();
  // Checked after the base step, which may itself have changed the list's state. With no visible
  // item the last selection stays and no event is raised.
  if (IsDestroyed() || !IsInitialized() || VisibleItemsCount() == 0) return;
  // Five visible items give position 2, the true middle; four also give 2, the later of the two
  // middle ones.
  const int middle = VisibleItemsCount() / 2;
  const int old = selected_;
  selected_ = GetVisibleHolder(middle)->itemIndex;
  const MyParams* p = Parameters.Get();
  for (int i = 0; i < VisibleItemsCount(); ++i) {
    auto* holder = dynamic_cast<MyItemViewsHolder*>(GetVisibleHolder(i));
    // Holders of another type, or a list without settings, skip the fading but still take part in
    // the selection.
    if (!holder || !p) continue;
    if (Engine::CanvasGroup* group = holder->canvasGroup.Get())
      group->alpha = i == middle ? p->selectedAlpha : p->nonSelectedAlpha;
  }
  // Raised last, so handlers already find the new SelectedValue and the new alphas in place.
  if (selected_ != old) OnSelect.Raise(selected_);
}

}  // namespace Vintar

#pragma once
// Recycling lists and grids: only the items that can be seen exist as scene
// objects, held by views holders that are reused as the content scrolls.
//
// A `RecyclingView` keeps a virtual scroll position (a double, from the start
// of the first item to the start of the viewport) and places each visible
// holder in the content object at its item's offset less that position, so a
// list of a million items is as cheap to show and scroll as one of a hundred:
// the content object is never the size of the whole list. Items are laid out
// in lines: one item a line in a list, `cellsPerLine` cells in a grid. Every
// line has the default size until a size pass measures it.
//
// The owner's hooks, all on the main thread:
//  - `OnInitialized` once, at the component's start; the view is usable from then on.
//  - `UpdateHolder` for every holder that is new or now shows another item.
//  - `BeforeRecycleOrDisable(holder, newIndex)` before a holder is given to
//    another item (newIndex) or parked in the recycle bin (-1).
// A hook may throw, reset the item count or destroy the view: the step that
// called it ends there, the holders stay accounted for (a holder whose
// recycle hook threw is recycled again on the next step, one whose update
// threw keeps its item), and a reset asked for from inside a hook is applied
// once the hook has returned.
//
// Dragging, the wheel, inertia and smooth scrolls run on unscaled time; the
// holders follow in the component's `LateUpdate`, after the frame's input and
// scripts, so hooks never run inside an input handler. Calls from scripts (a
// reset, `ScrollTo`) refresh at once.
// Only a drag goes past the ends, following the finger less and less, and
// the list comes back after the release; with `elasticity` 0 it stops at them.

#include <optional>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace Engine::Widgets {

// One shown item: the root of its objects and the item it shows (-1 in the bin).
class ViewsHolder : public Object {
 public:
  static void Describe(Class<ViewsHolder, Object>& type);
  Handle<RectTransform> root;
  int itemIndex = -1;
  int ItemIndex() const { return itemIndex; }
  RectTransform* Root() const { return root.Get(); }
  // Finds the holder's inner objects; called once, after its objects exist.
  virtual void CollectViews() {}
};

// A list item: a copy of the list's item template.
class ItemViewsHolder : public ViewsHolder {
 public:
  static void Describe(Class<ItemViewsHolder, ViewsHolder>& type);
  static Ref<ItemViewsHolder> Make() { return New<ItemViewsHolder>(); }
  // Copies the template under `parent` for `index`, activates it if asked and collects the views.
  void Init(RectTransform* itemTemplate, RectTransform* parent, int index, bool activateRootObject = true,
            bool callCollectViews = true);
};

// A grid cell: a root made by the grid and, inside it, `views`, a copy of the cell template.
class CellViewsHolder : public ViewsHolder {
 public:
  static void Describe(Class<CellViewsHolder, ViewsHolder>& type);
  static Ref<CellViewsHolder> Make() { return New<CellViewsHolder>(); }
  Handle<RectTransform> views;
  RectTransform* Views() const { return views.Get(); }
};

// What every recycling view is given in its scene.
class ScrollParams : public Object {
 public:
  static void Describe(Class<ScrollParams, Object>& type);
  Handle<RectTransform> content;   // parent of the holders; its top (left) edge is the list's start
  Handle<RectTransform> viewport;  // what can be seen; none: the view's own rectangle
  bool horizontal = false;
  float spacing = 0;       // between lines
  float paddingStart = 0;  // before the first line
  float paddingEnd = 0;    // after the last line
  bool inertia = true;
  float decelerationRate = 0.135f;  // of the speed, per second
  float scrollSensitivity = 1;
  float elasticity = 0.1f;  // seconds to come back from a drag past an end; 0: the ends are hard
};

class ListParams : public ScrollParams {
 public:
  static void Describe(Class<ListParams, ScrollParams>& type);
  static Ref<ListParams> Make() { return New<ListParams>(); }
  Handle<RectTransform> itemPrefab;  // the item template, usually an inactive child of the view
  float defaultItemSize = -1;        // below zero: the template's size along the axis
};

class GridParams : public ScrollParams {
 public:
  static void Describe(Class<GridParams, ScrollParams>& type);
  static Ref<GridParams> Make() { return New<GridParams>(); }
  Handle<RectTransform> cellPrefab;  // the cell template
  int cellsPerLine = 3;
  float cellSpacing = 0;   // between the cells of a line
  float paddingCross = 0;  // before the first cell of every line
};

class RecyclingView : public Component,
                      public UI::IInitializePotentialDragHandler,
                      public UI::IBeginDragHandler,
                      public UI::IDragHandler,
                      public UI::IEndDragHandler,
                      public UI::IScrollHandler {
 public:
  static void Describe(Class<RecyclingView, Component>& type);

  bool IsInitialized() const { return initialized_; }
  int ItemsCount() const { return count_; }
  // Shows `count` items from the start; every shown holder is recycled first.
  // A negative count is an argument error. Asked for from inside a hook, it is
  // applied when the hook returns.
  void ResetItems(int count);
  // The visible holders in item order.
  int VisibleItemsCount() const { return static_cast<int>(visible_.size()); }
  ViewsHolder* GetVisibleHolder(int visibleIndex) const;
  // The visible holder of an item, or none.
  ViewsHolder* GetHolderOfItem(int itemIndex) const;

  // Puts the point `normalizedPositionOfItemPivot` (0 start, 1 end) of the
  // item at `normalizedOffsetFromViewportStart` of the viewport, as far as the edges allow.
  void ScrollTo(int itemIndex, float normalizedOffsetFromViewportStart = 0, float normalizedPositionOfItemPivot = 0);
  // The same over `duration` seconds of unscaled time. False, and nothing
  // changes, while another smooth scroll runs and `overrideCurrent` is false.
  bool SmoothScrollTo(int itemIndex, float duration, float normalizedOffsetFromViewportStart = 0,
                      float normalizedPositionOfItemPivot = 0, bool overrideCurrent = false);
  bool IsSmoothScrolling() const { return smooth_.has_value(); }
  void StopMovement();
  // Distance from the list's start to the viewport's start, and its largest value.
  double ScrollPosition() const { return position_; }
  void SetScrollPosition(double position);
  double MaxScrollPosition() const;
  double ContentLength() const;
  float ViewportLength() const;
  // 0 at the start, 1 at the end; 0 when everything fits (nothing scrolls).
  double NormalizedPosition() const;
  void SetNormalizedPosition(double n);
  double Velocity() const { return velocity_; }

  // Measures the visible holders once the current step has placed them
  // (their content-size fitter, else their preferred or rectangle size) and
  // takes the results as their lines' sizes.
  void ScheduleComputeVisibilityTwinPass(bool preferContentSizeFitter = true);
  // The size of an item's line along the axis, and where that line starts.
  float ItemSize(int itemIndex) const;
  double ItemOffset(int itemIndex) const;

  void OnInitializePotentialDrag(UI::PointerEventData& e) override;
  void OnBeginDrag(UI::PointerEventData& e) override;
  void OnDrag(UI::PointerEventData& e) override;
  void OnEndDrag(UI::PointerEventData& e) override;
  void OnScroll(UI::PointerEventData& e) override;

 protected:
  // The view's settings; the concrete views own them.
  virtual ScrollParams* Params() const = 0;
  // Items a line, and the default size of a line along the axis.
  virtual int PerLine() const { return 1; }
  virtual float DefaultLineSize() const = 0;
  virtual Ref<ViewsHolder> NewHolder(int itemIndex) = 0;
  // Places the holder across the axis (its column in a grid).
  virtual void PlaceAcross(ViewsHolder& /*holder*/) {}

  virtual void OnInitialized() {}
  virtual void UpdateHolder(ViewsHolder& holder) = 0;
  virtual void BeforeRecycleOrDisable(ViewsHolder& /*holder*/, int /*newItemIndex*/) {}

  void Start() override;
  // The per-frame step: drag speed, inertia, smooth scroll, then the visible set.
  void LateUpdate() override;

  // Brings the visible set up to date with the position and the count now.
  void Refresh();

 private:
  struct SmoothScroll {
    int item;
    float duration, offset, pivot;
    double from;
    double elapsed = 0;
  };

  RectTransform* View() const;
  int LineCount() const;
  float LineSize(int line) const;
  double LineStart(int line) const;
  // The first line that ends after `position`.
  int LineAt(double position) const;
  double TargetOf(int item, float offset, float pivot) const;
  void SetLineSize(int line, float size);
  void Place(ViewsHolder& holder);
  void PlaceAll();
  // One round of recycling; true when it changed the visible set.
  bool RefreshOnce();
  void Recycle(int newCount);
  void RunSizePass();
  void Insert(Ref<ViewsHolder> holder);
  double ClampPosition(double p) const;
  // Moves without refreshing (input handlers and the frame step refresh
  // later), inside the ends unless told; false when it stayed.
  bool Move(double position, bool pastTheEnds = false);
  bool Local(UI::PointerEventData& e, const Vector2& screen, float& along) const;

  bool initialized_ = false;
  int count_ = 0;
  float lineDefault_ = 0;  // taken at the start and at every reset
  double position_ = 0;
  double velocity_ = 0;
  double lastPosition_ = 0;
  bool dragging_ = false;
  float dragStartPointer_ = 0;
  double dragStartPosition_ = 0;
  std::optional<SmoothScroll> smooth_;

  // Sizes that differ from the default: allocated on the first measured
  // line; `deltas_` is a Fenwick tree of (size - default) by line.
  std::vector<float> sizes_;
  std::vector<double> deltas_;

  std::vector<Ref<ViewsHolder>> visible_;   // in item order
  std::vector<Ref<ViewsHolder>> outgoing_;  // leaving, their recycle hook not yet run
  std::vector<Ref<ViewsHolder>> bin_;       // parked, inactive
  int busy_ = 0;                            // depth of steps that call hooks
  std::optional<int> pendingReset_;
  bool placementDirty_ = true;
  bool sizePass_ = false;
  bool preferFitter_ = true;
  bool warnedCrowded_ = false;
};

// A list: one item a line, each a copy of the item template.
class ListAdapter : public RecyclingView {
 public:
  static void Describe(Class<ListAdapter, RecyclingView>& type);

 protected:
  virtual ListParams* ListParameters() const = 0;
  ScrollParams* Params() const override { return ListParameters(); }
  float DefaultLineSize() const override;
  Ref<ViewsHolder> NewHolder(int itemIndex) override;
  void UpdateHolder(ViewsHolder& holder) override { UpdateViewsHolder(static_cast<ItemViewsHolder&>(holder)); }
  void BeforeRecycleOrDisable(ViewsHolder& holder, int newItemIndex) override {
    OnBeforeRecycleOrDisableViewsHolder(static_cast<ItemViewsHolder&>(holder), newItemIndex);
  }

  // The list's hooks for its concrete owner.
  virtual Ref<ItemViewsHolder> CreateViewsHolder(int itemIndex);
  virtual void UpdateViewsHolder(ItemViewsHolder& holder) = 0;
  virtual void OnBeforeRecycleOrDisableViewsHolder(ItemViewsHolder& /*holder*/, int /*newItemIndex*/) {}
};

// A grid: `cellsPerLine` cells a line, all of the cell template's size.
class GridAdapter : public RecyclingView {
 public:
  static void Describe(Class<GridAdapter, RecyclingView>& type);

 protected:
  virtual GridParams* GridParameters() const = 0;
  ScrollParams* Params() const override { return GridParameters(); }
  int PerLine() const override;
  float DefaultLineSize() const override;
  Ref<ViewsHolder> NewHolder(int itemIndex) override;
  void PlaceAcross(ViewsHolder& holder) override;
  void UpdateHolder(ViewsHolder& holder) override { UpdateCellViewsHolder(static_cast<CellViewsHolder&>(holder)); }
  void BeforeRecycleOrDisable(ViewsHolder& holder, int newItemIndex) override {
    OnBeforeRecycleOrDisableCellViewsHolder(static_cast<CellViewsHolder&>(holder), newItemIndex);
  }

  // The cell holder a grid makes; its owner may make a derived one.
  virtual Ref<CellViewsHolder> MakeCellHolder() { return CellViewsHolder::Make(); }
  virtual void UpdateCellViewsHolder(CellViewsHolder& holder) = 0;
  virtual void OnBeforeRecycleOrDisableCellViewsHolder(CellViewsHolder& /*holder*/, int /*newItemIndex*/) {}
};

}  // namespace Engine::Widgets

#pragma once
// The recycling lists that scripts fill, and a scroll-to-child helper.
//
// `OptimizedScrollView` (a list), `GridScrollView` (a grid) and
// `CenterScrollView` (a list that reports the item in its middle) hand every
// item to a script data source, a table with three methods:
//   OnInitialized(self)            once the list is usable
//   SetupNode(self, node, index)   node: the item's rect transform, index from 1;
//                                  a true result asks for a size pass
//   RemoveNode(self, node)         the item leaves after a SetupNode
// Each is looked up in the table at every call; a missing one is the script
// error "no such function " + name, and errors are not caught here: they end
// the list's step (the list stays usable, see engine/widgets). Every node
// that went through SetupNode gets exactly one RemoveNode when it is recycled
// or disabled. A data source set after the list was initialised does not
// hear OnInitialized. Scripts set the count, reset and scroll on the list itself
// (`ResetItems`, `ItemsCount`, `ScrollTo`, `SmoothScrollTo`, ...).
//
// `ScrollToChild` tweens a scroll rect so that a child ends up in the middle
// of its viewport (unscaled time unless `ignoreTimeScale` is off).

#include <unordered_map>

#include "engine/base/event.h"
#include "engine/reflect/class.h"
#include "engine/reflect/value.h"
#include "engine/scene/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/widgets/recycling_view.h"

namespace Fenwrit {

// The calls into a script data source and the set of holders it set up.
class ScriptDataSource {
 public:
  Engine::Ref<Engine::ScriptTable> table;

  void OnInitialized();
  // SetupNode, then the size pass it asks for, then the holder counts as set up.
  void Setup(Engine::Widgets::RecyclingView& view, Engine::Widgets::ViewsHolder& holder, Engine::RectTransform* node);
  // RemoveNode, once, for a holder that was set up.
  void Remove(Engine::Widgets::ViewsHolder& holder, Engine::RectTransform* node);
  size_t SetUpCount() const { return setUp_.size(); }

 private:
  bool Usable() const { return table && table->Alive(); }
  std::unordered_map<const Engine::Widgets::ViewsHolder*, Engine::Ref<Engine::Widgets::ViewsHolder>> setUp_;
};

class OptimizedScrollView : public Engine::Widgets::ListAdapter {
 public:
  static void Describe(Engine::Class<OptimizedScrollView, Engine::Widgets::ListAdapter>& type);
  Engine::Ref<Engine::Widgets::ListParams> Parameters = Engine::Widgets::ListParams::Make();
  Engine::Ref<Engine::ScriptTable> DataSource() const { return source_.table; }
  void SetDataSource(const Engine::Ref<Engine::ScriptTable>& t) { source_.table = t; }
  size_t SetUpHolderCount() const { return source_.SetUpCount(); }

 protected:
  Engine::Widgets::ListParams* ListParameters() const override { return Parameters.Get(); }
  void OnInitialized() override { source_.OnInitialized(); }
  void UpdateViewsHolder(Engine::Widgets::ItemViewsHolder& holder) override;
  void OnBeforeRecycleOrDisableViewsHolder(Engine::Widgets::ItemViewsHolder& holder, int newItemIndex) override;

 private:
  ScriptDataSource source_;
};

// The grid's cell holder, as scripts may make one.
class BaseCellViewsHolder : public Engine::Widgets::CellViewsHolder {
 public:
  static void Describe(Engine::Class<BaseCellViewsHolder, Engine::Widgets::CellViewsHolder>& type);
  static Engine::Ref<BaseCellViewsHolder> Make() { return Engine::New<BaseCellViewsHolder>(); }
};

class GridScrollView : public Engine::Widgets::GridAdapter {
 public:
  static void Describe(Engine::Class<GridScrollView, Engine::Widgets::GridAdapter>& type);
  Engine::Ref<Engine::Widgets::GridParams> Parameters = Engine::Widgets::GridParams::Make();
  Engine::Ref<Engine::ScriptTable> DataSource() const { return source_.table; }
  void SetDataSource(const Engine::Ref<Engine::ScriptTable>& t) { source_.table = t; }
  size_t SetUpHolderCount() const { return source_.SetUpCount(); }

 protected:
  Engine::Widgets::GridParams* GridParameters() const override { return Parameters.Get(); }
  Engine::Ref<Engine::Widgets::CellViewsHolder> MakeCellHolder() override;
  void OnInitialized() override { source_.OnInitialized(); }
  void UpdateCellViewsHolder(Engine::Widgets::CellViewsHolder& holder) override;
  void OnBeforeRecycleOrDisableCellViewsHolder(Engine::Widgets::CellViewsHolder& holder, int newItemIndex) override;

 private:
  ScriptDataSource source_;
};

// Moves a scroll rect so that a child sits in the middle of its viewport.
class ScrollToChild : public Engine::Component {
 public:
  static void Describe(Engine::Class<ScrollToChild, Engine::Component>& type);
  Engine::Handle<Engine::UI::ScrollRect> ScrollRect;
  float Duration = 0.5f;
  bool ignoreTimeScale = true;

  Engine::RectTransform* Child() const { return child_.Get(); }
  // Stores the child; one that is there also starts the scroll to it.
  void SetChild(Engine::RectTransform* child);
  void ScrollToCenter(Engine::RectTransform* child);
  // The running tweens of each axis (none once ended).
  Engine::Tween* HorizontalTween() const { return Running(horizontalTween_); }
  Engine::Tween* VerticalTween() const { return Running(verticalTween_); }

 protected:
  void OnDestroy() override;

 private:
  static Engine::Tween* Running(const Engine::Ref<Engine::Tween>& t) { return t && t->IsActive() ? t.Get() : nullptr; }
  void Centre(int axis, Engine::RectTransform* child, Engine::Ref<Engine::Tween>& tween);
  Engine::Handle<Engine::RectTransform> child_;
  Engine::Ref<Engine::Tween> horizontalTween_;
  Engine::Ref<Engine::Tween> verticalTween_;
};

}  // namespace Fenwrit

namespace Vintar {

// The centring list's settings: the alpha of the middle item and of the others.
class MyParams : public Engine::Widgets::ListParams {
 public:
  static void Describe(Engine::Class<MyParams, Engine::Widgets::ListParams>& type);
  static Engine::Ref<MyParams> Make() { return Engine::New<MyParams>(); }
  float selectedAlpha = 0;
  float nonSelectedAlpha = 0;
};

// A centring list's item: its root carries the canvas group that fades it.
class MyItemViewsHolder : public Engine::Widgets::ItemViewsHolder {
 public:
  static void Describe(Engine::Class<MyItemViewsHolder, Engine::Widgets::ItemViewsHolder>& type);
  static Engine::Ref<MyItemViewsHolder> Make() { return Engine::New<MyItemViewsHolder>(); }
  Engine::Handle<Engine::CanvasGroup> canvasGroup;
  void CollectViews() override;
};

// A list that, every frame after its own step, takes the visible item at
// position (visible count / 2) as the centred one, fades the others and
// raises `OnSelect` with its index (from 0) when it changed.
class CenterScrollView : public Engine::Widgets::ListAdapter {
 public:
  static void Describe(Engine::Class<CenterScrollView, Engine::Widgets::ListAdapter>& type);
  Engine::Ref<MyParams> Parameters = MyParams::Make();
  Engine::Ref<Engine::ScriptTable> DataSource() const { return source_.table; }
  void SetDataSource(const Engine::Ref<Engine::ScriptTable>& t) { source_.table = t; }
  int SelectedValue() const { return selected_; }
  Engine::Event<int> OnSelect;

 protected:
  Engine::Widgets::ListParams* ListParameters() const override { return Parameters.Get(); }
  Engine::Ref<Engine::Widgets::ItemViewsHolder> CreateViewsHolder(int itemIndex) override;
  void OnInitialized() override { source_.OnInitialized(); }
  void UpdateViewsHolder(Engine::Widgets::ItemViewsHolder& holder) override;
  void OnBeforeRecycleOrDisableViewsHolder(Engine::Widgets::ItemViewsHolder& holder, int newItemIndex) override;
  void LateUpdate() override;

 private:
  Fenwrit::ScriptDataSource source_;
  int selected_ = 1;
};

}  // namespace Vintar

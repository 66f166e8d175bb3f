/*
 * Shows a long list or grid with few objects: holders exist for the lines that cross the viewport,
 * and those that leave it are refilled for items that enter. Scroll calls, drags, the wheel and
 * inertia change position_, and Refresh then brings the holders in line with it. Hooks that call
 * back during that work leave notes, such as pendingReset_, which a later round picks up. Lines
 * start at one default size, and a size pass replaces it with measured sizes. The list and grid
 * adapters supply holders and default sizes. Refresh does nothing until Start has set
 * initialized_.
 */
#include "engine/widgets/recycling_view.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"

namespace Engine::Widgets {

namespace {

// Refreshes that follow one another in one step: a hook may move the list or
// a size pass may show further items, but never for ever.
constexpr int kMaxRounds = 8;
// Holders a view shows at most: lines of no size (a template of no height)
// would otherwise all be visible at once.
constexpr int kMaxVisibleItems = 1000;

// Index into a Vector2 along the scroll direction: 0 is x, 1 is y.
int Axis(const ScrollParams* p) { return p->horizontal ? 0 : 1; }

// Pins the rectangle to one point on the given axis and leaves the other axis as it is. Setters
// run just for values that differ. anchoredPosition is read after anchors and pivot are set, so
// whatever those setters do to it is corrected here.
void SetAxis(RectTransform* r, int axis, float anchor, float pivot, float position) {
  Vector2 amin = r->anchorMin(), amax = r->anchorMax(), piv = r->pivot();
  if (amin[axis] != anchor || amax[axis] != anchor) {
    amin[axis] = anchor;
    amax[axis] = anchor;
    r->SetAnchorMin(amin);
    r->SetAnchorMax(amax);
  }
  if (piv[axis] != pivot) {
    piv[axis] = pivot;
    r->SetPivot(piv);
  }
  Vector2 at = r->anchoredPosition();
  if (at[axis] != position) {
    at[axis] = position;
    r->SetAnchoredPosition(at);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void ViewsHolder::Describe(Class<ViewsHolder, Object>& type) {
  type.Property<&ViewsHolder::Root>("root");
  type.Property<&ViewsHolder::ItemIndex>("ItemIndex");
}

void ItemViewsHolder::Describe(Class<ItemViewsHolder, ViewsHolder>& type) { type.Factory<&ItemViewsHolder::Make>(); }

// root, itemIndex and the active state are settled before CollectViews, which can therefore look
// up children through root.
void ItemViewsHolder::Init(RectTransform* itemTemplate, RectTransform* parent, int index, bool activateRootObject,
                           bool callCollectViews) {
  if (!itemTemplate) throw ArgumentError("a list item needs a template");
  SceneObject* copy = Instantiate(itemTemplate->sceneObject(), parent, false);
  root = RectTransform::Of(copy->transform());
  itemIndex = index;
  if (activateRootObject) copy->SetActive(true);
  if (callCollectViews) CollectViews();
}

void CellViewsHolder::Describe(Class<CellViewsHolder, ViewsHolder>& type) {
  type.Factory<&CellViewsHolder::Make>();
  type.Property<&CellViewsHolder::Views>("views");
}

void ScrollParams::Describe(Class<ScrollParams, Object>& type) {
  type.Field<&ScrollParams::content>("content");
  type.Field<&ScrollParams::viewport>("viewport");
  type.Field<&ScrollParams::horizontal>("horizontal");
  type.Field<&ScrollParams::spacing>("spacing");
  type.Field<&ScrollParams::paddingStart>("paddingStart");
  type.Field<&ScrollParams::paddingEnd>("paddingEnd");
  type.Field<&ScrollParams::inertia>("inertia");
  type.Field<&ScrollParams::decelerationRate>("decelerationRate");
  type.Field<&ScrollParams::scrollSensitivity>("scrollSensitivity");
  type.Field<&ScrollParams::elasticity>("elasticity");
}

void ListParams::Describe(Class<ListParams, ScrollParams>& type) {
  type.Factory<&ListParams::Make>();
  type.Field<&ListParams::itemPrefab>("itemPrefab");
  type.Field<&ListParams::defaultItemSize>("defaultItemSize");
}

void GridParams::Describe(Class<GridParams, ScrollParams>& type) {
  type.Factory<&GridParams::Make>();
  type.Field<&GridParams::cellPrefab>("cellPrefab");
  type.Field<&GridParams::cellsPerLine>("cellsPerLine");
  type.Field<&GridParams::cellSpacing>("cellSpacing");
  type.Field<&GridParams::paddingCross>("paddingCross");
}

// ---------------------------------------------------------------------------

namespace {

// The scrolls for scripts, which may leave out the trailing settings.
void ScrollToItem(RecyclingView* v, int item) { v->ScrollTo(item); }
void ScrollToPoint(RecyclingView* v, int item, float offset, float pivot) { v->ScrollTo(item, offset, pivot); }
bool SmoothScrollToItem(RecyclingView* v, int item, float duration) { return v->SmoothScrollTo(item, duration); }
bool SmoothScrollToPoint(RecyclingView* v, int item, float duration, float offset, float pivot) {
  return v->SmoothScrollTo(item, duration, offset, pivot);
}
bool SmoothScrollToPointOverriding(RecyclingView* v, int item, float duration, float offset, float pivot,
                                   bool overrideCurrent) {
  return v->SmoothScrollTo(item, duration, offset, pivot, overrideCurrent);
}

}  // namespace

void RecyclingView::Describe(Class<RecyclingView, Component>& type) {
  type.Property<&RecyclingView::IsInitialized>("IsInitialized");
  type.Property<&RecyclingView::ItemsCount>("ItemsCount");
  type.Method<&RecyclingView::ResetItems>("ResetItems");
  type.Property<&RecyclingView::VisibleItemsCount>("VisibleItemsCount");
  type.Method<&RecyclingView::GetVisibleHolder>("GetVisibleHolder");
  type.Method<&RecyclingView::GetHolderOfItem>("GetHolderOfItem");
  type.Extension<&ScrollToItem, &ScrollToPoint>("ScrollTo");
  type.Extension<&SmoothScrollToItem, &SmoothScrollToPoint, &SmoothScrollToPointOverriding>("SmoothScrollTo");
  type.Property<&RecyclingView::IsSmoothScrolling>("IsSmoothScrolling");
  type.Method<&RecyclingView::StopMovement>("StopMovement");
  type.Property<&RecyclingView::ScrollPosition, &RecyclingView::SetScrollPosition>("ScrollPosition");
  type.Property<&RecyclingView::MaxScrollPosition>("MaxScrollPosition");
  type.Property<&RecyclingView::ContentLength>("ContentLength");
  type.Property<&RecyclingView::ViewportLength>("ViewportLength");
  type.Property<&RecyclingView::NormalizedPosition, &RecyclingView::SetNormalizedPosition>("NormalizedPosition");
  type.Property<&RecyclingView::Velocity>("Velocity");
  type.Method<&RecyclingView::ScheduleComputeVisibilityTwinPass>("ScheduleComputeVisibilityTwinPass");
  type.Method<&RecyclingView::ItemSize>("ItemSize");
  type.Method<&RecyclingView::ItemOffset>("ItemOffset");
}

// Without parameters, or without a viewport in them, the view's own rectangle serves as the
// viewport.
RectTransform* RecyclingView::View() const {
  if (ScrollParams* p = Params())
    if (RectTransform* v = p->viewport.Get()) return v;
  return RectTransform::Of(transform());
}

// The default size and initialized_ are set before the hook, so a ResetItems call inside
// OnInitialized takes effect at once. The hook may also destroy the view, hence the check before
// refreshing.
void RecyclingView::Start() {
  lineDefault_ = std::max(0.0f, DefaultLineSize());
  initialized_ = true;
  OnInitialized();
  if (!IsDestroyed()) Refresh();
}

// Notes the count, and a later call replaces one not yet applied. Inside a hook busy_ is above 0,
// so the refresh already running picks the count up. Before Start, Refresh returns at once and the
// count waits.
void RecyclingView::ResetItems(int count) {
  if (count < 0) throw ArgumentError("an item count cannot be negative (" + std::to_string(count) + ")");
  pendingReset_ = count;
  if (busy_ == 0) Refresh();
}

// Refresh calls this when visible_ is empty, because the measured sizes and the position that
// holders were placed by are dropped here. An empty sizes_ means that lines have the default size
// again. bin_ is kept, so its holders serve the new items.
void RecyclingView::Recycle(int newCount) {
  count_ = newCount;
  warnedCrowded_ = false;
  lineDefault_ = std::max(0.0f, DefaultLineSize());
  sizes_.clear();
  deltas_.clear();
  position_ = 0;
  velocity_ = 0;
  smooth_.reset();
  placementDirty_ = true;
}

ViewsHolder* RecyclingView::GetVisibleHolder(int visibleIndex) const {
  if (visibleIndex < 0 || visibleIndex >= VisibleItemsCount()) return nullptr;
  return visible_[static_cast<size_t>(visibleIndex)].Get();
}

ViewsHolder* RecyclingView::GetHolderOfItem(int itemIndex) const {
  for (const Ref<ViewsHolder>& h : visible_)
    if (h->itemIndex == itemIndex) return h.Get();
  return nullptr;
}

// --- Lines -----------------------------------------------------------------

int RecyclingView::LineCount() const {
  const int per = std::max(1, PerLine());
  // Rounds up, so that a partly filled last line counts: 10 items at 4 per line give 13 / 4 = 3
  // lines, and no items give 3 / 4 = 0.
  return (count_ + per - 1) / per;
}

// sizes_ stays empty until some line differs from the default, so lists of uniform items need no
// arrays. Once it is filled, the line must be within range.
float RecyclingView::LineSize(int line) const {
  return sizes_.empty() ? lineDefault_ : sizes_[static_cast<size_t>(line)];
}

double RecyclingView::LineStart(int line) const {
  const ScrollParams* p = Params();
  double delta = 0;
  if (!deltas_.empty())
    for (int i = line; i > 0; i -= i & -i) delta += deltas_[static_cast<size_t>(i)];
  return p->paddingStart + static_cast<double>(line) * (static_cast<double>(lineDefault_) + p->spacing) + delta;
}

void RecyclingView::SetLineSize(int line, float size) {
  const int lines = LineCount();
  if (line < 0 || line >= lines) return;
  if (sizes_.empty()) {
    sizes_.assign(static_cast<size_t>(lines), lineDefault_);
    deltas_.assign(static_cast<size_t>(lines) + 1, 0.0);
  }
  const double change = static_cast<double>(size) - sizes_[static_cast<size_t>(line)];
  sizes_[static_cast<size_t>(line)] = size;
  for (int i = line + 1; i <= lines; i += i & -i) deltas_[static_cast<size_t>(i)] += change;
}

int RecyclingView::LineAt(double position) const {
  int lo = 0, hi = LineCount();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (LineStart(mid) + LineSize(mid) > position)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Items of one grid line share the line's size. An index out of range gives 0.
float RecyclingView::ItemSize(int itemIndex) const {
  if (itemIndex < 0 || itemIndex >= count_) return 0;
  return LineSize(itemIndex / std::max(1, PerLine()));
}

double RecyclingView::ItemOffset(int itemIndex) const {
  if (itemIndex < 0 || itemIndex >= count_) return 0;
  return LineStart(itemIndex / std::max(1, PerLine()));
}

// No spacing follows the last line: three lines of 50 with spacing 10 and paddings of 5 give 5 +
// 120 + 50 + 5 = 180.
double RecyclingView::ContentLength() const {
  const ScrollParams* p = Params();
  if (!p) return 0;
  const int lines = LineCount();
  if (lines == 0) return p->paddingStart + p->paddingEnd;
  return LineStart(lines - 1) + LineSize(lines - 1) + p->paddingEnd;
}

float RecyclingView::ViewportLength() const {
  const RectTransform* v = View();
  const ScrollParams* p = Params();
  return v && p ? v->Size()[Axis(p)] : 0;
}

// Content shorter than the viewport gives 0, so such a list rests at its start.
double RecyclingView::MaxScrollPosition() const {
  return std::max(0.0, ContentLength() - static_cast<double>(ViewportLength()));
}

// NaN would pass through std::clamp unchanged and spoil position_, so a value that is not finite
// keeps the current position.
double RecyclingView::ClampPosition(double p) const {
  if (!std::isfinite(p)) return position_;
  return std::clamp(p, 0.0, MaxScrollPosition());
}

// --- Scrolling -------------------------------------------------------------

void RecyclingView::SetScrollPosition(double position) {
  // When a hook calls this, Refresh returns at once, but Move has set placementDirty_, which makes
  // the running refresh take another round.
  if (Move(position)) Refresh();
}

// Changes the position without refreshing, which lets input handlers leave that work to
// LateUpdate. With pastTheEnds a finite position is taken unclamped, as the elastic drag and the
// return from it need. Returns false when nothing moved.
bool RecyclingView::Move(double position, bool pastTheEnds) {
  const double next = pastTheEnds && std::isfinite(position) ? position : ClampPosition(position);
  if (next == position_) return false;
  position_ = next;
  placementDirty_ = true;
  return true;
}

double RecyclingView::NormalizedPosition() const {
  const double room = MaxScrollPosition();
  return room > 0 ? position_ / room : 0;
}

void RecyclingView::SetNormalizedPosition(double n) {
  if (!std::isfinite(n)) return;
  SetScrollPosition(std::clamp(n, 0.0, 1.0) * MaxScrollPosition());
}

// The position that puts a point of the item (pivot 0 is its start, 1 its end) at a fraction of
// the viewport. An item at 600 of size 50 in a viewport of 400, with 0.5 for both, gives 600 + 25
// - 200 = 425, which centres it. The result may lie past the ends, so callers clamp it.
double RecyclingView::TargetOf(int item, float offset, float pivot) const {
  return ItemOffset(item) + static_cast<double>(pivot) * ItemSize(item) -
         static_cast<double>(offset) * ViewportLength();
}

void RecyclingView::ScrollTo(int itemIndex, float normalizedOffsetFromViewportStart,
                             float normalizedPositionOfItemPivot) {
  if (itemIndex < 0 || itemIndex >= count_) return;
  smooth_.reset();
  velocity_ = 0;
  SetScrollPosition(TargetOf(itemIndex, normalizedOffsetFromViewportStart, normalizedPositionOfItemPivot));
}

bool RecyclingView::SmoothScrollTo(int itemIndex, float duration, float normalizedOffsetFromViewportStart,
                                   float normalizedPositionOfItemPivot, bool overrideCurrent) {
  // False tells the caller that nothing was started: another smooth scroll is under way, or the
  // item does not exist.
  if (smooth_ && !overrideCurrent) return false;
  if (itemIndex < 0 || itemIndex >= count_) return false;
  velocity_ = 0;
  // Written this way round, the test also catches NaN. LateUpdate divides by the duration, so a
  // stored one must be above 0.
  if (!(duration > 0)) {
    ScrollTo(itemIndex, normalizedOffsetFromViewportStart, normalizedPositionOfItemPivot);
    return true;
  }
  smooth_ =
      SmoothScroll{itemIndex, duration, normalizedOffsetFromViewportStart, normalizedPositionOfItemPivot, position_};
  return true;
}

void RecyclingView::StopMovement() {
  velocity_ = 0;
  smooth_.reset();
}

// Turns a screen point into a distance that grows as position_ should grow. Local y already grows
// upwards, while x is negated because a move to the left shows later items. Params() must not be
// null.
bool RecyclingView::Local(UI::PointerEventData& /*e*/, const Vector2& screen, float& along) const {
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), screen, Canvas::EventCameraOf(this), local))
    return false;
  along = Params()->horizontal ? -local.x : local.y;
  return true;
}

// Inertia stops as soon as a drag may follow; a smooth scroll runs on until the drag begins.
void RecyclingView::OnInitializePotentialDrag(UI::PointerEventData&) { velocity_ = 0; }

void RecyclingView::OnBeginDrag(UI::PointerEventData& e) {
  if (e.button != 0 || !initialized_ || !Params()) return;
  float along = 0;
  // Measured from where the pointer went down, so the way it covered before the drag was
  // recognised counts in the first OnDrag.
  if (!Local(e, e.pressPosition, along)) return;
  smooth_.reset();
  dragging_ = true;
  dragStartPointer_ = along;
  dragStartPosition_ = position_;
  // Without this the first speed sample in LateUpdate would include movement from before the drag.
  lastPosition_ = position_;
}

void RecyclingView::OnDrag(UI::PointerEventData& e) {
  if (!dragging_) return;
  float along = 0;
  if (!Local(e, e.position, along)) return;
  // Content follows the finger: moving up (or left) shows what comes later.
  // Past an end it follows less and less, when the ends are elastic.
  const double wanted = dragStartPosition_ + (along - dragStartPointer_);
  const double max = MaxScrollPosition(), view = ViewportLength();
  // The plain, clamped move also covers a viewport of no length, since the damping below divides
  // by it.
  if (!(Params()->elasticity > 0) || !(view > 0) || (wanted >= 0 && wanted <= max)) {
    Move(wanted);
    return;
  }
  const double over = wanted < 0 ? -wanted : wanted - max;
  // The overshoot stays below one viewport length however far the finger goes: with a view of 400,
  // pulling 400 past the end gives (1 - 1 / 1.55) * 400, about 142.
  const double damped = (1 - 1 / (over * 0.55 / view + 1)) * view;
  Move(wanted < 0 ? -damped : max + damped, true);
}

// velocity_ is kept, so LateUpdate goes on with inertia from the speed of the drag, or pulls the
// content back from past an end.
void RecyclingView::OnEndDrag(UI::PointerEventData& e) {
  if (e.button == 0) dragging_ = false;
}

void RecyclingView::OnScroll(UI::PointerEventData& e) {
  const ScrollParams* p = Params();
  if (!initialized_ || !p) return;
  float d = p->horizontal ? e.scrollDelta.x : e.scrollDelta.y;
  // Falls back to the other axis, so that a wheel with one direction also scrolls a horizontal
  // list.
  if (d == 0) d = p->horizontal ? e.scrollDelta.y : e.scrollDelta.x;
  smooth_.reset();
  // The wheel turned up shows what lies before.
  Move(position_ - static_cast<double>(d) * p->scrollSensitivity * 20.0);
}

// One kind of motion acts per frame, in this order of precedence: drag, return from past an end,
// smooth scroll, inertia. Unscaled time keeps lists moving while game time is slowed or stopped.
// Refresh runs even when nothing moved, which picks up a resized viewport or a requested size
// pass.
void RecyclingView::LateUpdate() {
  if (!initialized_) return;
  const ScrollParams* p = Params();
  const double dt = Application::Current().clock().unscaledDeltaTime;
  if (p && dt > 0) {
    const double inside = ClampPosition(position_);
    if (dragging_) {
      // Blends the measured speed in gradually, so that one uneven frame does not decide the
      // throw: a frame of 0.02 s takes over 0.2 of the difference. The cap at 1 keeps long frames
      // from overshooting.
      if (p->inertia) velocity_ += ((position_ - lastPosition_) / dt - velocity_) * std::min(dt * 10, 1.0);
      lastPosition_ = position_;
    } else if (inside != position_) {
      // Back from past an end over about `elasticity` seconds.
      velocity_ = 0;
      smooth_.reset();
      // The exponential makes the return independent of the frame rate: after `elasticity` seconds
      // exp(-3), about 5 percent, of the way remains. The lower bound avoids a division by zero
      // and makes an elasticity of 0 return almost at once.
      const double k = 1 - std::exp(-dt / std::max(static_cast<double>(p->elasticity), 0.001) * 3);
      const double next = position_ + (inside - position_) * k;
      // The approach by itself would never arrive, so the last half unit is skipped. The position
      // is still outside until then, hence the unclamped move.
      Move(std::abs(inside - next) < 0.5 ? inside : next, true);
    } else if (smooth_) {
      smooth_->elapsed += dt;
      const double t = std::min(1.0, smooth_->elapsed / smooth_->duration);
      // Eases in and out: t = 0.25 gives 0.0625 * 2.5, about 0.16 of the way, and t = 0.5 gives
      // exactly half.
      const double eased = t * t * (3 - 2 * t);
      // The target is taken again each frame: a size pass may move it.
      const double target = ClampPosition(TargetOf(smooth_->item, smooth_->offset, smooth_->pivot));
      // Cleared before the move, so that the last step takes the target itself and not an
      // interpolated value.
      if (t >= 1) smooth_.reset();
      Move(smooth_ ? smooth_->from + (target - smooth_->from) * eased : target);
    } else if (velocity_ != 0) {
      if (!p->inertia) {
        velocity_ = 0;
      } else {
        // decelerationRate is the share of speed left after one second, whatever the frame rate: a
        // rate of 0.25 leaves half the speed after 0.5 s. The decay does not reach 0 by itself, so
        // speeds below 1 unit per second are cut off.
        velocity_ *= std::pow(static_cast<double>(p->decelerationRate), dt);
        if (std::abs(velocity_) < 1) velocity_ = 0;
        const double before = position_;
        Move(position_ + velocity_ * dt);
        if (position_ == before) velocity_ = 0;  // at an edge
      }
    }
  }
  Refresh();
}

// --- The visible set -------------------------------------------------------

void RecyclingView::ScheduleComputeVisibilityTwinPass(bool preferContentSizeFitter) {
  // When a hook asks for the pass while a holder is being filled, the running Refresh measures
  // after the round is done. Several requests before that give one pass, with the last preference.
  sizePass_ = true;
  preferFitter_ = preferContentSizeFitter;
}

// Keeps visible_ sorted by item index. GetVisibleHolder's order and the search for missing items
// in RefreshOnce depend on it.
void RecyclingView::Insert(Ref<ViewsHolder> holder) {
  const int index = holder->itemIndex;
  auto at = std::lower_bound(visible_.begin(), visible_.end(), index,
                             [](const Ref<ViewsHolder>& h, int i) { return h->itemIndex < i; });
  visible_.insert(at, std::move(holder));
}

// Moves the holder itself, not the content object: its offset is the line's start less the scroll
// position. A line at 600 with position 425 lands 175 from the start, which is -175 from the top
// in a vertical list, where y grows upwards. The difference is taken in double before the cast, so
// far positions in long lists stay precise.
void RecyclingView::Place(ViewsHolder& holder) {
  RectTransform* r = holder.root.Get();
  const ScrollParams* p = Params();
  if (!r || !p || holder.itemIndex < 0) return;
  const auto start = static_cast<float>(LineStart(holder.itemIndex / std::max(1, PerLine())) - position_);
  if (p->horizontal)
    SetAxis(r, 0, 0, 0, start);
  else
    SetAxis(r, 1, 1, 1, -start);
  PlaceAcross(holder);
}

void RecyclingView::PlaceAll() {
  placementDirty_ = false;
  for (const Ref<ViewsHolder>& h : visible_) Place(*h);
}

// Repeats rounds until one changes nothing. After kMaxRounds the remaining notes stay set and the
// next LateUpdate goes on with them. busy_ keeps a call from inside a hook from starting a second
// loop over the same holders.
void RecyclingView::Refresh() {
  if (!initialized_ || busy_ > 0 || !Params()) return;
  for (int round = 0; round < kMaxRounds; ++round) {
    // A reset first takes every holder out through its recycle hook, then
    // shows the new count from the start.
    const bool resetting = pendingReset_.has_value();
    if (placementDirty_ && !resetting) PlaceAll();
    const bool changed = RefreshOnce();
    if (IsDestroyed()) return;
    // `resetting` was read before the round, so a reset that a hook noted midway is not applied
    // yet: holders may still be on show, and they first need a round in which they leave. The
    // count read here is the latest one requested.
    if (resetting && pendingReset_ && visible_.empty()) {
      Recycle(*pendingReset_);
      pendingReset_.reset();
      continue;
    }
    // A pending reset comes first, since the holders to be measured are about to leave. After the
    // pass another round places the lines anew and fills any room that smaller lines have opened.
    if (sizePass_ && !pendingReset_) {
      RunSizePass();
      continue;
    }
    if (!changed && !pendingReset_ && !placementDirty_) return;
  }
}

// One round: works out which items should show, sets aside the holders outside that range, fills
// the missing items and stores what is left over. A missing item takes an outgoing holder first,
// then one from bin_, and a new one last. Returns whether holders changed. It stops early when a
// hook destroys the view or, while items are being filled, asks for a reset.
bool RecyclingView::RefreshOnce() {
  // While hooks run, a reset or a move is only noted; whatever happens, the
  // holders not yet recycled go back to the visible set for the next round.
  struct Guard {
    RecyclingView& v;
    explicit Guard(RecyclingView& view) : v(view) { ++v.busy_; }
    ~Guard() {
      --v.busy_;
      for (Ref<ViewsHolder>& h : v.outgoing_) v.Insert(std::move(h));
      v.outgoing_.clear();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
  } guard(*this);

  // Holders whose objects a script destroyed are of no further use.
  const auto dead = [](const Ref<ViewsHolder>& h) { return !h->root; };
  std::erase_if(visible_, dead);
  std::erase_if(bin_, dead);

  const int per = std::max(1, PerLine());
  int begin = 0, end = 0;
  if (pendingReset_) {
    begin = end = 0;  // everything leaves; the reset applies in the next round
  } else if (const double view = ViewportLength(); view > 0 && count_ > 0) {
    const int first = LineAt(position_);
    int lo = first, hi = LineCount();
    while (lo < hi) {  // the first line that starts at or past the viewport's end
      const int mid = lo + (hi - lo) / 2;
      if (LineStart(mid) >= position_ + view)
        hi = mid;
      else
        lo = mid + 1;
    }
    begin = std::min(count_, first * per);
    end = std::min(count_, lo * per);
    if (end - begin > kMaxVisibleItems) {
      // Logged once until the next reset, where Recycle clears the flag; otherwise the message
      // would come with each frame.
      if (!warnedCrowded_)
        Log::Error(sceneObject()->name() + ": " + std::to_string(end - begin) +
                   " items would show at once (are they of no size?); the view shows " +
                   std::to_string(kMaxVisibleItems));
      warnedCrowded_ = true;
      end = begin + kMaxVisibleItems;
    }
  }

  std::vector<Ref<ViewsHolder>> staying;
  staying.reserve(visible_.size());
  for (Ref<ViewsHolder>& h : visible_) {
    if (h->itemIndex >= begin && h->itemIndex < end)
      staying.push_back(std::move(h));
    else
      outgoing_.push_back(std::move(h));
  }
  visible_ = std::move(staying);
  bool changed = !outgoing_.empty();

  // Both sequences ascend, so a single walk finds the gaps: for items 4 up to 8 with holders for 5
  // and 6, it notes 4 and 7.
  std::vector<int> missing;
  size_t k = 0;
  for (int i = begin; i < end; ++i) {
    while (k < visible_.size() && visible_[k]->itemIndex < i) ++k;
    if (k < visible_.size() && visible_[k]->itemIndex == i) continue;
    missing.push_back(i);
  }

  const auto interrupted = [this] { return IsDestroyed() || pendingReset_.has_value(); };
  for (const int i : missing) {
    changed = true;
    Ref<ViewsHolder> h;
    if (!outgoing_.empty()) {
      // The holder stays in outgoing_ while its hook runs. If the hook throws or asks for a reset,
      // the guard can thus put it back into visible_ under its old index.
      BeforeRecycleOrDisable(*outgoing_.back(), i);
      if (interrupted()) return true;
      h = std::move(outgoing_.back());
      outgoing_.pop_back();
    } else if (!bin_.empty()) {
      h = std::move(bin_.back());
      bin_.pop_back();
    } else {
      h = NewHolder(i);
      if (IsDestroyed()) return true;
      // Without a template or content the adapters return null; the item then stays unshown and a
      // later round asks again.
      if (!h || !h->root) continue;
    }
    h->itemIndex = i;
    // The reference outlives the moved-from h because visible_ now holds the object. Activating
    // and placing come before UpdateHolder, so the hook fills an object that is active and in
    // position.
    ViewsHolder& holder = *h;
    Insert(std::move(h));
    SceneObject* object = holder.root->sceneObject();
    if (!object->activeSelf()) object->SetActive(true);
    Place(holder);
    UpdateHolder(holder);
    if (interrupted()) return true;
  }

  // Holders that no item needed go to bin_, inactive, for later use; the hook gets -1 in place of
  // a new index. During a reset the whole visible set leaves this way. A further reset noted here
  // does not stop the loop, since these holders are leaving anyway.
  while (!outgoing_.empty()) {
    BeforeRecycleOrDisable(*outgoing_.back(), -1);
    if (IsDestroyed()) return true;
    Ref<ViewsHolder> h = std::move(outgoing_.back());
    outgoing_.pop_back();
    h->itemIndex = -1;
    // The hook may have destroyed the object, so root is checked again. Such a holder is removed
    // from bin_ at the start of the next round.
    if (RectTransform* r = h->root.Get()) r->sceneObject()->SetActive(false);
    bin_.push_back(std::move(h));
  }
  return changed;
}

// Measures the holders on show and stores the largest size found in each line: cells of 40, 55 and
// 50 make a line of 55. Lines out of view keep their last measured size, or the default if they
// have none.
void RecyclingView::RunSizePass() {
  sizePass_ = false;
  const ScrollParams* p = Params();
  const int axis = Axis(p);
  const int per = std::max(1, PerLine());
  std::map<int, float> lines;
  for (const Ref<ViewsHolder>& h : visible_) {
    RectTransform* r = h->root.Get();
    if (!r || h->itemIndex < 0) continue;
    float size = 0;
    auto* fitter = preferFitter_ ? r->sceneObject()->GetComponent<UI::ContentSizeFitter>() : nullptr;
    if (fitter) {
      fitter->Fit();
      size = r->Size()[axis];
    } else {
      const float preferred = UI::LayoutUtility::GetPreferredSize(r, axis);
      // An object that reports no preferred size keeps the size it has, as a line of size 0 would
      // let too many items show.
      size = preferred > 0 ? preferred : r->Size()[axis];
    }
    float& line = lines[h->itemIndex / per];
    line = std::max(line, size);
  }
  for (const auto& [line, size] : lines) {
    // Skipping unchanged lines leaves placementDirty_ alone, which lets Refresh settle.
    if (size == LineSize(line)) continue;
    SetLineSize(line, size);
    placementDirty_ = true;
  }
  // A line that changed size moves the lines after it; the position stays, within the ends.
  position_ = ClampPosition(position_);
}

// ---------------------------------------------------------------------------

void ListAdapter::Describe(Class<ListAdapter, RecyclingView>& /*type*/) {}

// A negative defaultItemSize means that the template's own size counts; 0 is taken as given.
float ListAdapter::DefaultLineSize() const {
  const ListParams* p = ListParameters();
  if (!p) return 0;
  if (p->defaultItemSize >= 0) return p->defaultItemSize;
  const RectTransform* t = p->itemPrefab.Get();
  return t ? t->Size()[p->horizontal ? 0 : 1] : 0;
}

Ref<ViewsHolder> ListAdapter::NewHolder(int itemIndex) { return CreateViewsHolder(itemIndex); }

Ref<ItemViewsHolder> ListAdapter::CreateViewsHolder(int itemIndex) {
  const ListParams* p = ListParameters();
  RectTransform* itemTemplate = p ? p->itemPrefab.Get() : nullptr;
  if (!itemTemplate || !p->content) {
    Log::Error(sceneObject()->name() + ": a recycling list needs an item template and a content object");
    return nullptr;
  }
  Ref<ItemViewsHolder> h = ItemViewsHolder::Make();
  h->Init(itemTemplate, p->content.Get(), itemIndex, true, true);
  return h;
}

void GridAdapter::Describe(Class<GridAdapter, RecyclingView>& /*type*/) {}

// At least 1, because item indexes are divided by this number.
int GridAdapter::PerLine() const {
  const GridParams* p = GridParameters();
  return p ? std::max(1, p->cellsPerLine) : 1;
}

float GridAdapter::DefaultLineSize() const {
  const GridParams* p = GridParameters();
  const RectTransform* t = p ? p->cellPrefab.Get() : nullptr;
  return t ? t->Size()[p->horizontal ? 0 : 1] : 0;
}

Ref<ViewsHolder> GridAdapter::NewHolder(int itemIndex) {
  const GridParams* p = GridParameters();
  RectTransform* cellTemplate = p ? p->cellPrefab.Get() : nullptr;
  if (!cellTemplate || !p->content) {
    Log::Error(sceneObject()->name() + ": a recycling grid needs a cell template and a content object");
    return nullptr;
  }
  // The cell's root is the grid's own rectangle of the template's size; the
  // copy of the template fills it.
  SceneObject* cell = SceneObject::Create(cellTemplate->sceneObject()->name() + " cell");
  auto* root = cell->AddComponent<RectTransform>();
  cell->transform()->SetParent(p->content.Get(), false);
  root->SetSizeDelta(cellTemplate->Size());
  SceneObject* views = Instantiate(cellTemplate->sceneObject(), root, false);
  auto* viewsRect = RectTransform::Of(views->transform());
  // Anchors at the parent's corners with no extra size make the copy as large as the cell,
  // whatever anchors the template had.
  viewsRect->SetAnchorMin(Vector2(0, 0));
  viewsRect->SetAnchorMax(Vector2(1, 1));
  viewsRect->SetSizeDelta(Vector2(0, 0));
  viewsRect->SetAnchoredPosition(Vector2(0, 0));
  // RefreshOnce activates the cell's root, not this child, so a copy of an inactive template has
  // to be switched on here.
  views->SetActive(true);
  Ref<CellViewsHolder> h = MakeCellHolder();
  h->root = root;
  h->views = viewsRect;
  h->itemIndex = itemIndex;
  // Called last, so that it finds root, views and itemIndex set.
  h->CollectViews();
  return h;
}

void GridAdapter::PlaceAcross(ViewsHolder& holder) {
  const GridParams* p = GridParameters();
  RectTransform* r = holder.root.Get();
  if (!p || !r) return;
  const int column = holder.itemIndex % PerLine();
  const int across = p->horizontal ? 1 : 0;
  const float size = r->Size()[across];
  // Item 7 at 3 per line is in column 1; with paddingCross 5, cells of 100 and spacing 10 it
  // starts at 5 + 110 = 115. A horizontal grid counts this down from the top, hence the minus sign
  // below.
  const float at = p->paddingCross + static_cast<float>(column) * (size + p->cellSpacing);
  if (p->horizontal)
    SetAxis(r, 1, 1, 1, -at);
  else
    SetAxis(r, 0, 0, 0, at);
}

}  // namespace Engine::Widgets

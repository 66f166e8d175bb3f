/*
 * Turns pointer, submit, move and typed input into control state, and shows that state through
 * tints, anchors, text and enabled flags on other components. For toggles, sliders, dropdowns and
 * input fields the path ends in `Set`, which drops an unchanged value, stores a new one, updates
 * the visuals and only then raises the event, so a listener sees a finished control. Scrolling
 * keeps no position of its own: it measures the content's corners in the view's space and moves
 * the content through `Place`, with `LateUpdate` adding inertia and spring between drags.
 * Listeners may destroy a control, so several paths hold a `Handle` across an event and test it
 * afterwards.
 */
#include "engine/ui/controls.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/input/input.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"

namespace Engine::UI {

namespace {

// A new UI object under `parent`, stretched over it or placed by the caller.
SceneObject* NewUiObject(const std::string& name, Transform* parent) {
  SceneObject* o = SceneObject::Create(name);
  // The RectTransform goes on before parenting because callers cast `transform()` straight to
  // RectTransform.
  o->AddComponent<RectTransform>();
  o->transform()->SetParent(parent, false);
  return o;
}

}  // namespace

// ---------------------------------------------------------------------------

void Selectable::Describe(Class<Selectable, Component>& type) {
  // A property rather than a field, so that writing it goes through the setter and recolours the
  // graphic. The colours below are plain fields: a new colour shows at the next `Refresh`.
  type.Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable", kScripted | kStored);
  type.Field<&Selectable::targetGraphic>("targetGraphic");
  type.Field<&Selectable::normalColor>("normalColor");
  type.Field<&Selectable::highlightedColor>("highlightedColor");
  type.Field<&Selectable::pressedColor>("pressedColor");
  type.Field<&Selectable::disabledColor>("disabledColor");
  type.Method<&Selectable::IsInteractable>("IsInteractable");
  type.Method<&Selectable::Select>("Select");
}

void Selectable::SetInteractable(bool v) {
  interactable_ = v;
  Refresh();
}

// Walks from this object up to the root and lets the first enabled CanvasGroup that is not
// interactable decide. A group with `ignoreParentGroups` ends the walk, but its own `interactable`
// is tested first, so it can still block its subtree.
bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  for (SceneObject* o = sceneObject(); o;) {
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
    Transform* p = o->transform()->parent();
    o = p ? p->sceneObject() : nullptr;
  }
  return true;
}

// Without an assigned target the tint falls to a Graphic on the same object; the result may still
// be null, which `Refresh` accepts.
Graphic* Selectable::Target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return sceneObject()->GetComponent<Graphic>();
}

void Selectable::Refresh() {
  Graphic* g = Target();
  if (!g) return;
  // The first state that holds wins: disabled, then pressed, then hovered. A control pressed while
  // the pointer is over it therefore shows `pressedColor`, and returns to `highlightedColor` on
  // release.
  g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : hovered_ ? highlightedColor : normalColor;
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(sceneObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  Refresh();
}
// `pressed_` is left alone, so dragging off a held control keeps its pressed colour until the
// pointer goes up.
void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  Refresh();
}
void Selectable::OnPointerDown(PointerEventData&) {
  // A press on a disabled control is not remembered; otherwise enabling it while the button is
  // still held would show it as pressed.
  pressed_ = IsInteractable();
  Refresh();
}
void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  Refresh();
}

// ---------------------------------------------------------------------------

void Button::Describe(Class<Button, Selectable>& type) { type.Event<&Button::onClick>("onClick"); }

void Button::OnPointerClick(PointerEventData& e) {
  // State is checked at the click as well as at the press, since the control may have been
  // disabled in between. Only button 0 counts.
  if (e.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Raise();
}

void Button::OnSubmit() {
  if (IsActiveAndEnabled() && IsInteractable()) onClick.Raise();
}

// ---------------------------------------------------------------------------

void Toggle::Describe(Class<Toggle, Selectable>& type) {
  type.Property<&Toggle::isOn, &Toggle::SetIsOn>("isOn", kScripted | kStored);
  type.Method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify");
  type.Field<&Toggle::graphic>("graphic");
  type.Property<&Toggle::group, &Toggle::SetGroup>("group", kScripted | kStored);
  type.Event<&Toggle::onValueChanged>("onValueChanged");
}

// Leaves the old group before `group_` changes, because `OnDisable` later unregisters only from
// the current one. A disabled toggle is not registered here; `OnEnable` does that.
void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  group_ = g;
  if (g && IsActiveAndEnabled()) g->Register(this);
  if (g && isOn_) g->TurnedOn(this);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.Get()) {
    g->Register(this);
    if (isOn_) g->TurnedOn(this);
  }
  Show();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void Toggle::Show() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool v, bool notify) {
  // Also what ends recursion: a listener that sets the same value again gets no second event.
  if (v == isOn_) return;
  ToggleGroup* g = group_.Get();
  // A group that allows no switch-off keeps its last toggle on.
  if (!v && g && !g->allowSwitchOff && IsActiveAndEnabled()) {
    // The refusal needs this toggle to be the only one on. With A and B both on, A may still be
    // switched off; after that B may not.
    const auto on = g->ActiveToggles();
    if (on.size() == 1 && on[0] == this) return;
  }
  isOn_ = v;
  Show();
  // `TurnedOn` raises events on the other toggles, and one of their listeners may destroy this
  // toggle; the handle tells whether it is still there to raise its own.
  Handle<Toggle> self(this);
  // The others go off before this toggle announces itself: with A on, turning B on raises A's
  // `false`, then B's `true`. `notify` governs only this toggle's event, so the others raise
  // theirs even when it is false.
  if (v && g) g->TurnedOn(this);
  if (notify && self) onValueChanged.Raise(v);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
  if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void ToggleGroup::Describe(Class<ToggleGroup, Component>& type) {
  type.Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff");
  type.Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn");
  type.Method<&ToggleGroup::ActiveToggles>("ActiveToggles");
  type.Method<&ToggleGroup::SetAllTogglesOff>("SetAllTogglesOff");
}

void ToggleGroup::Register(Toggle* t) {
  // `SetGroup` and `OnEnable` can both register the same toggle; a duplicate entry would make
  // `ActiveToggles` count it twice and defeat the last-toggle test in `Toggle::Set`.
  for (const auto& h : toggles_)
    if (h.Get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Entries whose toggle has been destroyed are swept out at the same time.
  std::erase_if(toggles_, [t](const Handle<Toggle>& h) { return !h || h.Get() == t; });
}

void ToggleGroup::TurnedOn(Toggle* on) {
  // Works on a copy because listeners may enable, disable or regroup toggles, which changes
  // `toggles_` and would invalidate the loop's iterators.
  std::vector<Handle<Toggle>> list = toggles_;
  for (const auto& h : list)
    if (Toggle* t = h.Get(); t && t != on && t->isOn_) {
      // Written directly rather than through `Toggle::Set`, so the group's rule against switching
      // off cannot refuse it.
      t->isOn_ = false;
      t->Show();
      t->onValueChanged.Raise(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

// Toggles unregister when disabled, so this lists enabled ones that are on, in the order they
// registered.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& h : toggles_)
    if (Toggle* t = h.Get(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff() {
  const bool keep = allowSwitchOff;
  // Lifts the last-toggle rule for the loop; with it in force `Toggle::Set` would refuse the final
  // one. The caller's setting is put back afterwards.
  allowSwitchOff = true;
  for (Toggle* t : ActiveToggles()) t->SetIsOn(false);
  allowSwitchOff = keep;
}

// ---------------------------------------------------------------------------

void Slider::Describe(Class<Slider, Selectable>& type) {
  type.Property<&Slider::minValue, &Slider::SetMinValue>("minValue", kScripted | kStored);
  type.Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue", kScripted | kStored);
  type.Property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers", kScripted | kStored);
  type.Property<&Slider::value, &Slider::SetValue>("value", kScripted | kStored);
  type.Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify");
  type.Property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue");
  type.Property<&Slider::direction, &Slider::SetDirection>("direction", kScripted | kStored);
  type.Field<&Slider::fillRect>("fillRect");
  type.Field<&Slider::handleRect>("handleRect");
  type.Event<&Slider::onValueChanged>("onValueChanged");
}

void Slider::SetMinValue(float v) {
  min_ = v;
  // Brings the value into the new range and raises the event if that moves it. `UpdateVisuals`
  // still has to follow, since `Set` returns early on an unchanged value: with value 5, raising
  // the maximum from 10 to 20 leaves 5 but moves the handle from 0.5 to 0.25.
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  whole_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetDirection(int d) {
  // 0 and 1 run along x, 2 and 3 along y; 1 and 3 are reversed. The tests on `direction_` below
  // rely on this range.
  direction_ = std::clamp(d, 0, 3);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A range with min above max works: from 10 to 0, the value
  // 7.5 gives -2.5 / -10 = 0.25.
  if (std::abs(max_ - min_) < 1e-12f) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(min_ + (max_ - min_) * v); }

void Slider::Set(float v, bool notify) {
  // NaN must go before the clamp: it would pass through, and as it never equals itself each call
  // would count as a change.
  if (!std::isfinite(v)) v = min_;
  // `std::clamp` needs its lower bound first, and min may lie above max, so the two are sorted
  // here.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (whole_) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Raise(v);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

// Places the parts by anchors, as fractions of their parents, so they follow a resized parent
// without another call. At 0.25 the fill spans 0 to 0.25 of the axis, or 0.75 to 1 when reversed.
void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool reverse = direction_ == 1 || direction_ == 3;
  const int axis = direction_ < 2 ? 0 : 1;
  if (RectTransform* fill = fillRect.Get()) {
    Vector2 amin(0, 0), amax(1, 1);
    if (reverse)
      amin[axis] = 1 - n;
    else
      amax[axis] = n;
    fill->SetAnchorMin(amin);
    fill->SetAnchorMax(amax);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vector2 amin(0, 0), amax(1, 1);
    // Equal anchors pin the handle to one point along the axis, while across the axis it stays
    // stretched over its parent.
    amin[axis] = amax[axis] = reverse ? 1 - n : n;
    handle->SetAnchorMin(amin);
    handle->SetAnchorMax(amax);
  }
}

void Slider::FromPointer(PointerEventData& e) {
  RectTransform* area = nullptr;
  // The parent of the fill or handle is measured, not the slider itself, because `UpdateVisuals`
  // sets anchors as fractions of that parent; this keeps the handle under the pointer.
  if (RectTransform* f = fillRect.Get()) area = f->parentRect();
  if (RectTransform* h = handleRect.Get(); !area && h) area = h->parentRect();
  if (!area) area = RectTransform::Of(transform());
  if (!area) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, Canvas::EventCameraOf(this), local))
    return;
  const Rect r = area->rect();
  const int axis = direction_ < 2 ? 0 : 1;
  const float size = axis == 0 ? r.width : r.height;
  if (size <= 0) return;
  // `local` is relative to the pivot, so the rectangle's own origin is taken off first. A point 30
  // units into a width of 120 gives 0.25, which a reversed slider turns into 0.75.
  float n = std::clamp(((axis == 0 ? local.x - r.x : local.y - r.y)) / size, 0.0f, 1.0f);
  if (direction_ == 1 || direction_ == 3) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == 0 && IsInteractable()) FromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button == 0 && IsInteractable()) FromPointer(e);
}

void Slider::OnMove(int dx, int dy) {
  if (!IsInteractable()) return;
  const int step = direction_ < 2 ? dx : dy;
  if (step == 0) return;
  // One step is a tenth of the range, or exactly 1 for whole numbers, where a smaller step could
  // round back to the old value. The sign flips on reversed sliders so that the handle moves the
  // way the key points.
  const float amount = whole_ ? 1.0f : (max_ - min_) * 0.1f;
  SetValue(value_ + ((direction_ == 1 || direction_ == 3) ? -step : step) * amount);
}

// ---------------------------------------------------------------------------

void Dropdown::Describe(Class<Dropdown, Selectable>& type) {
  type.Field<&Dropdown::options>("options");
  type.Field<&Dropdown::captionText>("captionText");
  type.Property<&Dropdown::value, &Dropdown::SetValue>("value", kScripted | kStored);
  type.Method<&Dropdown::SetValueWithoutNotify>("SetValueWithoutNotify");
  type.Method<&Dropdown::AddOptions>("AddOptions");
  type.Method<&Dropdown::ClearOptions>("ClearOptions");
  type.Method<&Dropdown::RefreshShownValue>("RefreshShownValue");
  type.Method<&Dropdown::Show>("Show");
  type.Method<&Dropdown::Hide>("Hide");
  type.Property<&Dropdown::IsExpanded>("IsExpanded");
  type.Property<&Dropdown::list>("list");
  type.Event<&Dropdown::onValueChanged>("onValueChanged");
}

void Dropdown::OnEnable() {
  Selectable::OnEnable();
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

// Resets the value without raising `onValueChanged`.
void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

// `options` is a plain field that can shrink without `value_` being adjusted, so the index is
// checked here and a value out of range shows a blank caption.
void Dropdown::RefreshShownValue() {
  if (TextGraphic* t = captionText.Get())
    t->SetText(value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : "");
}

void Dropdown::Set(int v, bool notify) {
  // With three options, 7 becomes 2. The empty case is apart because the upper bound would be -1,
  // below the lower, which `std::clamp` does not allow.
  v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (v == value_) return;
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged.Raise(v);
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

// The list opens below the dropdown, over everything else on its canvas:
// one button a option, each with its label.
void Dropdown::Show() {
  if (IsExpanded() || !IsActiveAndEnabled()) return;
  RectTransform* self = RectTransform::Of(transform());
  auto* canvas = static_cast<Canvas*>(sceneObject()->GetComponentInParent(&TypeOf<Canvas>()));
  if (!self || !canvas) return;
  // The list hangs from the root canvas and not from the dropdown, so masks and groups around the
  // dropdown do not clip or fade it.
  RectTransform* top = RectTransform::Of(canvas->rootCanvas()->transform());
  if (!top) return;
  const Rect r = self->rect();
  // Rows are as tall as the dropdown but at least 20 units: one 12 high with five options opens a
  // list 100 high.
  const float rowHeight = std::max(r.height, 20.0f);
  Vector3 corners[4];
  self->GetWorldCorners(corners);
  const Vector3 bottomMiddle = (corners[0] + corners[3]) * 0.5f;
  SceneObject* list = NewUiObject("Dropdown List", top);
  list_ = list;
  auto* lrt = static_cast<RectTransform*>(list->transform());
  // With the pivot at the top middle, the local position set below is where the list's top edge
  // sits, at the dropdown's bottom edge, and the rows hang down from it.
  lrt->SetPivot(Vector2(0.5f, 1));
  lrt->SetSizeDelta(Vector2(r.width, rowHeight * static_cast<float>(options.size())));
  lrt->SetLocalPosition(top->InverseTransformPoint(bottomMiddle));
  list->AddComponent<Image>()->SetColor(Color{1, 1, 1, 1});
  const int fontSize = captionText ? captionText->fontSize() : 14;
  // The list is not a child of the dropdown and can outlive it, so the buttons hold a handle and
  // not `this`.
  Handle<Dropdown> owner(this);
  for (size_t i = 0; i < options.size(); ++i) {
    SceneObject* item = NewUiObject("Item " + std::to_string(i) + ": " + options[i], lrt);
    auto* irt = static_cast<RectTransform*>(item->transform());
    irt->SetAnchorMin(Vector2(0, 1));
    irt->SetAnchorMax(Vector2(1, 1));
    irt->SetPivot(Vector2(0.5f, 1));
    irt->SetSizeDelta(Vector2(0, rowHeight));
    // Each row is anchored to the list's top edge and moved down by its index: at height 30, row 2
    // starts at -60.
    irt->SetAnchoredPosition(Vector2(0, -rowHeight * static_cast<float>(i)));
    auto* bg = item->AddComponent<Image>();
    bg->SetColor(static_cast<int>(i) == value_ ? Color{0.85f, 0.9f, 1, 1} : Color{1, 1, 1, 1});
    auto* button = item->AddComponent<Button>();
    const int index = static_cast<int>(i);
    button->onClick.Add([owner, index] {
      if (Dropdown* d = owner.Get()) {
        // Closed before the value is set, so a listener that opens the dropdown again is not
        // undone by this `Hide`.
        d->Hide();
        d->SetValue(index);
      }
    });
    SceneObject* label = NewUiObject("Item Label", irt);
    auto* lrt2 = static_cast<RectTransform*>(label->transform());
    lrt2->SetAnchorMin(Vector2(0, 0));
    lrt2->SetAnchorMax(Vector2(1, 1));
    // The anchors stretch over the row, so the delta is a margin: a row 200 wide gets a label 184
    // wide.
    lrt2->SetSizeDelta(Vector2(-16, 0));
    lrt2->SetAnchoredPosition(Vector2(0, 0));
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(static_cast<int>(TextAnchor::MiddleLeft));
    text->SetText(options[i]);
    // Lets the pointer hit the row's Image, which sits on the same object as the button.
    text->raycastTarget = false;
  }
}

// Harmless with no list open. `list_` is cleared at once, whenever the destruction itself takes
// effect.
void Dropdown::Hide() {
  if (SceneObject* l = list_.Get()) SceneObject::Destroy(l, 0);
  list_ = nullptr;
}

// ---------------------------------------------------------------------------

void InputFieldBase::Describe(Class<InputFieldBase, Selectable>& type) {
  type.Property<&InputFieldBase::text, &InputFieldBase::SetText>("text", kScripted | kStored);
  type.Method<&InputFieldBase::SetTextWithoutNotify>("SetTextWithoutNotify");
  type.Field<&InputFieldBase::textComponent>("textComponent");
  type.Field<&InputFieldBase::placeholder>("placeholder");
  type.Field<&InputFieldBase::characterLimit>("characterLimit");
  type.Field<&InputFieldBase::contentType>("contentType");
  type.Field<&InputFieldBase::lineType>("lineType");
  type.Field<&InputFieldBase::readOnly>("readOnly");
  type.Property<&InputFieldBase::isFocused>("isFocused");
  type.Method<&InputFieldBase::ActivateInputField>("ActivateInputField");
  type.Method<&InputFieldBase::DeactivateInputField>("DeactivateInputField");
  type.Event<&InputFieldBase::onValueChanged>("onValueChanged");
  type.Event<&InputFieldBase::onEndEdit>("onEndEdit");
  type.Event<&InputFieldBase::onSubmit>("onSubmit");
}

void InputField::Describe(Class<InputField, InputFieldBase>&) {}
void SdfInputField::Describe(Class<SdfInputField, InputFieldBase>&) {}

void InputFieldBase::OnEnable() {
  Selectable::OnEnable();
  Show();
}

// Focus is dropped here without `onEndEdit`; only `DeactivateInputField` raises that.
void InputFieldBase::OnDisable() { focused_ = false; }

void InputFieldBase::ActivateInputField() {
  // This is where `readOnly` takes effect for typing: `Update` ignores input unless the field is
  // focused.
  if (readOnly || !IsInteractable() || !IsActiveAndEnabled()) return;
  focused_ = true;
}

void InputFieldBase::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Raise(text_);
}

void InputFieldBase::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) ActivateInputField();
}

// Judges one typed character against the text before it, which works because typing only appends.
// In a decimal field "1.5" takes a digit but no second point, and a minus sign only when nothing
// precedes it. `Set` does not call this, so text from scripts is not filtered.
bool InputFieldBase::Accepts(uint32_t c, const std::string& sofar) const {
  switch (static_cast<ContentType>(contentType)) {
    case ContentType::IntegerNumber:
    case ContentType::Pin:
      return (c >= '0' && c <= '9') || (c == '-' && sofar.empty() && contentType == 2);
    case ContentType::DecimalNumber:
      return (c >= '0' && c <= '9') || (c == '-' && sofar.empty()) ||
             (c == '.' && sofar.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
      // The range test comes first because `std::isalnum` is undefined for values beyond an
      // unsigned char.
      return c < 128 && std::isalnum(static_cast<int>(c));
    default:
      return c >= 32 || (c == '\n' && lineType == static_cast<int>(LineType::MultiLineNewline));
  }
}

void InputFieldBase::Set(std::string t, bool notify) {
  // Repair comes before counting: `utf8::distance` and `utf8::advance` throw on malformed text,
  // and `Show` counts `text_` again later.
  if (!utf8::is_valid(t.begin(), t.end())) {
    std::string fixed;
    utf8::replace_invalid(t.begin(), t.end(), std::back_inserter(fixed));
    t = std::move(fixed);
  }
  // The limit counts code points, not bytes: with a limit of 3, "héllo" becomes "hél", four bytes
  // long. Zero or less means no limit.
  if (characterLimit > 0 && static_cast<int>(utf8::distance(t.begin(), t.end())) > characterLimit) {
    auto it = t.begin();
    utf8::advance(it, characterLimit, t.end());
    t.erase(it, t.end());
  }
  if (t == text_) return;
  text_ = std::move(t);
  Show();
  if (notify) onValueChanged.Raise(text_);
}

void InputFieldBase::Show() {
  if (TextGraphic* tc = textComponent.Get()) {
    // One star per code point; counting bytes would show two for "é".
    if (contentType == static_cast<int>(ContentType::Password) || contentType == static_cast<int>(ContentType::Pin))
      tc->SetText(std::string(utf8::distance(text_.begin(), text_.end()), '*'));
    else
      tc->SetText(text_);
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputFieldBase::Update() {
  if (!focused_) return;
  const std::string typed = Input::inputString();
  if (typed.empty()) return;
  // Edits a copy and hands it to `Set` once, so a frame with several characters raises
  // `onValueChanged` at most once.
  std::string next = text_;
  bool submit = false;
  auto it = typed.begin();
  while (it != typed.end()) {
    uint32_t c = 0xFFFD;
    try {
      c = utf8::next(it, typed.end());
    } catch (const utf8::exception&) {
      // The checked `utf8::next` leaves the iterator in place when it throws; without this step
      // the loop would never end.
      ++it;
      continue;
    }
    if (c == '\b') {
      if (!next.empty()) {
        auto end = next.end();
        // Steps back to the first byte of the last code point, so a backspace removes a multi-byte
        // character whole.
        utf8::prior(end, next.begin());
        next.erase(end, next.end());
      }
    } else if (c == '\n' || c == '\r') {
      if (lineType == static_cast<int>(LineType::MultiLineNewline)) {
        next += '\n';
      } else {
        submit = true;
        // Leaves the loop, so anything typed after the line end in the same frame is dropped.
        break;
      }
    } else if (Accepts(c, next)) {
      utf8::append(static_cast<char32_t>(c), std::back_inserter(next));
    }
  }
  // Any of the events may destroy the field, so the handle is tested before each further use. On
  // submit the order is `onValueChanged` (if the text changed), `onSubmit`, then `onEndEdit`.
  Handle<InputFieldBase> self(this);
  Set(next, true);
  if (submit && self) {
    onSubmit.Raise(text_);
    if (self) DeactivateInputField();
  }
}

// ---------------------------------------------------------------------------

void ScrollRect::Describe(Class<ScrollRect, Component>& type) {
  type.Field<&ScrollRect::content>("content");
  type.Field<&ScrollRect::viewport>("viewport");
  type.Field<&ScrollRect::horizontal>("horizontal");
  type.Field<&ScrollRect::vertical>("vertical");
  type.Field<&ScrollRect::movementType>("movementType");
  type.Field<&ScrollRect::elasticity>("elasticity");
  type.Field<&ScrollRect::inertia>("inertia");
  type.Field<&ScrollRect::decelerationRate>("decelerationRate");
  type.Field<&ScrollRect::scrollSensitivity>("scrollSensitivity");
  type.Field<&ScrollRect::velocity>("velocity", kScripted);
  type.Property<&ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition>("normalizedPosition");
  type.Property<&ScrollRect::horizontalNormalizedPosition, &ScrollRect::SetHorizontalNormalizedPosition>(
      "horizontalNormalizedPosition");
  type.Property<&ScrollRect::verticalNormalizedPosition, &ScrollRect::SetVerticalNormalizedPosition>(
      "verticalNormalizedPosition");
  type.Method<&ScrollRect::StopMovement>("StopMovement");
  type.Event<&ScrollRect::onValueChanged>("onValueChanged");
}

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return RectTransform::Of(transform());
}

// The content's rectangle in the view's space, less the view's: how far the
// content must move back to sit inside (clamped) or rest (elastic).
Vector2 ScrollRect::Offset(const Vector2& delta) const {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return Vector2(0);
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  Vector2 cmin(1e30f), cmax(-1e30f);
  for (const Vector3& w : corners) {
    const Vector3 l = v->InverseTransformPoint(w);
    cmin = glm::min(cmin, Vector2(l.x, l.y));
    cmax = glm::max(cmax, Vector2(l.x, l.y));
  }
  cmin += delta;
  cmax += delta;
  const Rect vr = v->rect();
  const Vector2 vmin(vr.x, vr.y), vmax(vr.x + vr.width, vr.y + vr.height);
  Vector2 offset(0);
  for (int a = 0; a < 2; ++a) {
    // Content larger than the view is only corrected where a gap shows. For a view from 0 to 100,
    // content from 20 to 320 gives -20, content from -250 to 50 gives 50, and content from -50 to
    // 250 gives 0.
    const float csize = cmax[a] - cmin[a], vsize = vmax[a] - vmin[a];
    if (csize <= vsize) {
      // Smaller than the view: it rests at the top (y) or left (x).
      offset[a] = a == 0 ? vmin[a] - cmin[a] : vmax[a] - cmax[a];
    } else if (cmin[a] > vmin[a]) {
      offset[a] = vmin[a] - cmin[a];
    } else if (cmax[a] < vmax[a]) {
      offset[a] = vmax[a] - cmax[a];
    }
  }
  return offset;
}

// Drags, the wheel, inertia and normalized positions all move the content through here, so axis
// locks, clamping and the event apply alike. No event is raised when nothing moves.
void ScrollRect::Place(Vector2 anchored) {
  RectTransform* c = content.Get();
  if (!c) return;
  const Vector2 now = c->anchoredPosition();
  if (!horizontal) anchored.x = now.x;
  if (!vertical) anchored.y = now.y;
  if (movementType == static_cast<int>(MovementType::Clamped)) anchored += Offset(anchored - now);
  if (anchored == now) return;
  c->SetAnchoredPosition(anchored);
  onValueChanged.Raise(normalizedPosition());
}

// 0 is the left or bottom end and 1 the right or top. With content 300 high in a view 100 high
// there are 200 units of room; content reaching 50 below the view gives 50 / 200 = 0.25. An axis
// without room reports 0.
Vector2 ScrollRect::normalizedPosition() const {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return Vector2(0);
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  const Vector3 lmin = v->InverseTransformPoint(corners[0]);
  const Vector3 lmax = v->InverseTransformPoint(corners[2]);
  const Rect vr = v->rect();
  Vector2 out(0);
  const float room[2] = {(lmax.x - lmin.x) - vr.width, (lmax.y - lmin.y) - vr.height};
  out.x = room[0] > 0 ? std::clamp((vr.x - lmin.x) / room[0], 0.0f, 1.0f) : 0;
  out.y = room[1] > 0 ? std::clamp((vr.y - lmin.y) / room[1], 0.0f, 1.0f) : 0;
  return out;
}

void ScrollRect::SetNormalizedPosition(const Vector2& n) {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return;
  const Vector2 now = normalizedPosition();
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  const Vector3 lmin = v->InverseTransformPoint(corners[0]);
  const Vector3 lmax = v->InverseTransformPoint(corners[2]);
  const Rect vr = v->rect();
  const float roomX = std::max(0.0f, (lmax.x - lmin.x) - vr.width);
  const float roomY = std::max(0.0f, (lmax.y - lmin.y) - vr.height);
  // The content moves against the position: going from 0.25 to 0.75 with 200 units of room shifts
  // it by -100.
  const Vector2 shift(-(n.x - now.x) * roomX, -(n.y - now.y) * roomY);
  Place(c->anchoredPosition() + shift);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(Vector2(v, normalizedPosition().y)); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(Vector2(normalizedPosition().x, v)); }

// A press stops a gliding list at once, before any drag begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = Vector2(0); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != 0 || !content) return;
  // From where the press began, so the content stays under the finger.
  Vector2 local;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), e.pressPosition, Canvas::EventCameraOf(this), local);
  pointerStart_ = local;
  contentStart_ = content->anchoredPosition();
  lastPosition_ = contentStart_;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), e.position, Canvas::EventCameraOf(this), local))
    return;
  // Measured from the start of the drag and not from the last event, so the damping below is
  // applied afresh each time and does not build up.
  Vector2 target = contentStart_ + (local - pointerStart_);
  // Past the edge, an elastic list follows the finger less and less.
  if (movementType == static_cast<int>(MovementType::Elastic)) {
    const Vector2 offset = Offset(target - content->anchoredPosition());
    const Rect vr = View()->rect();
    for (int a = 0; a < 2; ++a) {
      const float size = a == 0 ? vr.width : vr.height;
      if (offset[a] != 0 && size > 0) {
        const float over = -offset[a];
        // Replaces the overshoot by a smaller one that approaches the view's size but never
        // reaches it. For a view of 100, pulling 100 past the edge gives (1 - 1 / 1.55) * 100,
        // about 35.5.
        const float damped = (1 - 1 / (std::abs(over) * 0.55f / size + 1)) * size * (over < 0 ? -1.0f : 1.0f);
        target[a] += offset[a] + damped;
      }
    }
  }
  Place(target);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button == 0) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content) return;
  // Wheel up shows what lies above: the content moves down.
  Vector2 d(-e.scrollDelta.x, -e.scrollDelta.y);
  // A list that scrolls on one axis takes the other wheel axis when its own is zero.
  if (vertical && !horizontal && d.y == 0) d.y = d.x;
  if (horizontal && !vertical && d.x == 0) d.x = d.y;
  Place(content->anchoredPosition() + d * scrollSensitivity * 20.0f);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  const float dt = static_cast<float>(Application::Current().clock().unscaledDeltaTime);
  // Also guards the division by `dt` below.
  if (dt <= 0) return;
  const Vector2 pos = c->anchoredPosition();
  if (dragging_) {
    // Blends in the speed measured this frame, so the release speed reflects recent movement and
    // not one jittery frame. At `dt` 0.02 the new sample weighs 20 percent.
    if (inertia) velocity = glm::mix(velocity, (pos - lastPosition_) / dt, std::min(dt * 10, 1.0f));
    lastPosition_ = pos;
    return;
  }
  Vector2 next = pos;
  const Vector2 offset = Offset(Vector2(0));
  for (int a = 0; a < 2; ++a) {
    if (movementType == static_cast<int>(MovementType::Elastic) && offset[a] != 0) {
      // Spring back over about `elasticity` seconds.
      const float k = 1 - std::exp(-dt / std::max(elasticity, 0.001f) * 3);
      next[a] += offset[a] * k;
      velocity[a] = 0;
    } else if (inertia) {
      // `decelerationRate` is the share of speed kept after one second, whatever the frame rate:
      // at 0.1, a speed of 500 falls to 50. Speeds under 1 stop, since decay alone would never
      // reach zero.
      velocity[a] *= std::pow(decelerationRate, dt);
      if (std::abs(velocity[a]) < 1) velocity[a] = 0;
      next[a] += velocity[a] * dt;
    } else {
      velocity[a] = 0;
    }
  }
  if (next != pos) Place(next);
  lastPosition_ = c->anchoredPosition();
}

}  // namespace Engine::UI

/*
 * Declares the interactive widgets, which receive pointer, selection, navigation and drag calls
 * through the handler interfaces of the event system and keep their state in private fields. The
 * value widgets lead both of their public setters into one private Set, whose flag decides whether
 * the change event is raised. Links to other scene objects are handles, which go empty when the
 * object is destroyed, so they are read through Get at the time of use. ScrollRect stands apart:
 * it derives from Component directly and has no tint or selection state.
 */
#pragma once
// Controls: selectables that answer pointer and navigation events.
// Button, toggle (with groups), slider, dropdown, the two input fields and
// the scroll rect. Their change events carry the new value; setting a value
// from code raises the event unless done "WithoutNotify".

#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/reflect/class.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Engine::UI {

// Base of the widgets that can be pressed and selected. Because it implements the pointer-down
// interface, an enabled selectable ends the handler search at its own object, which
// EventSystem::Process then records as pointerPress and makes the selected object.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  static void Describe(Class<Selectable, Component>& type);
  // The component's own flag alone. Code deciding whether to react to input wants IsInteractable,
  // which also counts the canvas groups.
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Interactable, and not inside a canvas group that forbids it.
  bool IsInteractable() const;
  Handle<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  void Select();

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  // Empty rather than pure, so a derived control overrides the pair only if selection matters to
  // it, as InputFieldBase does.
  void OnSelect() override {}
  void OnDeselect() override {}

 protected:
  // A derived class that overrides OnEnable, such as Toggle or Slider, replaces this body and gets
  // the refresh only by calling it.
  void OnEnable() override { Refresh(); }
  void Refresh();
  Graphic* Target() const;

 private:
  bool interactable_ = true;
  bool hovered_ = false;
  bool pressed_ = false;
};

// Clicks and submits are separate interfaces because they arrive by different routes: a click from
// a press and release on one object, a submit from the return key while the object is selected.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  static void Describe(Class<Button, Selectable>& type);
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override;
};

// Toggle holds a handle to the group and names it as a friend before the group is defined, so the
// name must be known here.
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  static void Describe(Class<Toggle, Selectable>& type);
  bool isOn() const { return isOn_; }
  void SetIsOn(bool v) { Set(v, true); }
  void SetIsOnWithoutNotify(bool v) { Set(v, false); }
  Handle<Graphic> graphic;
  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* g);
  Event<bool> onValueChanged;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Toggle and ToggleGroup are friends of each other, so registration and group switching stay out
  // of the public interface.
  friend class ToggleGroup;
  void Set(bool v, bool notify);
  void Show();
  // A newly constructed toggle is on, not off.
  bool isOn_ = true;
  Handle<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  static void Describe(Class<ToggleGroup, Component>& type);
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff();

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void TurnedOn(Toggle* t);
  // Handles rather than pointers: an entry can go empty when its toggle is destroyed, so test each
  // one while walking the list.
  std::vector<Handle<Toggle>> toggles_;
};

// The numbers matter: Slider keeps its direction as a plain int, and its default of 0 means
// LeftToRight.
enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler, public IMoveHandler {
 public:
  static void Describe(Class<Slider, Selectable>& type);
  float minValue() const { return min_; }
  void SetMinValue(float v);
  float maxValue() const { return max_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool v);
  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float v);
  int direction() const { return direction_; }
  void SetDirection(int d);
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  Event<float> onValueChanged;

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // Runs on the press, before the drag test of the same frame. With the threshold off, any
  // distance including 0 is enough, so the drag starts at once instead of after the 10 pixels that
  // EventSystem waits for by default.
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnMove(int dx, int dy) override;

 protected:
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  void FromPointer(PointerEventData& e);
  void UpdateVisuals();
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  int direction_ = 0;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
 public:
  static void Describe(Class<Dropdown, Selectable>& type);
  // Editing this vector directly changes neither value_ nor the caption.
  std::vector<std::string> options;
  Handle<TextGraphic> captionText;
  int value() const { return value_; }
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  void AddOptions(const std::vector<std::string>& more);
  void ClearOptions();
  void RefreshShownValue();
  void Show();
  void Hide();
  // There is no separate open flag. The dropdown counts as open while the handle to its list
  // object is alive, so a list destroyed by other code also reads as closed.
  bool IsExpanded() const { return static_cast<bool>(list_); }
  SceneObject* list() const { return list_.Get(); }
  Event<int> onValueChanged;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override { Show(); }
  void OnCancel() override { Hide(); }

 protected:
  void OnEnable() override;
  // An open list is hidden along with its dropdown. Hide is called here and from OnCancel whether
  // or not a list is open.
  void OnDisable() override { Hide(); }

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  Handle<SceneObject> list_;
};

enum class ContentType {
  Standard = 0,
  Autocorrected = 1,
  IntegerNumber = 2,
  DecimalNumber = 3,
  Alphanumeric = 4,
  Name = 5,
  EmailAddress = 6,
  Password = 7,
  Pin = 8,
};
enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

// The editing both input fields share: focus by click or selection, typed
// text taken from the input each frame while focused, backspace, return
// (ends a single line, else a new line), validation by content type, a
// limit in characters (not bytes) and a password mask.
class InputFieldBase : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  static void Describe(Class<InputFieldBase, Selectable>& type);
  const std::string& text() const { return text_; }
  void SetText(const std::string& t) { Set(t, true); }
  void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
  Handle<TextGraphic> textComponent;
  Handle<Graphic> placeholder;
  int characterLimit = 0;
  // Holds a ContentType value as a plain int, just as lineType below holds a LineType; both
  // default to the first entry, 0.
  int contentType = 0;
  int lineType = 0;
  bool readOnly = false;
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  Event<std::string> onSubmit;

  void OnPointerClick(PointerEventData& e) override;
  // Does nothing on purpose: return is handled as part of the editing, so the event system's
  // submit must not act on it a second time.
  void OnSubmit() override {}
  // Focus follows the event system's selection. A press elsewhere changes the selection, which
  // reaches OnDeselect and ends the edit.
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Set(std::string t, bool notify);
  // Judges one whole code point, not a byte, and takes the text so far because the answer can
  // depend on what already stands there.
  bool Accepts(uint32_t c, const std::string& sofar) const;
  void Show();
  std::string text_;
  bool focused_ = false;
};

// Adds nothing but its own Describe, which gives the shared editing behaviour a distinct reflected
// type.
class InputField : public InputFieldBase {
 public:
  static void Describe(Class<InputField, InputFieldBase>& type);
};

// The same behaviour again under a second type, so a change to the editing belongs in
// InputFieldBase and reaches both.
class SdfInputField : public InputFieldBase {
 public:
  static void Describe(Class<SdfInputField, InputFieldBase>& type);
};

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

// Moves its content inside its viewport by dragging and the wheel, with
// inertia and an elastic or clamped edge. Runs on unscaled time, so lists
// scroll while the game is paused.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  static void Describe(Class<ScrollRect, Component>& type);
  Handle<RectTransform> content;
  Handle<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  int movementType = static_cast<int>(MovementType::Elastic);
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  Vector2 velocity{0, 0};
  Event<Vector2> onValueChanged;

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(const Vector2& v);
  // Works out both axes and drops one; a caller that needs both is better served by
  // normalizedPosition.
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);
  // Clears the velocity alone. The content stays where it is and a drag in progress is not ended.
  void StopMovement() { velocity = Vector2(0); }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 protected:
  void LateUpdate() override;

 private:
  RectTransform* View() const;
  // How far the content sticks out past the view (zero when it fits).
  Vector2 Offset(const Vector2& delta) const;
  void Place(Vector2 anchored);
  bool dragging_ = false;
  Vector2 pointerStart_{0, 0};
  Vector2 contentStart_{0, 0};
  Vector2 lastPosition_{0, 0};
};

}  // namespace Engine::UI

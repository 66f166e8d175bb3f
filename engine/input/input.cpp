/*
 * Collects input events in a queue and turns them into a per-frame state that scripts can poll.
 * InputFeed only appends to the queue; BeginFrame, run by the Application's input phase, clears
 * the previous frame's marks and then replays the queue in order. The Input getters read the
 * resulting state and change nothing, so their answers hold steady between two calls of
 * BeginFrame. Both sides share a single State obtained through Statics.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <set>

#include "engine/base/statics.h"
#include "engine/scene/application.h"

namespace Engine {

namespace {

// One queued event. What code means depends on the kind: a button, a key or a finger id; at is a
// position, or the wheel's turn for Scroll. The feed functions fill the members by position in
// braces, so their order matters.
struct Fed {
  enum class Kind {
    Move,
    Press,
    Release,
    Scroll,
    KeyDown,
    KeyUp,
    Text,
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel
  } kind;
  int code = 0;
  Vector2 at{0, 0};
  std::string text;
};

// buttons and keys last until a release; down, up, keysDown, keysUp, typed and scroll describe one
// frame and are reset by BeginFrame.
struct State {
  std::vector<Fed> queue;
  Vector2 mouse{0, 0};
  Vector2 scroll{0, 0};
  bool buttons[3] = {false, false, false};
  bool down[3] = {false, false, false};
  bool up[3] = {false, false, false};
  std::set<int> keys, keysDown, keysUp;
  std::string typed;
  std::vector<Touch> touches;
  // The finger that drives the pointer (button 0 and its position), as a
  // touch screen reports its first finger; -1 while none does.
  int pointerFinger = -1;
};

State& S() { return Statics::Get<State>(); }
void Queue(Fed e) { S().queue.push_back(std::move(e)); }
// Guards the three-element arrays, which PressButton and ReleaseButton index without a check of
// their own.
bool ValidButton(int b) { return b >= 0 && b < 3; }

// Only a change from released to held sets the down mark, so a repeated press gives no second one.
// A press and release in the same frame leave both marks set and the button not held.
void PressButton(State& s, int b) {
  if (!s.buttons[b]) s.down[b] = true;
  s.buttons[b] = true;
}
void ReleaseButton(State& s, int b) {
  if (s.buttons[b]) s.up[b] = true;
  s.buttons[b] = false;
}

// The pointer goes into the touches vector, so it must not be kept across an insertion or erasure.
Touch* FindTouch(State& s, int id) {
  for (Touch& t : s.touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

}  // namespace

void Describer<KeyCode>::Describe(Class<KeyCode>& type) {
  type.Name("Engine", "KeyCode");
  static constexpr std::pair<const char*, KeyCode> kKeys[] = {
      {"None", KeyCode::None},
      {"Backspace", KeyCode::Backspace},
      {"Tab", KeyCode::Tab},
      {"Return", KeyCode::Return},
      {"Escape", KeyCode::Escape},
      {"Space", KeyCode::Space},
      {"Delete", KeyCode::Delete},
      {"UpArrow", KeyCode::UpArrow},
      {"DownArrow", KeyCode::DownArrow},
      {"RightArrow", KeyCode::RightArrow},
      {"LeftArrow", KeyCode::LeftArrow},
      {"Home", KeyCode::Home},
      {"End", KeyCode::End},
      {"LeftShift", KeyCode::LeftShift},
      {"LeftControl", KeyCode::LeftControl},
      {"Mouse0", KeyCode::Mouse0},
      {"Mouse1", KeyCode::Mouse1},
      {"Mouse2", KeyCode::Mouse2},
  };
  for (const auto& [name, key] : kKeys) type.Enum(name, key);
}

void Describer<TouchPhase>::Describe(Class<TouchPhase>& type) {
  type.Name("Engine", "TouchPhase");
  type.Enum("Began", TouchPhase::Began);
  type.Enum("Moved", TouchPhase::Moved);
  type.Enum("Stationary", TouchPhase::Stationary);
  type.Enum("Ended", TouchPhase::Ended);
  type.Enum("Canceled", TouchPhase::Canceled);
}

void Describer<Touch>::Describe(Class<Touch>& type) {
  type.Name("Engine", "Touch");
  type.Field<&Touch::fingerId>("fingerId");
  type.Field<&Touch::position>("position");
  type.Field<&Touch::deltaPosition>("deltaPosition");
  type.Field<&Touch::phase>("phase");
}

// Install and BeginFrame are not described here, which leaves the advance of the input state to
// native code.
void Input::Describe(Class<Input>& type) {
  type.Property<&Input::mousePosition>("mousePosition");
  type.Property<&Input::mouseScrollDelta>("mouseScrollDelta");
  type.Method<&Input::GetMouseButton>("GetMouseButton");
  type.Method<&Input::GetMouseButtonDown>("GetMouseButtonDown");
  type.Method<&Input::GetMouseButtonUp>("GetMouseButtonUp");
  type.Method<&Input::GetKey>("GetKey");
  type.Method<&Input::GetKeyDown>("GetKeyDown");
  type.Method<&Input::GetKeyUp>("GetKeyUp");
  type.Property<&Input::anyKey>("anyKey");
  type.Property<&Input::inputString>("inputString");
  type.Property<&Input::touchCount>("touchCount");
  type.Method<&Input::GetAxis>("GetAxis");
  type.Method<&Input::GetTouch>("GetTouch");
  type.Property<&Input::touches>("touches");
  type.Property<&Input::touchSupported>("touchSupported");
  type.Property<&Input::multiTouchEnabled>("multiTouchEnabled");
}

void Input::Install(Application& app) { app.Phase(FramePhase::Input).Add(&Input::BeginFrame); }

// Must run once per frame: a second run would wipe the down and up marks, the typed text and the
// scroll before the frame could read them.
void Input::BeginFrame() {
  State& s = S();
  std::fill(std::begin(s.down), std::end(s.down), false);
  std::fill(std::begin(s.up), std::end(s.up), false);
  s.keysDown.clear();
  s.keysUp.clear();
  s.typed.clear();
  s.scroll = {0, 0};
  // Touches that ended last frame go; the rest stand still until moved.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == static_cast<int>(TouchPhase::Ended) || t.phase == static_cast<int>(TouchPhase::Canceled);
  });
  // This comes before the replay, so a touch that ends in the queue below stays listed as Ended
  // for the whole frame.
  for (Touch& t : s.touches) {
    t.phase = static_cast<int>(TouchPhase::Stationary);
    t.deltaPosition = {0, 0};
  }
  std::vector<Fed> queue;
  // The swap empties the shared queue before the replay, so each event is applied once.
  queue.swap(s.queue);
  for (const Fed& e : queue) {
    switch (e.kind) {
      case Fed::Kind::Move:
        s.mouse = e.at;
        break;
      case Fed::Kind::Press:
        PressButton(s, e.code);
        break;
      case Fed::Kind::Release:
        ReleaseButton(s, e.code);
        break;
      case Fed::Kind::Scroll:
        // Turns add up within a frame: vertical turns of 1 and 2 give 3, which GetAxis reports as
        // 0.3.
        s.scroll += e.at;
        break;
      case Fed::Kind::KeyDown:
        // The test must come before the insert. A key-down for a key already held sets no new down
        // mark, yet Backspace and Return still add their character each time, so holding them
        // repeats in the typed text.
        if (!s.keys.count(e.code)) s.keysDown.insert(e.code);
        s.keys.insert(e.code);
        if (e.code == static_cast<int>(KeyCode::Backspace)) s.typed += '\b';
        if (e.code == static_cast<int>(KeyCode::Return)) s.typed += '\n';
        break;
      case Fed::Kind::KeyUp:
        // erase returns how many entries it removed, so releasing a key that was not held leaves
        // no up mark.
        if (s.keys.erase(e.code)) s.keysUp.insert(e.code);
        break;
      case Fed::Kind::Text:
        s.typed += e.text;
        break;
      case Fed::Kind::TouchDown: {
        Touch t;
        t.fingerId = e.code;
        t.position = e.at;
        t.phase = static_cast<int>(TouchPhase::Began);
        // Reusing the entry keeps finger ids unique in the list. A finger that lifts and lands
        // again within one frame shows as Began, its Ended phase overwritten, while button 0 keeps
        // both its up and down marks.
        if (Touch* old = FindTouch(s, e.code))
          *old = t;
        else
          s.touches.push_back(t);
        if (s.pointerFinger < 0) s.pointerFinger = e.code;
        if (s.pointerFinger == e.code) {
          s.mouse = e.at;
          PressButton(s, 0);
        }
        break;
      }
      case Fed::Kind::TouchMove:
        if (Touch* t = FindTouch(s, e.code)) {
          // The delta must be taken before the position is overwritten. It sums a frame's moves: x
          // going from 10 to 15 to 18 gives 5 + 3 = 8.
          t->deltaPosition += e.at - t->position;
          t->position = e.at;
          // A touch that lands and moves in the same frame stays Began, so a script does not miss
          // its start.
          if (t->phase != static_cast<int>(TouchPhase::Began)) t->phase = static_cast<int>(TouchPhase::Moved);
          if (s.pointerFinger == e.code) s.mouse = e.at;
        }
        break;
      case Fed::Kind::TouchUp:
        if (Touch* t = FindTouch(s, e.code)) {
          t->deltaPosition += e.at - t->position;
          t->position = e.at;
          t->phase = static_cast<int>(TouchPhase::Ended);
          // Freeing the pointer lets the next finger to land take it over; fingers already down do
          // not inherit it.
          if (s.pointerFinger == e.code) {
            s.mouse = e.at;
            ReleaseButton(s, 0);
            s.pointerFinger = -1;
          }
        }
        break;
      case Fed::Kind::TouchCancel:
        // A cancel carries no position, so the touch and the pointer stay where they were. Button
        // 0 still gets its up mark, as with a normal lift.
        if (Touch* t = FindTouch(s, e.code)) {
          t->phase = static_cast<int>(TouchPhase::Canceled);
          if (s.pointerFinger == e.code) {
            ReleaseButton(s, 0);
            s.pointerFinger = -1;
          }
        }
        break;
    }
  }
}

Vector3 Input::mousePosition() { return Vector3(S().mouse, 0); }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
// Only the vertical part of the scroll counts; horizontal turns are seen through mouseScrollDelta
// alone.
float Input::GetAxis(const std::string& axisName) {
  if (axisName == "Mouse ScrollWheel") return S().scroll.y * kWheelAxisPerNotch;
  throw ArgumentError("Input.GetAxis: the axis " + axisName + " is not set up");
}
// A button outside 0 to 2 answers false instead of reading past the arrays.
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().buttons[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().down[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().up[b]; }
bool Input::GetKey(int key) { return S().keys.count(key) != 0; }
bool Input::GetKeyDown(int key) { return S().keysDown.count(key) != 0; }
bool Input::GetKeyUp(int key) { return S().keysUp.count(key) != 0; }
// Counts what is held, mouse buttons included; a key pressed and released within one frame does
// not show here, only in GetKeyDown and GetKeyUp.
bool Input::anyKey() { return !S().keys.empty() || S().buttons[0] || S().buttons[1] || S().buttons[2]; }
std::string Input::inputString() { return S().typed; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// The index is a place in this frame's list, not a finger id, and may name another finger once
// earlier touches have gone. The touch is returned as a copy.
Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) throw ArgumentError("Input.GetTouch: index out of bounds");
  return t[static_cast<size_t>(index)];
}
std::vector<Touch> Input::touches() { return S().touches; }

void InputFeed::Describe(Class<InputFeed>& type) {
  type.Method<&InputFeed::MoveMouse>("MoveMouse");
  // The default lets a script leave the button out and mean button 0.
  type.Method<&InputFeed::PressMouse>("PressMouse").Defaults(0);
  type.Method<&InputFeed::ReleaseMouse>("ReleaseMouse").Defaults(0);
  type.Method<&InputFeed::Scroll>("Scroll");
  type.Method<&InputFeed::PressKey>("PressKey");
  type.Method<&InputFeed::ReleaseKey>("ReleaseKey");
  type.Method<&InputFeed::TypeText>("TypeText");
  type.Method<&InputFeed::TouchDown>("TouchDown");
  type.Method<&InputFeed::TouchMove>("TouchMove");
  type.Method<&InputFeed::TouchUp>("TouchUp");
  type.Method<&InputFeed::TouchCancel>("TouchCancel");
  type.Method<&InputFeed::Click>("Click");
}

void InputFeed::MoveMouse(float x, float y) { Queue({Fed::Kind::Move, 0, {x, y}, {}}); }
// A button out of range is dropped here without an error, before it can reach the queue and be
// used as an array index in BeginFrame.
void InputFeed::PressMouse(int b) {
  if (ValidButton(b)) Queue({Fed::Kind::Press, b, {}, {}});
}
void InputFeed::ReleaseMouse(int b) {
  if (ValidButton(b)) Queue({Fed::Kind::Release, b, {}, {}});
}
void InputFeed::Scroll(float dx, float dy) { Queue({Fed::Kind::Scroll, 0, {dx, dy}, {}}); }
void InputFeed::PressKey(int key) { Queue({Fed::Kind::KeyDown, key, {}, {}}); }
void InputFeed::ReleaseKey(int key) { Queue({Fed::Kind::KeyUp, key, {}, {}}); }
void InputFeed::TypeText(const std::string& utf8) { Queue({Fed::Kind::Text, 0, {}, utf8}); }
void InputFeed::TouchDown(int id, float x, float y) { Queue({Fed::Kind::TouchDown, id, {x, y}, {}}); }
void InputFeed::TouchMove(int id, float x, float y) { Queue({Fed::Kind::TouchMove, id, {x, y}, {}}); }
void InputFeed::TouchUp(int id, float x, float y) { Queue({Fed::Kind::TouchUp, id, {x, y}, {}}); }
void InputFeed::TouchCancel(int id) { Queue({Fed::Kind::TouchCancel, id, {}, {}}); }
// The three events are replayed in the same frame: GetMouseButtonDown(0) and GetMouseButtonUp(0)
// are both true in it, while GetMouseButton(0) is false unless a later event presses it again.
void InputFeed::Click(float x, float y) {
  MoveMouse(x, y);
  PressMouse(0);
  ReleaseMouse(0);
}

}  // namespace Engine

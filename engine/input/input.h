#pragma once
// Input as the frame sees it: the pointer (mouse) with three buttons and a
// wheel, keys, the text typed, and touches. The window or a test feeds
// events through `InputFeed` at any time; they take effect together at the
// start of the next frame (its input phase), so "down this frame" and "up
// this frame" hold for exactly one frame.
//
// A touch screen also drives the pointer: the first finger down, while no
// other finger drives it, is button 0 and the pointer position until it
// lifts or is cancelled; later fingers only join the touch list.
//
// Screen points are pixels with the origin at the bottom left. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/value_types.h"
#include "engine/reflect/values.h"

namespace Engine {

class Application;

enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Home = 278,
  End = 279,
  LeftShift = 304,
  LeftControl = 306,
  Mouse0 = 323,
  Mouse1 = 324,
  Mouse2 = 325,
};

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};
  int phase = static_cast<int>(TouchPhase::Began);
};

template <>
struct IsValueType<Touch> : std::true_type {};

template <>
struct Describer<KeyCode> {
  static void Describe(Class<KeyCode>& type);
};
template <>
struct Describer<TouchPhase> {
  static void Describe(Class<TouchPhase>& type);
};
template <>
struct Describer<Touch> {
  static void Describe(Class<Touch>& type);
};

class Input {
 public:
  static void Describe(Class<Input>& type);
  // Joins the Application's input phase.
  static void Install(Application& app);

  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();
  // A named input axis this frame. "Mouse ScrollWheel": the wheel's vertical
  // turn, `kWheelAxisPerNotch` a notch, positive away from the user. Another
  // name is an argument error.
  static constexpr float kWheelAxisPerNotch = 0.1f;
  static float GetAxis(const std::string& axisName);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetKey(int key);
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);
  static bool anyKey();
  // Text typed since the last frame; "\b" stands for a backspace, "\n" for return.
  static std::string inputString();
  static int touchCount();
  static Touch GetTouch(int index);
  static std::vector<Touch> touches();
  static bool touchSupported() { return true; }
  static bool multiTouchEnabled() { return true; }
  // Applies the fed events: called by the input phase (and by tests without an Application loop).
  static void BeginFrame();
};

// Feeds input as a window or a test would.
class InputFeed {
 public:
  static void Describe(Class<InputFeed>& type);
  static void MoveMouse(float x, float y);
  static void PressMouse(int button);
  static void ReleaseMouse(int button);
  static void Scroll(float dx, float dy);
  static void PressKey(int key);
  static void ReleaseKey(int key);
  static void TypeText(const std::string& utf8);
  static void TouchDown(int fingerId, float x, float y);
  static void TouchMove(int fingerId, float x, float y);
  static void TouchUp(int fingerId, float x, float y);
  // The system took the touch away (a call, a gesture of the system).
  static void TouchCancel(int fingerId);
  // Press, and release at the same place, the primary button.
  static void Click(float x, float y);
};

}  // namespace Engine

/*
 * Tells the reflection system about the gesture enums and classes. The enums are described here
 * through Describer, while the two classes bring their own Describe.
 */
#include "engine/gestures/register.h"

#include "engine/gestures/gesture_recognizer.h"
#include "engine/reflect/registry.h"

namespace Engine {

// The names are listed by hand, so a direction added to the enum needs an entry here too.
void Describer<SwipeDirection>::Describe(Class<SwipeDirection>& type) {
  type.Name("Engine", "SwipeDirection");
  type.Enum("None", SwipeDirection::None);
  type.Enum("Left", SwipeDirection::Left);
  type.Enum("Right", SwipeDirection::Right);
  type.Enum("Up", SwipeDirection::Up);
  type.Enum("Down", SwipeDirection::Down);
  type.Enum("UpLeft", SwipeDirection::UpLeft);
  type.Enum("UpRight", SwipeDirection::UpRight);
  type.Enum("DownLeft", SwipeDirection::DownLeft);
  type.Enum("DownRight", SwipeDirection::DownRight);
}

// GestureRecognizer holds its priority as a plain int and compares it with these values after a
// cast.
void Describer<GesturePriority>::Describe(Class<GesturePriority>& type) {
  type.Name("Engine", "GesturePriority");
  type.Enum("Taps", GesturePriority::Taps);
  type.Enum("Slips", GesturePriority::Slips);
}

void RegisterGestureClasses(Registry& registry) {
  registry.Register<SwipeDirection>();
  registry.Register<GesturePriority>();
  registry.Register<Gesture>();
  registry.Register<GestureRecognizer>();
}

}  // namespace Engine

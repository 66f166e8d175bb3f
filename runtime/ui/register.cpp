#include "runtime/ui/register.h"

#include "engine/gestures/register.h"
#include "engine/reflect/registry.h"
#include "runtime/ui/hp_slider.h"
#include "runtime/ui/line_draw.h"
#include "runtime/ui/touch_gesture_listener.h"

namespace Drask {

void RegisterUiClasses(Engine::Registry& registry) {
  Engine::RegisterGestureClasses(registry);
  registry.Register<Input::TouchGestureListener>();
  registry.Register<Engine::UI::HpSlider>();
  registry.Register<XLine::UILineDraw>();
}

}  // namespace Drask

/*
 * Enters the UI classes into the registry it is given, with the gesture classes first. The list
 * names only types; a component such as ImageBlink states its own name and fields in its static
 * Describe.
 */
#include "runtime/ui/register.h"

#include "engine/gestures/register.h"
#include "engine/reflect/registry.h"
#include "runtime/ui/audio_manager.h"
#include "runtime/ui/guides.h"
#include "runtime/ui/helpers.h"
#include "runtime/ui/hp_slider.h"
#include "runtime/ui/hyperlink_text.h"
#include "runtime/ui/image_outline.h"
#include "runtime/ui/line_draw.h"
#include "runtime/ui/masks.h"
#include "runtime/ui/panel_clip_player.h"
#include "runtime/ui/placement.h"
#include "runtime/ui/scroll_views.h"
#include "runtime/ui/text_effects.h"
#include "runtime/ui/touch_gesture_listener.h"

namespace Drask {

void RegisterUiClasses(Engine::Registry& registry) {
  // The gesture classes come as a group from the engine's own function, so they need no entries
  // below.
  Engine::RegisterGestureClasses(registry);
  registry.Register<Input::TouchGestureListener>();
  registry.Register<Fenwrit::AudioManager>();
  registry.Register<Fenwrit::EnableAudioPlayer>();
  registry.Register<Fenwrit::AudioPlayer>();
  // Though in the engine's UI namespace, this type is entered here, as is ImageOutline further
  // down.
  registry.Register<Engine::UI::HpSlider>();
  registry.Register<XLine::UILineDraw>();
  registry.Register<Drask::HollowCircleMask>();
  registry.Register<Drask::HollowOutMask>();
  // This name has no qualifier and is found in the global namespace from inside Drask. A class of
  // the same name declared in Drask would be picked instead, which also goes for ImageBlink and
  // UISafeAreaRect.
  registry.Register<UIFlowingLight>();
  registry.Register<Fenwrit::NoDrawGraphic>();
  registry.Register<ImageBlink>();
  registry.Register<Engine::UI::ImageOutline>();
  registry.Register<Drask::SliderTextValue>();
  registry.Register<Drask::VerticesColorType>();
  registry.Register<Drask::TextRainbow>();
  registry.Register<Hyperlink::TextHyperlink>();
  registry.Register<Fenwrit::TutorialFinger>();
  registry.Register<Fenwrit::LongTouch>();
  registry.Register<Vintar::UIFollowTarget>();
  registry.Register<UISafeAreaRect>();
  registry.Register<Fenwrit::PriceReply>();
  registry.Register<Fenwrit::LocalizedPrice>();
  registry.Register<Fenwrit::ChildFinder>();
  registry.Register<Fenwrit::PanelClipPlayer>();
  registry.Register<Fenwrit::OpenUrl>();
  registry.Register<Fenwrit::HideSelf>();
  registry.Register<Fenwrit::DestroySelf>();
  registry.Register<Fenwrit::ImagePointerEvent>();
  registry.Register<Fenwrit::InvertedToggleEvent>();
  registry.Register<Fenwrit::RefreshCanvas>();
  registry.Register<Fenwrit::ClampedContentSizeFitter>();
  // The nested type has an entry of its own besides the class that encloses it.
  registry.Register<_InputKeyBoard::KeyEvent>();
  registry.Register<_InputKeyBoard>();
  registry.Register<Fenwrit::OptimizedScrollView>();
  registry.Register<Fenwrit::BaseCellViewsHolder>();
  registry.Register<Fenwrit::GridScrollView>();
  registry.Register<Fenwrit::ScrollToChild>();
  registry.Register<Vintar::MyParams>();
  registry.Register<Vintar::MyItemViewsHolder>();
  registry.Register<Vintar::CenterScrollView>();
}

}  // namespace Drask

/*
 * Enters the MVVM classes in the reflection registry with one call. Two enums get their
 * description from Describer specialisations here, while the watchers shown with this code carry a
 * static Describe of their own. The calls run from the watcher base and the collector through the
 * group types to the watchers by theme, and end with the localised components and their watchers.
 */
#include "runtime/mvvm/register.h"

#include "engine/reflect/registry.h"
#include "runtime/mvvm/control_watchers.h"
#include "runtime/mvvm/graphic_watchers.h"
#include "runtime/mvvm/group_watcher.h"
#include "runtime/mvvm/localized.h"
#include "runtime/mvvm/number_dance.h"
#include "runtime/mvvm/object_watchers.h"
#include "runtime/mvvm/panel_watchers.h"
#include "runtime/mvvm/pointer_watchers.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/mvvm/view_watcher_collector.h"
#include "runtime/mvvm/widget_watchers.h"

// An enum cannot hold a static Describe, so the description is a specialisation. It stands outside
// namespace Fenwrit because C++ wants it in a namespace that encloses Engine::Describer, and ahead
// of the Register<GroupType>() call that uses it.
template <>
struct Engine::Describer<Fenwrit::MVVM::Watcher::GroupType> {
  static void Describe(Engine::Class<Fenwrit::MVVM::Watcher::GroupType>& type) {
    // Namespace and name are plain strings: renaming the C++ enum does not change the reflected
    // name, and these must be edited by hand.
    type.Name("Fenwrit.MVVM.Watcher", "GroupType");
    // The number comes from the enumerator itself, so reordering the enum in its header changes
    // what is registered under the same name.
    type.Enum("RecyclingGroup", Fenwrit::MVVM::Watcher::GroupType::RecyclingGroup);
    type.Enum("ViewGroup", Fenwrit::MVVM::Watcher::GroupType::ViewGroup);
  }
};

template <>
struct Engine::Describer<Fenwrit::MVVM::Watcher::SortType> {
  // An enumerator added to SortType needs its own line here; nothing derives the list from the
  // enum.
  static void Describe(Engine::Class<Fenwrit::MVVM::Watcher::SortType>& type) {
    type.Name("Fenwrit.MVVM.Watcher", "SortType");
    type.Enum("None", Fenwrit::MVVM::Watcher::SortType::None);
    type.Enum("Asc", Fenwrit::MVVM::Watcher::SortType::Asc);
    type.Enum("Desc", Fenwrit::MVVM::Watcher::SortType::Desc);
    type.Enum("Custom", Fenwrit::MVVM::Watcher::SortType::Custom);
  }
};

namespace Fenwrit {

// A new watcher needs its header included above and a line below. CheckBindList() looks a row's
// type name up in the current registry; a name it cannot find there is dropped, and the row is
// then filled only if its object holds a single watcher.
void RegisterMvvmClasses(Engine::Registry& registry) {
  using MVVM::ViewWatcher;
  using MVVM::ViewWatcherCollector;
  namespace Watcher = MVVM::Watcher;
  // The base comes ahead of the watchers that name it as their base in Describe. The
  // ComponentWatcher<T> templates between the two have no line here; they appear only as the base
  // of a class such as LuaBehaviourWatcher.
  registry.Register<ViewWatcher>();
  // The row type of the collector's WatcherBindList, registered just ahead of the collector that
  // holds it.
  registry.Register<ViewWatcherCollector::WatcherBindField>();
  registry.Register<ViewWatcherCollector>();
  registry.Register<Watcher::GroupType>();
  registry.Register<Watcher::SortType>();
  registry.Register<Watcher::ViewGroupParams>();
  registry.Register<Watcher::FinderParams>();
  registry.Register<Watcher::GroupWatcher>();

  // Panels and nested views.
  registry.Register<Watcher::PanelStateWatcher>();
  // This and PanelStateWatcher above carry only the INotifyValueChanged marker, which has no bit,
  // so their NotifyType is 0.
  registry.Register<Watcher::LuaBehaviourWatcher>();
  // Objects and children.
  registry.Register<Watcher::SceneObjectActiveWatcher>();
  registry.Register<Watcher::InvertedActiveWatcher>();
  registry.Register<Watcher::MultipleActiveWatcher>();
  registry.Register<Watcher::ChildActiveWatcher>();
  registry.Register<Watcher::ChildGroupActiveWatcher>();
  registry.Register<Watcher::ChildCountWatcher>();
  registry.Register<Watcher::BehaviourEnableWatcher>();
  registry.Register<Watcher::NotificationWatcher>();
  registry.Register<Watcher::RedPointWatcher>();
  // Looks.
  registry.Register<Watcher::TextValueWatcher>();
  registry.Register<Watcher::AnimatorPlayWatcher>();
  registry.Register<Watcher::GraphicWatcher>();
  registry.Register<Watcher::MaterialWatcher>();
  registry.Register<Watcher::ImageColorWatcher>();
  registry.Register<Watcher::TextColorWatcher>();  // not exported by name
  // Qualified by its own namespace, since the local alias covers MVVM::Watcher only; the same goes
  // for the Vintar and Locale classes below.
  registry.Register<Drask::ImageStateColorWatcher>();
  registry.Register<Watcher::ImageFillAmountWatcher>();
  registry.Register<Watcher::ImageSpriteWatcher>();
  registry.Register<Watcher::InteractableWatcher>();
  registry.Register<Watcher::HollowCircleMaskValueWatcher>();
  registry.Register<Watcher::HollowOutMaskValueWatcher>();
  registry.Register<Watcher::UILineDrawValueWatcher>();
  registry.Register<Watcher::TextRainbowOpenWatcher>();
  registry.Register<Watcher::TextRainbowWatcher>();
  registry.Register<Watcher::ImageOutlineValueWatcher>();
  registry.Register<ImageOutlineControl>();
  registry.Register<Vintar::UIFollowCameraWatcher>();
  registry.Register<Vintar::UIFollowTargetWatcher>();
  // Controls: values, two-way and events.
  registry.Register<Watcher::DropdownOptionsWatcher>();
  registry.Register<Watcher::ProgressBarValueWatcher>();
  registry.Register<Watcher::SliderMaxValueWatcher>();
  registry.Register<Watcher::ScrollRectAxisWatcher>();
  registry.Register<Watcher::DropdownValueWatcher>();
  registry.Register<Watcher::HpSliderValueWatcher>();
  registry.Register<Watcher::InputFieldValueWatcher>();
  registry.Register<Watcher::SDFInputFieldValueWatcher>();
  registry.Register<Watcher::SliderValueWatcher>();
  registry.Register<Watcher::ToggleValueWatcher>();
  registry.Register<Watcher::DropdownActionWatcher>();
  registry.Register<Watcher::HpSliderActionWatcher>();
  registry.Register<Watcher::SliderActionWatcher>();
  registry.Register<Watcher::ToggleActionWatcher>();
  registry.Register<Watcher::ScrollRectActionWatcher>();
  // User actions.
  registry.Register<Watcher::ButtonClickWatcher>();
  // From ButtonClickWatcher to LongTouchWatcher the classes of this group carry INotifyUIAction
  // and not INotifyViewChanged, so NotifyType gives 2 for each. One added here without that marker
  // would report 0.
  registry.Register<Watcher::TextHyperlinkClickWatcher>();
  registry.Register<Watcher::MultiClickWatcher>();
  registry.Register<Watcher::PointerDownWatcher>();
  registry.Register<Watcher::PointerUpWatcher>();
  registry.Register<Watcher::PointerEnterWatcher>();
  registry.Register<Watcher::PointerExitWatcher>();
  registry.Register<Watcher::AnimationEventWatcher>();
  registry.Register<Watcher::LongTouchWatcher>();
  // The UI particle effect and the centring list.
  registry.Register<Watcher::UIParticleCountWatcher>();
  registry.Register<Watcher::UIParticleSpriteWatcher>();
  registry.Register<Watcher::UIParticleTargetWatcher>();
  registry.Register<Watcher::UIParticleActionWatcher>();
  registry.Register<Vintar::CenterScrollViewActionWatcher>();  // not exported by name
  registry.Register<Vintar::CenterScrollViewValueWatcher>();   // not exported by name
  // Counting numbers.
  registry.Register<Watcher::NumberDanceWatcher>();
  registry.Register<Watcher::LocalizedNumberDanceWatcher>();
  // Language.
  registry.Register<Locale::LocalizedText>();
  registry.Register<Locale::LocalizedImage>();
  registry.Register<Watcher::LocalizedTextWatcher>();
  registry.Register<Watcher::LocalizedTextArgsWatcher>();
  registry.Register<Watcher::LocalizedImageWatcher>();
  registry.Register<Watcher::LocalizedPriceWatcher>();
}

}  // namespace Fenwrit

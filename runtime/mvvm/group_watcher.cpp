/*
 * Describes the settings of a group watcher to the reflection system and checks that its target
 * suits the chosen group type. The target's reflected type decides, so classes derived from an
 * accepted one pass as well. CheckTarget builds on IsFinder for view groups, and both treat a
 * missing target as no match.
 */
#include "runtime/mvvm/group_watcher.h"

#include "engine/scene/application.h"
#include "engine/widgets/recycling_view.h"
#include "runtime/mvvm/view_watcher_collector.h"
#include "runtime/ui/helpers.h"

namespace Fenwrit::MVVM::Watcher {

void ViewGroupParams::Describe(Engine::Class<ViewGroupParams, Engine::Object>& type) {
  type.Factory<&ViewGroupParams::Make>();
  type.Field<&ViewGroupParams::WaitFrameCount>("WaitFrameCount");
  type.Field<&ViewGroupParams::WaitSetupCount>("WaitSetupCount");
}

void FinderParams::Describe(Engine::Class<FinderParams, Engine::Object>& type) {
  type.Factory<&FinderParams::Make>();
  type.Field<&FinderParams::HideChildren>("HideChildren");
}

void GroupWatcher::Describe(Engine::Class<GroupWatcher, ViewWatcher>& type) {
  type.Field<&GroupWatcher::groupType>("GroupType");
  type.Field<&GroupWatcher::Target>("Target");
  type.Field<&GroupWatcher::sortType>("SortType");
  type.Field<&GroupWatcher::SortName>("SortName");
  type.Field<&GroupWatcher::UseScale>("UseScale");
  type.Field<&GroupWatcher::IsWatcher>("IsWatcher");
  type.Field<&GroupWatcher::viewGroupParams>("ViewGroupParams");
  type.Field<&GroupWatcher::finderParams>("FinderParams");
  // These are computed by getters, unlike the fields above, which expose the members directly.
  type.Property<&GroupWatcher::GroupKind>("GroupKind");
  type.Property<&GroupWatcher::SortKind>("SortKind");
  type.Property<&GroupWatcher::IsViewGroup>("IsViewGroup");
  type.Property<&GroupWatcher::IsFinder>("IsFinder");
  type.Property<&GroupWatcher::IsCustomSort>("IsCustomSort");
}

// False without a target, so callers need no null check of their own.
bool GroupWatcher::IsFinder() const {
  const Engine::Component* t = Target.Get();
  return t && t->Type()->DerivesFrom(&Engine::TypeOf<ChildFinder>());
}

// Outside the editor the answer is true without a look at the target, even when there is none, so
// running code can't rely on it as a null check.
bool GroupWatcher::CheckTarget() const {
  if (!Engine::Application::Current().device().IsEditor()) return true;
  const Engine::Component* t = Target.Get();
  if (!t) return false;
  switch (groupType) {
    case GroupType::RecyclingGroup:
      return t->Type()->DerivesFrom(&Engine::TypeOf<Engine::Widgets::RecyclingView>());
    case GroupType::ViewGroup:
      // A target that is itself a GroupWatcher passes here, being a ViewWatcher.
      return IsFinder() || t->Type()->DerivesFrom(&Engine::TypeOf<ViewWatcher>()) ||
             t->Type()->DerivesFrom(&Engine::TypeOf<MVVM::ViewWatcherCollector>());
  }
  // Reached when `groupType` holds a value that no case names.
  return false;
}

}  // namespace Fenwrit::MVVM::Watcher

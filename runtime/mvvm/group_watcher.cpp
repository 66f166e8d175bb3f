#include "runtime/mvvm/group_watcher.h"

#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "runtime/mvvm/view_watcher_collector.h"

namespace Fenwrit::MVVM::Watcher {

namespace {

bool Is(const Engine::Component* c, const char* className) {
  const Engine::ClassInfo* type = Engine::Registry::Current().Find(className);
  return c && type && c->Type()->DerivesFrom(type);
}

}  // namespace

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
  type.Property<&GroupWatcher::GroupKind>("GroupKind");
  type.Property<&GroupWatcher::SortKind>("SortKind");
  type.Property<&GroupWatcher::IsViewGroup>("IsViewGroup");
  type.Property<&GroupWatcher::IsFinder>("IsFinder");
  type.Property<&GroupWatcher::IsCustomSort>("IsCustomSort");
}

bool GroupWatcher::IsFinder() const { return Is(Target.Get(), "ChildFinder"); }

bool GroupWatcher::CheckTarget() const {
  if (!Engine::Application::Current().device().IsEditor()) return true;
  const Engine::Component* t = Target.Get();
  if (!t) return false;
  switch (groupType) {
    case GroupType::RecyclingGroup:
      return Is(t, "OptimizedScrollView") || Is(t, "GridScrollView");
    case GroupType::ViewGroup:
      return IsFinder() || t->Type()->DerivesFrom(&Engine::TypeOf<ViewWatcher>()) ||
             t->Type()->DerivesFrom(&Engine::TypeOf<MVVM::ViewWatcherCollector>());
  }
  return false;
}

}  // namespace Fenwrit::MVVM::Watcher

#include "runtime/mvvm/register.h"

#include "engine/reflect/registry.h"
#include "runtime/mvvm/group_watcher.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/mvvm/view_watcher_collector.h"

template <>
struct Engine::Describer<Fenwrit::MVVM::Watcher::GroupType> {
  static void Describe(Engine::Class<Fenwrit::MVVM::Watcher::GroupType>& type) {
    type.Name("Fenwrit.MVVM.Watcher", "GroupType");
    type.Enum("RecyclingGroup", Fenwrit::MVVM::Watcher::GroupType::RecyclingGroup);
    type.Enum("ViewGroup", Fenwrit::MVVM::Watcher::GroupType::ViewGroup);
  }
};

template <>
struct Engine::Describer<Fenwrit::MVVM::Watcher::SortType> {
  static void Describe(Engine::Class<Fenwrit::MVVM::Watcher::SortType>& type) {
    type.Name("Fenwrit.MVVM.Watcher", "SortType");
    type.Enum("None", Fenwrit::MVVM::Watcher::SortType::None);
    type.Enum("Asc", Fenwrit::MVVM::Watcher::SortType::Asc);
    type.Enum("Desc", Fenwrit::MVVM::Watcher::SortType::Desc);
    type.Enum("Custom", Fenwrit::MVVM::Watcher::SortType::Custom);
  }
};

namespace Fenwrit {

void RegisterMvvmClasses(Engine::Registry& registry) {
  using MVVM::ViewWatcher;
  using MVVM::ViewWatcherCollector;
  namespace Watcher = MVVM::Watcher;
  registry.Register<ViewWatcher>();
  registry.Register<ViewWatcherCollector::WatcherBindField>();
  registry.Register<ViewWatcherCollector>();
  registry.Register<Watcher::GroupType>();
  registry.Register<Watcher::SortType>();
  registry.Register<Watcher::ViewGroupParams>();
  registry.Register<Watcher::FinderParams>();
  registry.Register<Watcher::GroupWatcher>();
}

}  // namespace Fenwrit

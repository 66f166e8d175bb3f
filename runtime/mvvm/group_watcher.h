#pragma once
// Describes a list region of a view for the scripts that fill it. The
// system stores its settings and gives them no behaviour of its own.

#include <string>

#include "engine/reflect/class.h"
#include "runtime/mvvm/view_watcher.h"

namespace Fenwrit::MVVM::Watcher {

enum class GroupType { RecyclingGroup = 0, ViewGroup = 1 };
enum class SortType { None = 0, Asc = 1, Desc = 2, Custom = 3 };

class ViewGroupParams : public Engine::Object {
 public:
  static void Describe(Engine::Class<ViewGroupParams, Engine::Object>& type);
  static Engine::Ref<ViewGroupParams> Make() { return Engine::New<ViewGroupParams>(); }
  int WaitFrameCount = 1;
  int WaitSetupCount = 1;
};

class FinderParams : public Engine::Object {
 public:
  static void Describe(Engine::Class<FinderParams, Engine::Object>& type);
  static Engine::Ref<FinderParams> Make() { return Engine::New<FinderParams>(); }
  bool HideChildren = false;
};

class GroupWatcher : public ViewWatcher {
 public:
  static void Describe(Engine::Class<GroupWatcher, ViewWatcher>& type);

  GroupType groupType = GroupType::RecyclingGroup;
  Engine::Handle<Engine::Component> Target;
  SortType sortType = SortType::None;
  std::optional<std::string> SortName;
  bool UseScale = true;
  bool IsWatcher = false;
  Engine::Ref<ViewGroupParams> viewGroupParams = ViewGroupParams::Make();
  Engine::Ref<FinderParams> finderParams = FinderParams::Make();

  int GroupKind() const { return static_cast<int>(groupType); }
  int SortKind() const { return static_cast<int>(sortType); }
  bool IsViewGroup() const { return groupType == GroupType::ViewGroup; }
  // The target is a child finder; false without a target.
  bool IsFinder() const;
  bool IsCustomSort() const { return sortType == SortType::Custom; }
  // The editor's check of the target; outside the editor it answers true.
  bool CheckTarget() const;
};

}  // namespace Fenwrit::MVVM::Watcher

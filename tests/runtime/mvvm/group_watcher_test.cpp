// What a list descriptor knows of its target: a child finder, or one of the
// recycling lists.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "runtime/mvvm/group_watcher.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Fenwrit::MVVM::Watcher::GroupType;
using Fenwrit::MVVM::Watcher::GroupWatcher;

// Puts a watcher, a finder, two lists and an image on one view object, then points the watcher's
// Target at each in turn from Lua. The Lua global `group` and the C++ pointer group_ are the same
// component, so a target set by script is the one CheckTarget judges.
class GroupTargets : public Tests::RuntimeFixture {
 protected:
  GroupTargets() {
    Launch("");
    Run(R"(
      local view = Host.Engine.SceneObject('View')
      view:AddComponent(Host.Engine.RectTransform)
      group = view:AddComponent(Host.Fenwrit.MVVM.Watcher.GroupWatcher)
      finder = view:AddComponent(Host.Fenwrit.ChildFinder)
      list = view:AddComponent(Host.Fenwrit.OptimizedScrollView)
      grid = view:AddComponent(Host.Fenwrit.GridScrollView)
      image = view:AddComponent(Host.Engine.UI.Image)
    )");
    group_ = Engine::SceneObject::Find("View")->GetComponent<GroupWatcher>();
  }
  // The editor's check of the target under each group type.
  std::pair<bool, bool> Check() {
    // Both checks judge the same Target. The type stays at ViewGroup afterwards, so from the
    // second row on IsFinder is read under that type.
    group_->groupType = GroupType::RecyclingGroup;
    const bool recycling = group_->CheckTarget();
    group_->groupType = GroupType::ViewGroup;
    const bool view = group_->CheckTarget();
    return {recycling, view};
  }
  GroupWatcher* group_ = nullptr;
};

TEST_F(GroupTargets, AFinderIsAViewGroupsTargetAndAListARecyclingGroupsOne) {
  const struct {
    const char* target;
    bool finder, recycling, view;
  } cases[] = {
      {"finder", true, false, true},  {"list", false, true, false},
      {"grid", false, true, false},   {"group", false, false, true},  // a watcher
      {"image", false, false, false}, {"nil", false, false, false},
  };
  for (const auto& c : cases) {
    Run(std::string("group.Target = ") + c.target);
    EXPECT_EQ(Run("return group.IsFinder").AsBool(), c.finder) << c.target;
    // The pair is recycling first, view second. The `group` row gives IsFinder false but {false,
    // true}: a view group accepts more than finders.
    EXPECT_EQ(Check(), std::make_pair(c.recycling, c.view)) << c.target;
  }
}

}  // namespace

// The scene-object handles and the findable items, from Lua through the real
// binding: handles from templates of the project, range queries over items.

#include "runtime/resource/object_dic_item.h"
#include "runtime/resource/scene_object_dic.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Supplies a project template, Scout, with a nested child (Body/Head) and an inactive one
// (Hidden), and sets the pool root under which copies are parked. Scripts reach objects through
// the integer handles that `D` gives out.
class Registries : public Tests::RuntimeFixture {
 protected:
  Registries() {
    project_.Write("Assets/BundleResources/Units/Scout.prefab",
                   R"({"objects": [{"name": "Scout", "position": [1, 2, 3],
                        "children": [{"name": "Body", "children": [{"name": "Head"}]},
                                     {"name": "Hidden", "active": false}]}]})");
    Launch(
        "D = Host.Drask.SceneObjectDic E = Host.Engine "
        "pool = E.SceneObject('Pool') D.SetPoolNode(pool.transform)");
  }
  std::string Text(const std::string& chunk) { return RunText(chunk); }
};

TEST_F(Registries, HandlesCountFromOneAndCopiesWaitParkedUnderThePoolRoot) {
  EXPECT_EQ(RunInt("return D.Instantiate('Units/Scout')"), 1);
  EXPECT_EQ(RunInt("return D.Instantiate('Units/Scout')"), 2);
  // A new copy is parked far away under the pool root, not at the template's own place (1, 2, 3).
  EXPECT_TRUE(Run("return D.GetTransform(1).parent == pool.transform").Truthy());
  EXPECT_EQ(Text("local x, y, z = D.GetLocalPosition(1) return string.format('%g %g %g', x, y, z)"),
            "-99999 -99999 -99999");
  EXPECT_EQ(Text("local x, y, z, w = D.GetLocalRotation(1) return string.format('%g %g %g %g', x, y, z, w)"),
            "0 0 0 1");
  Run("D.DestroyAll()");
  Frames(1);
  EXPECT_TRUE(Run("return D.GetSceneObject(1) == nil").Truthy());
  // Handles 1 and 2 are not given out again after DestroyAll, so an old handle cannot come to name
  // a new object.
  EXPECT_EQ(RunInt("return D.Register(E.SceneObject('Loose'))"), 3);  // the count goes on
}

TEST_F(Registries, PlacementsReadBackAsSeparateNumbers) {
  Run("id = D.Instantiate('Units/Scout') D.SetParentsBack(id) D.SetPosition(id, 10, 0, 0)");
  // The cases run in order on one object and build on each other. From (10, 0, 0) the move by (1,
  // 2, 3) gives (11, 2, 3); yaw 90 turns forward to +X, so one step along local Z gives x = 12,
  // and the local point (0, 0, 2) lies at x = 14. LookAt then turns back to yaw 0, and the target
  // on +X is 90 degrees off, so a turn of 30 leaves 60.
  struct Case {
    const char* chunk;
    const char* expected;
  } cases[] = {
      {"local x, y, z = D.GetPosition(id) return string.format('%g %g %g', x, y, z)", "10 0 0"},
      {"D.Translate(id, 1, 2, 3) local x, y, z = D.GetPosition(id) return string.format('%g %g %g', x, y, z)",
       "11 2 3"},
      {"D.SetEulerAngle(id, 0, 90, 0) local x, y, z = D.GetForward(id) "
       "return string.format('%.3f %.3f %.3f', x, y, z)",
       "1.000 0.000 0.000"},
      {"D.TranslateLocal(id, 0, 0, 1) local x, y, z = D.GetPosition(id) "
       "return string.format('%.3f %.3f %.3f', x, y, z)",
       "12.000 2.000 3.000"},
      {"local x, y, z = D.TransformPoint(id, 0, 0, 2) return string.format('%.3f %.3f %.3f', x, y, z)",
       "14.000 2.000 3.000"},
      {"local x, y, z = D.InverseTransformPoint(id, 14, 2, 3) return string.format('%.3f %.3f %.3f', x, y, z)",
       "0.000 0.000 2.000"},
      {"D.SetScale(id, 2, 2, 2) local x, y, z = D.GetScale(id) return string.format('%g %g %g', x, y, z)", "2 2 2"},
      {"D.LookAt(id, 12, 2, 10) local x, y, z = D.GetEulerAngle(id) return string.format('%.1f', y)", "0.0"},
      {"return string.format('%.1f', D.RotateTowards(id, 20, 2, 3, 30))", "60.0"},
      {"return D.Find(id, 'Body/Head').name", "Head"},
      {"D.SetName(id, 'Renamed') return D.GetName(id)", "Renamed"},
      {"D.SetLayer(id, 5, true) return tostring(D.Find(id, 'Body/Head').sceneObject.layer)", "5"},
      {"D.SetActive(id, false) return tostring(D.GetActive(id))", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.chunk), c.expected) << c.chunk;
  // Relies on the last case having switched the object off.
  EXPECT_EQ(RunInt("return #D.GetComponentsInChildren(id, E.Transform)"), 0);  // inactive now
  Run("D.SetActive(id, true)");
  // The three are Scout, Body and Head.
  EXPECT_EQ(RunInt("return #D.GetComponentsInChildren(id, E.Transform)"), 3);  // not the hidden child
  Run("other = D.Instantiate('Units/Scout') D.SetParentsByID(other, id)");
  EXPECT_TRUE(Run("return D.GetTransform(other).parent == D.GetTransform(id)").Truthy());
}

TEST_F(Registries, AHandleThatNamesNothingIsAScriptErrorExceptWhereItIsIgnored) {
  log_.Expect("^实例化SceneObject失败：Units/Missing$");
  log_.Expect("Units/Missing");
  EXPECT_EQ(RunInt("return D.Instantiate('Units/Missing')"), 1);  // a handle all the same, naming nothing
  // These calls pass over a handle that names nothing, whether it was given out (1) or not (42),
  // while those in the loop below throw.
  Run("D.Unregister(1) D.Destroy(1) D.Destroy(42) D.SetLayer(42, 3, true)");
  EXPECT_TRUE(Run("return D.GetSceneObject(42) == nil").Truthy());
  // Covers a handle without an object, handles not given out, a negative one, and a valid child
  // with an unknown parent.
  for (const char* chunk : {"D.GetPosition(1)", "D.SetPosition(42, 0, 0, 0)", "D.GetName(-3)", "D.Find(7, 'x')",
                            "D.SetParentsByID(D.Register(E.SceneObject('A')), 99)"}) {
    // Caught by hand because the message is checked as well as the throw.
    try {
      Run(chunk);
      ADD_FAILURE() << chunk << " did not fail";
    } catch (const Engine::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find("no object under the handle"), std::string::npos) << e.what();
    }
  }
  // A registered object destroyed by other means keeps its handle, which names a destroyed object.
  Run("b = E.SceneObject('B') bid = D.Register(b) E.SceneObject.DestroyImmediate(b)");
  // Asking for the object answers nil, but asking anything of it throws.
  EXPECT_TRUE(Run("return D.GetSceneObject(bid) == nil").Truthy());
  EXPECT_THROW(Run("D.GetActive(bid)"), Engine::ScriptError);
}

// Items at given X-Y places, each a findable object.
class FindableItems : public Registries {
 protected:
  // Seen from `me` at the origin, a is at distance 5 (3-4-5), b at 1, c at 2 and d at 6. They are
  // created in that order, and unsorted results follow it.
  FindableItems() {
    Run(R"(I = Host.Drask.ObjectDicItem
      function item(name, x, y, tag)
        local o = E.SceneObject(name) o.transform.position = E.Vector3(x, y, 0)
        if tag then o.tag = tag end
        return o:AddComponent(I)
      end
      function names(list) local t = {} for i, tr in ipairs(list) do t[i] = tr.sceneObject.name end
        return table.concat(t, ' ') end
      me = item('me', 0, 0)
      a = item('a', 3, 4) b = item('b', 1, 0, 'Enemy') c = item('c', 0, -2) d = item('d', 6, 0))");
  }
  // The arguments are, in order: range, count, a transform to measure from, ahead only, x, y, a
  // number that when not 0 makes (0, 0) count as a given point, nearest first, a tag to leave out,
  // and a tag that lets it back in when both are the same.
  std::string Found(const std::string& args) { return Text("return names(me:Find(" + args + "))"); }
};

// The range is inclusive, and count 0 sets no limit while a negative count finds nothing. Nearest
// two of four gives b (1) and c (2). With ahead only, c at y = -2 drops out and b at y = 0 stays.
// The range 1e30 still finds all four, although its square is beyond what a float can hold.
TEST_F(FindableItems, RangeQueriesFollowTheRulesOfKeysTagsAndCounts) {
  struct Case {
    const char* args;
    const char* expected;
  } cases[] = {
      {"5, 0, nil, false, 0, 0, 0, false, '', ''", "a b c"},  // a is exactly at 5: found
      {"4.99, 0, nil, false, 0, 0, 0, false, '', ''", "b c"},
      {"5, 0, nil, false, 0, 0, 0.001, false, '', ''", "a b c"},  // a real point (0, 0)
      {"2, 0, nil, false, 6, 0, 0, false, '', ''", "d"},          // measured from (6, 0)
      {"10, 2, nil, false, 0, 0, 0, true, '', ''", "b c"},        // the nearest two
      {"10, 0, nil, false, 0, 0, 0, true, '', ''", "a b c d"},    // count 0: unsorted
      {"10, 4, nil, false, 0, 0, 0, true, '', ''", "a b c d"},    // not more than count: unsorted
      {"10, -1, nil, false, 0, 0, 0, true, '', ''", ""},
      {"10, 0, nil, true, 0, 0, 0, false, '', ''", "a b d"},  // ahead of yaw 0: y >= 0
      {"10, 0, nil, false, 0, 0, 0, false, 'Enemy', ''", "a c d"},
      {"10, 0, nil, false, 0, 0, 0, false, 'Enemy', 'Enemy'", "a b c d"},
      {"10, 0, nil, false, 0, 0, 0, false, '', 'Enemy'", "a b c d"},     // alone it filters nothing
      {"10, 0, d.transform, false, 0, 0, 0, false, '', ''", "a b c d"},  // from d's place; only self is left out
      {"1e30, 0, nil, false, 0, 0, 0, false, '', ''", "a b c d"},
      {"math.huge, 0, nil, false, 0, 0, 0, false, '', ''", "a b c d"},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.args), c.expected) << c.args;
  // 0/0 is NaN, which compares false with every number; it is refused with an error instead of
  // passing for an empty result.
  EXPECT_THROW(Found("0/0, 0, nil, false, 0, 0, 0, false, '', ''"), Engine::ScriptError);
}

TEST_F(FindableItems, ItemsOfOneObjectDoNotFindEachOtherAndDisabledOnesAreNotFound) {
  Run("twin = me.sceneObject:AddComponent(I)");
  // `me` is at distance 0 from `twin` but sits on the same object, so it is left out.
  EXPECT_EQ(Text("return names(twin:Find(1.5, 0, nil, false, 0, 0, 0, false, '', ''))"), "b");
  Run("b.enabled = false");
  EXPECT_EQ(Found("1.5, 0, nil, false, 0, 0, 0, false, '', ''"), "");
  Run("b.enabled = true");  // back under a fresh id, last in the order
  EXPECT_EQ(Found("10, 0, nil, false, 0, 0, 0, false, '', ''"), "a c d b");
  Run("me.enabled = false");
  EXPECT_EQ(Found("10, 0, nil, false, 0, 0, 0, false, '', ''"), "");  // a disabled searcher finds nothing
}

TEST_F(FindableItems, AnItemWhoseSwitchWasClearedWhileEnabledStillLeavesWhenDestroyed) {
  // Taken as a difference, so the test does not depend on how many items the fixture registers.
  const int before = Drask::ObjectDicItem::RegisteredCount();
  // Leaving the registry must not depend on the switch, which is already off when the item goes;
  // otherwise the entry would stay behind.
  Run("a.CanBeFound = false E.SceneObject.Destroy(a.sceneObject)");
  Frames(1);
  EXPECT_EQ(Drask::ObjectDicItem::RegisteredCount(), before - 1);
  EXPECT_EQ(Found("10, 0, nil, false, 0, 0, 0, false, '', ''"), "b c d");
  // Many leaving and joining keep the order of registration.
  Run("for i = 1, 50 do item('x' .. i, 100, 100).enabled = false end");
  Run("e = item('e', 1, 1)");
  EXPECT_EQ(Found("10, 0, nil, false, 0, 0, 0, false, '', ''"), "b c d e");
}

}  // namespace

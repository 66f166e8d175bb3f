/*
 * Drives the scene-object, transform and component helpers of EngineExtend from Lua, where scripts
 * call most of them as methods of the objects. A first chunk builds the objects as Lua globals,
 * because the later chunks that read the results cannot see its locals. The Beacon components
 * carry the data to find, copy and count. Frames run in between where a removal or a delayed
 * message needs time to take effect.
 */
#include "runtime/core/engine_extend.h"

#include <gtest/gtest.h>

#include "tests/runtime/core/core_script_fixture.h"

namespace {

using EngineExtendTest = Tests::CoreScriptTest;

TEST_F(EngineExtendTest, SetParentAndScaleZeroesThePositionOfAnObjectButNotOfATransform) {
  Run(R"(
    local O, V = Host.Engine.SceneObject, Host.Engine.Vector3
    holder = O('Holder'); holder.transform.position = V(5, 0, 0); holder.transform.localScale = V(2, 2, 2)
    a = O('A'); a.transform.position = V(1, 2, 3); a.transform.localScale = V(3, 3, 3)
    b = O('B'); b.transform.position = V(1, 2, 3); b.transform.localScale = V(3, 3, 3)
    a:SetParentAndScale(holder.transform)
    b.transform:SetParentAndScale(holder.transform)
    function show(t) local p, s = t.localPosition, t.localScale return p.x .. ' ' .. p.y .. ' ' .. p.z .. ' / ' .. s.x end
  )");
  EXPECT_EQ(RunText("return show(a.transform)"), "0.0 0.0 0.0 / 1.0");
  // Unlike the object, the transform keeps its place in the world: below a holder at (5, 0, 0)
  // with scale 2, the position (1, 2, 3) becomes ((1 - 5) / 2, 2 / 2, 3 / 2). The local scale is
  // set to 1 in both cases.
  EXPECT_EQ(RunText("return show(b.transform)"), "-2.0 1.0 1.5 / 1.0");
  EXPECT_TRUE(RunBool("return a.transform.parent == holder.transform and b.transform.parent == holder.transform"));
}

TEST_F(EngineExtendTest, ComponentsInDirectChildrenDropTheFirstFound) {
  Run(R"(
    local O, B = Host.Engine.SceneObject, Host.Tests.Beacon
    function tree(withOwn)
      local top = O('Top')
      if withOwn then top:AddComponent(B).label = 'own' end
      for i, name in ipairs({'left', 'right', 'off'}) do
        local child = O(name); child.transform:SetParent(top.transform); child:AddComponent(B).label = name
      end
      top.transform:Find('off').sceneObject:SetActive(false)
      return top
    end
    function labels(list) local out = {} for _, c in ipairs(list) do out[#out + 1] = c.label end return table.concat(out, ',') end
  )");
  // The object's own component is found first and is the one dropped. The child "off" is inactive
  // and is listed only when the second argument is true.
  EXPECT_EQ(RunText("return labels(tree(true):GetComponentsInDirectChildren(Host.Tests.Beacon))"), "left,right");
  EXPECT_EQ(RunText("return labels(tree(true):GetComponentsInDirectChildren(Host.Tests.Beacon, true))"),
            "left,right,off");
  // Without a component of its own the object loses its first child's.
  EXPECT_EQ(RunText("return labels(tree(false):GetComponentsInDirectChildren(Host.Tests.Beacon))"), "right");
  // An object with no match at all has no first entry to drop, so the call fails instead of
  // returning an empty list.
  EXPECT_NE(
      RunError("Host.Engine.SceneObject('Bare'):GetComponentsInDirectChildren(Host.Tests.Beacon)").find("out of range"),
      std::string::npos);
}

TEST_F(EngineExtendTest, SafeAddFindsAndSafeCopyCopiesTheActualClass) {
  Run(R"(
    local O = Host.Engine.SceneObject
    source = O('Source'); target = O('Target')
    loud = source:AddComponent(Host.Tests.LoudBeacon)
    loud.label = 'siren'; loud.rings = 4; loud.volume = 0.25
    copy = target:SafeCopyComponent(source, Host.Tests.Beacon)
  )");
  // The copy is a LoudBeacon, which also counts as a Beacon, so SafeAddComponent must return it
  // and not add a second component.
  EXPECT_TRUE(RunBool("return target:SafeAddComponent(Host.Tests.Beacon) == copy"));
  EXPECT_TRUE(RunBool("return target:GetComponent(Host.Tests.LoudBeacon) == copy"));
  // The volume exists only in the derived class. Its arrival shows that the copy follows the
  // source's actual class and not the Beacon that was asked for.
  EXPECT_EQ(RunText("return copy.label .. ' ' .. copy.rings .. ' ' .. copy.volume"), "siren 4 0.25");
  // A component's name is that of its object, so it must not be carried over from the source.
  EXPECT_TRUE(RunBool("return copy.name == 'Target'"));
  EXPECT_NE(RunError("target:SafeCopyComponent(Host.Engine.SceneObject('Empty'), Host.Tests.Beacon)")
                .find("no such component"),
            std::string::npos);
}

TEST_F(EngineExtendTest, RemoveAllComponentKeepsOnlyTheTransform) {
  Run(R"(
    crate = Host.Engine.SceneObject('Crate')
    crate:AddComponent(Host.Tests.Beacon); crate:AddComponent(Host.Tests.LoudBeacon)
    crate:RemoveAllComponent()
  )");
  Frames(1);
  // The one component left is the transform.
  EXPECT_EQ(RunInt("return #crate:GetComponents(Host.Engine.Component)"), 1);
  EXPECT_TRUE(RunBool("return crate.transform ~= nil"));
}

TEST_F(EngineExtendTest, InvokeRealTimeSendsTheMessageOnRealTimeWhileTheGameIsPaused) {
  Run(R"(
    bell = Host.Engine.SceneObject('Bell'):AddComponent(Host.Tests.Beacon)
    muted = Host.Engine.SceneObject('Muted'):AddComponent(Host.Tests.Beacon)
    stopped = Host.Engine.SceneObject('Stopped'):AddComponent(Host.Tests.Beacon)
    bell:InvokeRealTime('Ring', 1)
    muted:InvokeRealTime('Ring', 1)
    stopped:StopCoroutine(stopped:InvokeRealTime('Ring', 1))
    Host.Engine.SceneObject.Destroy(muted.sceneObject)
  )");
  app_.SetTimeScale(0);
  // These frames make 0.5 s of real time, short of the delay of 1 s; the next 60 bring it to 1.1 s
  // although game time stands still.
  Frames(50, 0.01);
  EXPECT_EQ(RunInt("return bell.rings"), 0);
  Frames(60, 0.01);
  EXPECT_EQ(RunInt("return bell.rings"), 1);
  // Stopping the coroutine that InvokeRealTime returned cancels the message.
  EXPECT_EQ(RunInt("return stopped.rings"), 0);
  // The Lua variable still exists, but its component went with the destroyed object, and the
  // pending message must cause no error.
  EXPECT_TRUE(RunBool("return Host.Drask.Utils.EngineUtils.IsNull(muted)"));
}

TEST_F(EngineExtendTest, ScaleAndPositionShortcutsAndTheTextColours) {
  Run(R"(
    box = Host.Engine.SceneObject('Box')
    box:SetScale(2, 3, 4)
    s1 = box.transform.localScale
    box:ScaleOne()
    box.transform:SetPos(7, 8, 9)
  )");
  // The three numbers are joined without a separator. They still show the first scale after
  // ScaleOne, so s1 is a copy and not a view of the transform.
  EXPECT_EQ(RunText("return s1.x .. s1.y .. s1.z"), "2.03.04.0");
  EXPECT_EQ(RunText("local s = box.transform.localScale return s.x .. s.y .. s.z"), "1.01.01.0");
  EXPECT_EQ(RunText("local p = box.transform.position return p.x .. p.y .. p.z"), "7.08.09.0");

  // Colour channels run from 0 to 1, so they are scaled to 255, and adding 0.5 before floor rounds
  // to the nearest step.
  EXPECT_EQ(RunInt("local c = Host.EngineExtend.textBlue return math.floor(c.g * 255 + 0.5)"), 225);
  EXPECT_EQ(RunInt("local c = Host.EngineExtend.textGold return math.floor(c.b * 255 + 0.5)"), 99);
  // Scripts may also replace the shared colour, and the next read must see the new value.
  Run("Host.EngineExtend.textGold = Host.Engine.Color(0, 0, 0, 1)");
  EXPECT_EQ(RunInt("return math.floor(Host.EngineExtend.textGold.r * 255 + 0.5)"), 0);
}

}  // namespace

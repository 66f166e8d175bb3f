// Hang points and the HUD from Lua: the gray tints of units and grid cells
// go through property blocks and restore the recorded colours, the world
// map's clouds switch only on a change, the city bar's click reaches its
// script function; the combat number counts to its value on the clock it is
// given, and the life bar fills, colours and places itself as bars expect.

#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"
#include "tests/runtime/world/world_fixture.h"

namespace {

// Drives world and HUD components from Lua and checks what a script can read back: property
// blocks, active flags, texts, scales and colours. SetUp starts Lua and defines two global
// helpers, with which the tint tests build coloured renderers and read their tints. Whatever a
// later chunk or check needs is kept in a Lua global, because a `local` ends with its Run call.
// The combat number test moves its clock by hand, with SetTimeScale and Frames.
class HangPoints : public Tests::WorldFixture {
 protected:
  void SetUp() override {
    // Has to run first: it launches the runtime and sets `E`, which the helpers below use.
    WorldFixture::SetUp();
    // `tinted` reads the renderer's property block, not its material, so 'none' means the block is
    // empty. `model` returns both object and renderer because a unit is given renderers and a grid
    // cell is given objects.
    Run(R"(
      function tinted(renderer)
        local block = E.MaterialPropertyBlock()
        renderer:GetPropertyBlock(block)
        if block.isEmpty then return 'none' end
        local c = block:GetColor('_Color')
        return string.format('%.1f %.1f %.1f', c.r, c.g, c.b)
      end
      function model(name, r, g, b)
        local o = E.SceneObject(name)
        local renderer = o:AddComponent(E.MeshRenderer)
        local m = E.Material(); m.color = E.Color(r, g, b, 1)
        renderer.sharedMaterial = m
        return o, renderer
      end
    )");
  }
};

TEST_F(HangPoints, AUnitTintsOnlyWhenEditableAndRestoresItsOwnColours) {
  Run(R"(
    unit = E.SceneObject('Unit'):AddComponent(Host.HangPointActor)
    local _, red = model('Body', 1, 0, 0)
    local _, green = model('Arm', 0, 1, 0)
    bodies = {red, green}
    unit._renderers = bodies
    unit.gray = true
  )");
  EXPECT_TRUE(Truth("unit.gray"));
  EXPECT_EQ(RunText("return tinted(bodies[1])"), "none");  // not editable: stored, not tinted

  // Gray goes to false before it is tried as true, so the own colours must appear as written tints
  // and not as 'none'.
  Run("unit.canEdit = true; unit.gray = false");
  EXPECT_EQ(RunText("return tinted(bodies[1]) .. ', ' .. tinted(bodies[2])"), "1.0 0.0 0.0, 0.0 1.0 0.0");
  Run("unit.gray = true");
  EXPECT_EQ(RunText("return tinted(bodies[1]) .. ', ' .. tinted(bodies[2])"), "0.2 0.2 0.2, 0.2 0.2 0.2");
  // The tint goes to `_BaseColor` as well as `_Color`. Arm's own green is 1, so 0.2 shows the
  // tint.
  EXPECT_EQ(RunText("local b = E.MaterialPropertyBlock(); bodies[2]:GetPropertyBlock(b) "
                    "local c = b:GetColor('_BaseColor') return string.format('%.1f', c.g)"),
            "0.2");
  // The colours were recorded once: a later material change is not taken as the own colour.
  Run("bodies[1].sharedMaterial.color = E.Color(0, 0, 1, 1); unit.darkColor = E.Color(0.5, 0.5, 0.5, 1)");
  // This repeats the value `gray` already has; after it the new dark colour must show.
  Run("unit.gray = true");
  EXPECT_EQ(RunText("return tinted(bodies[1])"), "0.5 0.5 0.5");
  Run("unit.gray = false");
  EXPECT_EQ(RunText("return tinted(bodies[1])"), "1.0 0.0 0.0");

  // A destroyed renderer in the list is passed over.
  Run("E.SceneObject.DestroyImmediate(bodies[2].sceneObject); unit.gray = true");
  EXPECT_EQ(RunText("return tinted(bodies[1])"), "0.5 0.5 0.5");
}

TEST_F(HangPoints, AGridCellAlwaysTintsItsThreeLooks) {
  // The cell sets no `canEdit`, and its third look stays unset, which must not stop the other two
  // from being tinted or restored.
  Run(R"(
    cell = E.SceneObject('Cell'):AddComponent(Host.HangPointGrid)
    local n, nr = model('Normal', 1, 1, 1)
    local h, hr = model('Highlight', 0, 1, 0)
    looks = {nr, hr}
    cell.normal_obj = n; cell.highlight_obj = h  -- no lock look
    cell.gray = true
  )");
  EXPECT_EQ(RunText("return tinted(looks[1]) .. ', ' .. tinted(looks[2])"), "0.2 0.2 0.2, 0.2 0.2 0.2");
  Run("cell.gray = false");
  EXPECT_EQ(RunText("return tinted(looks[1]) .. ', ' .. tinted(looks[2])"), "1.0 1.0 1.0, 0.0 1.0 0.0");
}

TEST_F(HangPoints, CloudsSwitchOnChangeAndTheCityBarClickCallsItsFunction) {
  // B is switched off directly while `activeCloud` is still true, so a setter that applied the
  // same value again would give itself away by turning B on.
  Run(R"(
    map = E.SceneObject('Map'):AddComponent(Host.HangPointMap)
    clouds = {E.SceneObject('A'), E.SceneObject('B')}
    map.clouds = clouds
    clouds[2]:SetActive(false)
  )");
  EXPECT_TRUE(Truth("map.activeCloud"));
  Run("map.activeCloud = true");  // the same value: the clouds are not touched
  EXPECT_FALSE(Truth("clouds[2].activeSelf"));
  Run("map.activeCloud = false");
  EXPECT_FALSE(Truth("clouds[1].activeSelf or clouds[2].activeSelf"));
  // The reverse case: A is on while the map holds false, and repeating false must leave A on.
  Run("clouds[1]:SetActive(true); map.activeCloud = false");
  EXPECT_TRUE(Truth("clouds[1].activeSelf"));
  Run("map.activeCloud = true");
  EXPECT_TRUE(Truth("clouds[1].activeSelf and clouds[2].activeSelf"));

  // Each call adds 1 plus its number of arguments, so a total of 1 means one call with none; a
  // single argument would give 2. The click before the function is set must pass without an error.
  Run(R"(
    bar = E.SceneObject('Bar'):AddComponent(Host.HangPointGVGCityBar)
    bar:OnClickBuffCall()  -- no function yet
    clicks = 0; bar.onClickBuffCall = function(...) clicks = clicks + 1 + select('#', ...) end
    bar:OnClickBuffCall()
    local link = E.SceneObject('Link'); path = link:AddComponent(E.BezierPath)
    linked = link:AddComponent(Host.HangPointGVGLink)
  )");
  EXPECT_EQ(RunInt("return clicks"), 1);
  // Nothing assigned the path: the link took the BezierPath that was already on its own object.
  EXPECT_TRUE(Truth("linked.path == path"));
}

TEST_F(HangPoints, TheCombatNumberCountsOnTheClockItIsGiven) {
  Run(R"(
    local o = E.SceneObject('Hit')
    combat = o:AddComponent(Host.HUDCombatText)
    sdf = o:AddComponent(E.SdfText3D)
    combat.textMeshPro = sdf
    combat.text = '12'
  )");
  EXPECT_EQ(RunText("return sdf.text"), "12");
  // With game time stopped, only a count that runs on real time, asked for by the first `true`
  // below, can move.
  app_.SetTimeScale(0);
  Run("combat:TweenText(112, 1, true, E.Ease.Linear)");
  Frames(30);
  // Half of the one second has passed: 12 + (112 - 12) * 0.5 = 62.
  EXPECT_EQ(RunText("return combat.text"), "62");
  Frames(31);
  // 61 frames in all, one more than the second needs, so rounding in the frame times cannot leave
  // the count just short of its end.
  EXPECT_EQ(RunText("return combat.text"), "112");
  // A text that is no number starts from 0; on game time the count waits for the clock.
  Run("combat.text = 'miss'; combat:TweenText(-10, 1, false, E.Ease.Linear)");
  // The time scale is still 0, so the count has replaced 'miss' by its start value and stays
  // there.
  Frames(30);
  EXPECT_EQ(RunText("return combat.text"), "0");
  app_.SetTimeScale(1);
  Frames(15);
  // 15 frames are a quarter of the way to -10; cutting off the fraction instead of flooring would
  // give -2.
  EXPECT_EQ(RunText("return combat.text"), "-3");  // from 0: floor(-2.5)

  // The 3D text mesh, its renderer's order, and no text mesh at all.
  Run(R"(
    local o = E.SceneObject('Crit'); crit = o:AddComponent(Host.HUDCombatText)
    crit.textType = Host.TextMeshType.TextMesh
    crit.text = 'lost'
    crit:SetOrderInLayer(7)
    mesh = o:AddComponent(E.TextMesh); renderer = o:AddComponent(E.MeshRenderer)
    crit.textMeshRenderer = renderer
    crit:SetOrderInLayer(8)
    before = renderer.sortingOrder
    crit.textMesh = mesh; crit.text = '99'; crit:SetOrderInLayer(9)
  )");
  // `before` is 0 because order 8 was set while the renderer was known but the text mesh was not.
  // Once both are set, order 9 and the text arrive.
  EXPECT_EQ(RunText("return crit.text .. ' ' .. before .. ' ' .. renderer.sortingOrder"), "99 0 9");
}

// `scaleDef` x is the width of a full bar. Each `colorValue` row is a threshold followed by a
// colour: red from 0, green from 0.5.
const char* kBar = R"({"objects": [{"name": "Bar", "components": [
  {"class": "HUDLifebar", "fields": {
     "hp": {"ref": "Bar/Hp", "component": "Engine.SpriteRenderer"},
     "shield": {"ref": "Bar/Shield", "component": "Engine.SpriteRenderer"},
     "scaleDef": [2, 1], "posOffset": [0, 3, 0],
     "colorValue": [[0, 1, 0, 0, 1], [0.5, 0, 1, 0, 1]]}}],
  "children": [
    {"name": "Hp", "components": [{"class": "Engine.SpriteRenderer"}]},
    {"name": "Shield", "components": [{"class": "Engine.SpriteRenderer"}]}]}]})";

TEST_F(HangPoints, TheLifeBarFillsColoursAndSitsAtItsOffset) {
  Engine::SceneLoader::LoadTextInto(kBar, "bar.scene", *app_.ActiveScene());
  Run(R"(
    bar = E.SceneObject.Find('Bar'):GetComponent(Host.HUDLifebar)
    hp = E.SceneObject.Find('Bar/Hp'):GetComponent(E.SpriteRenderer)
    shield = E.SceneObject.Find('Bar/Shield'):GetComponent(E.SpriteRenderer)
    function look(r) return string.format('%.2f %.0f%.0f', r.transform.localScale.x, r.color.r, r.color.g) end
  )");
  const struct {
    const char* fraction;
    // The x scale with two decimals, then the red and green parts as digits: "1.50 01" is a green
    // bar of width 1.5.
    const char* look;
  } cases[] = {{"0.75", "1.50 01"}, {"0.25", "0.50 10"}, {"1.5", "2.00 01"}, {"-1", "0.00 10"}, {"0/0", "0.00 10"}};
  // The width is the fraction times 2, with the fraction held to 0 to 1: 0.75 gives 1.50, 1.5
  // gives 2.00 and -1 gives 0.00. NaN counts as empty and takes the lowest colour.
  for (const auto& c : cases) {
    // The fraction is pasted in as Lua source, so "0/0" becomes NaN inside the script.
    Run(std::string("bar:OnHealthChanged(") + c.fraction + "); bar:OnShieldChanged(" + c.fraction + ")");
    EXPECT_EQ(RunText("return look(hp)"), c.look) << c.fraction;
    EXPECT_EQ(RunText("return look(shield)"), c.look) << c.fraction;
  }
  // Without thresholds the colour stays.
  Run("bar.colorValue = {}; bar:OnHealthChanged(0.9)");
  // The width still follows, 0.9 * 2 = 1.80, while the red of the last case remains; the old
  // thresholds would have given green.
  EXPECT_EQ(RunText("return look(hp)"), "1.80 10");

  Run(R"(
    local unit = E.SceneObject('Unit'); unit.transform.position = E.Vector3(10, 0, 0)
    bar:SetParent(unit.transform, false)
  )");
  EXPECT_TRUE(Truth("bar.transform.parent == E.SceneObject.Find('Unit').transform"));
  // The parent stands at x = 10, yet the bar's world position equals `posOffset`: the parent's
  // position is not added.
  EXPECT_EQ(RunText("local p = bar.transform.position return p.x .. ' ' .. p.y"), "0.0 3.0");
}

TEST_F(HangPoints, TheBuyAndMoveItemHandsSpriteKeysToItsLoaders) {
  // The item is added to an inactive object, so it does not wake before its loaders are set. The
  // three keys differ, so a key handed to the wrong loader would show.
  Run(R"(
    local o = E.SceneObject('Item'); o:SetActive(false)
    item = o:AddComponent(Host.EditBuyMoveItem)
    item:SetBackground('rare$gold')  -- no loader: nothing
    loaders = {}
    for i = 1, 3 do loaders[i] = o:AddComponent(Host.Fenwrit.ImageSpriteLoader) end
    item.rareIcon, item.itemIcon, item.starIcon = loaders[1], loaders[2], loaders[3]
    item:SetBackground('rare$gold'); item:SetItemIcon('items$sword'); item:SetStarIcon('stars$three')
  )");
  EXPECT_EQ(RunText("return loaders[1].SpriteKey .. ' ' .. loaders[2].SpriteKey .. ' ' .. loaders[3].SpriteKey"),
            "rare$gold items$sword stars$three");
}

}  // namespace

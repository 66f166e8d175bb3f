/*
 * Exercises the script-facing helpers by running Lua chunks and then checking the application, the
 * scene, the log and the disk. Chunks assign scene objects to Lua globals, so one step can build a
 * scene and later steps can question it. Player data moves from memory to the preferences file
 * only when the application saves, so those tests read the file through a store of their own.
 * Failures surface in two ways, as a script error caught by `RunError` or as a log line announced
 * beforehand with `log_.Expect`. The last test calls the component templates directly from C++.
 */
#include "runtime/core/engine_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/base/launch.h"
#include "engine/base/preferences.h"
#include "tests/runtime/core/core_script_fixture.h"
#include "tests/support/full_disk.h"

namespace fs = std::filesystem;

namespace {

// `U` is a Lua local, so it ends with its chunk and is bound again for each call. Chunks that go
// through `Run` or `RunError` spell out the full class name instead.
class EngineUtilsTest : public Tests::CoreScriptTest {
 protected:
  // Runs a chunk with `U` bound to the class.
  Engine::Value Utils(const std::string& chunk) { return Run("local U = Host.Drask.Utils.EngineUtils\n" + chunk); }
  // The text is copied into a string of its own because the returned value is a temporary that
  // ends with this statement.
  std::string UtilsText(const std::string& chunk) { return std::string(Utils(chunk).AsString()); }
  bool UtilsBool(const std::string& chunk) { return Utils(chunk).Truthy(); }

  fs::path DataFolder() const { return fs::path(project_.Path()) / "Data"; }
  // Opens a new store on the folder, so the answer is what reached the disk and not what the
  // application holds in memory. A key that was not saved shows as `<absent>`.
  std::string SavedPlayerData(const std::string& key) {
    return Engine::PreferenceStore(DataFolder()).GetString(key, "<absent>");
  }
  // Lua source of a string literal holding `text` as is.
  static std::string Literal(const std::string& text) { return "[==[" + text + "]==]"; }
};

TEST_F(EngineUtilsTest, PlayerDataIsKeptInMemoryUntilThePauseSavesIt) {
  Utils("U.SetPlayerData('PlayerLanguage', 'jp')");
  EXPECT_EQ(UtilsText("return U.GetPlayerData('PlayerLanguage', 'en')"), "jp");
  EXPECT_EQ(UtilsText("return U.GetPlayerData('openid', 'none yet')"), "none yet");
  // Both reads above were answered from memory, since nothing has created the file yet.
  EXPECT_FALSE(fs::exists(DataFolder() / "preferences.json"));

  app_.SetPause(true);
  EXPECT_EQ(SavedPlayerData("PlayerLanguage"), "jp");

  // Resuming saves nothing; shutting down does.
  Utils("U.SetPlayerData('openid', 'p-77')");
  app_.SetPause(false);
  // The key was set after the pause had already saved, so its absence shows that `SetPause(false)`
  // did not write.
  EXPECT_EQ(SavedPlayerData("openid"), "<absent>");
  app_.Shutdown();
  EXPECT_EQ(SavedPlayerData("openid"), "p-77");
}

TEST_F(EngineUtilsTest, CleaningPlayerDataForgetsEveryKeyOnTheNextSave) {
  Utils("U.SetPlayerData('a', '1') U.SetPlayerData('b', '2')");
  // Both keys must be on disk first. Otherwise their absence at the end would only show that they
  // had never been saved.
  app_.SavePreferences();
  EXPECT_EQ(SavedPlayerData("a"), "1");
  Utils("U.CleanPlayerData()");
  // Memory is cleared at once, so the default shows straight away. The pause below then carries
  // the removal to disk.
  EXPECT_EQ(UtilsText("return U.GetPlayerData('a', 'gone')"), "gone");
  app_.SetPause(true);
  EXPECT_EQ(SavedPlayerData("a"), "<absent>");
  EXPECT_EQ(SavedPlayerData("b"), "<absent>");
}

TEST_F(EngineUtilsTest, APauseOnAFullDiskKeepsTheOldFileAndTheNextPauseSaves) {
  log_.Expect("preferences: cannot write");
  Utils("U.SetPlayerData('openid', 'first')");
  app_.SetPause(true);
  // The value alone is 100000 bytes, far above the 4096 allowed below, so the save cannot fit.
  Utils("U.SetPlayerData('openid', string.rep('x', 100000))");
  {
    // The limit lasts for this block only. The pause after it has room again.
    Tests::FullDisk full(4096);
    app_.SetPause(true);
  }
  EXPECT_TRUE(log_.Contains("preferences: cannot write"));
  // A failed save must leave the earlier file readable with its old value, not cut short or empty.
  EXPECT_EQ(SavedPlayerData("openid"), "first");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(DataFolder()), fs::directory_iterator()), 1);
  // The value is not set again, so the failed save must have kept it pending in memory. The
  // application was not resumed in between either: `SetPause(true)` saves even when it is already
  // paused.
  app_.SetPause(true);
  EXPECT_EQ(SavedPlayerData("openid"), std::string(100000, 'x'));
}

TEST_F(EngineUtilsTest, CustomDataFilesFollowTheKeyAndTheDefault) {
  const fs::path folder = DataFolder() / "CustomData";
  EXPECT_EQ(UtilsText("return U.CustomDataPath"), folder.string());

  // A missing file answers the default and writes nothing.
  EXPECT_EQ(UtilsText("return U.GetCustomData('chat', 'hello')"), "hello");
  // Reading must not create the folder as a side effect; only a write does that.
  EXPECT_FALSE(fs::exists(folder));

  // An empty value is a file all the same, and then the default no longer shows.
  Utils("U.SetCustomData('chat', '')");
  EXPECT_TRUE(fs::is_regular_file(folder / "chat"));
  EXPECT_EQ(UtilsText("return U.GetCustomData('chat', 'hello')"), "");

  // Bytes come back as they went in; none changes nothing.
  Utils("U.SetCustomData('blob', 'a\\0b\\255') U.SetCustomData('blob', nil)");
  // The length of 4 is given because the second byte is zero, and a plain C string would end there
  // after `a`.
  EXPECT_EQ(Tests::TempFolder::Read(folder / "blob"), std::string("a\0b\xff", 4));
  EXPECT_EQ(UtilsText("return U.GetCustomData('blob', nil)"), std::string("a\0b\xff", 4));

  // Appends start each record on a new line.
  Utils("U.AppendAllText('log', 'a') U.AppendAllText('log', 'b') U.AppendAllText('log', nil)");
  // The newline goes in front of each record, so the file begins with one. Appending nil adds
  // neither a record nor a newline.
  EXPECT_EQ(Tests::TempFolder::Read(folder / "log"), "\na\nb");
}

TEST_F(EngineUtilsTest, CustomDataFailuresReachTheScript) {
  // No file and no default; a key below a folder that does not exist.
  EXPECT_NE(RunError("Host.Drask.Utils.EngineUtils.GetCustomData('never', nil)").find("no default"), std::string::npos);
  // The slash makes `sub` a folder. It is not created on demand, so the write fails and the script
  // gets the error.
  EXPECT_NE(RunError("Host.Drask.Utils.EngineUtils.SetCustomData('sub/key', 'v')").find("cannot write"),
            std::string::npos);

  // A script may move the folder; only that folder is created, at the next write.
  const fs::path moved = project_.Path() / "Elsewhere" / "Custom";
  // The long-bracket literal keeps backslashes or quotes in the path from being read as Lua
  // escapes.
  Utils("U.CustomDataPath = " + Literal(moved.string()) + " U.SetCustomData('k', 'v')");
  EXPECT_EQ(Tests::TempFolder::Read(moved / "k"), "v");
  EXPECT_EQ(UtilsText("return U.GetCustomData('k', nil)"), "v");
}

TEST_F(EngineUtilsTest, ScenePathsAndChildLookups) {
  // The names are globals on purpose, since the later chunks use them. Root holds Mid and Sibling,
  // and Mid holds Leaf.
  Run(R"(
    local O = Host.Engine.SceneObject
    root = O('Root'); mid = O('Mid'); leaf = O('Leaf'); sib = O('Sibling')
    mid.transform:SetParent(root.transform); leaf.transform:SetParent(mid.transform)
    sib.transform:SetParent(root.transform)
  )");
  EXPECT_EQ(RunText("return leaf.transform:GetFullPath()"), "Root/Mid/Leaf");
  EXPECT_EQ(RunText("return root.transform:GetFullPath()"), "Root");
  // `Child` takes an object or a transform as its start, and a slash in the name steps down one
  // level.
  EXPECT_TRUE(UtilsBool("return U.Child(root, 'Mid/Leaf') == leaf and U.Child(root.transform, 'Mid') == mid"));
  EXPECT_TRUE(UtilsBool("return U.Child(root, 'Mid/Nobody') == nil"));
  // `Peer` looks among the children of the start's parent. A name that is not there gives nil,
  // while a start without a parent, as in the next check, is an error.
  EXPECT_TRUE(UtilsBool("return U.Peer(mid, 'Sibling') == sib and U.Peer(leaf.transform, 'Nobody') == nil"));
  EXPECT_NE(RunError("Host.Drask.Utils.EngineUtils.Peer(root, 'Mid')").find("no parent"), std::string::npos);
}

TEST_F(EngineUtilsTest, ClearChildDestroysTheChildrenAtTheEndOfTheFrame) {
  Run(R"(
    local O = Host.Engine.SceneObject
    box = O('Box')
    for i = 1, 3 do O('Item' .. i).transform:SetParent(box.transform) end
    Host.Drask.Utils.EngineUtils.ClearChild(box.transform)
    Host.Drask.Utils.EngineUtils.ClearChild(nil)
  )");
  // `ClearChild` only marks the children for destruction, so code that reads the count in the same
  // frame still sees all three. The nil transform above is accepted and changes nothing.
  EXPECT_EQ(RunInt("return box.transform.childCount"), 3);
  Frames(1);
  EXPECT_EQ(RunInt("return box.transform.childCount"), 0);
}

TEST_F(EngineUtilsTest, LayersAndTagsReachInactiveDescendants) {
  Run(R"(
    local O = Host.Engine.SceneObject
    top = O('Top'); hidden = O('Hidden'); deep = O('Deep')
    hidden.transform:SetParent(top.transform); deep.transform:SetParent(hidden.transform)
    hidden:SetActive(false)
  )");
  Utils("U.SetObjLayer(top, 5, false)");
  // The text is the three layers side by side. `500` means that only Top moved to layer 5, while
  // the false flag left Hidden and Deep on layer 0.
  EXPECT_EQ(RunText("return top.layer .. hidden.layer .. deep.layer"), "500");
  // With true the change passes through Hidden, although it is inactive, and on to Deep.
  // `SetObjTag` has no such flag and reaches the descendants here too. Nil objects are ignored.
  Utils("U.SetObjLayer(top, 8, true) U.SetObjTag(top, 'Enemy') U.SetObjLayer(nil, 3, true) U.SetObjTag(nil, 'x')");
  EXPECT_EQ(RunText("return top.layer .. hidden.layer .. deep.layer"), "888");
  EXPECT_EQ(RunText("return top.tag .. hidden.tag .. deep.tag"), "EnemyEnemyEnemy");
}

TEST_F(EngineUtilsTest, WithoutALayerTableOnlyTheBuiltInLayersHaveNames) {
  // Terrain has no name without a table, so it adds no bit. Default is layer 0 and UI is layer 5,
  // which gives 1 + 32 = 33.
  EXPECT_EQ(Utils("return U.GetLayerBynNames({'Default', 'UI', 'Terrain'})").AsInt(), 1 | (1 << 5));
}

TEST_F(EngineUtilsTest, LayerMasksComeFromTheProjectsLayerNames) {
  project_.Write("Assets/Resources/Setting/Layers.asset", R"({"class": "Layers", "fields": {"names":
      ["Default", "", "", "", "", "UI", "", "", "Terrain", "Enemy"]}})");
  // A name's position in the table is its bit: Terrain is 8 and Enemy is 9, so the mask is 256 +
  // 512 = 768. The empty name adds no bit, although the unnamed slots hold empty strings.
  EXPECT_EQ(Utils("return U.GetLayerBynNames({'Terrain', 'Enemy', 'enemy', ''})").AsInt(), (1 << 8) | (1 << 9));
  EXPECT_EQ(RunInt("return Host.Engine.Layers.NameToLayer('UI')"), 5);
  // Layer 40 is beyond the table, so its name is empty and nothing follows the bar.
  EXPECT_EQ(RunText("return Host.Engine.Layers.LayerToName(9) .. '|' .. Host.Engine.Layers.LayerToName(40)"), "Enemy|");
}

TEST_F(EngineUtilsTest, TheNullTestAndTheTypeTests) {
  // `gone` still refers to the component after it was destroyed. The null test has to answer true
  // for it, just as for nil.
  Run(R"(
    live = Host.Engine.SceneObject('Live')
    gone = live:AddComponent(Host.Tests.Beacon)
    Host.Engine.SceneObject.DestroyImmediate(gone)
  )");
  struct Case {
    const char* value;
    bool isNull, isObject, isTransform, isVector3, isVector2, isVector4;
  };
  // A row has at most one true column. The number, the empty table and the text have none, so a
  // plain Lua table is not taken for a vector.
  const Case cases[] = {
      {"nil", true, false, false, false, false, false},
      {"live", false, true, false, false, false, false},
      {"live.transform", false, false, true, false, false, false},
      {"gone", true, false, false, false, false, false},
      {"5", false, false, false, false, false, false},
      {"{}", false, false, false, false, false, false},
      {"'text'", false, false, false, false, false, false},
      {"Host.Engine.Vector3(1, 2, 3)", false, false, false, true, false, false},
      {"Host.Engine.Vector2(1, 2)", false, false, false, false, true, false},
      {"Host.Engine.Vector4(1, 2, 3, 4)", false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    // The parentheses turn the value into a call, for example `U.IsNull(gone)`.
    const std::string v = std::string("(") + c.value + ")";
    EXPECT_EQ(UtilsBool("return U.IsNull" + v), c.isNull) << c.value;
    EXPECT_EQ(UtilsBool("return U.IsSceneObject" + v), c.isObject) << c.value;
    EXPECT_EQ(UtilsBool("return U.IsTransform" + v), c.isTransform) << c.value;
    EXPECT_EQ(UtilsBool("return U.IsVector3" + v), c.isVector3) << c.value;
    EXPECT_EQ(UtilsBool("return U.IsVector2" + v), c.isVector2) << c.value;
    EXPECT_EQ(UtilsBool("return U.IsVector4" + v), c.isVector4) << c.value;
  }
}

TEST_F(EngineUtilsTest, ResetAndNormalizeTransforms) {
  Run(R"(
    local O, V = Host.Engine.SceneObject, Host.Engine.Vector3
    holder = O('Holder'); holder.transform.position = V(10, 0, 0); holder.transform.eulerAngles = V(0, 90, 0)
    item = O('Item'); item.transform.position = V(1, 2, 3); item.transform.localScale = V(2, 2, 2)
    item.transform.eulerAngles = V(0, 0, 45)
    Host.Drask.Utils.EngineUtils.ResetTransform(item.transform, holder.transform, 0, 1, 0)
  )");
  EXPECT_TRUE(RunBool("return item.transform.parent == holder.transform"));
  // The last three arguments of `ResetTransform` become the position relative to the new parent,
  // not a place in the world.
  EXPECT_EQ(RunText("local p = item.transform.localPosition return p.x .. ',' .. p.y .. ',' .. p.z"), "0.0,1.0,0.0");
  EXPECT_NEAR(RunNumber("return item.transform.localScale.x"), 1, 1e-6);
  // `eulerAngles` is the world rotation, so these 90 degrees are the holder's, passed on to its
  // new child.
  EXPECT_NEAR(RunNumber("return item.transform.eulerAngles.y"), 90, 1e-3);

  Run("Host.Drask.Utils.EngineUtils.NormalizeTransform(item.transform)");
  // The world angles are zero although the holder is still turned, so the helper clears more than
  // the item's own rotation. The x of 10 below shows that the item was not sent to the world
  // origin.
  EXPECT_NEAR(RunNumber("local e = item.transform.eulerAngles return e.x + e.y + e.z"), 0, 1e-3);
  EXPECT_NEAR(RunNumber("return item.transform.position.x"), 10, 1e-5);
}

TEST_F(EngineUtilsTest, RotateTowardsTurnsByTheSpeedUntilItSnaps) {
  Run("turret = Host.Engine.SceneObject('Turret')");
  // The call is left open after the target point (10, 0, 0), so that each use can append the speed
  // and the closing bracket.
  const std::string turn = "return Host.Drask.Utils.EngineUtils.RotateTowardsTrans(turret.transform, 10, 0, 0, ";
  // A quarter turn to the right, 30 degrees at a time.
  EXPECT_NEAR(RunNumber(turn + "30)"), 60, 0.05);
  // The result is the angle still to go: 90 - 30 = 60 after the first call, then 30, then 0.
  EXPECT_NEAR(RunNumber(turn + "30)"), 30, 0.05);
  // The tolerance is tighter here because the last step lands on the target direction instead of
  // approaching it.
  EXPECT_NEAR(RunNumber(turn + "30)"), 0, 1e-6);
  EXPECT_NEAR(RunNumber("return turret.transform.forward.x"), 1, 1e-4);
  // Back the other way in one step that is larger than the angle.
  EXPECT_NEAR(RunNumber("return Host.Drask.Utils.EngineUtils.RotateTowardsTrans(turret.transform, 0, 0, -5, 500)"), 0,
              1e-6);
  // From facing +x, the target on -z is 90 degrees away. A step of 500 is cut to that, so the
  // turret does not swing past it.
  EXPECT_NEAR(RunNumber("return turret.transform.forward.z"), -1, 1e-4);
}

TEST_F(EngineUtilsTest, OpenFileHandsTheNameToTheEditorAsOneArgument) {
  // A stand-in editor that records the arguments it was given.
  const std::string editor = project_.Write("bin/editor", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.got\"\n");
  // The script must be executable before it can be started as a program.
  fs::permissions(editor, fs::perms::owner_all);
  app_.device().textEditor = editor;
  // The name has spaces, quotes, a semicolon and command substitutions, which a shell would split
  // or run. It must arrive unchanged.
  const std::string name = project_ / "notes; touch pwned $(touch pwned2) 'q'.txt";
  Utils("U.OpenFile(" + Literal(name) + ")");
  // The editor is a separate process, so its record can be read only after it has ended.
  EXPECT_EQ(Engine::WaitForLaunched(), 0);
  // The record starts with the argument count. A name split at its spaces would give a number
  // above 1.
  EXPECT_EQ(Tests::TempFolder::Read(editor + ".got"), "1|" + name + "|");
  EXPECT_FALSE(fs::exists(project_ / "pwned"));
  EXPECT_FALSE(fs::exists(project_ / "pwned2"));

  // `textEditor` is still set, so it is the platform alone that makes the call fail here.
  app_.device().platform = Engine::RuntimePlatform::Android;
  EXPECT_NE(RunError("Host.Drask.Utils.EngineUtils.OpenFile('a.txt')").find("no desktop shell"), std::string::npos);
}

TEST_F(EngineUtilsTest, ALinkOpenerThatCannotStartIsLogged) {
  log_.Expect("OpenURL: cannot start");
  // No program exists at this path, so the start fails. The failure is logged and not thrown, or
  // the call below would end the test.
  app_.device().linkOpener = (project_.Path() / "no-such-opener").string();
  app_.OpenURL("https://example.com/store?id=1&x=$(y)");
  EXPECT_TRUE(log_.Contains("OpenURL: cannot start"));
}

TEST_F(EngineUtilsTest, ChoresQuitAndReportTheirTime) {
  Utils("U.HeapGc() U.ResourcesUnloadUnusedAssets() U.PauseEditor()");
  // The character class admits exponents as well, so a very short time such as `1e-05` matches
  // too.
  EXPECT_TRUE(log_.Contains(R"(^HeapGc! use [0-9.e-]+ ms$)"));
  EXPECT_TRUE(log_.Contains(R"(^ResourcesUnloadUnusedAssets! use [0-9.e-]+ ms$)"));
  // Checked before `QuitGame` to show that the chores above, `PauseEditor` among them, do not ask
  // the application to quit.
  EXPECT_FALSE(app_.QuitRequested());
  Utils("U.QuitGame()");
  EXPECT_TRUE(app_.QuitRequested());
}

TEST_F(EngineUtilsTest, ComponentHelpersForSystemCode) {
  using Drask::Utils::EngineUtils;
  auto* root = Engine::SceneObject::Create("Root");
  auto* child = Engine::SceneObject::Create("Child");
  child->transform()->SetParent(root->transform());
  auto* first = EngineUtils::TryAddComponent<Tests::Beacon>(root);
  // `TryAddComponent` hands back the component that is already there instead of adding a second
  // one.
  EXPECT_EQ(EngineUtils::TryAddComponent<Tests::Beacon>(root), first);
  first->label = "old";
  auto* fresh = EngineUtils::Add<Tests::Beacon>(root->transform());
  EXPECT_NE(fresh, first);
  // `Add` replaces: it returns a new component, and the count stays at one because the earlier one
  // no longer belongs to the object.
  EXPECT_EQ(root->GetComponents(&Engine::TypeOf<Tests::Beacon>()).size(), 1u);
  // The child exists but has no such component yet, which gives null and not an error.
  EXPECT_EQ(EngineUtils::Get<Tests::Beacon>(root, "Child"), nullptr);
  auto* below = child->AddComponent<Tests::Beacon>();
  EXPECT_EQ(EngineUtils::Get<Tests::Beacon>(fresh, "Child"), below);
  // The cast gives the null a type, so the compiler can choose the overload that takes an object.
  EXPECT_EQ(EngineUtils::Get<Tests::Beacon>(static_cast<Engine::SceneObject*>(nullptr), "Child"), nullptr);
}

}  // namespace

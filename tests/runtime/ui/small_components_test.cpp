// The small UI components from Lua: the tutorial pointer, press and hold,
// following a 3D target, the safe area, the price label, the child finder
// and timed hiding.

#include "engine/lua/lua_env.h"
#include "engine/ui/text.h"
#include "runtime/boot/lua_module.h"
#include "runtime/ui/helpers.h"
#include "runtime/ui/placement.h"
#include "runtime/ui/text_effects.h"
#include "tests/support/runtime_fixture.h"

namespace {

// The tests build UI objects by running Lua chunks in the launched host, then check them through
// Lua return values or C++ pointers to the same objects. SetUp leaves the globals E, F, canvas and
// ui() behind, and later chunks depend on them. An object needed by a later chunk is therefore
// kept as a Lua global, because a local ends with its chunk. Expected log messages are registered
// before the code that writes them, and Frames moves time forward for components that work over
// time.
class SmallComponents : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    Launch("");
    // ui() reads canvas when it is called, so the canvas must exist by then. SetParent gets false
    // so that the new rectangle keeps its local placement and ends up centred on its parent.
    Run(R"(
      E = Host.Engine
      F = Host.Fenwrit
      canvas = E.SceneObject('Canvas'); canvas:AddComponent(E.RectTransform); canvas:AddComponent(E.Canvas)
      function ui(name, parent)
        local o = E.SceneObject(name); o:AddComponent(E.RectTransform)
        o.transform:SetParent((parent or canvas).transform, false)
        return o
      end
    )");
  }
};

TEST_F(SmallComponents, TheTutorialPointerFollowsOneControlAndLetsTouchesThroughOnlyThere) {
  log_.Expect("^TutorialFinger path is empty$");
  log_.Expect("^TutorialFinger Nowhere not find$");
  // The first two messages come from the chunk below. This one is not due until Canvas/Label
  // becomes the target near the end of the test.
  log_.Expect("^TutorialFinger Canvas/Label require Button/Toggle$");
  // The finger starts hidden, so finding it active later proves that SetTarget showed it.
  Run(R"(
    finger = ui('Finger'); finger:SetActive(false)
    tutorial = ui('Tutorial'):AddComponent(F.TutorialFinger)
    tutorial.Finger = finger.transform
    clicks = 0
    tutorial.OnClick = function() clicks = clicks + 1 end
    toggle = ui('Switch'):AddComponent(E.UI.Toggle)
    toggle.isOn = false
    toggle.transform.sizeDelta = E.Vector2(100, 100)
    ui('Label')
    tutorial:SetTarget('')
    tutorial:SetTarget('Nowhere')
    tutorial:SetTarget('Canvas/Switch')
  )");
  EXPECT_TRUE(Run("return finger.activeSelf").Truthy());
  // Centred on a 1280 x 720 screen: the toggle covers 590..690 x 310..410.
  EXPECT_FALSE(Run("return tutorial:IsRaycastLocationValid(E.Vector2(640, 360), nil)").Truthy());
  // True means the tutorial takes the touch itself and false lets it through to what lies below.
  // (10, 10) is outside the toggle and is blocked.
  EXPECT_TRUE(Run("return tutorial:IsRaycastLocationValid(E.Vector2(10, 10), nil)").Truthy());
  Run("toggle.isOn = true; toggle.isOn = false");
  EXPECT_EQ(RunInt("return clicks"), 1);  // only turning on counts

  // The other form takes the control's rectangle itself.
  Run("tutorial:SetTarget(nil) tutorial:SetTarget(toggle.transform)");
  EXPECT_TRUE(Run("return finger.activeSelf").Truthy());
  EXPECT_FALSE(Run("return tutorial:IsRaycastLocationValid(E.Vector2(640, 360), nil)").Truthy());

  Run("tutorial:SetTarget('Canvas/Label')");  // neither button nor toggle: no target, pointer hidden
  EXPECT_FALSE(Run("return finger.activeSelf").Truthy());
  // Without a target nothing is blocked, not even a point that was blocked while the toggle was
  // the target.
  EXPECT_FALSE(Run("return tutorial:IsRaycastLocationValid(E.Vector2(10, 10), nil)").Truthy());
  // The count stays at 1 although the toggle turns on again, so dropping the target also ended the
  // tutorial's interest in the old control.
  Run("toggle.isOn = false; toggle.isOn = true");
  EXPECT_EQ(RunInt("return clicks"), 1);
}

TEST_F(SmallComponents, PressAndHoldRepeatsInRealTime) {
  Run(R"(
    hold = ui('Hold'):AddComponent(F.LongTouch)
    touches = 0
    hold.OnTouch:Add(function() touches = touches + 1 end)
  )");
  // With scaled time standing still, a repeat can only come from real frame time.
  app_.SetTimeScale(0);
  // A table of presses: seconds held (in 10 ms frames), one-touch switch, touches heard.
  const struct {
    int frames;
    bool oneTouch;
    int heard;
  } presses[] = {{20, true, 1}, {20, false, 0}, {47, true, 2}};
  // 20 frames are 0.2 s, too short for a repeat, so the one touch heard there exists only with the
  // switch on. 47 frames are 0.47 s, which adds one repeat and makes two.
  for (const auto& p : presses) {
    Run(std::string("touches = 0; hold.EnableOneTouch = ") + (p.oneTouch ? "true" : "false") +
        "; hold:OnPointerDown(nil)");
    Frames(p.frames, 0.01);
    Run("hold:OnPointerUp(nil)");
    // Read after the release, so a touch raised by letting go would be counted too.
    EXPECT_EQ(RunInt("return touches"), p.heard) << p.frames << " frames";
  }
}

TEST_F(SmallComponents, AFollowerStaysOnScreenAndTheSafeAreaSetsTheAnchors) {
  // The camera stands at z = -10, so a screen point at depth 10 lands on the plane z = 0.
  // LateUpdate is called by hand, which places the label without running a frame.
  Run(R"(
    local camObject = E.SceneObject('Camera'); cam = camObject:AddComponent(E.Camera)
    cam.transform.position = E.Vector3(0, 0, -10)
    target = E.SceneObject('Unit')
    local label = ui('Label'); label.transform.sizeDelta = E.Vector2(100, 20)
    follow = label:AddComponent(Host.Vintar.UIFollowTarget)
    follow.canvasValue = canvas:GetComponent(E.Canvas)
    follow.mainCameraValue = cam
    follow.target = target.transform
    follow.limitInScreen = true
    -- the unit seen at screen x = 10
    local at = cam:ScreenToWorldPoint(E.Vector3(10, 360, 10))
    target.transform.position = at
    follow:LateUpdate()
  )");
  // A label 100 wide centred on x = 10 would reach from -40 to 60. Keeping it on screen moves its
  // centre to half its width, 50.
  EXPECT_NEAR(Run("return follow.transform.position.x").AsNumber(), 50, 1e-3);

  // The safe area (the whole screen here) becomes the anchors.
  Run("safe = ui('Safe')");
  Engine::SceneObject::Find("Canvas/Safe")->AddComponent(&Engine::TypeOf<UISafeAreaRect>());
  Frames(1);
  EXPECT_EQ(RunText("local r = safe.transform return r.anchorMin.x .. ' ' .. r.anchorMax.y"), "0.0 1.0");
}

TEST_F(SmallComponents, PricesChildrenAndTimedHiding) {
  log_.Expect("LocalizedPrice Canvas/Bare needs a text");
  Run(R"(
    asked = 0; replies = {}
    F.LocalizedPrice.GetLocalizedPrice = function(id, reply) asked = asked + 1; replies[#replies + 1] = reply end
    local o = ui('Price'); o:AddComponent(E.UI.Text)
    price = o:AddComponent(F.LocalizedPrice)
    price.ProductId = 'gems'
    price.ProductId = 'gems'
    replies[1]('$1.99')
    bare = ui('Bare'):AddComponent(F.LocalizedPrice)
    bare.ProductId = 'coins'
    replies[2]('$0.99')
    gone = ui('Gone'):AddComponent(F.LocalizedPrice)
    gone.ProductId = 'keys'
    E.SceneObject.DestroyImmediate(gone.sceneObject)
    replies[3]('$5')
  )");
  // Setting 'gems' twice asks once. With 'coins' and 'keys' that makes three.
  EXPECT_EQ(RunInt("return asked"), 3);
  EXPECT_EQ(RunText("return price:GetComponent(E.UI.Text).text"), "$1.99");

  Run(R"(
    local list = ui('List')
    finder = list:AddComponent(F.ChildFinder)
    kids = {}
    for _, name in ipairs({'Slot', 'slot', 'Slot'}) do kids[#kids + 1] = ui(name, list):AddComponent(E.UI.Image) end
    finder.Children = kids
  )");
  // Two children are called Slot, and the first in the list wins. The next two checks show that
  // case matters.
  EXPECT_TRUE(Run("return finder:Find('Slot') == kids[1]").Truthy());
  EXPECT_TRUE(Run("return finder:Find('slot') == kids[2]").Truthy());
  EXPECT_TRUE(Run("return finder:Find('SLOT') == nil").Truthy());

  // Authoring: the finder collects its children's components of its class,
  // numbering the children when asked; the editor's check keeps each entry's class.
  auto* finder = Engine::SceneObject::Find("Canvas/List")->GetComponent<Fenwrit::ChildFinder>();
  Run("ui('Blank', finder.sceneObject)");
  finder->Type = "Engine.UI.Image";
  finder->Collect(true);
  // Blank has no Image but still takes an entry, so entries keep the same order as the children.
  // Find('4') gives nil because that entry is empty.
  EXPECT_EQ(finder->Children.size(), 4u);
  EXPECT_TRUE(Run("return finder.Children[3] == kids[3]").Truthy());
  EXPECT_TRUE(Run("return finder:Find('2') == kids[2] and finder:Find('4') == nil").Truthy());
  EXPECT_EQ(RunText("return finder.Children[1].sceneObject.name"), "1");
  // The first entry is a transform, not an Image. CheckChildren replaces it with the Image on the
  // same object and leaves the second entry alone.
  Run("finder.Children = { kids[1].sceneObject.transform, kids[2] }");
  EXPECT_TRUE(finder->CheckChildren());
  EXPECT_TRUE(Run("return finder.Children[1] == kids[1] and finder.Children[2] == kids[2]").Truthy());

  Run("toast = ui('Toast'); toast:AddComponent(F.HideSelf)");
  Frames(95, 0.02);  // 1.9 s
  EXPECT_TRUE(Run("return toast.activeSelf").Truthy());
  // Six more frames make 2.02 s, so the hiding falls between 1.9 s and 2.02 s.
  Frames(6, 0.02);
  EXPECT_FALSE(Run("return toast.activeSelf").Truthy());
}

TEST_F(SmallComponents, AClampedFitterStopsAtItsMaximumAndARefreshFitsAtOnce) {
  // The free width is measured before a maximum is set. No frame runs in between, so each refresh
  // has to do the fitting itself.
  Run(R"(
    local o = ui('Note')
    text = o:AddComponent(E.UI.Text)
    text.text = string.rep('wide ', 40)
    fitter = o:AddComponent(F.ClampedContentSizeFitter)
    fitter.horizontalFit = 2
    refresh = canvas:AddComponent(F.RefreshCanvas)
    refresh:RefreshUICanvas()
    free = text.transform.sizeDelta.x
    fitter.maxWidth = 200
    refresh:RefreshUICanvas()
  )");
  // The text must be wider than 200 on its own, or the clamp below would prove nothing.
  EXPECT_GT(Run("return free").AsNumber(), 200);
  EXPECT_FLOAT_EQ(Run("return text.transform.sizeDelta.x").AsNumber(), 200);
  // A maximum of -1 means no limit, and the width returns to the one measured first.
  Run("fitter.maxWidth = -1; refresh:RefreshUICanvas()");
  EXPECT_FLOAT_EQ(Run("return text.transform.sizeDelta.x").AsNumber(), Run("return free").AsNumber());
}

TEST_F(SmallComponents, ASliderLabelWritesItsKindOfValueOrTheWordWhenFull) {
  Engine::SceneObject* o = Engine::SceneObject::Create("Bar");
  o->AddComponent<Engine::RectTransform>();
  auto* slider = o->AddComponent<Engine::UI::Slider>();
  auto* text = Engine::SceneObject::Create("Label")->AddComponent<Engine::UI::Text>();
  auto* label = o->AddComponent<Drask::SliderTextValue>();
  label->titleObject = text;
  using Kind = Drask::SliderTextValue::ProgressTitleType;
  // 50 of 200 is 25%. Halves round to the even number, so 0.5 shows 0 and 3.5 shows 4. In the last
  // row the value equals the maximum, and the word replaces the number.
  const struct {
    float max, value;
    Kind kind;
    const char* shown;
  } cases[] = {{200, 50, Kind::Percent, "25%"},
               {1, 0.5f, Kind::Value, "0"},
               {10, 3.5f, Kind::ValueAndMax, "4/10"},
               {10, 2.5f, Kind::Max, "10"},
               {10, 10, Kind::Value, "max"}};
  for (const auto& c : cases) {
    label->titleType = static_cast<int>(c.kind);
    // The maximum goes in before the value, so that each value is set against its own row's range.
    slider->SetMaxValue(c.max);
    slider->SetValue(c.value);
    label->SetCurrentValue();
    EXPECT_EQ(text->text(), c.shown) << c.shown;
  }
  // The kind is still Value and the maximum 10 from the last row, and SetCurrentValue is not
  // called here.
  slider->SetValue(4);  // the label follows the slider
  EXPECT_EQ(text->text(), "4");
  // Scripts reach both forms: a value of their own, and the slider's.
  Drask::LuaModule::Inst()->LuaEnv()->SetGlobal("label", Engine::Value::FromObject(label, label->Type()));
  Run("label:SetValue(7)");
  EXPECT_EQ(text->text(), "7");
  // SetValue(7) changed only the label. Without an argument the label goes back to the slider,
  // which still stands at 4.
  Run("label:SetValue()");
  EXPECT_EQ(text->text(), "4");

  EXPECT_TRUE(label->CheckSettings());
  label->titleObject = nullptr;
  log_.Expect("^【SliderTextValue】variable titleObject is null.\nPath:Bar$");
  EXPECT_FALSE(label->CheckSettings());
}

// A panel's enter and leave clips are ready to play as soon as the player wakes.
TEST_F(SmallComponents, APanelsClipsAreRegisteredWhenItsPlayerWakes) {
  // The panel is inactive while the player is added, so the player wakes only at SetActive(true),
  // when both clips are in place.
  Run(R"(
    panel = ui('Panel'); panel:SetActive(false)
    function Slide(name, to)
      local clip = E.AnimationClip() clip.name = name
      clip:SetCurve('', 'Engine.Transform', 'localPosition.x', {0, 0, 0.5, to})
      return clip
    end
    player = panel:AddComponent(F.PanelClipPlayer)
    player.EnterClip = Slide('enter', 100) player.LeaveClip = Slide('leave', -100)
    panel:SetActive(true)
  )");
  EXPECT_EQ(RunInt("return player.stateCount"), 2);
  Run(R"(ended = 0
    state = player:TryGetState('leave') state.time = 0
    player:Play('leave').OnEnd = function() ended = ended + 1 end)");
  // 40 frames at 60 a second are about 0.67 s, longer than the 0.5 s clip, and OnEnd must still be
  // heard only once.
  Frames(40);
  EXPECT_EQ(RunInt("return ended"), 1);
  EXPECT_EQ(RunText("return string.format('%.0f', panel.transform.localPosition.x)"), "-100");
}

}  // namespace

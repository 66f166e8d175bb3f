// The watcher family from Lua, through the real binding and real controls:
// a value goes in and the control changes; input goes in and the script
// hears of it.

#include <gtest/gtest.h>

#include "engine/graphics/material.h"
#include "engine/lua/lua_env.h"
#include "engine/scene/scene_object.h"
#include "runtime/mvvm/graphic_watchers.h"
#include "runtime/ui/hp_slider.h"
#include "runtime/ui/hyperlink_text.h"
#include "runtime/ui/image_outline.h"
#include "runtime/ui/line_draw.h"
#include "runtime/ui/text_effects.h"
#include "tests/runtime/mvvm/watcher_fixture.h"

namespace {

class WatcherFamily : public Tests::WatcherFixture {
 protected:
  // A health slider on a new control object at (x, y) from the centre, as the global `name`.
  void HpSlider(const std::string& name, float x, float y) {
    // Attach takes a Lua expression for the object and the name of the global to store the
    // component under. The control call inside the expression makes an Image of the same name
    // first, and the slider goes on that object.
    Attach<Engine::UI::HpSlider>("control(UI.Image, '" + name + "').sceneObject", name);
    // The position is set from Lua text. std::to_string writes plain decimals such as -400.000000,
    // which Lua reads as a number, sign included.
    Run(name + ".transform.anchoredPosition = E.Vector2(" + std::to_string(x) + ", " + std::to_string(y) + ")");
  }
};

TEST_F(WatcherFamily, AValueGoesInAndTheControlChanges) {
  // Classes that scripts cannot name: made here, handed over as globals.
  auto* lineObject = Engine::SceneObject::Create("Line");
  auto* line = lineObject->AddComponent<XLine::UILineDraw>();
  auto* colourObject = Engine::SceneObject::Create("Coloured");
  auto* label = colourObject->AddComponent<Engine::UI::Text>();
  auto* colour = colourObject->AddComponent<Fenwrit::MVVM::Watcher::TextColorWatcher>();
  // The target has to be set from this side, since the script gets the watcher ready made and does
  // not pass it through watch with a table of fields.
  colour->Target = label;
  Engine::LuaEnv& env = *Engine::LuaEnv::Current();
  // Convert wraps each pointer as a Lua value. The globals must be in place before the chunk below
  // runs, because it reads line, textColor and label by name.
  env.SetGlobal("line", Engine::Convert<XLine::UILineDraw*>::To(line));
  env.SetGlobal("textColor", Engine::Convert<Fenwrit::MVVM::Watcher::TextColorWatcher*>::To(colour));
  env.SetGlobal("label", Engine::Convert<Engine::UI::Text*>::To(label));

  // Some rows turn on a conversion. 2.9 and -2.9 show as 2 and -2, cut towards zero. '#f008'
  // doubles each digit to ff 00 00 88, so its alpha is 136 / 255, and 'not a colour' leaves that
  // colour standing. A child count of 5 over three children adds two clones of child 0; the count
  // of 2 after it hides three objects and destroys none. A lone transform adds a line target, nil
  // adds none, and an empty table clears them.
  Run(R"(
    local function children(parent, ...)
      for _, name in ipairs({...}) do ui(name, parent) end
      return parent
    end
    local function states(parent)
      local out = {}
      for i = 0, parent.transform.childCount - 1 do
        out[#out + 1] = tostring(parent.transform:GetChild(i).sceneObject.activeSelf)
      end
      return table.concat(out, ',')
    end

    -- Objects and children.
    local own = ui('Own')
    local w = watch(W.SceneObjectActiveWatcher, {}, own)
    w:OnValueChanged(false); check('active false', own.activeSelf, false)
    w:OnValueChanged(0); check('a number is true to a lone bool input', own.activeSelf, true)

    local other = ui('Other')
    own = ui('Inverted')
    watch(W.InvertedActiveWatcher, { InvertObject = other }, own):OnValueChanged(false)
    check('inverted', tostring(own.activeSelf) .. ',' .. tostring(other.activeSelf), 'false,true')

    local a, b = ui('A'), ui('B')
    watch(W.MultipleActiveWatcher, { SceneObjects = { a, b } }):OnValueChanged(false)
    check('multiple', tostring(a.activeSelf) .. ',' .. tostring(b.activeSelf), 'false,false')

    local list = children(ui('List'), 'a', 'b', 'c')
    watch(W.ChildActiveWatcher, {}, list):OnValueChanged('b')
    check('one child', states(list), 'false,true,false')

    list = children(ui('Group'), 'a', 'b', 'c')
    w = watch(W.ChildGroupActiveWatcher, {}, list)
    w:OnValueChanged({ 'a', 'c' }); check('listed children', states(list), 'true,false,true')
    w:OnValueChanged('b'); check('named child', states(list), 'false,true,false')
    w:OnValueChanged(nil); check('nil hides all', states(list), 'false,false,false')
    check('a name twice', select(2, pcall(w.OnValueChanged, w, { 'a', 'a' })):match('listed twice') ~= nil, true)

    list = children(ui('Count'), 'item', 'b', 'c')
    w = watch(W.ChildCountWatcher, {}, list)
    w:OnValueChanged(5); check('grown', states(list), 'true,true,true,true,true')
    w:OnValueChanged(2); check('kept for reuse', states(list), 'true,true,false,false,false')
    check('clones of child 0', list.transform:GetChild(4).sceneObject.name:match('^item') ~= nil, true)
    check('no template', pcall(watch(W.ChildCountWatcher).OnValueChanged, watch(W.ChildCountWatcher), 1), false)

    local image = ui('Behaviour'):AddComponent(UI.Image)
    watch(W.BehaviourEnableWatcher, { Target = image }):OnValueChanged(false)
    check('behaviour', image.enabled, false)

    -- Badges: a table of count, shown, count text.
    local badge = ui('Badge')
    local badgeText = badge:AddComponent(UI.Text)
    local notification = watch(W.NotificationWatcher, { Badge = badge.transform }, ui('Notification'))
    local redText = ui('Count'):AddComponent(UI.Text)
    local redPoint = watch(W.RedPointWatcher, { Count = redText }, ui('RedPoint'))
    for _, row in ipairs({ { 12, true, '12' }, { 1, true, '' }, { 0, false, '' }, { true, true, '' },
                           { 5, true, '5' }, { false, false, '' } }) do
      notification:OnValueChanged(row[1]); redPoint:OnValueChanged(row[1])
      check('notification ' .. tostring(row[1]), tostring(notification.sceneObject.activeSelf) .. ' ' .. badgeText.text,
            tostring(row[2]) .. ' ' .. row[3])
      check('red point ' .. tostring(row[1]), tostring(redPoint.sceneObject.activeSelf) .. ' ' .. redText.text,
            tostring(row[2]) .. ' ' .. row[3])
    end

    -- Looks.
    local textObject = ui('Value')
    local text = textObject:AddComponent(UI.Text)
    w = watch(W.TextValueWatcher, {}, textObject)
    for _, row in ipairs({ { 1234567, '1,234,567' }, { -20000, '-20,000' }, { 2.9, '2' }, { -2.9, '-2' },
                           { 'as it stands', 'as it stands' }, { nil, '' } }) do
      w:OnValueChanged(row[1]); check('text ' .. tostring(row[1]), text.text, row[2])
    end

    local ctrl = E.RuntimeAnimatorController()
    ctrl:AddState('Base', 'Idle', E.AnimationClip())
    ctrl:AddState('Upper', 'Wave', E.AnimationClip())
    local animator = ui('Animated'):AddComponent(E.Animator)
    animator.runtimeAnimatorController = ctrl
    w = watch(W.AnimatorPlayWatcher, { Target = animator })
    w:OnValueChanged(''); check('no state disables', animator.enabled, false)
    w:OnValueChanged('Wave')
    check('the layer that has it', tostring(animator.enabled) .. ' ' ..
          tostring(animator:GetCurrentAnimatorStateInfo(1):IsName('Wave')), 'true true')

    local graphic = ui('Graphic'):AddComponent(UI.Image)
    watch(W.GraphicWatcher, { Target = graphic }):OnValueChanged(false)
    check('raycast target', graphic.raycastTarget, false)

    local plain, shiny = E.Material('plain'), E.Material('shiny')
    w = watch(W.MaterialWatcher, { Target = graphic, oriMaterial = plain, material = shiny })
    w:OnValueChanged(true); check('material true', graphic.material.name, 'shiny')
    w:OnValueChanged(false); check('material false', graphic.material.name, 'plain')

    w = watch(W.ImageColorWatcher, { Target = graphic })
    for _, row in ipairs({ { E.Color(1, 0, 0, 1), 1, 0, 0, 1 }, { '#00ff00', 0, 1, 0, 1 }, { '#0000ff80', 0, 0, 1, 128 / 255 },
                           { '#f008', 1, 0, 0, 136 / 255 }, { 'not a colour', 1, 0, 0, 136 / 255 }, { 'white', 1, 1, 1, 1 } }) do
      w:OnValueChanged(row[1])
      local c = graphic.color
      check('colour ' .. tostring(row[1]), string.format('%.3f %.3f %.3f %.3f', c.r, c.g, c.b, c.a),
            string.format('%.3f %.3f %.3f %.3f', row[2], row[3], row[4], row[5]))
    end
    textColor:OnValueChanged('#ff0000'); check('text colour', string.format('%g %g', label.color.r, label.color.g), '1 0')

    w = watch(Host.Drask.ImageStateColorWatcher, { Target = graphic })
    w:OnValueChanged(true); check('finished colour', string.format('%g %g', graphic.color.r, graphic.color.g), '0 1')
    w:OnValueChanged(false); check('default colour', string.format('%g %g', graphic.color.r, graphic.color.g), '1 1')

    w = watch(W.ImageFillAmountWatcher, { Target = graphic })
    w:OnValueChanged(0.25); check('fill', graphic.fillAmount, 0.25)

    local button = control(UI.Button, 'Interactable')
    watch(W.InteractableWatcher, { Target = button }):OnValueChanged(false)
    check('interactable', button.interactable, false)

    local hole = ui('Hole')
    local circle = ui('Circle'):AddComponent(Host.Drask.HollowCircleMask)
    watch(W.HollowCircleMaskValueWatcher, { Target = circle }):OnValueChanged(hole.transform)
    check('circle hole', circle.Target == hole.transform, true)
    local out = ui('Out'):AddComponent(Host.Drask.HollowOutMask)
    w = watch(W.HollowOutMaskValueWatcher, { Target = out })
    w:OnValueChanged(hole.transform); check('hollow out', out.Target == hole.transform, true)
    w:OnValueChanged(nil); check('no hole', out.Target, nil)

    w = watch(W.UILineDrawValueWatcher, { Target = line })
    w:OnValueChanged(ui('P1').transform); w:OnValueChanged(nil)
    check('one line target', line.Count, 1)
    w:OnValueChanged({ ui('P2').transform, ui('P3').transform }); check('line targets added', line.Count, 3)
    w:OnValueChanged({}); check('line targets cleared', line.Count, 0)

    local follow = ui('Follow'):AddComponent(Host.Vintar.UIFollowTarget)
    local eye = E.SceneObject('Eye'):AddComponent(E.Camera)
    watch(Host.Vintar.UIFollowCameraWatcher, { Target = follow }):OnValueChanged(eye)
    watch(Host.Vintar.UIFollowTargetWatcher, { Target = follow }):OnValueChanged(eye.transform)
    check('follow', tostring(follow.mainCameraValue == eye) .. tostring(follow.target == eye.transform), 'truetrue')

    -- Controls.
    local dropdown = control(UI.Dropdown, 'Options')
    w = watch(W.DropdownOptionsWatcher, { Target = dropdown })
    w:OnValueChanged({ 'low', 'high' }); check('options', table.concat(dropdown.options, ','), 'low,high')
    w:OnValueChanged(nil); check('no options', #dropdown.options, 0)

    local slider = control(UI.Slider, 'Progress')
    w = watch(W.ProgressBarValueWatcher, { Target = slider })
    w:OnValueChanged(0.5); check('progress set', slider.value, 0.5)

    local maxima = 0
    w = watch(W.SliderMaxValueWatcher, { Target = slider })
    w.onValueChanged:Add(function() maxima = maxima + 1 end)
    w:OnValueChanged(10); check('maximum', slider.maxValue .. ' ' .. maxima, '10.0 1')

    local scroll = ui('Scroll'):AddComponent(UI.ScrollRect)
    w = watch(W.ScrollRectAxisWatcher, { Target = scroll })
    for _, row in ipairs({ { 0, 'false false' }, { 1, 'true false' }, { 2, 'false true' }, { 3, 'true true' },
                           { 4, 'true true' }, { -1, 'true true' } }) do
      w:OnValueChanged(row[1]); check('axis ' .. row[1], tostring(scroll.horizontal) .. ' ' .. tostring(scroll.vertical), row[2])
    end
  )");
  // The checks inside the chunk report through this one text, so a wrong row shows up here by its
  // label and not at the line that ran it.
  EXPECT_EQ(Failures(), "");
}

TEST_F(WatcherFamily, AProgressBarTweensOnUnscaledTimeAndCompletesTheOldTweenOnRequest) {
  // The tween runs over one second towards 1. The slider and its watcher are globals, because the
  // chunks further down change the watcher and read the slider.
  Run(R"(
    slider = control(UI.Slider, 'Bar')
    bar = watch(W.ProgressBarValueWatcher, { Target = slider, openTween = true, duration = 1, ignoreEngineTimeScale = true })
    bar:OnValueChanged(1)
  )");
  // With the time scale at 0 scaled time stands still, so any movement of the bar must come from
  // unscaled time.
  app_.SetTimeScale(0);
  Frames(30, 1.0 / 60);
  // 30 frames of 1/60 s are half of the one-second duration, so the bar stands near 0.5. The
  // tolerance of 0.02 leaves room for about one frame, which moves it by 1/60, or 0.017.
  EXPECT_NEAR(Run("return slider.value").AsNumber(), 0.5, 0.02);
  // killComplete has to be set before the new value arrives, as that call is what ends the running
  // tween. The second tween then starts from 1 and not from the 0.5 reached so far.
  Run("bar.killComplete = true; bar:OnValueChanged(0)");  // the first tween jumps to its end, then the second starts
  // 60 frames make up the full second of the second tween, hence the much tighter tolerance on the
  // end value.
  Frames(60, 1.0 / 60);
  EXPECT_NEAR(Run("return slider.value").AsNumber(), 0, 1e-4);
}

TEST_F(WatcherFamily, TwoWayWatchersReportEveryChangeOfTheControlAndARunawayChainEnds) {
  // The handler goes on before the first value, so reports caused by the script's own sets are
  // heard as well as those caused by the user.
  Run(R"(
    heard = {}
    slider = control(UI.Slider, 'Slider', E.Vector2(500, 40))
    sliderWatcher = watch(W.SliderValueWatcher, { Target = slider })
    sliderWatcher.OnViewChanged = function(v) heard[#heard + 1] = string.format('%.2f', v) end
    sliderWatcher:OnValueChanged(0.25)
    sliderWatcher:OnValueChanged(0.25)   -- unchanged: nothing to report
    sliderWatcher:OnValueChanged(7)      -- clamped to the maximum
  )");
  // Three sets give two reports. The second 0.25 changes nothing, and 7 is reported as 1.00, the
  // value the slider took and not the one it was given.
  EXPECT_EQ(RunText("return table.concat(heard, ' ')"), "0.25 1.00");

  // The user presses the slider at 80% of its width.
  Run("heard = {}");
  // The slider is 500 wide and centred on x = 640, so its left edge is at 390. 80% of the width
  // adds 400, which puts the click at x = 790.
  Click(640 - 250 + 0.8f * 500, 360);
  EXPECT_EQ(RunText("return table.concat(heard, ' ')"), "0.80");

  // A script that answers a change with another one hears that one too; a
  // set that changes nothing ends the chain.
  Run(R"(
    heard = {}
    sliderWatcher.OnViewChanged = function(v)
      heard[#heard + 1] = string.format('%.2f', v)
      if v > 0.3 then sliderWatcher:OnValueChanged(v / 2) end
      sliderWatcher:OnValueChanged(slider.value)
    end
    sliderWatcher:OnValueChanged(0.5)
  )");
  // The third number is the slider's final value and not a third report. 0.5 is heard first and,
  // being above 0.3, is halved. 0.25 is heard next and is not halved again, and setting the slider
  // to the value it already has reports nothing.
  EXPECT_EQ(RunText("return table.concat(heard, ' ') .. ' ' .. string.format('%.2f', slider.value)"), "0.50 0.25 0.25");
  // One that never stops ends as an error in the script, not as a crash.
  const std::string runaway = RunText(R"(
    local n = 0
    sliderWatcher.OnViewChanged = function(v) n = n + 1 sliderWatcher:OnValueChanged(v > 0.5 and 0.1 or 0.9) end
    local ok, e = pcall(function() sliderWatcher:OnValueChanged(0.7) end)
    return tostring(ok) .. ' ' .. n .. ' ' .. tostring(e))");
  // rfind with position 0 tests for a prefix: pcall returned false and the handler ran 64 times
  // before the error text. The answers go from 0.7 to 0.1, then 0.9, then 0.1 and so on, so each
  // one is a real change and the chain cannot end by itself.
  EXPECT_EQ(runaway.rfind("false 64 ", 0), 0u) << runaway;
  EXPECT_NE(runaway.find("changed its control again 64 times in a row"), std::string::npos) << runaway;
  // The runaway handler would answer any later change of this slider, so it is taken off before
  // the test goes on to the other controls.
  Run("sliderWatcher.OnViewChanged = nil");

  // The other two-way watchers: a value in, the control's value out, and the report.
  HpSlider("hp", 0, 0);
  // The slider is hidden first because the new controls share its place at the centre. The
  // handlers again go on before the values. Dropdown takes 2.7 as index 2, the fraction being cut
  // off.
  Run(R"(
    slider.sceneObject:SetActive(false)
    local function heardBy(w) w.OnViewChanged = function(v) heard[#heard + 1] = tostring(v) end return w end
    heard = {}
    toggle = control(UI.Toggle, 'Toggle')
    heardBy(watch(W.ToggleValueWatcher, { Target = toggle })):OnValueChanged(false)
    dropdown = control(UI.Dropdown, 'Dropdown'); dropdown.options = { 'a', 'b', 'c' }
    heardBy(watch(W.DropdownValueWatcher, { Target = dropdown })):OnValueChanged(2.7)
    field = control(UI.InputField, 'Field')
    heardBy(watch(W.InputFieldValueWatcher, { Target = field })):OnValueChanged('typed')
    sdf = control(UI.SdfInputField, 'SdfField')
    heardBy(watch(W.SDFInputFieldValueWatcher, { Target = sdf })):OnValueChanged('sdf')
    heardBy(watch(W.HpSliderValueWatcher, { Target = hp })):OnValueChanged(0.5)
  )");
  // The reports follow the order of the sets and carry what each control holds afterwards, so the
  // dropdown reports 2 and not 2.7.
  EXPECT_EQ(RunText("return table.concat(heard, ' ')"), "false 2 typed sdf 0.5");
  // This reads the controls themselves, so a watcher that reported a value without passing it on
  // to its control would fail here.
  EXPECT_EQ(RunText("return tostring(toggle.isOn) .. dropdown.value .. field.text .. sdf.text .. hp.value"),
            "false2typedsdf0.5");
  // The user clicks the toggle back on.
  Run("heard = {}; dropdown.sceneObject:SetActive(false); field.sceneObject:SetActive(false); "
      "sdf.sceneObject:SetActive(false); hp.sceneObject:SetActive(false)");
  // The click goes to the centre, where the toggle lies. The other controls there have been hidden
  // so that they cannot take it. The watcher had switched the toggle off, so the click reports
  // true.
  Click(640, 360);
  EXPECT_EQ(RunText("return table.concat(heard, ' ')"), "true");
}

TEST_F(WatcherFamily, EventWatchersReportUserActions) {
  // The slider must exist before the chunk below, which uses hp as a target. Its place at (-400,
  // 200) keeps it clear of the centre, where the toggle is clicked.
  HpSlider("hp", -400, 200);
  // The four pointer watchers sit on the toggle's own object, so a single click on it reaches them
  // as well as the toggle's action watcher. The callbacks share one list, which makes the order
  // between different watchers visible.
  Run(R"(
    heard = {}
    local function hear(what) return function(...) heard[#heard + 1] = what .. table.concat({ ... }, ',') end end
    toggle = control(UI.Toggle, 'Toggle', E.Vector2(100, 100))
    watch(W.ToggleActionWatcher, { Target = toggle }).Callback = function(on) heard[#heard + 1] = 'toggle ' .. tostring(on) end
    local pointer = toggle.sceneObject
    watch(W.PointerDownWatcher, {}, pointer).Callback = hear('down')
    watch(W.PointerUpWatcher, {}, pointer).Callback = hear('up')
    watch(W.PointerEnterWatcher, {}, pointer).Callback = hear('enter')
    watch(W.PointerExitWatcher, {}, pointer).Callback = function(p) heard[#heard + 1] = 'exit ' .. p.x end
    slider = control(UI.Slider, 'Slider', E.Vector2(500, 40))
    slider.transform.anchoredPosition = E.Vector2(0, -200)
    watch(W.SliderActionWatcher, { Target = slider }).Callback = function(v) heard[#heard + 1] = string.format('slider %.1f', v) end
    dropdown = control(UI.Dropdown, 'Dropdown'); dropdown.transform.anchoredPosition = E.Vector2(400, 200)
    dropdown.options = { 'a', 'b' }
    watch(W.DropdownActionWatcher, { Target = dropdown }).Callback = hear('dropdown ')
    watch(W.HpSliderActionWatcher, { Target = hp }).Callback = hear('hp ')
    animated = ui('Animated')
    watch(W.AnimationEventWatcher, {}, animated).Callback = hear('animation')
  )");
  // One click gives four entries, in the order enter, down, up, toggle. The toggle starts switched
  // on, so it reports false.
  Click(640, 360);
  // The toggle is 100 by 100 around (640, 360), so (10, 10) lies well outside it. The exit
  // callback gets the new position, which is why it logs 10.0.
  Engine::InputFeed::MoveMouse(10, 10);
  // The move is only input until a frame handles it; without this frame the exit could not be told
  // apart from the work of the next click.
  Frames(1);
  // The slider's left edge is at 390 and 30% of 500 adds 150, so x is 540. Its anchored y of -200
  // puts it at 360 - 200 = 160 on the screen, y counting upwards.
  Click(640 - 250 + 0.3f * 500, 160);
  // Action watchers also hear values that a script sets on the control, not just the user's input.
  // The animation event is sent as a message to the object that holds its watcher.
  Run("dropdown.value = 1; hp.value = 0.5; animated:SendMessage('TriggerEvent')");
  // The whole list is compared as one text, so an extra, a missing or a misplaced event fails the
  // test.
  EXPECT_EQ(RunText("return table.concat(heard, ' | ')"),
            "enter | down | up | toggle false | exit 10.0 | slider 0.3 | dropdown 1 | hp 0.5 | animation");
}

TEST_F(WatcherFamily, AButtonsCooldownIgnoresQuickClicksAndEndsWhenTheCallbackHidesIt) {
  // The watcher goes on the button's own object, so hiding the button further down hides the
  // watcher together with it.
  Run(R"(
    clicks = 0
    button = control(UI.Button, 'Button')
    clicker = watch(W.ButtonClickWatcher, { Target = button, OpenCooldown = true }, button.sceneObject)
    clicker.Callback = function() clicks = clicks + 1 end
  )");
  Click(640, 360);
  Click(640, 360);  // within half a second of real time
  // The first click is counted at once and starts the cooldown; the second falls inside it and is
  // dropped, not saved for later.
  EXPECT_EQ(RunInt("return clicks"), 1);
  app_.SetTimeScale(0);  // the cooldown runs on real time
  // 30 frames of 1/60 s make the half second. With scaled time stopped, a cooldown on scaled time
  // would never end and the next click would be lost.
  Frames(30, 1.0 / 60);
  Click(640, 360);
  EXPECT_EQ(RunInt("return clicks"), 2);

  // A callback that hides its button: shown again, the button takes the next click at once.
  Frames(30, 1.0 / 60);
  // The new callback still counts before it hides the button, so the click that hides it is the
  // third one.
  Run("clicker.Callback = function() clicks = clicks + 1; button.sceneObject:SetActive(false) end");
  Click(640, 360);
  EXPECT_EQ(RunInt("return clicks"), 3);
  Run("button.sceneObject:SetActive(true)");
  Frames(1);  // drawn again, so the pointer finds it
  // No half second has passed since the click before, just the frame that draws the button. The
  // click counts because hiding the button ended the cooldown.
  Click(640, 360);
  EXPECT_EQ(RunInt("return clicks"), 4);
}

TEST_F(WatcherFamily, AClickSeriesFiresOnceWhenItReachesItsCount) {
  // A count of 2 is the shortest series that differs from a plain click, so three clicks are
  // enough to tell firing once from firing on each further click.
  Run(R"(
    series = 0
    target = control(UI.Image, 'Target')
    clicks = watch(W.MultiClickWatcher, { ClickCount = 2 }, target.sceneObject)
    clicks.Callback = function() series = series + 1 end
  )");
  // The second click completes the series. The third belongs to the same run and must neither fire
  // again nor count as the first of a new pair.
  for (int i = 0; i < 3; ++i) Click(640, 360);  // frames 1/60 s apart
  EXPECT_EQ(RunInt("return series"), 1);
  // 40 frames of 1/60 s are about 0.67 s. Without the pause the next two clicks would go on with
  // the old series, which has already fired.
  Frames(40, 1.0 / 60);  // a pause longer than HoldTime starts a new series
  Click(640, 360);
  Click(640, 360);
  EXPECT_EQ(RunInt("return series"), 2);
  // Scripts may drive it with their own event data.
  Run(R"(
    local e = UI.PointerEventData(); e.clickTime = 100; clicks:OnPointerClick(e)
    e.clickTime = 100.2; clicks:OnPointerClick(e)
  )");
  // The two clicks of the script lie 0.2 s apart by the clickTime it sets itself, and no frame
  // runs between them, so the gap is taken from the event data.
  EXPECT_EQ(RunInt("return series"), 3);
}

TEST_F(WatcherFamily, PressAndHoldReachesTheScript) {
  // The control's own event and the watcher's callback are counted apart, so the test can compare
  // what the control raised with what the script was told.
  Run(R"(
    touches, raised = 0, 0
    hold = control(Host.Fenwrit.LongTouch, 'Hold')
    hold.OnTouch:Add(function() raised = raised + 1 end)
    watch(W.LongTouchWatcher, { Target = hold }).Callback = function() touches = touches + 1 end
  )");
  Engine::InputFeed::MoveMouse(640, 360);
  Engine::InputFeed::PressMouse(0);
  // The button stays down for half a second of frames, since a hold can only be noticed while time
  // passes.
  Frames(30, 1.0 / 60);
  Engine::InputFeed::ReleaseMouse(0);
  Frames(1);
  // This has to be checked along with the equality below, which would also hold if neither side
  // had heard anything.
  EXPECT_GT(RunInt("return raised"), 0);
  // The counts are compared with each other and not with a fixed number, so the test does not
  // depend on how often a hold raises its event.
  EXPECT_EQ(RunInt("return touches"), RunInt("return raised"));
}

TEST_F(WatcherFamily, EffectWatchersSwitchOutlinesAndRainbows) {
  // The object becomes a global first, so that the rainbow attached next lands beside the text
  // whose content is read back later.
  Run("rainbowObject = ui('Rainbow'); rainbowText = rainbowObject:AddComponent(UI.Text)");
  Attach<Drask::TextRainbow>("rainbowObject", "rainbow");
  Attach<Engine::UI::ImageOutline>("ui('Outlined')", "outline");
  // True sets both outline flags, a table sets them one by one, an empty table clears both and nil
  // leaves them alone. A table with one item raises an error after its first flag has been
  // applied, so the flags end as true false. The chunk also assigns the global control, which
  // hides the fixture's function of that name: from here on in this test, control is the outline
  // watcher.
  Run(R"(
    watch(W.TextRainbowOpenWatcher, { Target = rainbow }):OnValueChanged(true)
    check('rainbow open', rainbow.OpenRainbow, true)
    local words = watch(W.TextRainbowWatcher, { Target = rainbow })
    words:OnValueChanged(12345); check('rainbow number', rainbowText.text, '12,345')
    words:OnValueChanged('colours'); check('rainbow words', rainbowText.text, 'colours')

    local w = watch(W.ImageOutlineValueWatcher, { Target = outline })
    local function flags() return tostring(outline.OpenOutline) .. ' ' .. tostring(outline.OutlineBlink) end
    w:OnValueChanged(true); check('outline on', flags(), 'true true')
    w:OnValueChanged({ true, false }); check('outline without blinking', flags(), 'true false')
    w:OnValueChanged({}); check('outline off', flags(), 'false false')
    w:OnValueChanged(nil); check('nil changes nothing', flags(), 'false false')
    check('one flag', pcall(w.OnValueChanged, w, { true }), false)
    check('the outline was set before', flags(), 'true false')

    shine = E.Material('outline')
    glow = ui('Glow'):AddComponent(UI.Image)
    control = watch(Host.ImageOutlineControl, { width = 3, alpha = 0.2, duration = 1 }, glow.sceneObject)
  )");
  // The material is set in the scene only.
  static_cast<ImageOutlineControl*>(Run("return control").AsObject())->material =
      Engine::Ref<Engine::Material>(static_cast<Engine::Material*>(Run("return shine").AsObject()));
  // This runs after the material has been assigned, since switching the outline on puts that
  // material on the image and writes width and colour into it.
  Run(R"(
    control:OnValueChanged(true)
    check('outline material', glow.material == shine, true)
    check('outline width', shine:GetFloat('_OutlineWidth'), 3.0)
    check('outline starts shown', shine:GetColor('_OutlineColor').a, 1.0)
  )");
  // The checks of both chunks are read before time moves on, because the fade starts to change the
  // alpha checked above with the next frames.
  EXPECT_EQ(Failures(), "");
  app_.SetTimeScale(0);  // the fade runs on unscaled time
  Frames(30, 1.0 / 60);
  // The alpha goes from 1.0 to 0.2 within one second. Half a second covers half of that 0.8, which
  // leaves 0.6.
  EXPECT_NEAR(Run("return shine:GetColor('_OutlineColor').a").AsNumber(), 0.6, 0.03);
  // Another second takes the fade from 0.6 down to 0.2 in its first half and back up to 0.6 in its
  // second, so the same value is expected again. A fade that ended at 0.2 or started over from 1.0
  // would show here.
  Frames(60, 1.0 / 60);  // back and forth
  EXPECT_NEAR(Run("return shine:GetColor('_OutlineColor').a").AsNumber(), 0.6, 0.03);
  Run("control:OnValueChanged(false)");
  EXPECT_TRUE(Run("return glow.material == nil").Truthy());
  // The alpha is sampled after switching off and compared exactly ten frames later: a fade still
  // running would have moved it.
  const double stopped = Run("return shine:GetColor('_OutlineColor').a").AsNumber();
  Frames(10, 1.0 / 60);
  EXPECT_EQ(Run("return shine:GetColor('_OutlineColor').a").AsNumber(), stopped);
  // A control destroyed while its outline is on takes its endless fade with it.
  Run("control:OnValueChanged(true); E.SceneObject.Destroy(glow.sceneObject)");
  // Destroy does not act within the call, so frames must pass before the first sample is taken.
  Frames(2, 1.0 / 60);
  // The material outlives the control because the script holds it in shine, so its colour can
  // still be read and would show a fade that had kept running.
  const double left = Run("return shine:GetColor('_OutlineColor').a").AsNumber();
  Frames(10, 1.0 / 60);
  EXPECT_EQ(Run("return shine:GetColor('_OutlineColor').a").AsNumber(), left);
}

TEST_F(WatcherFamily, AHyperlinksClicksReachTheScriptWithTheirCooldown) {
  // The returned pointer lets the test raise onClickLink directly, so no text has to be laid out
  // and no link has to be hit with the pointer.
  auto* link = Attach<Hyperlink::TextHyperlink>("ui('Story')", "story");
  Run(R"(
    heard = {}
    links = watch(W.TextHyperlinkClickWatcher, { Target = story }, story.sceneObject)
    links.Callback = function(target, text) heard[#heard + 1] = target .. '=' .. text end
  )");
  link->onClickLink.Raise("help", "Help");
  // The cooldown is switched on after the first link has been heard, so the map click that follows
  // straight away is still accepted and is the one that starts it.
  Run("links.OpenCooldown = true");
  link->onClickLink.Raise("map", "Map");
  link->onClickLink.Raise("map", "Map");  // within the cooldown
  // 31 frames are about 0.52 s, one frame more than half a second, so the end of the cooldown does
  // not hang on rounding.
  Frames(31, 1.0 / 60);
  link->onClickLink.Raise("shop", "Shop");
  EXPECT_EQ(RunText("return table.concat(heard, ' ')"), "help=Help map=Map shop=Shop");

  // A callback that hides its text: shown again, the links answer at once.
  Frames(31, 1.0 / 60);
  // The callback notes the target before it hides the object, so the last two entries show which
  // of the coming clicks got through.
  Run("links.Callback = function(target) heard[#heard + 1] = target; story.sceneObject:SetActive(false) end");
  link->onClickLink.Raise("away", "Away");
  Run("story.sceneObject:SetActive(true)");
  // No frame has run since the click before, so this one could not be heard if the cooldown had
  // outlived the hiding.
  link->onClickLink.Raise("back", "Back");
  EXPECT_EQ(RunText("return heard[#heard - 1] .. ' ' .. heard[#heard]"), "away back");
}

TEST_F(WatcherFamily, BadInputIsAScriptErrorThatNamesTheWatcher) {
  // message turns a call that raises nothing into 'no error', so a missing error fails its row
  // like a wrong text does. The fourth argument of find makes it a plain search, so the dots in
  // the names stand for themselves. 2 ^ 31 is 2147483648, one above the largest signed 32-bit
  // integer. The dead watcher's target is destroyed after it was assigned, which gives a different
  // message from one that was never set.
  Run(R"(
    local function message(f) local ok, err = pcall(f) return ok and 'no error' or tostring(err) end
    local text = ui('Text'); text:AddComponent(UI.Text)
    local value = watch(W.TextValueWatcher, {}, text)
    local badge = watch(W.RedPointWatcher, { Count = text:GetComponent(UI.Text) })
    local slider = control(UI.Slider, 'Slider')
    local sliderWatcher = watch(W.SliderValueWatcher, { Target = slider })
    local unset = watch(W.GraphicWatcher)
    local gone = ui('Gone'):AddComponent(UI.Image)
    local dead = watch(W.GraphicWatcher, { Target = gone })
    E.SceneObject.DestroyImmediate(gone.sceneObject)
    rows = {
      { 'a table to int or string', function() value:OnValueChanged({}) end, 'TextValueWatcher.OnValueChanged' },
      { 'nil to bool or int', function() badge:OnValueChanged(nil) end, 'RedPointWatcher.OnValueChanged' },
      { 'a string to a float', function() sliderWatcher:OnValueChanged('x') end, 'SliderValueWatcher.OnValueChanged' },
      { 'no target', function() unset:OnValueChanged(true) end, 'GraphicWatcher.OnValueChanged: Target is not set' },
      { 'a destroyed target', function() dead:OnValueChanged(true) end, 'GraphicWatcher.OnValueChanged: Target has been destroyed' },
      { 'infinity', function() value:OnValueChanged(math.huge) end, 'is not finite' },
      { 'not a number', function() value:OnValueChanged(0 / 0) end, 'is not finite' },
      { 'beyond 32 bits', function() value:OnValueChanged(1 << 40) end, 'does not fit 32 bits' },
      { 'a float beyond 32 bits', function() value:OnValueChanged(2 ^ 31) end, 'does not fit 32 bits' },
      { 'a float slider at infinity', function() sliderWatcher:OnValueChanged(1 / 0) end, 'SliderValueWatcher.OnValueChanged' },
    }
    for _, row in ipairs(rows) do
      local got = message(row[2])
      if not got:find(row[3], 1, true) then failures[#failures + 1] = row[1] .. ': ' .. got end
    end
    check('the text stays', text:GetComponent(UI.Text).text, '')
  )");
  EXPECT_EQ(Failures(), "");
}

}  // namespace

namespace {

// A watcher that its scene left without a target says so in one line that
// names its class and its object, and then does nothing: its creation step
// throws nothing and listens to nothing.
TEST_F(WatcherFamily, AWatcherWithoutATargetLogsOneLineAndDoesNothingFurther) {
  // Each name is used twice: as the class that the log line must give and as the member of W that
  // the script looks up.
  const char* const watchers[] = {"SliderValueWatcher", "ButtonClickWatcher", "ToggleValueWatcher", "LongTouchWatcher"};
  for (const char* name : watchers) {
    // The anchors make the pattern cover the whole line, so extra text before or after the message
    // is not accepted.
    const std::string line = std::string("^") + name + " Canvas/Watcher: Target is not set$";
    // The line is announced before the watcher exists, since it may be logged as soon as the
    // script creates it.
    log_.Expect(line);
    Run(std::string("w = watch(W.") + name + ")");
    // The frame gives the watcher's later creation steps and its first update the chance to run,
    // so a second line from them would be counted.
    Frames(1);
    EXPECT_EQ(log_.Count(line), 1) << name;
    // Each watcher here has the same object path, Canvas/Watcher, so the old one is removed before
    // the next is made. The frame that follows carries out the destruction.
    Run("E.SceneObject.Destroy(w.sceneObject)");
    Frames(1);
  }
}

}  // namespace

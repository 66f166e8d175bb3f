// Texts and images that follow the language, and their watchers, from Lua.

#include <gtest/gtest.h>

#include "engine/graphics/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "runtime/mvvm/localized.h"
#include "tests/runtime/mvvm/watcher_fixture.h"

namespace {

// Runs localized texts, images and prices against two small language tables and a sprite atlas
// written into the test project. Localization.Reload picks the table, and what is checked is the
// text or sprite that ends up on the UI component. Components are driven either directly, through
// Key, Args and Format, or through a watcher's OnValueChanged. Within one test the steps share
// components, so each expected text depends on the steps before it.
class LocalisedComponents : public Tests::WatcherFixture {
 protected:
  void SetUp() override {
    project_.Write("Assets/BundleResources/i18n/en.json",
                   R"({"title": "Castle", "gold": "{0} gold", "two": "{0} and {1}", "flag": "flags$red"})");
    project_.Write("Assets/BundleResources/i18n/pt.json",
                   R"({"title": "Castelo", "gold": "{0} ouro", "two": "{0} e {1}", "flag": "flags$blue"})");
    // The sheet is 4 by 2 pixels, cut into two 2 by 2 sprites side by side. The table value
    // `flags$red` names the atlas before the dollar sign and the sprite after it.
    Engine::Ref<Engine::Texture2D> sheet = Engine::Texture2D::Make(4, 2);
    project_.Write("Assets/BundleResources/Atlas/flags.png", sheet->EncodeToPNG());
    project_.Write("Assets/BundleResources/Atlas/flags.spriteatlas", R"({"texture": "flags.png", "sprites": [
        {"name": "red", "rect": [0, 0, 2, 2]}, {"name": "blue", "rect": [2, 0, 2, 2]}]})");
    // The base step launches the runtime and defines `ui` and `UI`, which the Lua below uses, so
    // it can't come later than that block.
    WatcherFixture::SetUp();
    // The object is inactive while the text and the key are added, so by the time it is activated
    // both are in place.
    Run(R"(
      L = Host.Fenwrit.Locale
      function localized(name, key)
        local o = ui(name); o:SetActive(false)
        local t = o:AddComponent(UI.Text)
        local l = o:AddComponent(L.LocalizedText); l.Key = key
        o:SetActive(true)
        return l, t
      end
    )");
  }
};

TEST_F(LocalisedComponents, TextsWaitForATableAndFollowEveryLanguageChange) {
  Run(R"(
    title, titleText = localized('Title', 'title')
    gold, goldText = localized('Gold', 'gold'); gold.Args = { 12 }
    sleeper, sleeperText = localized('Sleeper', 'title'); sleeper.enabled = false
    icon = ui('Flag'):AddComponent(UI.Image)
    iconLoader = watch(L.LocalizedImage, { Target = icon, Key = 'flag' }, icon.sceneObject)
  )");
  // No table has been loaded yet: the texts stay empty instead of showing a key or an error, and
  // the image has no sprite key.
  EXPECT_EQ(RunText("return titleText.text .. '|' .. goldText.text"), "|");
  EXPECT_EQ(RunText("return iconLoader.SpriteKey"), "");
  Run("L.Localization.Reload('en')");
  // The argument 12 was set before the table existed and is still used now. The disabled sleeper
  // stays empty.
  EXPECT_EQ(RunText("return titleText.text .. '|' .. goldText.text .. '|' .. sleeperText.text"), "Castle|12 gold|");
  EXPECT_EQ(RunText("return iconLoader.SpriteKey .. ' ' .. icon.sprite.name"), "flags$red red");
  Run("L.Localization.Reload('pt')");
  // Args are kept across the change of language: the same 12 goes through `{0} ouro`.
  EXPECT_EQ(RunText("return titleText.text .. '|' .. goldText.text .. '|' .. sleeperText.text"), "Castelo|12 ouro|");
  EXPECT_EQ(RunText("return icon.sprite.name"), "blue");
  Run("sleeper.enabled = true");  // a text enabled later renders then
  EXPECT_EQ(RunText("return sleeperText.text"), "Castelo");
}

TEST_F(LocalisedComponents, MissingKeysAndBadFormatsShowWhatWentWrong) {
  // Belongs to the third row below, where `two` wants two arguments and gets one.
  log_.Expect(R"(^Localize two with \[12\] failed$)");
  // The rows act on one component in order. An empty Args leaves `{0}` standing as plain text,
  // while too few arguments count as a failure and show the raw format in red. A key without an
  // entry appears in brackets, nil as [UNKNOWN]. After the rows the key is `two`, which the checks
  // below rely on; the refused call with 5 must not alter it.
  Run(R"(
    L.Localization.Reload('en')
    local l, t = localized('Text', 'gold')
    local rows = {
      { function() l.Args = { 12 } end, '12 gold' },
      { function() l.Args = {} end, '{0} gold' },
      { function() l.Key = 'two'; l.Args = { 12 } end, '<color=red>{0} and {1}</color>' },
      { function() l:Format('nothing', {}) end, '[nothing]' },
      { function() l:Format(nil, {}) end, '[UNKNOWN]' },
      { function() l:Format('two', { 'this', 'that' }) end, 'this and that' },
    }
    for i, row in ipairs(rows) do row[1](); check('row ' .. i, t.text, row[2]) end
    check('a key of the wrong kind', pcall(l.Format, l, 5, {}), false)
    check('key kept', l.Key, 'two')
    -- The same key does not render again; arguments always do.
    t.text = 'touched'
    l.Key = 'two'; check('same key', t.text, 'touched')
    l.Args = { 'a', 'b' }; check('arguments', t.text, 'a and b')
  )");
  EXPECT_EQ(Failures(), "");
  // The editor's check shows the settings rendered again and finds them valid.
  Engine::SceneObject* o = Engine::SceneObject::Find("Canvas/Text");
  // Overwriting the text first proves that CheckSettings renders: `a and b` can only come back
  // from the key and the Args the script set last.
  o->GetComponent<Engine::UI::Text>()->SetText("touched");
  EXPECT_TRUE(o->GetComponent<Fenwrit::Locale::LocalizedText>()->CheckSettings());
  EXPECT_EQ(o->GetComponent<Engine::UI::Text>()->text(), "a and b");
}

TEST_F(LocalisedComponents, WatchersSetKeysAndArguments) {
  // Both watchers write to the same text, so a key set by one meets the arguments left by the
  // other. A table sets the key from its first item and the arguments from the rest: { 'two', 3,
  // 'word' } gives `3 and word`. An empty table changes nothing. The number 2.5 is shown as 2. A
  // lone non-string key shows [UNKNOWN], but with an argument after it the call raises an error.
  Run(R"(
    L.Localization.Reload('en')
    local l, t = localized('Text', 'title')
    local keys = watch(W.LocalizedTextWatcher, { Target = l })
    local args = watch(W.LocalizedTextArgsWatcher, { Target = l })
    local rows = {
      { keys, 'gold', '{0} gold' },
      { args, 2.5, '2 gold' },
      { args, 'many', 'many gold' },
      { keys, { 'two', 3, 'word' }, '3 and word' },
      { args, { 7, 8 }, '7 and 8' },
      { keys, {}, '7 and 8' },
      { keys, { 'title' }, 'Castle' },
      { keys, { 5 }, '[UNKNOWN]' },
      { keys, nil, '[UNKNOWN]' },
    }
    for i, row in ipairs(rows) do row[1]:OnValueChanged(row[2]); check('row ' .. i, t.text, row[3]) end
    check('a key that is not a string', pcall(keys.OnValueChanged, keys, { 5, 6 }), false)
  )");
  EXPECT_EQ(Failures(), "");
}

TEST_F(LocalisedComponents, ImageSpriteAndPriceWatchersSetTheirKeys) {
  // The price lookup is replaced by a function that replies within the call, so the price text can
  // be read without running a frame.
  Run(R"(
    L.Localization.Reload('en')
    icon = ui('Flag'):AddComponent(UI.Image)
    loader = watch(L.LocalizedImage, { Target = icon }, icon.sceneObject)
    watch(W.LocalizedImageWatcher, { Target = loader }):OnValueChanged('flag')
    other = ui('Other'):AddComponent(UI.Image)
    local plain = watch(Host.Fenwrit.ImageSpriteLoader, { Target = other }, other.sceneObject)
    watch(W.ImageSpriteWatcher, { Target = plain }):OnValueChanged('flags$blue')
    asked = {}
    Host.Fenwrit.LocalizedPrice.GetLocalizedPrice = function(id, reply) asked[#asked + 1] = id; reply:Call('$1') end
    priceObject = ui('Price'); priceText = priceObject:AddComponent(UI.Text)
    price = priceObject:AddComponent(Host.Fenwrit.LocalizedPrice)
    watch(W.LocalizedPriceWatcher, { Target = price }):OnValueChanged('gems')
  )");
  EXPECT_EQ(RunText("return icon.sprite.name .. ' ' .. other.sprite.name"), "red blue");
  // Only the last request is compared, so a request made before the watcher set `gems` would not
  // matter.
  EXPECT_EQ(RunText("return asked[#asked] .. ' ' .. priceText.text"), "gems $1");
}

TEST_F(LocalisedComponents, WithoutATextTheTextIsDroppedWithAnErrorLine) {
  // The object has a rect transform but no text component; the line must name it by its full path.
  log_.Expect("^LocalizedText Canvas/Bare require Text/SdfText/RichMeshText$");
  Run("L.Localization.Reload('en'); ui('Bare'):AddComponent(L.LocalizedText)");
}

}  // namespace

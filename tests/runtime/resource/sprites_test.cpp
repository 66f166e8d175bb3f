// Sprites out of packed atlases, from Lua: the asset manager's sprite loads
// and their cache, the image's sprite loader, and the late binding of atlases
// named by tag, at once and through the request queue.

#include <regex>

#include "engine/graphics/texture.h"
#include "runtime/resource/bundle_config.h"
#include "runtime/resource/bundle_mgr.h"
#include "runtime/resource/sprite_loaders.h"
#include "tests/support/packed_game.h"

namespace {

using Drask::Resource::Bundle::BundleAssetCache;

// A 4x2 image: red on the left half, blue on the right.
std::string SheetPng() {
  // EncodeToPNG needs a filled image, so each of the eight pixels is set: x 0 and 1 are red, x 2
  // and 3 are blue, in both rows.
  Engine::Ref<Engine::Texture2D> t = Engine::Texture2D::Make(4, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) t->SetPixel(x, y, x < 2 ? Engine::Color(1, 0, 0, 1) : Engine::Color(0, 0, 1, 1));
  return t->EncodeToPNG();
}

// Describes two sprites on one sheet, with each rect given as x, y, width and height, so the rects
// match the halves painted by SheetPng: blue starts at x 2. The image name is pasted in unescaped
// and must hold no quote or backslash.
std::string AtlasJson(const std::string& image) {
  return R"({"texture": ")" + image + R"(", "sprites": [
      {"name": "red", "rect": [0, 0, 2, 2]}, {"name": "blue", "rect": [2, 0, 2, 2]}]})";
}

// A template whose image shows the sprite of `key`.
std::string IconTemplate(const std::string& key) {
  // The loader's Target refers back to the Image on the same object, by object name and component
  // class. The key goes in unescaped, so it must be free of quotes and backslashes.
  return R"({"objects": [{"name": "Icon", "components": [
      {"class": "Engine.RectTransform"}, {"class": "Engine.UI.Image"},
      {"class": "Fenwrit.ImageSpriteLoader", "fields": {"spriteKey_": ")" +
         key + R"(", "Target": {"ref": "Icon", "component": "Engine.UI.Image"}}}]}]})";
}

// Packs four atlases and one template before the game starts, then leaves Lua globals behind for
// the tests. Common and Other hold sprites with the same names, which lets the tests tell whether
// a sprite came from its atlas or from the cache.
class Sprites : public Tests::PackedGame {
 protected:
  void SetUp() override {
    const std::string png = SheetPng();
    // The image's name differs from the atlas's: assets are named without their extension.
    Asset("Assets/BundleResources/Atlas/Common.spriteatlas", AtlasJson("common_sheet.png"));
    Asset("Assets/BundleResources/Atlas/common_sheet.png", png);
    Asset("Assets/BundleResources/Atlas/Other.spriteatlas", AtlasJson("Other_Sheet.png"));
    Asset("Assets/BundleResources/Atlas/Other_Sheet.png", png);
    // Bound by tag, this atlas arrives through the request queue in a later frame, while Common is
    // there at once.
    Asset("Assets/BundleResources/Atlas/AsyncIcons.spriteatlas", AtlasJson("asyncicons_sheet.png"));
    Asset("Assets/BundleResources/Atlas/asyncicons_sheet.png", png);
    // No asset called missing.png is added, so loading this atlas fails at its image.
    Asset("Assets/BundleResources/Atlas/Broken.spriteatlas", AtlasJson("missing.png"));
    Asset("Assets/BundleResources/Prefabs/Icon.prefab", IconTemplate("Common$blue"));
    Start();
    Launch();
    // E, RM, canvas and image() are globals because later chunks of the same test use them.
    // image() switches its object off before adding the Image, so the tag and sprite name are both
    // set before a test shows it.
    Run(R"(
      E = Host.Engine
      RM = Host.Drask.Resource.ResourceManager
      canvas = E.SceneObject('Canvas'); canvas:AddComponent(E.RectTransform); canvas:AddComponent(E.Canvas)
      function image(name, tag, sprite)
        local o = E.SceneObject(name); o:SetActive(false)
        o:AddComponent(E.RectTransform); o.transform:SetParent(canvas.transform, false)
        local i = o:AddComponent(E.UI.Image); i.atlasTag = tag; i.spriteName = sprite
        return i
      end
    )");
  }
};

TEST_F(Sprites, ASpriteComesOutOfItsAtlasAndIsCachedByItsBareName) {
  // The load that fails still returns nil to the script and raises no Lua error.
  log_.Expect("cannot read its image missing.png");
  EXPECT_TRUE(RunBool("return RM.LoadSprite('Atlas/Broken', 'red') == nil"));
  Run(R"(
    blue = RM.LoadSprite("Atlas/Common", "blue")
    again = RM.LoadSprite("Atlas/Other", "blue")
  )");
  EXPECT_TRUE(RunBool("return blue ~= nil and blue.name == 'blue' and blue.rect.x == 2"));
  // The second atlas's sprite of the same name is the first one's while it is cached.
  EXPECT_TRUE(RunBool("return again == blue"));
  // One reference for each of the two LoadSprite calls, although the second named another atlas.
  EXPECT_EQ(BundleAssetCache::RefCountOf("blue"), 2u);
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 1u);  // the atlas keeps its load's reference
  // The atlas loads here and only the sprite is absent; the answer is nil as well.
  EXPECT_TRUE(RunBool("return RM.LoadSprite('Atlas/Common', 'green') == nil"));
  // The texture carries the atlas's asset name in lower case, not the name of its sheet,
  // common_sheet.
  EXPECT_EQ(RunText("return RM.LoadSprite('Atlas/Common', 'red').texture.name"), "atlas/common");
}

TEST_F(Sprites, AnAsynchronousSpriteLoadCallsBackOnceWithTheSpriteOrNothing) {
  // The callbacks store the text "nil" for a missing sprite. Storing a real nil at #got + 1 would
  // leave the list as it was, and the callback could not be counted.
  Run(R"(
    got = {}
    RM.LoadSpriteAsync("Atlas/Other", "red", function(s) got[#got + 1] = s and s.name or "nil" end)
    RM.LoadSpriteAsync("Atlas/Other", "green", function(s) got[#got + 1] = s and s.name or "nil" end)
  )");
  // Neither callback has run inside the call that asked for it.
  EXPECT_EQ(RunInt("return #got"), 0);
  // Polls for at most ten frames, so a callback that never comes fails the next check instead of
  // hanging the test.
  for (int i = 0; i < 10 && RunInt("return #got") < 2; ++i) Frames(1);
  EXPECT_EQ(RunText("return table.concat(got, ' ')"), "red nil");
  // Cached now: answered at once, exactly once.
  Run("RM.LoadSpriteAsync('Atlas/Common', 'red', function(s) got[#got + 1] = 'cached ' .. s.name end)");
  // Two more frames give a repeated callback the time to show up as an extra entry.
  Frames(2);
  EXPECT_EQ(RunText("return table.concat(got, ' ')"), "red nil cached red");
}

TEST_F(Sprites, TheImageLoaderLoadsItsAuthoredKeyAndGivesTheAtlasBack) {
  Run(R"(
    icon = RM.Instantiate("Prefabs/Icon")
    loader = icon:GetComponent(Host.Fenwrit.ImageSpriteLoader)
    img = icon:GetComponent(E.UI.Image)
  )");
  EXPECT_TRUE(RunBool("return img.enabled and img.sprite.name == 'blue' and loader.SpriteKey == 'Common$blue'"));
  EXPECT_EQ(BundleAssetCache::RefCountOf("blue"), 1u);
  Run("loader.SpriteKey = 'Common$blue'");  // the same key: nothing happens
  // A reload of the same key would have shown here as a changed count.
  EXPECT_EQ(BundleAssetCache::RefCountOf("blue"), 1u);
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 1u);
  Run("loader.SpriteKey = ''");  // gives back the sprite's reference and the atlas's
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 0u);
  EXPECT_EQ(BundleAssetCache::RefCountOf("blue"), 0u);
  EXPECT_TRUE(RunBool("return not img.enabled and img.sprite == nil"));

  // The image was disabled by the empty key, so this also checks that a new sprite enables it
  // again.
  Run("loader.SpriteKey = 'Other$red'");
  EXPECT_TRUE(RunBool("return img.enabled and img.sprite.name == 'red'"));

  // A key that does not split into two parts: logged, nothing shown, the key kept.
  for (const char* bad : {"NoSeparator", "A$b$c"}) {
    // Each $ in the key gets a backslash, so A$b$c is expected as A\$b\$c: in a regular expression
    // a bare $ matches the end of the text and not the character itself.
    log_.Expect(std::regex_replace(std::string("图片参数设置错误") + bad, std::regex("\\$"), "\\$"));
    Run(std::string("loader.SpriteKey = '") + bad + "'");
    // For the first bad key this also shows that the red sprite from Other$red was taken down.
    EXPECT_TRUE(RunBool("return not img.enabled and img.sprite == nil")) << bad;
    EXPECT_EQ(RunText("return loader.SpriteKey"), bad);
  }
}

TEST_F(Sprites, EachLoaderGivesBackExactlyWhatItsLoadTook) {
  const std::string atlasBundle = Drask::Resource::Bundle::BundleConfig::GetBundleName("atlas/common");
  // These objects are active from the start, so Target is set before SpriteKey: assigning the key
  // starts the load, which needs the image to show its sprite on.
  Run(R"(
    function loaderWith(key)
      local o = E.SceneObject('Loader'); o:AddComponent(E.RectTransform); o.transform:SetParent(canvas.transform, false)
      local l = o:AddComponent(Host.Fenwrit.ImageSpriteLoader)
      l.Target = o:AddComponent(E.UI.Image); l.SpriteKey = key
      return o
    end
    first = loaderWith('Common$red')
    second = loaderWith('Common$red')  -- served from the sprite's cache entry
  )");
  EXPECT_EQ(BundleAssetCache::RefCountOf("red"), 2u);
  // The second loader took a reference on the sprite only. If it gave back one on the atlas too,
  // the count would no longer match what was taken.
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 1u);
  Run("E.SceneObject.Destroy(first) E.SceneObject.Destroy(second)");
  Frames(1);
  EXPECT_EQ(BundleAssetCache::RefCountOf("red"), 0u);
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 0u);
  // With the last atlas reference gone, the bundle that held it is unloaded too.
  EXPECT_FALSE(Drask::Resource::Bundle::BundleMgr::TryGetLoaded(atlasBundle));

  // A script's own reference on an atlas stays with the script, also when a
  // loader's sprite of the same name comes from another atlas's cache entry.
  Run(R"(
    held = RM.LoadAsset('Atlas/Other')
    shown = loaderWith('Common$blue')
    third = loaderWith('Other$blue')
    fourth = loaderWith('Other$red')
    E.SceneObject.Destroy(third)
    E.SceneObject.Destroy(fourth)
  )");
  Frames(1);
  // Traced: held takes one reference on atlas/other, and fourth takes a second by loading red from
  // it. third finds blue cached from Common and takes none. Destroying fourth brings the count
  // from 2 to 1; if third also gave one back for the atlas its key names, the script's own would
  // be lost and this would read 0.
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/other"), 1u);
  EXPECT_EQ(BundleAssetCache::RefCountOf("blue"), 1u);  // the loader still showing it
  // Succeeds because the script's reference is still there to release.
  EXPECT_TRUE(RunBool("return RM.Release('Atlas/Other')"));
  Run("E.SceneObject.Destroy(shown)");
  Frames(1);
  EXPECT_EQ(BundleAssetCache::RefCountOf("blue"), 0u);
  EXPECT_FALSE(Drask::Resource::Bundle::BundleMgr::TryGetLoaded(atlasBundle));
}

TEST_F(Sprites, TheParticleLoaderTakesAKeySetBeforeItsStartAndGivesTheAtlasBackWhenDestroyed) {
  // The object stays inactive while Target and SpriteKey are set, so the key is in place before
  // the loader starts.
  Run(R"(
    sparks = E.SceneObject('Sparks'); sparks:SetActive(false)
    sparks:AddComponent(E.RectTransform); sparks.transform:SetParent(canvas.transform, false)
    fx = sparks:AddComponent(E.Widgets.UIParticle)
    sparkLoader = sparks:AddComponent(Host.Fenwrit.UIParticleSpriteLoader)
    sparkLoader.Target = fx
    sparkLoader.SpriteKey = 'Common$red'
  )");
  EXPECT_TRUE(RunBool("return fx.sprite == nil"));  // only stored until the component is created
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 0u);
  Run("sparks:SetActive(true)");
  EXPECT_TRUE(RunBool("return fx.enabled and fx.sprite.name == 'red'"));
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 1u);
  EXPECT_EQ(RunText("return fx.mainTexture.name"), "atlas/common");
  // Nothing else holds blue in this test, so it is really loaded from Atlas/Other. A blue cached
  // from Common would have left atlas/other at 0.
  Run("sparkLoader.SpriteKey = 'Other$blue'");
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/common"), 0u);
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/other"), 1u);
  Run("E.SceneObject.Destroy(sparks)");
  Frames(1);
  EXPECT_EQ(BundleAssetCache::RefCountOf("atlas/other"), 0u);
}

TEST_F(Sprites, AtlasesNamedByTagAreBoundWhenTheirImageIsShown) {
  // The atlas manager is added before either image is shown, so it is there when they ask for
  // their tags.
  Run(R"(
    Host.Engine.SceneObject('Boot'):AddComponent(Host.Drask.Resource.SpriteAtlasMgr)
    now = image('Now', 'Common', 'red')
    later = image('Later', 'AsyncIcons', 'blue')
    now.sceneObject:SetActive(true)
    later.sceneObject:SetActive(true)
  )");
  EXPECT_EQ(RunText("return now.sprite.name"), "red");
  EXPECT_TRUE(RunBool("return later.sprite == nil"));  // through the queue, in a later frame
  for (int i = 0; i < 10 && RunBool("return later.sprite == nil"); ++i) Frames(1);
  EXPECT_EQ(RunText("return later.sprite.name"), "blue");
  EXPECT_TRUE(RunBool("return Host.Engine.SpriteAtlasManager.Bound('AsyncIcons') ~= nil"));
}

TEST_F(Sprites, AnAsynchronousAtlasThatFailsIsAskedForAgainThreeTimesAtMost) {
  // No atlas called AsyncNowhere is packed, so each request for this tag fails.
  Run(R"(
    Host.Engine.SceneObject('Boot'):AddComponent(Host.Drask.Resource.SpriteAtlasMgr)
    missing = image('Missing', 'AsyncNowhere', 'red')
    missing.sceneObject:SetActive(true)
  )");
  // The 4 counts the first load and the three repeats.
  log_.Expect("failed to load 4 times and is not asked for again");
  Frames(30);
  // Thirty frames leave room for further tries after the last one; a single message shows that the
  // tag was given up for good.
  EXPECT_EQ(log_.Count("failed to load 4 times"), 1);
  EXPECT_TRUE(RunBool("return missing.sprite == nil"));
  EXPECT_TRUE(RunBool("return Host.Engine.SpriteAtlasManager.Bound('AsyncNowhere') == nil"));
}

}  // namespace

// Textures, atlases, cameras and the text layout, on a running Application.

#include <gtest/gtest.h>

#include "engine/graphics/camera.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/text_layout.h"
#include "engine/graphics/texture.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Engine::Vector3;

class GraphicsTest : public Tests::RuntimeFixture {
 protected:
  GraphicsTest() { Launch(""); }

  // A 4 x 2 PNG: the left half red, the right half blue.
  static std::string TwoColourPng() {
    Engine::Ref<Engine::Texture2D> t = Engine::New<Engine::Texture2D>(4, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) t->SetPixel(x, y, x < 2 ? Engine::Color{1, 0, 0, 1} : Engine::Color{0, 0, 1, 1});
    return t->EncodeToPNG();
  }
};

TEST_F(GraphicsTest, APngComesBackAsItWasAndADamagedOneIsRefused) {
  Engine::Ref<Engine::Texture2D> t = Engine::New<Engine::Texture2D>();
  ASSERT_TRUE(t->LoadImage(TwoColourPng()));
  EXPECT_EQ(t->width(), 4);
  EXPECT_EQ(t->GetPixel(0, 0), (Engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(t->GetPixel(3, 1), (Engine::Color{0, 0, 1, 1}));
  log_.Expect("not an image");
  std::string broken = TwoColourPng();
  broken.resize(broken.size() / 3);
  EXPECT_FALSE(t->LoadImage(broken));
  EXPECT_EQ(t->width(), 4);  // unchanged
}

TEST_F(GraphicsTest, AnAtlasNamesItsSpritesAndALateBindingIsAnsweredOnce) {
  const std::string json = R"({"texture": "ui.png", "sprites": [
      {"name": "red", "rect": [0, 0, 2, 2], "border": [1, 0, 1, 0]},
      {"name": "blue", "rect": [2, 0, 2, 2], "pivot": [0, 0]},
      {"name": "empty", "rect": [0, 0, 0, 2]}]})";
  log_.Expect("sprite empty has an empty rectangle");
  Engine::Ref<Engine::SpriteAtlas> atlas = Engine::SpriteAtlas::LoadFromBytes(json, TwoColourPng(), "ui");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->spriteCount(), 2);
  EXPECT_EQ(atlas->GetSprite("blue")->UV(), Engine::Vector4(0.5f, 0, 1, 1));
  EXPECT_EQ(atlas->GetSprite("red")->border(), Engine::Vector4(1, 0, 1, 0));
  EXPECT_FALSE(atlas->GetSprite("green"));
  log_.Expect("not an image");
  EXPECT_FALSE(Engine::SpriteAtlas::LoadFromBytes(json, "no image", "ui"));

  int asked = 0;
  Engine::SpriteAtlasManager::Answer answer;
  Engine::SpriteAtlasManager::atlasRequested().Add(
      [&](const std::string& tag, const Engine::SpriteAtlasManager::Answer& a) {
        ++asked;
        EXPECT_EQ(tag, "ui");
        answer = a;
      });
  std::vector<Engine::SpriteAtlas*> got;
  Engine::SpriteAtlasManager::Request("ui", [&](Engine::SpriteAtlas* a) { got.push_back(a); });
  Engine::SpriteAtlasManager::Request("ui", [&](Engine::SpriteAtlas* a) { got.push_back(a); });
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(got.empty());
  answer(atlas.Get());
  EXPECT_EQ(got, (std::vector<Engine::SpriteAtlas*>{atlas.Get(), atlas.Get()}));
  Engine::SpriteAtlasManager::Request("ui", [&](Engine::SpriteAtlas* a) { got.push_back(a); });
  EXPECT_EQ(asked, 1);  // bound now
  EXPECT_EQ(got.size(), 3u);
}

TEST_F(GraphicsTest, CamerasConvertBothWaysInBothProjections) {
  Run(R"(
    E = Host.Engine
    o = E.SceneObject('Camera')
    cam = o:AddComponent(E.Camera)
    o.transform.position = E.Vector3(1, 2, -10)
  )");
  for (const char* setup :
       {"cam.orthographic = false; cam.fieldOfView = 60", "cam.orthographic = true; cam.orthographicSize = 5"}) {
    Run(setup);
    // The centre of the screen looks straight ahead.
    EXPECT_EQ(RunText("local s = cam:WorldToScreenPoint(E.Vector3(1, 2, 0)) "
                      "return string.format('%.2f %.2f %.2f', s.x, s.y, s.z)"),
              "640.00 360.00 10.00")
        << setup;
    EXPECT_EQ(RunText("local w = cam:ScreenToWorldPoint(cam:WorldToScreenPoint(E.Vector3(3, -1, 4))) "
                      "return string.format('%.3f %.3f %.3f', w.x, w.y, w.z)"),
              "3.000 -1.000 4.000")
        << setup;
    EXPECT_EQ(RunText("local v = cam:ScreenToViewportPoint(E.Vector3(320, 180, 0)) "
                      "return string.format('%.2f %.2f', v.x, v.y)"),
              "0.25 0.25");
  }
  // A perspective ray through the top edge leans up by half the field of view.
  Run("cam.orthographic = false; r = cam:ScreenPointToRay(E.Vector3(640, 720, 0))");
  EXPECT_NEAR(Run("return math.deg(math.atan(r.direction.y, r.direction.z))").AsNumber(), 30, 0.01);
  Run("other = E.SceneObject('Overlay'):AddComponent(E.Camera); cam:AddToStack(other); cam:AddToStack(other)");
  EXPECT_EQ(RunInt("return #cam.cameraStack"), 1);
}

TEST_F(GraphicsTest, TheLayoutWrapsAlignsAndKeepsItsFootingOnBadText) {
  Engine::Font* font = Engine::Font::Default();
  ASSERT_NE(font, nullptr);
  Engine::TextSettings s;
  s.font = font;
  s.fontSize = 20;
  s.size = Engine::Vector2(120, 200);
  Engine::TextLayout l;
  Engine::LayoutText("one two three four five", s, l);
  EXPECT_GT(l.lineCount, 1);
  for (const auto& q : l.quads) EXPECT_LE(q.rect.x + q.rect.width, 121.0f);
  // Centred text sits around the middle.
  s.alignment = Engine::TextAnchor::MiddleCenter;
  s.wrap = false;
  Engine::LayoutText("ab", s, l);
  ASSERT_EQ(l.quads.size(), 2u);
  const float mid = (l.quads.front().rect.x + l.quads.back().rect.x + l.quads.back().rect.width) / 2;
  EXPECT_NEAR(mid, 60, 2);
  // Colour tags colour their glyphs; an unclosed tag is shown as written.
  Engine::LayoutText("a<color=#ff0000>b</color>c", s, l);
  ASSERT_EQ(l.quads.size(), 3u);
  EXPECT_EQ(l.quads[1].color, (Engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(l.quads[2].color, s.color);
  Engine::LayoutText("a<color=#ff0000", s, l);
  EXPECT_EQ(l.characterCount, 15);  // every character of it
  // Invalid UTF-8 shows as a replacement, and the CJK fallback draws Chinese, Japanese and Korean.
  Engine::LayoutText(std::string("x\xff\xfey"), s, l);
  EXPECT_EQ(l.characterCount, 4);           // one replacement a bad byte
  EXPECT_TRUE(font->HasCharacter(0x4E2D));  // 中
  EXPECT_TRUE(font->HasCharacter(0x3042));  // あ
  EXPECT_TRUE(font->HasCharacter(0xD55C));  // 한
  Engine::LayoutText("中あ한", s, l);
  EXPECT_EQ(l.quads.size(), 3u);
  // A damaged font is refused.
  log_.Expect("is no font");
  EXPECT_FALSE(Engine::Font::CreateFromBytes("not a font at all", "broken"));
}

// A text that finds characters by quad index gets one quad for each character
// but blanks and colour tags: empty ones for markup and for glyphs without
// pixels, at the pen, so the glyphs after them stay where they were.
TEST_F(GraphicsTest, TheLayoutCanGiveOneQuadForEachCountedCharacter) {
  Engine::TextSettings s;
  s.font = Engine::Font::Default();
  s.fontSize = 20;
  s.size = Engine::Vector2(400, 100);
  s.quadPerCharacter = true;
  struct Case {
    const char* text;
    size_t quads;
    size_t plainQuads;  // the same text in the ordinary layout
  } kCases[] = {
      {"A B\tC\nD", 4, 4},
      {"<b>A</b>", 8, 1},
      {"<i>A</i>B", 9, 2},
      {"<size=30>A</size>", 17, 1},
      {"<color=red>A</color>", 1, 1},
      {"<color=nothing>A</color>", 1, 16},  // a colour tag all the same, here
      {"<color=a b>A", 1, 11},              // blanks inside: a colour tag as counted
      {"<x>A", 4, 4},                       // no tag, shown as written
      {"A\xE3\x80\x80"
       "B",
       3, 2},  // U+3000 has no pixels
      {"A\r\nB", 3, 2},
  };
  Engine::TextLayout l;
  for (const Case& c : kCases) {
    s.quadPerCharacter = true;
    Engine::LayoutText(c.text, s, l);
    EXPECT_EQ(l.quads.size(), c.quads) << c.text;
    s.quadPerCharacter = false;
    Engine::LayoutText(c.text, s, l);
    EXPECT_EQ(l.quads.size(), c.plainQuads) << c.text;
  }
  s.quadPerCharacter = true;
  Engine::LayoutText("AB", s, l);
  const Engine::Rect b = l.quads.at(1).rect;
  Engine::LayoutText("A<b><size=20>B</size></b>", s, l);
  ASSERT_EQ(l.quads.size(), 1u + 3 + 9 + 1 + 7 + 4);
  EXPECT_EQ(l.quads[13].rect, b);
  EXPECT_EQ(l.quads[1].rect.width, 0);
  EXPECT_EQ(l.characterCount, 2);  // what the text shows
  // Markup takes no room: it neither breaks a line nor makes one of its own.
  s.size = Engine::Vector2(5, 100);
  for (bool counted : {false, true}) {
    s.quadPerCharacter = counted;
    Engine::LayoutText("<b>W</b><i>W</i>", s, l);
    EXPECT_EQ(l.lineCount, 2) << counted;
  }
  s.size = Engine::Vector2(400, 100);
  // An unparsed colour keeps the one before it.
  Engine::LayoutText("<color=#00ff00>A<color=nothing>B</color>C</color>D", s, l);
  ASSERT_EQ(l.quads.size(), 4u);
  EXPECT_EQ(l.quads[1].color, (Engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(l.quads[2].color, (Engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(l.quads[3].color, s.color);
}

TEST_F(GraphicsTest, ImagesBuildSlicedAndFilledMeshesAndZeroRectanglesBuildNothing) {
  Run(R"(
    E = Host.Engine
    canvas = E.SceneObject('Canvas'); canvas:AddComponent(E.RectTransform); canvas:AddComponent(E.Canvas)
    function image(name)
      local o = E.SceneObject(name); o:AddComponent(E.RectTransform); o.transform:SetParent(canvas.transform, false)
      o.transform.sizeDelta = E.Vector2(100, 40)
      return o:AddComponent(E.UI.Image)
    end
    tex = E.Texture2D(8, 8)
    sprite = E.Sprite.Create(tex, E.Rect(0, 0, 8, 8), E.Vector2(0.5, 0.5))
    sliced = image('Sliced'); sliced.sprite = sprite; sliced.type = 1
    filled = image('Filled'); filled.type = 3; filled.fillMethod = 0; filled.fillAmount = 0.25
    radial = image('Radial'); radial.type = 3; radial.fillAmount = 0.5
    empty = image('Empty'); empty.transform.sizeDelta = E.Vector2(-10, 0)
  )");
  Frames(1);
  EXPECT_EQ(RunInt("return sliced.vertexCount"), 4);  // no border: one quad
  Run("sprite = E.Sprite.Create(tex, E.Rect(0, 0, 8, 8), E.Vector2(0.5, 0.5))");
  // Borders come from atlases; a sprite made in code has none, so slice by hand through an atlas.
  Run(R"(
    local png = tex:EncodeToPNG()
    atlas = E.SpriteAtlas.LoadFromBytes('{"sprites":[{"name":"s","rect":[0,0,8,8],"border":[2,2,2,2]}]}', png, 'a')
    sliced.sprite = atlas:GetSprite('s')
  )");
  Frames(1);
  EXPECT_EQ(RunInt("return sliced.vertexCount"), 9 * 4);
  EXPECT_EQ(RunInt("return filled.vertexCount"), 4);
  EXPECT_EQ(RunInt("return empty.vertexCount"), 0);
  EXPECT_GT(RunInt("return radial.vertexCount"), 3);
}

}  // namespace

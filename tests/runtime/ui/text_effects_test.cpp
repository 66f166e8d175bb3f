// The rainbow and the hyperlink text, read from a scene file as content
// places them: glyph colours by gradient key, links that make no glyph,
// underlines under every line of a link, and taps through injected input.

#include "runtime/ui/text_effects.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"
#include "runtime/ui/hyperlink_text.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Engine::Color;

const char* kScreen = R"({"objects": [
  {"name": "Canvas", "components": [
     {"class": "Engine.RectTransform", "fields": {"sizeDelta": [1280, 720], "anchoredPosition": [640, 360]}},
     {"class": "Engine.Canvas"}, {"class": "Engine.UI.GraphicRaycaster"}],
   "children": [
     {"name": "Title", "components": [
        {"class": "Engine.RectTransform", "fields": {"sizeDelta": [400, 60]}},
        {"class": "Engine.UI.Text", "fields": {"text": "ABCDE", "fontSize": 24}},
        {"class": "Drask.TextRainbow", "fields": {"open": true, "scrollSpeed": 3, "gradient": {"colorKeys": [
           {"color": [1, 0, 0, 1], "time": 0}, {"color": [0, 1, 0, 1], "time": 0.5},
           {"color": [0, 0, 1, 1], "time": 1}]}}}]},
     {"name": "Story", "components": [
        {"class": "Engine.RectTransform", "fields": {"sizeDelta": [600, 200], "anchoredPosition": [0, 200]}},
        {"class": "Hyperlink.TextHyperlink", "fields": {"fontSize": 24}}]}]},
  {"name": "EventSystem", "components": [{"class": "Engine.UI.EventSystem"}]}]})";

class TextEffects : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    Engine::Scene* scene = app_.CreateScene("Texts");
    app_.SetActiveScene(scene);
    Engine::SceneLoader::LoadTextInto(kScreen, "texts.scene", *scene);
    Engine::LuaEnv& env = Launch("");
    rainbow_ = Engine::SceneObject::Find("Canvas/Title")->GetComponent<Drask::TextRainbow>();
    story_ = Engine::SceneObject::Find("Canvas/Story")->GetComponent<Hyperlink::TextHyperlink>();
    env.SetGlobal("rainbow", Engine::Convert<Drask::TextRainbow*>::To(rainbow_));
    env.SetGlobal("story", Engine::Convert<Hyperlink::TextHyperlink*>::To(story_));
    Frames(1);
  }
  const Engine::Mesh& TitleMesh() {
    return Engine::SceneObject::Find("Canvas/Title")->GetComponent<Engine::UI::Text>()->mesh();
  }
  // The key of each glyph of the title, by its first vertex's colour.
  std::string GlyphKeys() {
    std::string keys;
    const auto& v = TitleMesh().vertices;
    for (size_t i = 0; i < v.size(); i += 4) {
      const Color& c = v[i].color;
      keys += c.r == 1 ? 'R' : c.g == 1 ? 'G' : c.b == 1 ? 'B' : '?';
    }
    return keys;
  }
  // Clicks at a point of the story text's own space.
  void ClickStory(Engine::Vector2 local) {
    const Engine::Vector3 s = story_->transform()->TransformPoint(Engine::Vector3(local.x, local.y, 0));
    Engine::InputFeed::MoveMouse(s.x, s.y);
    Engine::InputFeed::PressMouse(0);
    Frames(1);
    Engine::InputFeed::ReleaseMouse(0);
    Frames(1);
  }
  static Engine::Vector2 Centre(const Engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  Drask::TextRainbow* rainbow_ = nullptr;
  Hyperlink::TextHyperlink* story_ = nullptr;
};

TEST_F(TextEffects, ARainbowColoursEachGlyphByKeyAndCyclesInLoopMode) {
  // Open in the scene, but it shows only once the switch or the text is set.
  EXPECT_EQ(GlyphKeys(), "?????");
  Run("rainbow.Text = 'ABCDE'");
  Frames(1);
  EXPECT_EQ(GlyphKeys(), "RGBRG");
  EXPECT_EQ(RunInt("return rainbow.ColorCount"), 3);
  // Loop at 3 steps a second: one key further every 20 frames, two after 40.
  Run("rainbow.ColorType = Host.Drask.VerticesColorType.Loop");
  Frames(40);
  EXPECT_EQ(rainbow_->startIndex(), 2);
  Frames(1);
  EXPECT_EQ(GlyphKeys(), "BRGBR");
  Run("rainbow.Text = ''");  // an empty text switches it off
  EXPECT_EQ(RunText("return rainbow.Text"), "");
  Run("rainbow.Text = 'AB' rainbow.OpenRainbow = false");
  Frames(1);
  EXPECT_EQ(GlyphKeys(), "??");
  // A gradient without keys colours nothing and divides by nothing.
  rainbow_->gradient->colorKeys.clear();
  Run("rainbow.OpenRainbow = true rainbow.Text = 'ABC'");
  Frames(3);
  EXPECT_EQ(GlyphKeys(), "???");
}

TEST_F(TextEffects, LinksMakeNoGlyphAndAreUnderlinedInTheirColour) {
  Run("story.text = 'Go <a href=shop><color=#00ff00>to shop</color></a> or <a href=bag>bag</a>'");
  Frames(1);
  const auto& links = story_->links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].Link, "shop");
  EXPECT_EQ(links[0].Text, "toshop");
  EXPECT_EQ(links[0].StartIndex, 2);  // the space before it is not counted
  EXPECT_EQ(links[0].EndIndex, 8);
  EXPECT_EQ(links[1].StartIndex, 10);
  // The second link has no colour of its own and keeps the first one's.
  EXPECT_EQ(links[1].Color, (Color{0, 1, 0, 1}));
  // 13 glyphs, then one underline quad for each link's one line.
  const Engine::Mesh& mesh = story_->mesh();
  ASSERT_EQ(mesh.vertices.size(), 13u * 4 + 2 * 4);
  const Engine::Rect box = links[1].Boxes.at(0);
  const auto* line = &mesh.vertices[13 * 4 + 4];
  EXPECT_FLOAT_EQ(line[0].position.x, box.x - 8);
  EXPECT_FLOAT_EQ(line[1].position.x, box.x + box.width + 8);
  EXPECT_FLOAT_EQ(line[2].position.y, box.y - 4);
  EXPECT_EQ(line[3].color, (Color{0, 1, 0, 1}));
}

TEST_F(TextEffects, ATapOnALinkReachesTheScriptWithItsTargetAndText) {
  Run(R"(heard = {}
    story.onClickLink:Add(function(link, text) heard[#heard + 1] = link .. '=' .. text end)
    story.text = '<a href=help>Help</a> and more words here')");
  Frames(1);
  ClickStory(Centre(story_->links().at(0).Boxes.at(0)));
  EXPECT_EQ(RunText("return table.concat(heard, ',')"), "help=Help");
  ClickStory({250, 0});  // over plain words
  EXPECT_EQ(RunInt("return #heard"), 1);
}

// A Chinese link that wraps gets a box and an underline on each line, with
// glyph indices counted in characters, not bytes.
TEST_F(TextEffects, AChineseLinkAcrossTwoLinesGetsTwoBoxes) {
  Run(R"(story.transform.sizeDelta = Host.Engine.Vector2(150, 200)
    story.text = '前往<a href=map>世界地图上的城市</a>吧')");
  Frames(1);
  const auto& links = story_->links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].StartIndex, 2);
  EXPECT_EQ(links[0].Length, 8);
  ASSERT_EQ(links[0].Boxes.size(), 2u);
  EXPECT_LT(links[0].Boxes[1].y, links[0].Boxes[0].y);
  EXPECT_EQ(story_->mesh().vertices.size(), 11u * 4 + 2 * 4);
}

// Whatever comes before a link, its box lies over its own glyphs: markup that
// counts as characters and glyphs without pixels get empty quads, so quad
// indices and character indices agree.
TEST_F(TextEffects, ALinkAfterAnyMarkupOrAnEmptyGlyphIsBoxedOverItsOwnGlyphs) {
  auto boxOf = [&](const std::string& text) {
    story_->SetText(text);
    Frames(1);
    const auto& links = story_->links();
    EXPECT_EQ(links.size(), 1u) << text;
    EXPECT_EQ(links.empty() ? 0u : links[0].Boxes.size(), 1u) << text;
    return links.empty() || links[0].Boxes.empty() ? Engine::Rect{} : links[0].Boxes[0];
  };
  const Engine::Rect plain = boxOf("AB<a href=x>CD</a>");
  ASSERT_GT(plain.width, 0);
  struct Case {
    const char* text;
    bool sameX;  // else the link moves right by what stands before it
  } kCases[] = {
      {"<b>AB</b><a href=x>CD</a>", true},
      {"<i>AB</i><a href=x>CD</a>", true},
      {"<size=24>AB</size><a href=x>CD</a>", true},
      {"<color=red>AB</color><a href=x>CD</a>", true},
      {"<color=nothing>AB</color><a href=x>CD</a>", true},
      {"AB\xE3\x80\x80<a href=x>CD</a>", false},  // U+3000, the full-width space
      {"AB\r<a href=x>CD</a>", false},
  };
  for (const Case& c : kCases) {
    const Engine::Rect box = boxOf(c.text);
    EXPECT_FLOAT_EQ(box.width, plain.width) << c.text;
    EXPECT_FLOAT_EQ(box.y, plain.y) << c.text;
    EXPECT_FLOAT_EQ(box.height, plain.height) << c.text;
    if (c.sameX)
      EXPECT_FLOAT_EQ(box.x, plain.x) << c.text;
    else
      EXPECT_GE(box.x, plain.x) << c.text;
  }
  // Markup inside a link is counted into it: the box starts at the pen
  // before the first glyph's bearing and still ends at its last glyph.
  const Engine::Rect inner = boxOf("AB<a href=x><b>CD</b></a>");
  EXPECT_NEAR(inner.x, plain.x, 2);
  EXPECT_FLOAT_EQ(inner.x + inner.width, plain.x + plain.width);
}

TEST_F(TextEffects, ALinkOnEachOfThreeLinesGetsItsOwnBoxAndUnderline) {
  Run(R"(heard = {}
    story.onClickLink:Add(function(link, text) heard[#heard + 1] = link .. '=' .. text end)
    story.text = 'Go to <a href=1>one</a>\r\nthen <b><a href=2>two</a></b>\nand <a href=3>three</a>')");
  Frames(1);
  const auto& links = story_->links();
  ASSERT_EQ(links.size(), 3u);
  float above = 1e9f;
  for (const auto& link : links) {
    ASSERT_EQ(link.Boxes.size(), 1u) << link.Text;
    EXPECT_LT(link.Boxes[0].y + link.Boxes[0].height, above) << link.Text;  // each a line below the last
    above = link.Boxes[0].y + link.Boxes[0].height / 2;
    ClickStory(Centre(link.Boxes[0]));
  }
  EXPECT_EQ(RunText("return table.concat(heard, ',')"), "1=one,2=two,3=three");
  // Three underlines after the text's quads, one under each link.
  const auto& v = story_->mesh().vertices;
  ASSERT_GE(v.size(), 3u * 4);
  for (int i = 0; i < 3; ++i) {
    const auto* line = &v[v.size() - 4 * (3 - i)];
    EXPECT_FLOAT_EQ(line[0].position.x, links[i].Boxes[0].x - 8);
    EXPECT_FLOAT_EQ(line[0].position.y, links[i].Boxes[0].y);
  }
}

// Texts pieced together from every kind of character and markup, malformed
// ones too: the text's quads are always exactly the characters counted up to
// the end of a last link, so the link's glyph is where its index says.
TEST_F(TextEffects, TheQuadsAgreeWithTheCountedCharactersWhateverTheMarkup) {
  static const char* const kPieces[] = {"A",
                                        "\xE4\xB8\xAD",
                                        " ",
                                        "\t",
                                        "\n",
                                        "\r",
                                        "\xE3\x80\x80",
                                        "<b>",
                                        "</b>",
                                        "<i>",
                                        "</i>",
                                        "<size=30>",
                                        "</size>",
                                        "<size=3 0>",
                                        "<color=red>",
                                        "</color>",
                                        "<color=bogus>",
                                        "<color=a b>",
                                        "< /color>",
                                        "<color=\"red\">",
                                        "<x>",
                                        "<",
                                        ">",
                                        "=",
                                        "<a href=q>in</a>",
                                        "\xFF"};
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int pieces = static_cast<int>(next() % 12);
    for (int i = 0; i < pieces; ++i) text += kPieces[next() % std::size(kPieces)];
    text += "<a href=end>Z</a>";
    story_->SetText(text);
    Frames(1);
    ASSERT_FALSE(story_->links().empty()) << text;
    const Hyperlink::LinkInfo& last = story_->links().back();
    ASSERT_EQ(last.Link, "end") << text;
    size_t underlines = 0;
    for (const auto& link : story_->links()) underlines += link.Boxes.size();
    EXPECT_EQ(story_->mesh().vertices.size(), 4u * last.EndIndex + 4u * underlines) << text;
    EXPECT_EQ(last.Boxes.size(), 1u) << text;
  }
}

TEST_F(TextEffects, MalformedLinkMarkupIsPlainText) {
  Run("story.text = 'x <a href=>y</a> <a href=z>open'");
  Frames(1);
  EXPECT_TRUE(story_->links().empty());
  EXPECT_GT(story_->mesh().vertices.size(), 4u * 8);  // the markup shows as written
}

}  // namespace

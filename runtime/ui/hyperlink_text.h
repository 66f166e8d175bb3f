#pragma once
// A UI text that understands link markup, <a href=TARGET>text</a>: the
// markup itself makes no glyph, each link is underlined with one stretched
// glyph in the link's colour (a <color=...> tag around the link text sets
// it, and it stays for later links), and a tap on a link raises
// `onClickLink` with its target and its text.
//
// Link positions are glyph indices: the characters before a link, without
// spaces, tabs, line feeds and colour tags, counted as characters, not
// bytes. Other markup before a link counts as written. The layout gives this
// text one quad for each counted character (empty ones for markup and for
// glyphs without pixels), so quad i is character i.

#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/reflect/class.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace Hyperlink {

// One link of the last mesh build.
struct LinkInfo {
  LinkInfo(int startIndex, std::string link, std::string text, const Engine::Color& color);
  int StartIndex = 0;
  int Length = 0;    // characters of `Text`
  int EndIndex = 0;  // one past the last glyph
  std::string Link;
  std::string Text;  // as shown, without spaces, tabs and line feeds
  Engine::Color Color;
  std::vector<Engine::Rect> Boxes;  // one a line the link covers, in the text's local space
};

// Raised with (link target, link text).
using ClickLinkEvent = Engine::Event<std::string, std::string>;

class TextHyperlink : public Engine::UI::Text, public Engine::UI::IPointerClickHandler {
 public:
  static void Describe(Engine::Class<TextHyperlink, Engine::UI::Text>& type);

  // The nearest canvas above the text, looked up once while it lives.
  Engine::Canvas* RootCanvas();
  const std::vector<LinkInfo>& links() const { return links_; }
  void OnPointerClick(Engine::UI::PointerEventData& e) override;
  // A tap at a screen point, pressed through `camera`.
  void Tap(const Engine::Vector2& screenPoint, Engine::Camera* camera);

  std::string underline = "\xEF\xBF\xA3";  // U+FFE3, stretched under each line of a link
  ClickLinkEvent onClickLink;

 protected:
  void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;
  const std::string& shownText() const override;
  bool quadPerCharacter() const override { return true; }

 private:
  void ParseLinks();
  void MeasureBoxes(const Engine::UI::VertexHelper& vh);
  void AddUnderlines(Engine::UI::VertexHelper& vh);

  std::vector<LinkInfo> links_;
  std::string counted_;  // the visible characters before the current link
  Engine::Color linkColor_{75.0f / 255, 122.0f / 255, 247.0f / 255, 1};
  Engine::Handle<Engine::Canvas> canvas_;
  mutable std::string shown_;
  mutable std::string shownFor_;
  mutable bool shownValid_ = false;
};

}  // namespace Hyperlink

#pragma once
// The three text kinds share one graphic over one layout: the engine's UI
// text (`Text`), the signed-distance-field text (`SdfText`) and the rich-text
// mesh text (`RichMeshText`). They differ in their defaults and member names
// as content knows them, not in how they lay out. One quad a visible glyph,
// unless a derived text asks for one a counted character.

#include <string>

#include "engine/graphics/font.h"
#include "engine/graphics/text_layout.h"
#include "engine/ui/graphic.h"

namespace Engine::UI {

class TextGraphic : public Graphic {
 public:
  static void Describe(Class<TextGraphic, Graphic>& type);

  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  Font* font() const;
  void SetFont(Font* f);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int s);
  int alignment() const { return alignment_; }
  void SetAlignment(int a);
  bool supportRichText() const { return richText_; }
  void SetRichText(bool v);
  bool wrapping() const { return wrap_; }
  void SetWrapping(bool v);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float v);
  bool verticalOverflow() const { return overflowVertical_; }
  void SetVerticalOverflow(bool v);

  float preferredWidth() const override;
  float preferredHeight() const override;
  // Lines of the last layout.
  int lineCount() const { return layout_.lineCount; }
  Texture2D* mainTexture() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnPopulateMesh(VertexHelper& vh) override;
  // What is laid out: the text itself, or what a derived text makes of its markup.
  virtual const std::string& shownText() const { return text_; }
  // One quad for every counted character (see `TextSettings::quadPerCharacter`)
  // for a text that finds its characters by quad index.
  virtual bool quadPerCharacter() const { return false; }
  // The layout settings of this text for a rectangle of `size`.
  TextSettings Settings(Vector2 size) const;

 private:
  std::string text_;
  Ref<Font> font_;
  int fontSize_ = 14;
  int alignment_ = static_cast<int>(TextAnchor::UpperLeft);
  bool richText_ = true;
  bool wrap_ = true;
  bool overflowVertical_ = true;
  float lineSpacing_ = 1;
  TextLayout layout_;
  Connection fontWatch_;
};

class Text : public TextGraphic {
 public:
  static void Describe(Class<Text, TextGraphic>& type);
  Text();
};

class SdfText : public TextGraphic {
 public:
  static void Describe(Class<SdfText, TextGraphic>& type);
  SdfText();
};

class RichMeshText : public TextGraphic {
 public:
  static void Describe(Class<RichMeshText, TextGraphic>& type);
  RichMeshText();
};

}  // namespace Engine::UI

#pragma once
// The few immediate-mode calls of debug overlays. Each frame `onGui` is
// raised in the layout phase; its handlers call the drawing functions, which
// queue shapes drawn over every canvas that frame. Rectangles are in screen
// pixels with the origin at the top left, as such overlays are written.
// A button answers true in the frame its press is released inside it.

#include <string>

#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/graphics/text_layout.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/class.h"

namespace Engine {
struct DrawList;
class Application;
}  // namespace Engine

namespace Engine::UI {

class ImmediateGui {
 public:
  static void Describe(Class<ImmediateGui>& type);
  static void Install(Application& app);
  static Event<>& onGui();

  // A filled rectangle of the texture (none: the colour alone).
  static void Box(const Rect& r, Texture2D* background, const Color& color);
  static void Label(const Rect& r, const std::string& text, int fontSize, TextAnchor alignment, const Color& color);
  static bool Button(const Rect& r, const std::string& text, int fontSize);

  // A column of rows inside an area: each row a title on the left and its
  // value right-aligned, `rowHeight` apart.
  static void BeginArea(const Rect& r);
  static void BeginVertical(float width, Texture2D* background);
  static void Row(const std::string& title, const std::string& value, int fontSize);
  static void EndVertical();
  static void EndArea();

  // Appends the queued shapes to a draw list, screen origin bottom left.
  static void AppendDrawList(DrawList& out);
  static void Clear();
  // Shapes queued this frame (tests look at what an overlay drew).
  static int ShapeCount();
  static std::string LabelsText();
};

}  // namespace Engine::UI

#pragma once
// The text component that a watcher or a localised component writes to: on
// first use, the first text found on its object in the order UI text,
// signed-distance-field text, rich-text mesh text (or only the first two);
// kept from then on. Without one, the writer logs
// "<Word> <scene path> require <kinds joined by '/'>", the text is dropped,
// and the next write looks again.

#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace Fenwrit::MVVM {

class TextSink {
 public:
  enum class Kinds { UiAndSdf, All };

  TextSink(std::string_view word, Kinds kinds) : word_(word), kinds_(kinds) {}

  // The text component on `object`, found now or before; none (after the log line) without one.
  Engine::UI::TextGraphic* Find(const Engine::SceneObject* object);
  // Writes `text` (none clears it); false when there is nowhere to write.
  bool Write(const Engine::SceneObject* object, const std::optional<std::string>& text);

 private:
  std::string_view word_;
  Kinds kinds_;
  Engine::Handle<Engine::UI::TextGraphic> text_;
};

}  // namespace Fenwrit::MVVM

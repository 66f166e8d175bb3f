/*
 * Finds the text component a writer puts its string into and remembers it by handle. Write() goes
 * through Find(), which searches again whenever that handle yields nothing.
 */
#include "runtime/mvvm/text_sink.h"

#include "engine/base/log.h"
#include "runtime/core/extension.h"

namespace Fenwrit::MVVM {

Engine::UI::TextGraphic* TextSink::Find(const Engine::SceneObject* object) {
  // A kept text is returned without a look at `object`, so one sink should serve one object.
  if (Engine::UI::TextGraphic* found = text_.Get()) return found;
  if (!object) return nullptr;
  const Engine::ClassInfo* kinds[] = {&Engine::TypeOf<Engine::UI::Text>(), &Engine::TypeOf<Engine::UI::SdfText>(),
                                      &Engine::TypeOf<Engine::UI::RichMeshText>()};
  // Two leaves out RichMeshText, the last entry, both from the search and from the names in the
  // error line.
  const size_t count = kinds_ == Kinds::All ? 3 : 2;
  for (size_t i = 0; i < count; ++i) {
    if (auto* text = static_cast<Engine::UI::TextGraphic*>(object->GetComponent(kinds[i]))) {
      text_ = text;
      return text;
    }
  }
  std::string names;
  for (size_t i = 0; i < count; ++i) names += (i ? "/" : "") + kinds[i]->name;
  Engine::Log::Error(std::string(word_) + " " + Engine::Extension::ScenePath(object) + " require " + names);
  return nullptr;
}

bool TextSink::Write(const Engine::SceneObject* object, const std::optional<std::string>& text) {
  Engine::UI::TextGraphic* sink = Find(object);
  if (!sink) return false;
  sink->SetText(text.value_or(std::string()));
  return true;
}

}  // namespace Fenwrit::MVVM

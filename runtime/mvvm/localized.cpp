/*
 * Turns a string-table key into shown text or a sprite, and lets script values choose that key.
 * The components keep the key, and the text also its arguments; changes to them lead to Render,
 * which looks the key up afresh and passes the result to the text sink or the sprite loader. The
 * subscription made in OnEnable leads to the same Render. The watchers sort incoming values into
 * keys and arguments and pass them to the component that Control() yields.
 */
#include "runtime/mvvm/localized.h"

#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "runtime/boot/localization.h"
#include "runtime/mvvm/watcher_input.h"

namespace Fenwrit::Locale {

namespace {

// A nil becomes an argument without a value, so it still fills its place and "{1}" stays the
// second one. A kind without a case of its own, such as a table, is shown by its kind name.
Engine::FormatArg ArgOf(const Engine::Value& v) {
  switch (v.kind()) {
    case Engine::Value::Kind::Bool:
      return Engine::FormatArg(v.AsBool());
    case Engine::Value::Kind::Int:
      return Engine::FormatArg(static_cast<long long>(v.AsInt()));
    case Engine::Value::Kind::Number:
      return Engine::FormatArg(v.AsNumber());
    case Engine::Value::Kind::String:
      return Engine::FormatArg(std::string(v.AsString()));
    case Engine::Value::Kind::Nil:
      return Engine::FormatArg();
    default:
      return Engine::FormatArg(v.KindName());
  }
}

}  // namespace

void LocalizedText::Describe(Engine::Class<LocalizedText, Engine::Component>& type) {
  type.Field<&LocalizedText::key_>("key", Engine::kStored);
  type.Property<&LocalizedText::Key, &LocalizedText::SetKey>("Key");
  type.Property<&LocalizedText::Args, &LocalizedText::SetArgs>("Args");
  type.Method<&LocalizedText::Format>("Format");
}

// Nil and an empty key count as the same, so going from one to the other renders nothing.
void LocalizedText::SetKey(const std::optional<std::string>& key) {
  const std::string next = key.value_or(std::string());
  if (next == key_) return;
  key_ = next;
  Render();
}

void LocalizedText::SetArgs(const std::optional<std::vector<Engine::Value>>& args) {
  args_ = args;
  Render();
}

void LocalizedText::Format(const Engine::Value& key, const std::vector<Engine::Value>& args) {
  // The check comes before either member changes, so a refused key leaves the old key, arguments
  // and text in place.
  if (!key.IsNil() && key.kind() != Engine::Value::Kind::String)
    throw Engine::ArgumentError("a key is a string, not " + key.KindName());
  key_ = key.IsNil() ? std::string() : std::string(key.AsString());
  args_ = args;
  Render();
}

void LocalizedText::OnEnable() {
  // Drops a connection still held before a new one is made. The render at the end catches up with
  // a table loaded while the component was disabled.
  subscription_.Disconnect();
  subscription_ = Localization::OnLocalize()->Add([this] { Render(); });
  Render();
}

void LocalizedText::Render() {
  if (!Localization::Ready()) {
    sink_.Write(sceneObject(), std::nullopt);
    return;
  }
  std::optional<std::string> entry;
  std::string text;
  if (key_.empty()) {
    text = "[UNKNOWN]";
  } else if (!Localization::TryGet(key_, entry) || !entry) {
    text = "[" + key_ + "]";
  } else if (!args_ || args_->empty()) {
    // Shown as it stands, without passing through Format, so braces in the entry stay visible.
    text = *entry;
  } else {
    std::vector<Engine::FormatArg> args;
    args.reserve(args_->size());
    for (const Engine::Value& v : *args_) args.push_back(ArgOf(v));
    try {
      text = Engine::Format(*entry, args);
    } catch (const Engine::FormatError&) {
      std::string shown;
      for (size_t i = 0; i < args.size(); ++i) shown += (i ? ", " : "") + Engine::FormatValue(args[i]);
      Engine::Log::Error("Localize " + key_ + " with [" + shown + "] failed");
      text = "<color=red>" + *entry + "</color>";
    }
  }
  sink_.Write(sceneObject(), text);
}

bool LocalizedText::CheckSettings() {
  Render();
  return true;
}

void LocalizedImage::Describe(Engine::Class<LocalizedImage, Fenwrit::ImageSpriteLoader>& type) {
  type.Field<&LocalizedImage::key_>("key", Engine::kStored);
  type.Property<&LocalizedImage::Key, &LocalizedImage::SetKey>("Key");
}

void LocalizedImage::SetKey(const std::optional<std::string>& key) {
  const std::string next = key.value_or(std::string());
  if (next == key_) return;
  key_ = next;
  Render();
}

void LocalizedImage::OnEnable() {
  subscription_.Disconnect();
  subscription_ = Localization::OnLocalize()->Add([this] { Render(); });
  Render();
}

void LocalizedImage::Render() {
  // Unlike the text, which is emptied, the image keeps its current sprite while no table is
  // loaded.
  if (!Localization::Ready()) return;
  std::optional<std::string> spriteKey;
  // A failed lookup and an entry without text both end as an empty sprite key.
  if (!Localization::TryGet(key_, spriteKey)) spriteKey.reset();
  SetSpriteKey(spriteKey.value_or(std::string()));
}

}  // namespace Fenwrit::Locale

namespace Fenwrit::MVVM::Watcher {

void LocalizedTextWatcher::Describe(Engine::Class<LocalizedTextWatcher, ComponentWatcher>& type) {
  ValueInputs<&LocalizedTextWatcher::SetKey, &LocalizedTextWatcher::SetList>::Describe(type);
}

void LocalizedTextWatcher::SetKey(const std::optional<std::string>& key) {
  Fenwrit::Locale::LocalizedText& text = Control();
  // The arguments go first: SetKey renders at once and would format the new entry with the old
  // arguments.
  text.SetArgs(std::nullopt);
  text.SetKey(key);
}

void LocalizedTextWatcher::SetList(const Engine::Ref<Engine::ScriptTable>& list) {
  Fenwrit::Locale::LocalizedText& text = Control();
  std::vector<Engine::Value> items = Engine::TableSequence(list.Get());
  // An empty list changes nothing: the last key, arguments and text stay.
  if (items.empty()) return;
  // A lone item is a key without arguments. If it is not a string it becomes an empty key, while
  // in a longer list it throws.
  if (items.size() == 1) {
    text.SetArgs(std::nullopt);
    text.SetKey(items[0].kind() == Engine::Value::Kind::String ? std::optional<std::string>(items[0].AsString())
                                                               : std::nullopt);
    return;
  }
  const Engine::Value key = items[0];
  if (key.kind() != Engine::Value::Kind::String)
    throw Engine::ArgumentError("a key is a string, not " + key.KindName());
  // A list of "Greeting", "Ann" and 3 gives the key "Greeting" with "Ann" for "{0}" and 3 for
  // "{1}", in one render.
  text.Format(key, std::vector<Engine::Value>(items.begin() + 1, items.end()));
}

void LocalizedTextArgsWatcher::Describe(Engine::Class<LocalizedTextArgsWatcher, ComponentWatcher>& type) {
  ValueInputs<&LocalizedTextArgsWatcher::SetInt, &LocalizedTextArgsWatcher::SetFloat,
              &LocalizedTextArgsWatcher::SetString, &LocalizedTextArgsWatcher::SetList>::Describe(type);
}

void LocalizedTextArgsWatcher::Replace(std::vector<Engine::Value> args) {
  Fenwrit::Locale::LocalizedText& text = Control();
  text.ReplaceArgs(std::move(args));
  text.Render();
}

void LocalizedTextArgsWatcher::SetInt(int value) { Replace({Engine::Value::FromInt(value)}); }
void LocalizedTextArgsWatcher::SetFloat(float value) { Replace({Engine::Value::FromNumber(value)}); }
void LocalizedTextArgsWatcher::SetString(const std::optional<std::string>& value) {
  // Nil still counts as one argument, so the entry goes through Format and "{0}" has an empty
  // value to take.
  Replace({value ? Engine::Value::FromString(*value) : Engine::Value()});
}
void LocalizedTextArgsWatcher::SetList(const Engine::Ref<Engine::ScriptTable>& list) {
  Replace(Engine::TableSequence(list.Get()));
}

void LocalizedImageWatcher::Describe(Engine::Class<LocalizedImageWatcher, ComponentWatcher>& type) {
  ValueInputs<&LocalizedImageWatcher::OnValueChanged>::Describe(type);
}
void LocalizedImageWatcher::OnValueChanged(const std::optional<std::string>& key) { Control().SetKey(key); }

void LocalizedPriceWatcher::Describe(Engine::Class<LocalizedPriceWatcher, ComponentWatcher>& type) {
  ValueInputs<&LocalizedPriceWatcher::OnValueChanged>::Describe(type);
}
void LocalizedPriceWatcher::OnValueChanged(const std::optional<std::string>& productId) {
  Control().SetProductId(productId.value_or(std::string()));
}

}  // namespace Fenwrit::MVVM::Watcher

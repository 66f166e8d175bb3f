#pragma once
// Texts and images that follow the chosen language, and their watchers.
// Both components render whenever the string table is loaded (a language
// change or a reload) while they are enabled, and when they are enabled.

#include <optional>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/reflect/class.h"
#include "engine/reflect/value.h"
#include "runtime/mvvm/text_sink.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/resource/sprite_loaders.h"
#include "runtime/ui/helpers.h"

namespace Fenwrit::Locale {

// The string-table text of `Key` on the text of its own object, formatted
// with `Args` ("{0}", "{1}", ...) when there are any. Before a table is
// loaded the text is empty; an empty key shows "[UNKNOWN]", a key without an
// entry "[key]", and a format that fails the unformatted entry in red, with
// an error line.
class LocalizedText : public Engine::Component {
 public:
  static void Describe(Engine::Class<LocalizedText, Engine::Component>& type);

  const std::string& Key() const { return key_; }
  // Renders when the key differs.
  void SetKey(const std::optional<std::string>& key);
  const std::optional<std::vector<Engine::Value>>& Args() const { return args_; }
  // Renders always.
  void SetArgs(const std::optional<std::vector<Engine::Value>>& args);
  // Key and arguments together, rendered once; the key must be a string or nil.
  void Format(const Engine::Value& key, const std::vector<Engine::Value>& args);
  // Replaces the arguments without rendering.
  void ReplaceArgs(std::optional<std::vector<Engine::Value>> args) { args_ = std::move(args); }
  void Render();
  // The editor's check of the settings: shows them rendered; they are always valid.
  bool CheckSettings();

 protected:
  void OnEnable() override;
  void OnDisable() override { subscription_.Disconnect(); }

 private:
  std::string key_;
  std::optional<std::vector<Engine::Value>> args_;
  Fenwrit::MVVM::TextSink sink_{"LocalizedText", Fenwrit::MVVM::TextSink::Kinds::All};
  Engine::Connection subscription_;
};

// The sprite whose sprite key the string table holds under `Key`.
class LocalizedImage : public Fenwrit::ImageSpriteLoader {
 public:
  static void Describe(Engine::Class<LocalizedImage, Fenwrit::ImageSpriteLoader>& type);

  const std::string& Key() const { return key_; }
  void SetKey(const std::optional<std::string>& key);
  void Render();

 protected:
  void OnEnable() override;
  void OnDisable() override { subscription_.Disconnect(); }

 private:
  std::string key_;
  Engine::Connection subscription_;
};

}  // namespace Fenwrit::Locale

namespace Fenwrit::MVVM::Watcher {

// A key, or a list of a key and its arguments.
class LocalizedTextWatcher : public ComponentWatcher<Fenwrit::Locale::LocalizedText>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<LocalizedTextWatcher, ComponentWatcher>& type);
  void SetKey(const std::optional<std::string>& key);
  void SetList(const Engine::Ref<Engine::ScriptTable>& list);
};

// The arguments alone: one value, or a list of them; the key stays.
class LocalizedTextArgsWatcher : public ComponentWatcher<Fenwrit::Locale::LocalizedText>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<LocalizedTextArgsWatcher, ComponentWatcher>& type);
  void SetInt(int value);
  void SetFloat(float value);
  void SetString(const std::optional<std::string>& value);
  void SetList(const Engine::Ref<Engine::ScriptTable>& list);

 private:
  void Replace(std::vector<Engine::Value> args);
};

class LocalizedImageWatcher : public ComponentWatcher<Fenwrit::Locale::LocalizedImage>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<LocalizedImageWatcher, ComponentWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& key);
};

// The product id of a price label.
class LocalizedPriceWatcher : public ComponentWatcher<Fenwrit::LocalizedPrice>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<LocalizedPriceWatcher, ComponentWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& productId);
};

}  // namespace Fenwrit::MVVM::Watcher

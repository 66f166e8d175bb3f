/*
 * Loads one language's texts into a shared table and answers key lookups from it. SetLocaleCode
 * and both Reload forms end in Load, which builds the new table aside, swaps it in together with
 * its code only when the whole text is usable, and then raises OnLocalize. Until a first load
 * succeeds, lookups find nothing. LocaleCode stands apart: it maps a number to a language tag and
 * touches no state.
 */
#include "runtime/boot/localization.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "runtime/resource/resource_manager.h"

namespace Fenwrit::Locale {
namespace {

// Load sets the code and the table together, so both are empty or both belong to the same
// language.
struct TableState {
  std::optional<std::string> localeCode_;
  std::optional<std::map<std::string, std::string>> localeDict_;
  Engine::Event<> OnLocalize;
};

TableState& State() { return Engine::Statics::Get<TableState>(); }

// Get and Reload are overloaded, and a bare overloaded name can be ambiguous as a template
// argument; these wrappers give Describe one distinct name for each form.
std::optional<std::string> GetOne(const std::string& key) { return Localization::Get(key); }
std::string GetFormatted(const std::string& key, const Engine::VarArgs& args) { return Localization::Get(key, args); }
void ReloadSame() { Localization::Reload(); }
void ReloadCode(const std::string& code) { Localization::Reload(code); }

Engine::FormatArg ArgOf(const Engine::Value& v) {
  switch (v.kind()) {
    case Engine::Value::Kind::Bool:
      return v.AsBool();
    case Engine::Value::Kind::Int:
      return v.AsInt();
    case Engine::Value::Kind::Number:
      return v.AsNumber();
    case Engine::Value::Kind::String:
      return std::string(v.AsString());
    case Engine::Value::Kind::Nil:
      // Nil, like the kinds without a case of their own, becomes empty text, so such an argument
      // leaves a gap in the sentence instead of failing the call.
      return std::string();
    default:
      return std::string();
  }
}

}  // namespace

void Localization::Describe(Engine::Class<Localization>& type) {
  type.Property<&Localization::Ready>("Ready");
  type.Property<&Localization::GetLocaleCode, &Localization::SetLocaleCode>("LocaleCode");
  type.Method<&Localization::LocaleFile>("LocaleFile");
  type.Method<&ReloadSame, &ReloadCode>("Reload");
  type.Method<&Localization::TryGet>("TryGet");
  type.Method<&GetOne, &GetFormatted>("Get");
  type.Event<&Localization::OnLocalize>("OnLocalize");
}

bool Localization::Ready() { return State().localeDict_.has_value(); }

std::optional<std::string> Localization::GetLocaleCode() { return State().localeCode_; }

void Localization::SetLocaleCode(const std::string& code) {
  // Setting the loaded code again reads nothing and raises no event; Reload does both. After a
  // failed load the old code remains, so setting the new one again makes another attempt.
  if (State().localeCode_ == code) return;
  Load(code);
}

void Localization::Reload() {
  // Takes a copy of the code, so Load does not work from a reference into the state it overwrites.
  // With no code loaded yet, nothing happens.
  if (auto code = State().localeCode_) Load(*code);
}

void Localization::Reload(const std::string& code) { Load(code); }

bool Localization::Load(const std::string& code) {
  const std::string path = LocaleFile(code);
  std::optional<std::string> text = Drask::Resource::ResourceManager::LoadText(path);
  std::map<std::string, std::string> table;
  // Why the table cannot be used; empty when it can.
  std::string why;
  if (!text) {
    why = "no such text asset";
  } else {
    try {
      const nlohmann::json doc = nlohmann::json::parse(*text);
      if (!doc.is_object()) why = "not one JSON object of texts";
      // One value that is not text rejects the whole table: {"a":"x","b":3} stops at "b", and "a"
      // is not kept either.
      for (auto it = doc.begin(); why.empty() && it != doc.end(); ++it) {
        if (it->is_string())
          table.emplace(it.key(), it->get<std::string>());
        else
          why = "the key \"" + it.key() + "\" holds no text";
      }
    } catch (const std::exception& e) {
      why = std::string("not JSON: ") + e.what();
    }
  }
  if (!why.empty()) {
    // The table loaded before, if any, stays in force.
    Engine::Log::Error("Load locale file " + path + " failed: " + why);
    return false;
  }
  TableState& s = State();
  s.localeDict_ = std::move(table);
  s.localeCode_ = code;
  // Raised last, so a handler that calls Get already sees the new texts and code.
  s.OnLocalize.Raise();
  return true;
}

bool Localization::TryGet(const std::string& key, std::optional<std::string>& value) {
  // Overwrites `value` in either case: a missing key empties it.
  value = Get(key);
  return value.has_value();
}

std::optional<std::string> Localization::Get(const std::string& key) {
  const auto& dict = State().localeDict_;
  if (!dict) return std::nullopt;
  auto it = dict->find(key);
  if (it == dict->end()) return std::nullopt;
  return it->second;
}

std::string Localization::Get(const std::string& key, const Engine::VarArgs& args) {
  std::optional<std::string> text = Get(key);
  if (!text) throw Engine::ArgumentError("Localization.Get: no text for the key " + key);
  std::vector<Engine::FormatArg> formatArgs;
  formatArgs.reserve(args.values.size());
  for (const Engine::Value& v : args.values) formatArgs.push_back(ArgOf(v));
  return Engine::Format(*text, std::span<const Engine::FormatArg>(formatArgs));
}

// The event lives beside the table, not in it, so listeners stay connected when a load replaces
// the texts.
Engine::Event<>* Localization::OnLocalize() { return &State().OnLocalize; }

// The match is exact, so "EN" is refused. Load does not consult this list; a caller that wants the
// limit has to ask first.
bool Localization::IsSupported(const std::string& code) {
  static const char* const kCodes[] = {"zh", "cht", "en", "pt", "rom", "jp", "kor"};
  for (const char* c : kCodes)
    if (code == c) return true;
  return false;
}

void LocaleCode::Describe(Engine::Class<LocaleCode>& type) { type.Method<&LocaleCode::GetCode>("GetCode"); }

std::string LocaleCode::GetCode(int systemLanguage) {
  // The position is the language number: 6 gives "zh-CN", 22 gives "ja" and 42 gives "en". A tag
  // inserted in the middle would shift all those after it. These tags are not table codes:
  // IsSupported("ja") is false, since that list has "jp".
  static const char* const kTags[43] = {"af", "ar", "eu", "be", "bg", "ca", "zh-CN", "cs",      "da",      "nl", "en",
                                        "et", "fo", "fi", "fr", "de", "el", "he",    "hu",      "is",      "id", "it",
                                        "ja", "ko", "lv", "lt", "no", "pl", "pt",    "ro",      "ru",      "hr", "sk",
                                        "sl", "es", "sv", "th", "tr", "uk", "vi",    "zh-hans", "zh-hant", "en"};
  // Negative numbers fall back too, which keeps the index within the 43 entries.
  if (systemLanguage < 0 || systemLanguage > 42) return "en";
  return kTags[systemLanguage];
}

}  // namespace Fenwrit::Locale

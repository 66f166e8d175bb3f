#pragma once
// The string table of the current language: the text asset "i18n/" + code,
// one flat JSON object from key to text, loaded through the resource facade
// (so a downloaded copy wins). A load that fails (missing or malformed
// table) is logged and leaves the previous table and code in force;
// `OnLocalize` is raised after every load that succeeds. Main thread only.

#include <optional>
#include <string>

#include "engine/base/event.h"
#include "engine/reflect/class.h"

namespace Fenwrit::Locale {

enum class SupportLanguage : int { zh, cht, en, pt, rom, jp, kor };

class Localization {
 public:
  static void Describe(Engine::Class<Localization>& type);

  static bool Ready();
  static std::optional<std::string> GetLocaleCode();
  // Loads the table of `code` unless it is the loaded one.
  static void SetLocaleCode(const std::string& code);
  static std::string LocaleFile(const std::string& localeCode) { return "i18n/" + localeCode; }
  static void Reload();
  static void Reload(const std::string& code);
  static bool TryGet(const std::string& key, std::optional<std::string>& value);
  static std::optional<std::string> Get(const std::string& key);
  // The text with "{n}" replaced by argument n; a missing key is an ArgumentError.
  static std::string Get(const std::string& key, const Engine::VarArgs& args);
  static Engine::Event<>* OnLocalize();

  // The codes that have a string table: zh, cht, en, pt, rom, jp, kor.
  static bool IsSupported(const std::string& code);

 private:
  static bool Load(const std::string& code);
};

class LocaleCode {
 public:
  static void Describe(Engine::Class<LocaleCode>& type);
  // The language tag of the engine's system-language number; "en" past 42.
  static std::string GetCode(int systemLanguage);
};

}  // namespace Fenwrit::Locale

#pragma once
// The stage (deployment environment) of this build and that stage's settings
// from the gate configuration "config.json". The stage comes from the file
// "stage" (its whole, untrimmed text); "Local" marks a local build that never
// asks the version gate. Both files are read once, on first use, from the
// downloaded copy if there is one, and kept for the life of the process.
//
// A stage or configuration file that is missing, unreadable or not a JSON
// object fails the call with an error naming the file, and nothing is kept,
// so the next call reads again. Main thread only.

#include <optional>
#include <string>

#include "engine/reflect/class.h"

class GateConfig {
 public:
  static void Describe(Engine::Class<GateConfig>& type);

  // Loads on first use; the whole parsed configuration, a table of stages,
  // for the running script environment (none without one).
  static Engine::Ref<Engine::ScriptTable> LoadFromJson();
  // Whether the configuration has a section for `stage` (loads first).
  static bool HasStage(const std::string& stage);
  static std::optional<std::string> GetValue(const std::string& key);
  static std::optional<std::string> GetStageValue(const std::string& stage, const std::string& key);
  // The running stage's value of `key` only when it is text: a number or an
  // object there is none (GetValue gives such a value as its JSON text).
  static std::optional<std::string> GetText(const std::string& key);
  static std::optional<std::string> RawGet(const std::string& key);
  static std::string GetStage();
  static bool IsLocal();
  // The stage as it stands: "Develop" until the first load.
  static std::string Stage();
};

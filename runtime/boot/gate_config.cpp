/*
 * Reads two local texts once, keeps the stage name and the parsed JSON in one shared state, and
 * answers lookups from it. Every lookup except Stage passes through Loaded, so the first one pays
 * for the reading and can throw. Value lookups return copies as text, while LoadFromJson rebuilds
 * the whole document as script tables on each call.
 */
#include "runtime/boot/gate_config.h"

#include <nlohmann/json.hpp>

#include "engine/base/statics.h"
#include "engine/lua/lua_env.h"
#include "runtime/resource/resource_manager.h"

namespace {

struct GateState {
  std::string Stage = "Develop";
  bool _islocal = false;
  bool loaded = false;
  nlohmann::json ins;
};

GateState& State() { return Engine::Statics::Get<GateState>(); }

// A JSON null counts as no value, just like a missing key. A string comes back without its quotes;
// 8080 gives "8080" and true gives "true".
std::optional<std::string> TextOf(const nlohmann::json& v) {
  if (v.is_null()) return std::nullopt;
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

void Load() {
  GateState& s = State();
  if (s.loaded) return;
  std::string stage;
  std::string text;
  try {
    stage = Drask::Resource::ResourceManager::GetLocalStage();
  } catch (const std::exception& e) {
    throw Engine::IOError(std::string("GateConfig: the stage file \"stage\" cannot be read: ") + e.what());
  }
  try {
    text = Drask::Resource::ResourceManager::GetLocalConfig();
  } catch (const std::exception& e) {
    throw Engine::IOError(std::string("GateConfig: the configuration \"config.json\" cannot be read: ") + e.what());
  }
  // The last argument turns parse exceptions off: malformed text gives a discarded value, which
  // the check below reports with the same error as a document that is not an object.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw Engine::FormatError("GateConfig: the configuration \"config.json\" is not a JSON object");
  // Keep these assignments below every read and check that can throw, with `loaded` last, since it
  // is what stops later calls from reading again.
  s.Stage = stage;
  // The comparison is exact, so a stage text that ends in a line break is not local.
  s._islocal = stage == "Local";
  s.ins = std::move(doc);
  s.loaded = true;
}

const nlohmann::json& Loaded() {
  Load();
  return State().ins;
}

Engine::Value ToScript(Engine::LuaEnv& env, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object: {
      Engine::Ref<Engine::ScriptTable> table = env.NewTable();
      for (const auto& [key, item] : v.items()) table->Set(key, ToScript(env, item));
      return Engine::Value::FromTable(table);
    }
    case nlohmann::json::value_t::array: {
      Engine::Ref<Engine::ScriptTable> table = env.NewTable();
      // Script arrays count from 1, so JSON element 0 lands at index 1.
      for (size_t i = 0; i < v.size(); ++i)
        table->SetAt(Engine::Value::FromInt(static_cast<int64_t>(i) + 1), ToScript(env, v[i]));
      return Engine::Value::FromTable(table);
    }
    case nlohmann::json::value_t::string:
      return Engine::Value::FromString(v.get<std::string>());
    case nlohmann::json::value_t::boolean:
      return Engine::Value::FromBool(v.get<bool>());
    // Integers and floats stay apart: 3 becomes an integer, 3.0 a floating number.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return Engine::Value::FromInt(v.get<int64_t>());
    case nlohmann::json::value_t::number_float:
      return Engine::Value::FromNumber(v.get<double>());
    default:
      return {};
  }
}

}  // namespace

void GateConfig::Describe(Engine::Class<GateConfig>& type) {
  type.Name("", "GateConfig");
  type.Method<&GateConfig::LoadFromJson>("LoadFromJson");
  type.Method<&GateConfig::GetValue>("GetValue");
  type.Method<&GateConfig::GetStageValue>("GetStageValue");
  type.Method<&GateConfig::RawGet>("RawGet");
  type.Method<&GateConfig::GetStage>("GetStage");
  type.Property<&GateConfig::IsLocal>("IsLocal");
  type.Property<&GateConfig::Stage>("Stage");
}

Engine::Ref<Engine::ScriptTable> GateConfig::LoadFromJson() {
  // Loading comes before the environment check, so a bad file throws even when no script
  // environment is running.
  const nlohmann::json& ins = Loaded();
  Engine::LuaEnv* env = Engine::LuaEnv::Current();
  if (!env || !env->Alive()) return nullptr;
  return Engine::Ref<Engine::ScriptTable>(ToScript(*env, ins).AsTable());
}

bool GateConfig::HasStage(const std::string& stage) {
  const nlohmann::json& ins = Loaded();
  auto section = ins.find(stage);
  return section != ins.end() && section->is_object();
}

std::optional<std::string> GateConfig::GetValue(const std::string& key) {
  // Must run before Stage is read; otherwise the first call would look in the "Develop" section
  // whatever the stage file says.
  Loaded();
  return GetStageValue(State().Stage, key);
}

// A missing section, a section that is not an object, a missing key and a null value all give
// nullopt; the caller cannot tell them apart.
std::optional<std::string> GateConfig::GetStageValue(const std::string& stage, const std::string& key) {
  const nlohmann::json& ins = Loaded();
  auto section = ins.find(stage);
  if (section == ins.end() || !section->is_object()) return std::nullopt;
  auto value = section->find(key);
  if (value == section->end()) return std::nullopt;
  return TextOf(*value);
}

std::optional<std::string> GateConfig::GetText(const std::string& key) {
  const nlohmann::json& ins = Loaded();
  auto section = ins.find(State().Stage);
  if (section == ins.end() || !section->is_object()) return std::nullopt;
  auto value = section->find(key);
  if (value == section->end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Searches the top level, not a stage's section, so a stage name as the key gives that whole
// section as JSON text.
std::optional<std::string> GateConfig::RawGet(const std::string& key) {
  const nlohmann::json& ins = Loaded();
  auto value = ins.find(key);
  if (value == ins.end()) return std::nullopt;
  return TextOf(*value);
}

std::string GateConfig::GetStage() {
  Loaded();
  return State().Stage;
}

bool GateConfig::IsLocal() {
  Loaded();
  return State()._islocal;
}

// Unlike GetStage this starts no load, so it cannot fail on an unreadable file.
std::string GateConfig::Stage() { return State().Stage; }

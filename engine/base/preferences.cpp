/*
 * Keeps preferences as one JSON object in memory, with the JSON type of each value serving as its
 * kind. The constructor fills the object from the file, getters check the type before converting,
 * and setters mark the store unsaved. Save writes the whole object through WriteFileAtomic and
 * clears the mark.
 */
#include "engine/base/preferences.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/base/error.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

namespace Engine {

// Text is a JSON string, an integer a JSON integer and a float a JSON number
// with a fraction or exponent, so the kind survives the file.
struct PreferenceStore::Values {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
};

namespace {

const nlohmann::ordered_json* Find(const nlohmann::ordered_json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& folder, std::string_view fileName)
    : file_(folder / fileName), values_(std::make_unique<Values>()) {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  const std::optional<std::string> text = ReadFile(file_);
  if (!text) {
    Log::Warningf("preferences: cannot read {}; starting empty", file_.string());
    return;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, so damage leads to an
  // empty store instead of a throw.
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::Warningf("preferences: {} is damaged; starting empty", file_.string());
    return;
  }
  for (auto& [key, value] : parsed.items()) {
    // Booleans, nulls, arrays and objects fit none of the three kinds and are dropped, so the next
    // written file no longer holds them.
    const bool known = value.is_string() || value.is_number_integer() || value.is_number_float();
    if (known) values_->object[key] = std::move(value);
  }
}

PreferenceStore::PreferenceStore() : values_(std::make_unique<Values>()) {}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::HasKey(std::string_view key) const { return Find(values_->object, key) != nullptr; }

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto* v = Find(values_->object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto* v = Find(values_->object, key);
  // A float stored under the key is not truncated to an integer; the default is returned.
  if (!v || !v->is_number_integer()) return defaultValue;
  // A hand-edited file may hold a wider integer; keep its low 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(v->get<int64_t>()));
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto* v = Find(values_->object, key);
  return v && v->is_number_float() ? v->get<float>() : defaultValue;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  values_->object[std::string(key)] = std::string(value);
  unsaved_ = true;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
  values_->object[std::string(key)] = value;
  unsaved_ = true;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // Widening to double is exact, so GetFloat gets the same float back. A whole value such as 2 is
  // written as "2.0" and is still a float after loading.
  values_->object[std::string(key)] = static_cast<double>(value);
  unsaved_ = true;
}

void PreferenceStore::DeleteAll() {
  // Clearing a store that is already empty changes nothing and must not cause a write.
  if (!values_->object.empty()) unsaved_ = true;
  values_->object = nlohmann::ordered_json::object();
}

void PreferenceStore::Save() {
  if (!unsaved_) return;
  // Without a file the changes stay readable in memory; just the mark is cleared.
  if (file_.empty()) {
    unsaved_ = false;
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) throw IOError("preferences: cannot create " + file_.parent_path().string() + ": " + ec.message());
  // Invalid UTF-8 is written as the replacement character; the default handler would throw. The
  // mark is cleared after the write, so an exception leaves the store unsaved.
  WriteFileAtomic(file_, values_->object.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace));
  unsaved_ = false;
}

}  // namespace Engine

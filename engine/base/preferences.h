#pragma once
// Player preferences: a small key -> value store kept in one file of the
// persistent data folder. The file is read once, at construction; changes
// live in memory until `Save`, which replaces the file atomically, so a crash
// leaves either the old or the new file, never half of one. Keys keep the
// order in which they were first set.
//
// A value has one of three kinds (text, integer, float). Reading a key as
// another kind than it was stored with gives the default, as if it were
// absent. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class PreferenceStore {
 public:
  static constexpr std::string_view kDefaultFileName = "preferences.json";

  // Loads `folder`/`fileName`. A missing file is an empty store; a damaged
  // one is logged as a warning and read as empty, and the next `Save`
  // replaces it.
  explicit PreferenceStore(const std::filesystem::path& folder, std::string_view fileName = kDefaultFileName);
  // A store without a file, for an application that has no data folder:
  // `Save` keeps nothing.
  PreferenceStore();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  bool HasKey(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;

  // Setting a key replaces its value and its kind.
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);

  void DeleteAll();

  // Writes the store when it changed since the last load or save (creating
  // the folder). Throws IOError when the file cannot be written; the store
  // then stays unsaved and a later `Save` tries again.
  void Save();
  bool Unsaved() const { return unsaved_; }

  const std::filesystem::path& FilePath() const { return file_; }

 private:
  struct Values;
  std::filesystem::path file_;
  std::unique_ptr<Values> values_;
  bool unsaved_ = false;
};

}  // namespace Engine

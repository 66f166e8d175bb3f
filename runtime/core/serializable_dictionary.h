#pragma once
// A dictionary kept as two parallel lists, so an editor can store it.
// Lookups are linear; the entry of a key is its first position in `Keys`.
// `Add` does not check for a key that is already there.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/error.h"

template <typename K, typename V>
class SerializableDictionary {
 public:
  std::vector<K> Keys;
  std::vector<V> Values;

  V& operator[](const K& key) {
    const int i = FindIndex(key);
    if (i < 0) Fail(key);
    return Values[static_cast<size_t>(i)];
  }
  void Set(const K& key, V value) {
    const int i = FindIndex(key);
    if (i >= 0)
      Values[static_cast<size_t>(i)] = std::move(value);
    else
      Add(key, std::move(value));
  }
  int Length() const { return Count(); }
  int Count() const { return static_cast<int>(Keys.size()); }
  void Clear() {
    Keys.clear();
    Values.clear();
  }
  void Add(const K& key, V value) {
    Keys.push_back(key);
    Values.push_back(std::move(value));
  }
  void Remove(const K& key) {
    const int i = FindIndex(key);
    if (i < 0) Fail(key);
    Keys.erase(Keys.begin() + i);
    Values.erase(Values.begin() + i);
  }
  const V& GetValue(const K& key) const {
    const int i = FindIndex(key);
    if (i < 0) Fail(key);
    return Values[static_cast<size_t>(i)];
  }
  bool ContainsKey(const K& key) const { return FindIndex(key) >= 0; }
  bool ContainsValue(const V& value) const { return std::find(Values.begin(), Values.end(), value) != Values.end(); }
  bool TryGetValue(const K& key, V& value) const {
    const int i = FindIndex(key);
    value = i < 0 ? V{} : Values[static_cast<size_t>(i)];
    return i >= 0;
  }
  int FindIndex(const K& key) const {
    auto it = std::find(Keys.begin(), Keys.end(), key);
    return it == Keys.end() ? -1 : static_cast<int>(it - Keys.begin());
  }

 private:
  [[noreturn]] static void Fail(const K& key) {
    std::ostringstream text;
    text << key;
    throw Engine::KeyNotFoundError(text.str());
  }
};

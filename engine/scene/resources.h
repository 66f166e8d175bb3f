#pragma once
// Built-in resources: objects stored with the application itself (not in a
// resource package), loaded by path below the resources folder, such as
// "Setting/EngineSetting" from "Setting/EngineSetting.asset". The same path
// always gives the same in-memory object.

#include <filesystem>
#include <map>
#include <string>

#include "engine/reflect/class.h"

namespace Engine {

class Resources {
 public:
  // The folder of built-in resources; by default the project's "Assets/Resources".
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();

  // The object, or none when there is no such resource; a malformed one is an IOError.
  static Ref<Object> Load(const std::string& path);
  template <typename T>
  static Ref<T> Load(const std::string& path) {
    Ref<Object> o = Load(path);
    if (o && o->Type() && o->Type()->DerivesFrom(&TypeOf<T>())) return Ref<T>(static_cast<T*>(o.Get()));
    return nullptr;
  }
  static void UnloadAll();
  // Drops the resources that nobody but the cache holds; how many went.
  static size_t UnloadUnused();

 private:
  struct State {
    std::filesystem::path root;
    bool rootSet = false;
    std::map<std::string, Ref<Object>> cache;
  };
  static State& Get();
};

}  // namespace Engine

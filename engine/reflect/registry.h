#pragma once
// The classes that scripts reach by name, and extension methods added to
// classes from other folders. One per Application; each folder's register
// function adds its classes, and the script binding builds `Host` from it.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/statics.h"
#include "engine/reflect/class.h"

namespace Engine {

class Registry {
 public:
  static Registry& Current() { return Statics::Get<Registry>(); }

  template <typename T>
  const ClassInfo& Register() {
    const ClassInfo& info = TypeOf<T>();
    Add(&info);
    return info;
  }
  void Add(const ClassInfo* info);

  // Adds script members to a class described elsewhere: `Extend<SceneObject>([](auto& c) { c.Extension<...>(...); })`.
  template <typename T, typename F>
  void Extend(F&& describe) {
    const ClassInfo& info = TypeOf<T>();
    std::vector<Member>& list = extensions_[&info];
    Class<T, void> builder(const_cast<ClassInfo&>(info), &list);
    describe(builder);
    JoinOwnMembers(info, list);
  }

  const std::vector<const ClassInfo*>& Classes() const { return classes_; }
  // By full name ("Fenwrit.LuaBehaviour"), then by bare name when it is unique.
  const ClassInfo* Find(std::string_view name) const;
  const std::vector<Member>* ExtensionsOf(const ClassInfo* info) const {
    auto it = extensions_.find(info);
    return it == extensions_.end() ? nullptr : &it->second;
  }
  // A member of the class, its ancestors or their extensions, as the binding
  // finds it: a class's extensions before its own members (an extension
  // named like an own method holds that method's overloads too).
  const Member* FindMember(const ClassInfo* info, std::string_view name) const;

 private:
  // An extension named like one of the class's own methods takes that
  // method's overloads in front of its own, so neither hides the other; any
  // other clash of names is a fault of the descriptions.
  static void JoinOwnMembers(const ClassInfo& info, std::vector<Member>& list);

  std::vector<const ClassInfo*> classes_;
  std::unordered_map<std::string, const ClassInfo*> byFullName_;
  std::unordered_map<std::string, std::vector<const ClassInfo*>> byName_;
  std::unordered_map<const ClassInfo*, std::vector<Member>> extensions_;
};

}  // namespace Engine

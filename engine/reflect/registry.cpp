#include "engine/reflect/registry.h"

#include <algorithm>

#include "engine/base/error.h"

namespace Engine {

void Registry::Add(const ClassInfo* info) {
  if (byFullName_.count(info->fullName)) return;
  // Bases first, so that every ancestor of a registered class is registered.
  if (info->base) Add(info->base);
  classes_.push_back(info);
  byFullName_[info->fullName] = info;
  byName_[info->name].push_back(info);
}

const ClassInfo* Registry::Find(std::string_view name) const {
  if (auto it = byFullName_.find(std::string(name)); it != byFullName_.end()) return it->second;
  if (auto it = byName_.find(std::string(name)); it != byName_.end() && it->second.size() == 1) return it->second[0];
  return nullptr;
}

const Member* Registry::FindMember(const ClassInfo* info, std::string_view name) const {
  for (const ClassInfo* c = info; c; c = c->base) {
    if (const auto* ext = ExtensionsOf(c))
      for (const Member& m : *ext)
        if (m.name == name) return &m;
    if (const Member* m = c->FindOwn(name)) return m;
  }
  return nullptr;
}

void Registry::JoinOwnMembers(const ClassInfo& info, std::vector<Member>& list) {
  for (Member& e : list) {
    const Member* own = info.FindOwn(e.name);
    if (!own) continue;
    if (own->kind != MemberKind::Method || e.kind != MemberKind::Method || own->IsStatic() != e.IsStatic())
      throw ArgumentError(info.fullName + "." + e.name + ": an extension clashes with a member of the class");
    // A second Extend of the class finds the own overloads in place already.
    const bool joined =
        !own->overloads.empty() && !e.overloads.empty() && e.overloads.front().call == own->overloads.front().call;
    if (joined) continue;
    // An extension overload that takes exactly what an own one takes could
    // never be chosen: the own one stays, alone.
    std::erase_if(e.overloads, [&](const Overload& x) {
      return std::any_of(own->overloads.begin(), own->overloads.end(), [&](const Overload& o) {
        return o.params == x.params && o.variadic == x.variadic && o.outCount == x.outCount;
      });
    });
    e.overloads.insert(e.overloads.begin(), own->overloads.begin(), own->overloads.end());
  }
}

}  // namespace Engine

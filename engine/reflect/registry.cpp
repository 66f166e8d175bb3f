#include "engine/reflect/registry.h"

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
    if (const Member* m = c->FindOwn(name)) return m;
    if (const auto* ext = ExtensionsOf(c))
      for (const Member& m : *ext)
        if (m.name == name) return &m;
  }
  return nullptr;
}

}  // namespace Engine

#include "engine/reflect/script_api.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Engine {

namespace {

const char* KindOf(const ClassInfo& c) {
  switch (c.kind) {
    case ClassKind::Static:
      return "static members only";
    case ClassKind::Counted:
      return "object";
    case ClassKind::Tracked:
      return "scene object or component";
    case ClassKind::Struct:
      return "value";
    case ClassKind::Enum:
      return "enumeration";
    case ClassKind::Interface:
      return "interface";
  }
  return "";
}

// A kind as a script author reads it: the class of an object or value.
std::string KindName(const char* kind, const ClassInfo* (*classOf)()) {
  const ClassInfo* c = classOf ? classOf() : nullptr;
  if (!c) return kind;
  return std::string(kind) == "table" ? "table of " + c->fullName : c->fullName;
}

std::string Signature(const Overload& o) {
  std::string s = "(";
  for (size_t i = 0; i < o.paramNames.size(); ++i) {
    if (i) s += ", ";
    const std::string kind = KindName(o.paramNames[i], i < o.paramClasses.size() ? o.paramClasses[i] : nullptr);
    s += static_cast<int>(i) >= o.minArgs ? "[" + kind + "]" : kind;
  }
  if (o.variadic) s += o.paramNames.empty() ? "..." : ", ...";
  s += ")";
  if (o.outCount > 0) s += " + " + std::to_string(o.outCount) + " out";
  return s;
}

std::string Row(const Member& m) {
  std::string kind, kinds;
  switch (m.kind) {
    case MemberKind::Field:
    case MemberKind::Property:
      kind = m.kind == MemberKind::Field ? "field" : "property";
      kinds = KindName(m.typeName, m.valueClass);
      if ((m.flags & kReadOnly) || !m.set) kinds += ", read only";
      break;
    case MemberKind::Event:
      kind = "event";
      kinds = "Add(function), Remove(function)";
      break;
    case MemberKind::Constructor:
    case MemberKind::Method:
      kind = m.kind == MemberKind::Constructor ? "constructor" : "method";
      for (const Overload& o : m.overloads) kinds += (kinds.empty() ? "" : "<br>") + Signature(o);
      break;
    case MemberKind::Indexer:
      kind = "indexer";
      kinds = "[key]";
      break;
  }
  if (m.IsStatic() && m.kind != MemberKind::Constructor) kind = "static " + kind;
  const std::string name = m.kind == MemberKind::Constructor ? "(call the class)" : "`" + m.name + "`";
  return "| " + name + " | " + kind + " | " + kinds + " |" + (m.doc.empty() ? "" : " " + m.doc) + "\n";
}

}  // namespace

void WriteScriptApi(const Registry& registry, std::ostream& out) {
  std::vector<const ClassInfo*> classes;
  for (const ClassInfo* c : registry.Classes())
    if (c->exported) classes.push_back(c);
  std::sort(classes.begin(), classes.end(),
            [](const ClassInfo* a, const ClassInfo* b) { return a->fullName < b->fullName; });

  out << "# Script API\n\n"
         "Every class that scripts reach under `Host`, with its members and the kinds of their\n"
         "arguments. Static members are called with a dot, instance members with a colon; a class\n"
         "with a constructor is called to make an instance. `[kind]` marks an argument that may be\n"
         "left out, `+ N out` results that come back after the return value. A bad call is a Lua\n"
         "error that names the class, the member and the argument. Members that a class inherits\n"
         "are listed with the class that declares them.\n\n"
         "This file is written from the class descriptions by `make script-api`; do not edit it\n"
         "by hand.\n";

  std::string nameSpace = "\x01";
  for (const ClassInfo* c : classes) {
    if (c->nameSpace != nameSpace) {
      nameSpace = c->nameSpace;
      out << "\n## " << (nameSpace.empty() ? std::string("Without a namespace") : "`" + nameSpace + "`") << "\n";
    }
    out << "\n### `" << c->fullName << "`\n\n" << KindOf(*c);
    if (c->base) out << "; derives from `" << c->base->fullName << "`";
    out << "\n";
    if (!c->doc.empty()) out << "\n" << c->doc << "\n";
    if (c->kind == ClassKind::Enum) {
      out << "\n| Name | Value |\n|---|---|\n";
      for (const auto& [name, value] : c->enumValues) out << "| `" << name << "` | " << value << " |\n";
      continue;
    }
    // An extension named like an own method holds that method's overloads:
    // it stands in the own method's row.
    std::vector<const Member*> members;
    const auto* ext = registry.ExtensionsOf(c);
    auto extended = [&](const Member& own) {
      return ext && std::any_of(ext->begin(), ext->end(), [&](const Member& e) { return e.name == own.name; });
    };
    for (const Member& m : c->members)
      if (m.flags & kScripted) members.push_back(extended(m) ? registry.FindMember(c, m.name) : &m);
    if (ext)
      for (const Member& m : *ext)
        if ((m.flags & kScripted) && !c->FindOwn(m.name)) members.push_back(&m);
    if (members.empty()) continue;
    out << "\n| Member | Kind | Arguments or value |\n|---|---|---|\n";
    for (const Member* m : members) out << Row(*m);
  }
}

}  // namespace Engine

#pragma once
// The script reference: every class under `Host`, its members and the kinds
// of their arguments, written as Markdown from the class descriptions, so
// the reference cannot drift from what the binding exposes.

#include <ostream>

#include "engine/reflect/registry.h"

namespace Engine {

void WriteScriptApi(const Registry& registry, std::ostream& out);

}  // namespace Engine

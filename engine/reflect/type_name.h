#pragma once
// The qualified C++ name of a type, as the compiler spells it: "Drask::LuaModule".

#include <string_view>

namespace Engine {

template <typename T>
constexpr std::string_view QualifiedTypeName() {
  std::string_view p = __PRETTY_FUNCTION__;
  const auto start = p.find("T = ") + 4;
  auto end = p.find_first_of(";]", start);
  return p.substr(start, end - start);
}

}  // namespace Engine

#pragma once
// The qualified C++ name of a type, as the compiler spells it: "Drask::LuaModule".

#include <string_view>

// Outside every namespace on purpose: the compiler leaves out the namespaces
// that enclose the function itself when it spells the type.
template <typename T>
constexpr std::string_view QuillmereQualifiedTypeName() {
  std::string_view p = __PRETTY_FUNCTION__;
  const auto start = p.find("T = ") + 4;
  auto end = p.find_first_of(";]", start);
  return p.substr(start, end - start);
}

namespace Engine {

template <typename T>
constexpr std::string_view QualifiedTypeName() {
  return QuillmereQualifiedTypeName<T>();
}

}  // namespace Engine

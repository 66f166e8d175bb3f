#pragma once
// Small string helpers shared by every folder.

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

std::string ToLower(std::string_view s);
std::string Trim(std::string_view s);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view s, char separator);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// Every byte but ASCII letters, digits and those in `kept` as "%XX" (upper-case
// hex); with `blankAsPlus` a blank is "+", as form bodies write it.
std::string PercentEncode(std::string_view s, std::string_view kept, bool blankAsPlus = false);

}  // namespace Engine

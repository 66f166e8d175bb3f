#pragma once
// Between the Lua stack and Values; for the binding's own files.

#include <string>

#include "engine/reflect/value.h"

struct lua_State;

namespace Engine {

// A view into the stack for a call's arguments: strings stay borrowed.
Value BorrowedValue(lua_State* L, int idx);
// A value that outlives the stack slot.
Value OwnedValue(lua_State* L, int idx);
void PushValue(lua_State* L, const Value& v);
// The message handler of every protected call: the message with a traceback.
int Traceback(lua_State* L);
std::string ErrorText(lua_State* L, int idx);

}  // namespace Engine

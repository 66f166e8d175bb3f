#pragma once
// Where `require` may look. A fresh environment comes with Lua's own
// searchers, which read script and native-library files from the working
// folder and the system's Lua folders. An application whose scripts travel in
// its content takes those out, so that no file beside it can stand in for a
// module and no native code outside it is ever loaded.

#include "engine/lua/lua_env.h"

namespace Engine {

// Leaves only the preloaded-module searcher in `package.searchers`: modules
// then come from the built-in modules and the loaders added with `AddLoader`
// afterwards. Call it on a fresh environment, before `AddLoader`.
void DropFileSearchers(LuaEnv& env);

}  // namespace Engine

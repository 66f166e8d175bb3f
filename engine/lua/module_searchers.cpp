#include "engine/lua/module_searchers.h"

#include <lua.hpp>

namespace Engine {

void DropFileSearchers(LuaEnv& env) {
  lua_State* L = env.State();
  if (!L) return;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  // Entry 1 is the preloaded-module searcher; the rest are the path, C-path
  // and all-in-one C searchers.
  for (auto i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i > 1; --i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 2);
}

}  // namespace Engine

#pragma once
// The script surface as three lists of names, grouped as the wrapper lists
// of the game's build know them: the classes that scripts reach under `Host`
// (`LuaCallHost`), the delegate and interface types that script functions
// and tables are turned into (`HostCallLua`), and members kept out of the
// wrappers (`BlackList`, each a class and a member name).
//
// Nothing reads them at run time: the binding exposes every registered,
// exported class. A test holds the lists against the registry, so a class
// that leaves the surface, or a listed name that is misspelt, is noticed.

#include <string>
#include <vector>

struct ScriptExportList {
  std::vector<std::string> LuaCallHost;
  std::vector<std::string> HostCallLua;
  std::vector<std::vector<std::string>> BlackList;
};

// Classes of several subsystems, a few engine and package classes, three delegate types.
struct CustomLuaGenCfg {
  static const ScriptExportList& Lists();
};

// The tweening classes, with the runtime's own tween shortcuts, and five delegate types.
struct LuaGenTweenCfg {
  static const ScriptExportList& Lists();
};

// The `Fenwrit` classes (watchers, script components, pools, locale, network)
// and the two data-source interfaces of the recycling lists.
struct LuaGenFenwritCfg {
  static const ScriptExportList& Lists();
};

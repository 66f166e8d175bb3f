// Every member that scripts can reach, called from Lua with what a script
// author might get wrong: no arguments, nil, the wrong kinds, extreme and
// non-finite numbers, destroyed objects and wrong receivers. Each call must
// return or raise a Lua error; under the sanitizers nothing may reach freed
// or unowned memory. The walk runs in a temporary working folder and its
// only strings are harmless relative names.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/reflect/registry.h"
#include "engine/reflect/script_api.h"
#include "runtime/boot/script_export_lists.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Members left out by name: they delete files, quit, open programs, reach the
// network, end the script environment the walk runs in, or take a count
// that would only exhaust memory ("Class.Member", or "Class.*" for all).
const std::set<std::string> kLeftOut = {
    // Deleting.
    "Drask.Utils.FileUtils.DeleteFile",
    "Drask.Utils.FileUtils.DeleteDir",
    "Drask.Utils.FileUtils.ClearDir",
    "Drask.Utils.FileUtils.ClearFiles",
    "Drask.Utils.FileUtils.EmptyDir",
    "Drask.Utils.FileUtils.CopyDir",  // replaces its target
    // Quitting.
    "Engine.Application.Quit",
    "Drask.Utils.EngineUtils.QuitGame",
    // Opening programs.
    "Drask.Utils.EngineUtils.OpenFile",
    "Fenwrit.OpenUrl.*",
    // The script environment itself, and the boot that starts it.
    "Drask.LuaModule.*",
    "Drask.Main.*",
    // The network, name resolution included.
    "Fenwrit.Network.TcpConnection.*",
    "Fenwrit.Network.WSConnection.*",
    "Fenwrit.Network.Transport.*",
    "Fenwrit.NetworkManager.*",
    "Drask.SocketDriver.*",
    "Drask.Utils.NetworkManager.*",
    "Drask.HotUpdate.GameVersion.*",
    "Engine.WebRequest.*",
};

// Counts that size a buffer: they get small and invalid numbers only, since
// a count of billions would only exhaust memory.
const std::set<std::string> kCounts = {
    "Engine.LineRenderer.positionCount",
    "Engine.BezierPath.GetPoints",
};

// The walk, in Lua: one call of `walk(i)` per class, with a frame between.
const char* kWalker = R"lua(
local E = Host.Engine
local dead = E.SceneObject('walk_dead')
E.SceneObject.DestroyImmediate(dead)
local other = E.SceneObject('walk_other')
local calls, errors = 0, 0

local function resolve(fullName)
  local t = Host
  for part in string.gmatch(fullName, '[^.]+') do
    if type(t) ~= 'table' and type(t) ~= 'userdata' then return nil end
    local ok, v = pcall(function() return t[part] end)
    if not ok then return nil end
    t = v
    if t == nil then return nil end
  end
  return t
end

local values = {nil, false, true, 0, -1, 1.5, 2^31, -2^31 - 1, math.maxinteger, math.mininteger,
                1e308, -1e308, 0/0, math.huge, -math.huge, 'walk_a', 'walk_dir/walk_b.txt', '',
                {}, {1, 2, 3}, {'walk_a'}, function() end, dead, other}
local nvalues = 24
-- For counts: the same without the numbers that would size a huge buffer.
local small = {nil, false, true, 0, -1, 1.5, -2^31 - 1, math.mininteger, -1e308, 0/0, -math.huge, 'walk_a', {},
               dead, other}
local nsmall = 15

local argLists = {{n = 0}}
for i = 1, nvalues do argLists[#argLists + 1] = {n = 1, values[i]} end
for i = 1, nvalues do argLists[#argLists + 1] = {n = 2, values[i], values[i]} end
argLists[#argLists + 1] = {n = 3, 'walk_a', 0, true}
argLists[#argLists + 1] = {n = 4, 0, 0, 0, 0}
argLists[#argLists + 1] = {n = 4, 1e308, -1e308, 0/0, math.huge}
argLists[#argLists + 1] = {n = 6, dead, dead, dead, dead, dead, dead}
argLists[#argLists + 1] = {n = 6, nil, nil, nil, nil, nil, nil}
argLists[#argLists + 1] = {n = 8, 'walk_a', 'walk_b', 1, 2, 3, 4, true, {}}

local function try(f, ...)
  calls = calls + 1
  local ok = pcall(f, ...)
  if not ok then errors = errors + 1 end
end

local smallLists = {{n = 0}}
for i = 1, nsmall do smallLists[#smallLists + 1] = {n = 1, small[i]} end
for i = 1, nsmall do smallLists[#smallLists + 1] = {n = 2, small[i], small[i]} end
smallLists[#smallLists + 1] = {n = 4, 0, 0, 0, 0}

local function callAll(m, f, receiver)
  for _, a in ipairs(m.count and smallLists or argLists) do
    if receiver == nil then
      try(f, table.unpack(a, 1, a.n))
    else
      try(f, receiver, table.unpack(a, 1, a.n))
    end
  end
end

-- An instance to call instance members on, when the class can give one.
local function instanceOf(entry, cls)
  if entry.kind == 'Tracked' then
    local holder = E.SceneObject('walk_holder')
    local ok, c = pcall(function() return holder:AddComponent(cls) end)
    if ok and c then return c, holder end
    if entry.name == 'Engine.SceneObject' then return holder, holder end
    return nil, holder
  end
  if entry.kind == 'Counted' or entry.kind == 'Struct' then
    local ok, o = pcall(cls)
    if ok and o ~= nil then return o end
  end
  return nil
end

function walk(i)
  local entry = W[i]
  local cls = resolve(entry.name)
  if cls == nil then return end
  local instance, holder = instanceOf(entry, cls)
  for _, m in ipairs(entry.members) do
    if m.kind == 'Constructor' then
      callAll(m, cls)
    elseif m.static then
      if m.kind == 'Method' then
        local ok, f = pcall(function() return cls[m.name] end)
        if ok and type(f) == 'function' then callAll(m, f) end
      else
        try(function() return cls[m.name] end)
        local vs, n = values, nvalues
        if m.count then vs, n = small, nsmall end
        for v = 1, n do try(function() cls[m.name] = vs[v] end) end
      end
    elseif instance ~= nil then
      if m.kind == 'Method' then
        local ok, f = pcall(function() return instance[m.name] end)
        if ok and type(f) == 'function' then
          callAll(m, f, instance)
          for _, wrong in ipairs({0, 'walk_a', {}, dead, other}) do try(f, wrong) end
          try(f)
        end
      elseif m.kind == 'Event' then
        try(function() return instance[m.name]:Add(function() end) end)
        try(function() return instance[m.name]:Add(nil) end)
        try(function() return instance[m.name]:Remove(print) end)
      else
        try(function() return instance[m.name] end)
        if not m.readOnly then
          local vs, n = values, nvalues
          if m.count then vs, n = small, nsmall end
          for v = 1, n do try(function() instance[m.name] = vs[v] end) end
        end
      end
    end
    if holder ~= nil and not holder then holder = nil end  -- destroyed by a call
  end
  if instance ~= nil and entry.kind == 'Tracked' then try(function() E.SceneObject.DestroyImmediate(instance) end) end
  if holder then try(function() E.SceneObject.DestroyImmediate(holder) end) end
end

function counts() return calls, errors end
)lua";

std::string Quote(const std::string& s) { return "'" + s + "'"; }

const char* KindName(Engine::ClassKind k) {
  switch (k) {
    case Engine::ClassKind::Static:
      return "Static";
    case Engine::ClassKind::Counted:
      return "Counted";
    case Engine::ClassKind::Tracked:
      return "Tracked";
    case Engine::ClassKind::Struct:
      return "Struct";
    default:
      return "Other";
  }
}

const char* MemberKindName(Engine::MemberKind k) {
  switch (k) {
    case Engine::MemberKind::Field:
      return "Field";
    case Engine::MemberKind::Property:
      return "Property";
    case Engine::MemberKind::Method:
      return "Method";
    case Engine::MemberKind::Event:
      return "Event";
    case Engine::MemberKind::Constructor:
      return "Constructor";
    case Engine::MemberKind::Indexer:
      return "Indexer";
  }
  return "Other";
}

bool LeftOut(const std::string& cls, const std::string& member) {
  return kLeftOut.count(cls + ".*") || kLeftOut.count(cls + "." + member);
}

class ScriptSurface : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(project_.Path() / "Walk");
    std::filesystem::current_path(project_.Path() / "Walk");
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // The exported classes and their script members as a Lua table `W`.
  static std::string Table(int& classCount) {
    std::string out = "W = {\n";
    classCount = 0;
    const Engine::Registry& registry = Engine::Registry::Current();
    for (const Engine::ClassInfo* c : registry.Classes()) {
      if (!c->exported || c->kind == Engine::ClassKind::Enum || c->kind == Engine::ClassKind::Interface) continue;
      if (kLeftOut.count(c->fullName + ".*")) continue;
      std::set<std::string> seen;
      std::string members;
      auto add = [&](const Engine::Member& m) {
        if (!(m.flags & Engine::kScripted) || m.kind == Engine::MemberKind::Indexer || !seen.insert(m.name).second)
          return;
        if (LeftOut(c->fullName, m.name)) return;
        members += "{name=" + Quote(m.name) + ", kind=" + Quote(MemberKindName(m.kind)) +
                   ", static=" + (m.IsStatic() ? "true" : "false") +
                   ", readOnly=" + ((m.flags & Engine::kReadOnly) || !m.set ? "true" : "false") +
                   ", count=" + (kCounts.count(c->fullName + "." + m.name) ? "true" : "false") + "},";
      };
      for (const Engine::ClassInfo* a = c; a; a = a->base) {
        a->ForEachMember([&](const Engine::Member& m) { add(m); });
        if (const auto* ext = registry.ExtensionsOf(a))
          for (const Engine::Member& m : *ext) add(m);
      }
      out += "{name=" + Quote(c->fullName) + ", kind=" + Quote(KindName(c->kind)) + ", members={" + members + "}},\n";
      ++classCount;
    }
    return out + "}\n";
  }

  std::filesystem::path previous_;
};

TEST_F(ScriptSurface, EveryMemberReturnsOrRaisesALuaErrorWhateverItIsGiven) {
  log_.Expect("");  // a member may log what it refuses
  Launch("");
  int classes = 0;
  const std::string table = Table(classes);
  if (std::getenv("QM_WALK_DUMP")) std::fprintf(stderr, "%s", table.c_str());
  Run(table);
  Run(kWalker);
  ASSERT_GT(classes, 150);
  for (int i = 1; i <= classes; ++i) {
    const std::string name = RunText("return W[" + std::to_string(i) + "].name");
    SCOPED_TRACE(name);
    if (std::getenv("QM_WALK_TRACE")) std::fprintf(stderr, "walk %s\n", name.c_str());
    Run("walk(" + std::to_string(i) + ")");
    Frames(1);
    // A member that ends the environment the walk runs in must be left out by name.
    ASSERT_NE(Drask::LuaModule::Inst()->LuaEnv(), nullptr) << name << " ended the script environment";
  }
  const int64_t calls = RunInt("return (counts())");
  const int64_t errors = RunInt("return select(2, counts())");
  std::printf("the walk made %lld calls over %d classes; %lld raised a Lua error\n", static_cast<long long>(calls),
              classes, static_cast<long long>(errors));
  EXPECT_GT(calls, 10000);
  EXPECT_GT(errors, 0);
  EXPECT_LT(errors, calls);
  // The walk left the working folder inside itself.
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::current_path()))
    EXPECT_EQ(e.path().filename().string().rfind("walk_", 0), 0u) << e.path();
}

// Script authors have no other reference than docs/script-api.md, so it must
// say what the binding exposes.
TEST_F(ScriptSurface, TheScriptReferenceSaysWhatTheBindingExposes) {
  std::ostringstream written;
  Engine::WriteScriptApi(Engine::Registry::Current(), written);
  const char* source = std::getenv("QM_SOURCE_DIR");
  std::ifstream file(std::filesystem::path(source ? source : ".") / "docs" / "script-api.md", std::ios::binary);
  std::stringstream kept;
  kept << file.rdbuf();
  EXPECT_TRUE(kept.str() == written.str()) << "docs/script-api.md is out of date: run make script-api";
  EXPECT_NE(written.str().find("### `Fenwrit.LuaBehaviour`"), std::string::npos);
}

// A name given twice on one class, as a method and again or as an extension
// from another folder, is one overload set: the member that the binding finds
// by the name takes every overload that any of them declares. And every
// overload that docs/script-api.md lists is in the member the binding calls.
TEST_F(ScriptSurface, NoMemberHidesAnotherAndEveryListedOverloadIsReachable) {
  const Engine::Registry& registry = Engine::Registry::Current();
  auto sameParams = [](const Engine::Overload& a, const Engine::Overload& b) {
    return a.params == b.params && a.variadic == b.variadic && a.outCount == b.outCount;
  };
  int joined = 0;
  for (const Engine::ClassInfo* c : registry.Classes()) {
    std::map<std::string, std::vector<const Engine::Member*>> byName;
    std::map<std::string, int> own;
    // Scene files may store a field under a name that scripts reach as a property.
    for (const Engine::Member& m : c->members) {
      if (!(m.flags & Engine::kScripted)) continue;
      byName[m.name].push_back(&m);
      ++own[m.name];
    }
    if (const auto* ext = registry.ExtensionsOf(c))
      for (const Engine::Member& m : *ext)
        if (m.flags & Engine::kScripted) byName[m.name].push_back(&m);
    for (const auto& [name, members] : byName) {
      EXPECT_LE(own[name], 1) << c->fullName << "." << name << " is described twice";
      const Engine::Member* found = registry.FindMember(c, name);
      ASSERT_NE(found, nullptr) << c->fullName << "." << name;
      if (members.size() > 1) ++joined;
      for (const Engine::Member* m : members)
        for (const Engine::Overload& o : m->overloads) {
          const bool reachable = std::any_of(found->overloads.begin(), found->overloads.end(),
                                             [&](const Engine::Overload& f) { return sameParams(f, o); });
          EXPECT_TRUE(reachable) << c->fullName << "." << name << " hides one of its overloads";
        }
    }
  }
  EXPECT_GT(joined, 0);  // the sequences' own Append and its shortcut, at least

  const char* source = std::getenv("QM_SOURCE_DIR");
  std::ifstream file(std::filesystem::path(source ? source : ".") / "docs" / "script-api.md", std::ios::binary);
  ASSERT_TRUE(file.good());
  const Engine::ClassInfo* cls = nullptr;
  int rows = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("### `", 0) == 0) {
      cls = registry.Find(line.substr(5, line.find('`', 5) - 5));
      continue;
    }
    if (!cls || line.rfind("| `", 0) != 0 || line.find("| method |") == std::string::npos) continue;
    const std::string name = line.substr(3, line.find('`', 3) - 3);
    const Engine::Member* m = registry.FindMember(cls, name);
    ASSERT_NE(m, nullptr) << cls->fullName << "." << name;
    size_t listed = 1;
    for (size_t at = line.find("<br>"); at != std::string::npos; at = line.find("<br>", at + 1)) ++listed;
    EXPECT_EQ(listed, m->overloads.size()) << cls->fullName << "." << name;
    ++rows;
  }
  EXPECT_GT(rows, 500);
}

// Among overloads, one that takes every argument whole wins: a number with a
// fraction reaches a float overload beside an integer one, and an integer or
// a whole number the integer one. Only where no overload takes it whole is it
// cut towards zero.
TEST_F(ScriptSurface, ANumberWithAFractionReachesTheOverloadThatTakesItWhole) {
  Launch("");
  Run("R = Host.Engine.Random.Range");
  struct Case {
    const char* call;
    const char* type;
  };
  for (const Case& c : {Case{"R(1.5, 2.5)", "float"}, Case{"R(1, 2.5)", "float"}, Case{"R(1.25, 3)", "float"},
                        Case{"R(1, 3)", "integer"}, Case{"R(1.0, 3.0)", "integer"}}) {
    EXPECT_EQ(RunText(std::string("return math.type(") + c.call + ")"), c.type) << c.call;
  }
  EXPECT_TRUE(Run("for i = 1, 50 do local v = R(1.5, 1.75) if v < 1.5 or v >= 1.75 then return false end end "
                  "return true")
                  .Truthy());
  EXPECT_TRUE(Run("local v = R(0 / 0, 1) return v ~= v").Truthy());  // not the integer overload's range error
  // The ring buffer's Write takes a fraction only as an integer: it is cut.
  EXPECT_EQ(RunText("local r = Host.Fenwrit.Network.RingBuffer(8) r:Write('abcd', 1.75, 2.5) return r:Read(2)"), "bc");
}

// A name taken by a method and by another kind of member cannot be one set:
// the description fails when the class is first described, naming both.
struct Clash : Engine::Object {
  static void Describe(Engine::Class<Clash, Engine::Object>& type) {
    type.Field<&Clash::value>("Value");
    type.Method<&Clash::Value>("Value");
  }
  int Value() const { return value; }
  int value = 0;
};

struct StaticAndInstance : Engine::Object {
  static void Describe(Engine::Class<StaticAndInstance, Engine::Object>& type) {
    type.Method<&StaticAndInstance::Get>("Get");
    type.Method<&StaticAndInstance::Make>("Get");
  }
  int Get() const { return 1; }
  static int Make() { return 2; }
};

TEST_F(ScriptSurface, ADescriptionWhoseNamesCannotBeOneSetFailsAtStartNamingClassAndMember) {
  try {
    Engine::TypeOf<Clash>();
    ADD_FAILURE() << "no error";
  } catch (const Engine::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("Clash.Value"), std::string::npos) << e.what();
  }
  try {
    Engine::TypeOf<StaticAndInstance>();
    ADD_FAILURE() << "no error";
  } catch (const Engine::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("StaticAndInstance.Get"), std::string::npos) << e.what();
  }
}

// The export lists name classes that scripts reach, and the places where
// script functions and tables are taken; both must be in the registry.
TEST_F(ScriptSurface, TheExportListsNameWhatTheRegistryHolds) {
  const Engine::Registry& registry = Engine::Registry::Current();
  // Where each delegate or interface type of the lists is taken from scripts
  // (a class alone where no member of the system takes it).
  const std::map<std::string, std::pair<std::string, std::string>> takenBy = {
      {"Action<Engine.RaycastHit>", {"Engine.RaycastHit", ""}},
      {"Action<Engine.SkeletonTrack>", {"Drask.SkeletonPlayer", "PlayAnim"}},
      {"Hyperlink.ClickLinkEvent", {"Hyperlink.TextHyperlink", "onClickLink"}},
      {"TweenCallback", {"Engine.Tween", "OnComplete"}},
      {"TweenCallback<int>", {"Engine.Tween", "OnWaypointChange"}},
      {"EaseFunction", {"Engine.Tween", "SetEase"}},
      {"Getter<float>", {"Engine.Tweens", "To"}},
      {"Setter<Vector3>", {"Engine.Tweens", "To"}},
      {"Fenwrit.GridScrollView.IDataSource", {"Fenwrit.GridScrollView", "DataSource"}},
      {"Fenwrit.OptimizedScrollView.IDataSource", {"Fenwrit.OptimizedScrollView", "DataSource"}},
  };
  struct Named {
    const char* name;
    const ScriptExportList& lists;
    size_t classes;
  };
  for (const Named& cfg :
       {Named{"CustomLuaGenCfg", CustomLuaGenCfg::Lists(), 37}, Named{"LuaGenTweenCfg", LuaGenTweenCfg::Lists(), 9},
        Named{"LuaGenFenwritCfg", LuaGenFenwritCfg::Lists(), 109}}) {
    SCOPED_TRACE(cfg.name);
    EXPECT_EQ(cfg.lists.LuaCallHost.size(), cfg.classes);
    for (const std::string& name : cfg.lists.LuaCallHost) {
      const Engine::ClassInfo* c = registry.Find(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->fullName, name);
      EXPECT_TRUE(c->exported) << name;
    }
    for (const std::string& type : cfg.lists.HostCallLua) {
      auto it = takenBy.find(type);
      ASSERT_NE(it, takenBy.end()) << type << " is not taken anywhere";
      const Engine::ClassInfo* c = registry.Find(it->second.first);
      ASSERT_NE(c, nullptr) << type;
      if (!it->second.second.empty()) {
        EXPECT_NE(registry.FindMember(c, it->second.second), nullptr) << type;
      }
    }
    for (const auto& entry : cfg.lists.BlackList) {
      ASSERT_EQ(entry.size(), 2u);
      const Engine::ClassInfo* c = registry.Find(entry[0]);
      ASSERT_NE(c, nullptr) << entry[0];
      EXPECT_NE(registry.FindMember(c, entry[1]), nullptr) << entry[1];
    }
  }
}

}  // namespace

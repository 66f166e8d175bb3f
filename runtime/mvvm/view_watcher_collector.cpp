/*
 * Binds watchers to their paths from the rows of WatcherBindList and hands them out as a list, a
 * script table or one by one. Collect() and GetWatcher() both go through CollectList(), which
 * builds the list once and again when resetPath is set. The script table is made from that list
 * and dropped whenever the list is rebuilt. CheckBindList() is separate: it repairs and validates
 * the rows themselves, in the editor only.
 */
#include "runtime/mvvm/view_watcher_collector.h"

#include "engine/base/error.h"
#include "engine/base/text.h"
#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"

namespace Fenwrit::MVVM {

void ViewWatcherCollector::WatcherBindField::Describe(Engine::Class<WatcherBindField, Engine::Object>& type) {
  type.Name("Fenwrit.MVVM", "ViewWatcherCollector.WatcherBindField");
  type.Factory<&WatcherBindField::Make>();
  type.Field<&WatcherBindField::Watcher>("Watcher");
  type.Field<&WatcherBindField::TypeName>("Type");
  type.Field<&WatcherBindField::Path>("Path");
}

void ViewWatcherCollector::Describe(Engine::Class<ViewWatcherCollector, Engine::Component>& type) {
  type.Field<&ViewWatcherCollector::WatcherBindList>("WatcherBindList");
  type.Method<&ViewWatcherCollector::Collect>("Collect").Defaults(false);
  type.Method<&ViewWatcherCollector::GetWatcher>("GetWatcher").Defaults(false);
}

const std::vector<Engine::Handle<ViewWatcher>>& ViewWatcherCollector::CollectList(bool resetPath) {
  if (collected_ && !resetPath) return list_;
  // Build aside: a bad row leaves the earlier list (or none) in place.
  std::vector<Engine::Handle<ViewWatcher>> next;
  next.reserve(WatcherBindList.size());
  for (size_t i = 0; i < WatcherBindList.size(); ++i) {
    const auto& row = WatcherBindList[i];
    ViewWatcher* w = row ? row->Watcher.Get() : nullptr;
    if (!w)
      throw Engine::MissingObjectError("ViewWatcherCollector " + name() + ": row " + std::to_string(i) +
                                       " has no watcher");
    next.emplace_back(w);
  }
  // Paths are copied only after each row has proved to have a watcher, so a throw above changes no
  // watcher.
  for (size_t i = 0; i < next.size(); ++i) next[i]->Path = WatcherBindList[i]->Path;
  list_ = std::move(next);
  collected_ = true;
  // The table still holds the old list's watchers; dropping it makes Collect() build a new one.
  table_ = nullptr;
  return list_;
}

Engine::Ref<Engine::ScriptTable> ViewWatcherCollector::Collect(bool resetPath) {
  // Worked out before CollectList(), which sets collected_ and would hide a first build.
  const bool rebuilt = resetPath || !collected_;
  CollectList(resetPath);
  if (!rebuilt && table_ && table_->Alive()) return table_;
  Engine::LuaEnv* env = Engine::LuaEnv::Current();
  // The list stays collected without a Lua environment, so a later call only has to build the
  // table.
  if (!env) return nullptr;
  table_ = env->NewTable();
  for (size_t i = 0; i < list_.size(); ++i) {
    ViewWatcher* w = list_[i].Get();
    // Lua counts from 1, so row 0 goes to key 1. A watcher destroyed since then gets an empty
    // Value, and the others keep their keys.
    table_->SetAt(Engine::Value::FromInt(static_cast<int64_t>(i + 1)),
                  w ? Engine::Value::FromObject(w, w->Type()) : Engine::Value());
  }
  return table_;
}

ViewWatcher* ViewWatcherCollector::GetWatcher(const std::string& path, bool resetPath) {
  // With duplicate paths the earliest row wins. Destroyed watchers and those without a path are
  // passed over; a bad row can still throw from CollectList().
  for (const auto& h : CollectList(resetPath))
    if (ViewWatcher* w = h.Get(); w && w->Path && *w->Path == path) return w;
  return nullptr;
}

bool ViewWatcherCollector::CheckBindList() {
  // Outside the editor the rows count as valid without being looked at.
  if (!Engine::Application::Current().device().IsEditor()) return true;
  bool valid = true;
  const Engine::ClassInfo* base = &Engine::TypeOf<ViewWatcher>();
  for (auto& row : WatcherBindList) {
    if (!row) {
      // A bad row does not end the loop, so one pass repairs all the rows it can.
      valid = false;
      continue;
    }
    ViewWatcher* w = row->Watcher.Get();
    if (!w) {
      row->TypeName.clear();
      valid = false;
      continue;
    }
    Engine::SceneObject* o = w->sceneObject();
    const Engine::ClassInfo* named = row->TypeName.empty() ? nullptr : Engine::Registry::Current().Find(row->TypeName);
    // The named class must derive from ViewWatcher, or the static_cast below would be wrong.
    Engine::Component* chosen = named && named->DerivesFrom(base) ? o->GetComponent(named) : nullptr;
    if (chosen) {
      row->Watcher = static_cast<ViewWatcher*>(chosen);
    } else {
      row->TypeName.clear();
      const auto all = o->GetComponents(base);
      // With several watchers on the object and no usable type name the choice is open, so the row
      // keeps its watcher, loses its name and fails.
      if (all.size() > 1) {
        valid = false;
        continue;
      }
      row->Watcher = static_cast<ViewWatcher*>(all.front());
      row->TypeName = all.front()->Type()->fullName;
    }
    // A "Reset" of the watcher's class or of a class between it and the base runs.
    ViewWatcher* now = row->Watcher.Get();
    // Walks from the watcher's own class towards the base and stops at the first class with a
    // "Reset", so a derived one hides an inherited one.
    for (const Engine::ClassInfo* c = now->Type(); c && c != base; c = c->base) {
      const Engine::Member* reset = nullptr;
      for (const Engine::Member& m : c->members)
        if (m.name == "Reset" && m.kind == Engine::MemberKind::Method && !m.IsStatic() && !m.overloads.empty())
          reset = &m;
      if (!reset) continue;
      Engine::Frame f;
      f.object = now;
      reset->overloads.front().call(f);
      break;
    }
    const std::string trimmed = Engine::Trim(row->Path);
    if (trimmed.empty()) {
      valid = false;
      continue;
    }
    // Row and watcher get the same trimmed text, so " hp " becomes "hp" in both; GetWatcher()
    // compares exactly, and a stray space would miss.
    row->Path = trimmed;
    now->Path = trimmed;
  }
  return valid;
}

}  // namespace Fenwrit::MVVM

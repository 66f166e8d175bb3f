#pragma once
// The watchers of one view, each under its binding key. Scripts ask for a
// watcher by path; the collected list is built on first use from the rows
// set in the scene, and rebuilt only when a script asks with `resetPath`.
//
// A row without a watcher makes the collect fail with an error that reaches
// the script, and the list collected before (if any) stays as it was: a list
// is kept only when every row was good, so a later call never returns a list
// with watchers missing.

#include <string>
#include <vector>

#include "engine/reflect/class.h"
#include "engine/reflect/value.h"
#include "engine/scene/component.h"
#include "runtime/mvvm/view_watcher.h"

namespace Fenwrit::MVVM {

class ViewWatcherCollector : public Engine::Component {
 public:
  static void Describe(Engine::Class<ViewWatcherCollector, Engine::Component>& type);

  // One row of the bind list, as the scene sets it.
  class WatcherBindField : public Engine::Object {
   public:
    static void Describe(Engine::Class<WatcherBindField, Engine::Object>& type);
    static Engine::Ref<WatcherBindField> Make() { return Engine::New<WatcherBindField>(); }
    Engine::Handle<ViewWatcher> Watcher;
    std::string TypeName;  // "Type": the full class name: which of several watchers on one object
    std::string Path;
  };

  std::vector<Engine::Ref<WatcherBindField>> WatcherBindList;

  // The collected watchers (for system code).
  const std::vector<Engine::Handle<ViewWatcher>>& CollectList(bool resetPath);
  // For scripts: one table of the watchers, the same table until the list is rebuilt.
  Engine::Ref<Engine::ScriptTable> Collect(bool resetPath);
  // The first collected watcher with that path, or none.
  ViewWatcher* GetWatcher(const std::string& path, bool resetPath);
  // The editor's check of the bind list; outside the editor it does nothing and answers true.
  bool CheckBindList();

 private:
  bool collected_ = false;
  std::vector<Engine::Handle<ViewWatcher>> list_;
  Engine::Ref<Engine::ScriptTable> table_;
};

}  // namespace Fenwrit::MVVM

/*
 * Describes the watcher base to reflection, works out a watcher's notify bits from its marker
 * interfaces and words the errors for a missing target.
 */
#include "runtime/mvvm/view_watcher.h"

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "runtime/core/extension.h"

namespace Fenwrit::MVVM {

namespace {
// Wraps the constant in a function, as the property registration below takes a getter's address.
int NotifyViewChanged() { return ViewWatcher::kNotifyViewChanged; }
int NotifyUIAction() { return ViewWatcher::kNotifyUIAction; }
}  // namespace

void ViewWatcher::Describe(Engine::Class<ViewWatcher, Engine::Component>& type) {
  type.Field<&ViewWatcher::Path>("Path", Engine::kScripted);
  type.Field<&ViewWatcher::Static>("Static");
  type.Property<&NotifyViewChanged>("kNotifyViewChanged");
  type.Property<&NotifyUIAction>("kNotifyUIAction");
  type.Property<&ViewWatcher::NotifyType>("NotifyType");
}

int ViewWatcher::NotifyType() const {
  int type = 0;
  // A cross-cast: the marker is no base of ViewWatcher, so only the object's real class decides.
  // ButtonClickWatcher gives 2; a class with both markers would give 1 | 2 = 3.
  if (dynamic_cast<const INotifyViewChanged*>(this)) type |= kNotifyViewChanged;
  if (dynamic_cast<const INotifyUIAction*>(this)) type |= kNotifyUIAction;
  return type;
}

void ViewWatcher::ThrowNoTarget(bool wasSet) {
  throw Engine::MissingObjectError(wasSet ? "Target has been destroyed" : "Target is not set");
}

void ViewWatcher::LogNoTarget(bool wasSet) const {
  const std::string name = Type() ? Type()->name : std::string("ViewWatcher");
  Engine::Log::Error(name + " " + Engine::Extension::ScenePath(this) + ": " +
                     (wasSet ? "Target has been destroyed" : "Target is not set"));
}

}  // namespace Fenwrit::MVVM

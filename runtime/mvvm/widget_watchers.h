#pragma once
// Watchers of the UI particle effect and of the centring list.

#include <optional>
#include <string>

#include "engine/reflect/class.h"
#include "engine/widgets/ui_particle.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/resource/sprite_loaders.h"
#include "runtime/ui/scroll_views.h"

namespace Fenwrit::MVVM::Watcher {

// n particles over one duration of the effect: the emission rate n / duration.
class UIParticleCountWatcher : public ComponentWatcher<Engine::Widgets::UIParticle>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<UIParticleCountWatcher, ComponentWatcher>& type);
  void OnValueChanged(int64_t count);
};

// The sprite key of an effect's loader.
class UIParticleSpriteWatcher : public ComponentWatcher<Fenwrit::UIParticleSpriteLoader>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<UIParticleSpriteWatcher, ComponentWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& key);
};

// What the particles fly to.
class UIParticleTargetWatcher : public ComponentWatcher<Engine::Widgets::UIParticle>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<UIParticleTargetWatcher, ComponentWatcher>& type);
  void OnValueChanged(Engine::Transform* target);
};

// `Callback` with "Started", "First", "Any", "Last" or "Stop" as the effect
// starts, its first, any and last particle finish, and it stops.
class UIParticleActionWatcher : public ComponentWatcher<Engine::Widgets::UIParticle>, public INotifyUIAction {
 public:
  static void Describe(Engine::Class<UIParticleActionWatcher, ComponentWatcher>& type);
  Engine::Delegate<void(std::string)> Callback;

 protected:
  void Awake() override;
};

}  // namespace Fenwrit::MVVM::Watcher

namespace Vintar {

// `Callback` with the index (from 0) of each newly centred item.
class CenterScrollViewActionWatcher : public Fenwrit::MVVM::Watcher::ComponentWatcher<CenterScrollView>,
                                      public Fenwrit::MVVM::INotifyUIAction {
 public:
  static void Describe(Engine::Class<CenterScrollViewActionWatcher, ComponentWatcher>& type);
  Engine::Delegate<void(int)> Callback;

 protected:
  void Awake() override;
};

// Centres the item of an index (from 0): over `dur` seconds, interrupting no
// running scroll, or at once with `smooth` off. Ignored until the list is
// initialised.
class CenterScrollViewValueWatcher : public Fenwrit::MVVM::Watcher::ComponentWatcher<CenterScrollView>,
                                     public Fenwrit::MVVM::INotifyValueChanged {
 public:
  static void Describe(Engine::Class<CenterScrollViewValueWatcher, ComponentWatcher>& type);
  void OnValueChanged(int64_t index);
  bool smooth = true;
  float dur = 0.5f;
};

}  // namespace Vintar

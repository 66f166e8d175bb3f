/*
 * Connects script values and callbacks to the particle effect, its sprite loader and the centring
 * list. The value watchers convert what a script sends and pass it to their control. The action
 * watchers go the other way: Awake subscribes to the control's events, hands each subscription to
 * Listen, and the handlers call the script's Callback.
 */
#include "runtime/mvvm/widget_watchers.h"

#include "runtime/mvvm/watcher_input.h"

namespace Fenwrit::MVVM::Watcher {

void UIParticleCountWatcher::Describe(Engine::Class<UIParticleCountWatcher, ComponentWatcher>& type) {
  type.Method<&UIParticleCountWatcher::OnValueChanged>("OnValueChanged");
}
void UIParticleCountWatcher::OnValueChanged(int64_t count) {
  // Converted before the control is looked up, so a count beyond 32 bits is an error even when
  // there is no control.
  const int n = ScriptInt(count);
  Engine::Widgets::UIParticle* control = ControlToListen();
  if (!control) return;
  // A count of 30 with a duration of 2 gives a rate of 15. The duration is read only now; a later
  // change of it takes effect here with the next count.
  Engine::Widgets::UIParticle& effect = *control;
  // An effect without a duration emits nothing, rather than at an infinite rate.
  effect.emissionRate = effect.duration > 0 ? static_cast<float>(n) / effect.duration : 0;
}

void UIParticleSpriteWatcher::Describe(Engine::Class<UIParticleSpriteWatcher, ComponentWatcher>& type) {
  ValueInputs<&UIParticleSpriteWatcher::OnValueChanged>::Describe(type);
}
void UIParticleSpriteWatcher::OnValueChanged(const std::optional<std::string>& key) {
  // A nil arrives as nullopt and goes on as an empty key, so the loader hears of it too.
  Control().SetSpriteKey(key.value_or(std::string()));
}

void UIParticleTargetWatcher::Describe(Engine::Class<UIParticleTargetWatcher, ComponentWatcher>& type) {
  ValueInputs<&UIParticleTargetWatcher::OnValueChanged>::Describe(type);
}
// A nil or destroyed target arrives as null and is passed on as null.
void UIParticleTargetWatcher::OnValueChanged(Engine::Transform* target) { Control().SetAttractorTarget(target); }

void UIParticleActionWatcher::Describe(Engine::Class<UIParticleActionWatcher, ComponentWatcher>& type) {
  type.Field<&UIParticleActionWatcher::Callback>("Callback", Engine::kScripted);
}

void UIParticleActionWatcher::Awake() {
  Engine::Widgets::UIParticle& effect = Control();
  // Scripts receive these words as the argument of Callback, so changing one changes what they
  // must compare with.
  const struct {
    Engine::Event<> Engine::Widgets::UIParticle::*event;
    const char* word;
  } reports[] = {{&Engine::Widgets::UIParticle::onStarted, "Started"},
                 {&Engine::Widgets::UIParticle::onFirstParticleFinished, "First"},
                 {&Engine::Widgets::UIParticle::onAnyParticleFinished, "Any"},
                 {&Engine::Widgets::UIParticle::onLastParticleFinished, "Last"},
                 {&Engine::Widgets::UIParticle::onStopped, "Stop"}};
  for (const auto& report : reports) {
    // Copied into the handler by value, because the handler runs after Awake's locals are gone.
    const std::string word = report.word;
    Listen((effect.*report.event).Add([this, word] { Callback(word); }));
  }
}

}  // namespace Fenwrit::MVVM::Watcher

namespace Vintar {

void CenterScrollViewActionWatcher::Describe(Engine::Class<CenterScrollViewActionWatcher, ComponentWatcher>& type) {
  type.Name("Vintar", "CenterScrollViewActionWatcher");
  type.Hidden();
  type.Field<&CenterScrollViewActionWatcher::Callback>("Callback", Engine::kScripted);
}

void CenterScrollViewActionWatcher::Awake() {
  // Without a control nothing is subscribed here, and Callback is not called.
  if (auto* view = ControlToListen()) Listen(view->OnSelect.Add([this](int index) { Callback(index); }));
}

void CenterScrollViewValueWatcher::Describe(Engine::Class<CenterScrollViewValueWatcher, ComponentWatcher>& type) {
  type.Name("Vintar", "CenterScrollViewValueWatcher");
  type.Hidden();
  type.Method<&CenterScrollViewValueWatcher::OnValueChanged>("OnValueChanged");
  type.Field<&CenterScrollViewValueWatcher::smooth>("smooth", Engine::kStored);
  type.Field<&CenterScrollViewValueWatcher::dur>("dur", Engine::kStored);
}

void CenterScrollViewValueWatcher::OnValueChanged(int64_t index) {
  const int item = Fenwrit::MVVM::Watcher::ScriptInt(index);
  CenterScrollView& list = Control();
  // An index that comes too early is dropped, not kept for later; it has to be sent again once the
  // list is initialised.
  if (!list.IsInitialized()) return;
  // The item's centre to the viewport's centre.
  if (smooth)
    list.SmoothScrollTo(item, dur, 0.5f, 0.5f, false);
  else
    list.ScrollTo(item, 0.5f, 0.5f);
}

}  // namespace Vintar

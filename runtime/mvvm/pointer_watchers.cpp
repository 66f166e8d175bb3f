/*
 * Turns clicks, pointer events, touches and animation events into calls of a scripted Callback.
 * Watchers of one control subscribe to it in Awake(), while the pointer watchers receive events
 * through the handler interfaces they implement. The button and hyperlink watchers can hold back
 * further clicks: a flag goes up around a reported click and comes down when the timed
 * ResetCooldown() runs.
 */
#include "runtime/mvvm/pointer_watchers.h"

#include "engine/scene/scene_object.h"
#include "runtime/core/engine_extend.h"

namespace Fenwrit::MVVM::Watcher {

void ButtonClickWatcher::Describe(Engine::Class<ButtonClickWatcher, ComponentWatcher>& type) {
  type.Field<&ButtonClickWatcher::Callback>("Callback", Engine::kScripted);
  type.Field<&ButtonClickWatcher::OpenCooldown>("OpenCooldown");
  type.Field<&ButtonClickWatcher::cooldownTime>("cooldownTime");
  // The same string that Clicked() hands to InvokeRealTime(); the two must stay equal, as this
  // method ends the wait.
  type.Method<&ButtonClickWatcher::ResetCooldown>("ResetCooldown");
}

void ButtonClickWatcher::Awake() {
  // The lambda reads Callback at click time, so it may be assigned or replaced after Awake().
  if (auto* button = ControlToListen()) Listen(button->onClick.Add([this] { Clicked(); }));
}

void ButtonClickWatcher::Clicked() {
  if (!OpenCooldown) {
    Callback();
    return;
  }
  if (cooling_) return;
  // Set before the callback: if the callback disables this watcher, OnDisable() clears the flag,
  // and setting it afterwards would undo that.
  cooling_ = true;
  Callback();
  // The callback may have hidden or destroyed the button.
  if (!IsDestroyed() && sceneObject()->activeInHierarchy()) {
    // With cooldownTime 0.5, a click reported at 10.0 s blocks one at 10.3 s and lets one at 10.6
    // s through.
    cooldown_ = ::EngineExtend::InvokeRealTime(this, "ResetCooldown", cooldownTime);
  } else if (cooldown_) {
    // This click starts no wait of its own, so the routine held here belongs to an earlier one.
    StopRoutine(cooldown_);
    cooldown_ = nullptr;
  }
}

void TextHyperlinkClickWatcher::Describe(Engine::Class<TextHyperlinkClickWatcher, ComponentWatcher>& type) {
  type.Field<&TextHyperlinkClickWatcher::Callback>("Callback", Engine::kScripted);
  type.Field<&TextHyperlinkClickWatcher::OpenCooldown>("OpenCooldown");
  type.Field<&TextHyperlinkClickWatcher::cooldownTime>("cooldownTime");
  type.Method<&TextHyperlinkClickWatcher::ResetCooldown>("ResetCooldown");
}

void TextHyperlinkClickWatcher::Awake() {
  if (auto* text = ControlToListen())
    Listen(text->onClickLink.Add([this](const std::string& link, const std::string& shown) { Clicked(link, shown); }));
}

void TextHyperlinkClickWatcher::Clicked(const std::string& link, const std::string& text) {
  if (!OpenCooldown) {
    Callback(link, text);
    return;
  }
  if (cooling_) return;
  Callback(link, text);
  // There is no OnDisable() override here to lower the flag, so the branch below has to settle it.
  cooling_ = true;
  // A text that the callback hid cannot run the wait: it comes back without a
  // cooldown instead of ignoring its links for good.
  if (!IsDestroyed() && sceneObject()->activeInHierarchy())
    ::EngineExtend::InvokeRealTime(this, "ResetCooldown", cooldownTime);
  else
    cooling_ = false;
}

void MultiClickWatcher::Describe(Engine::Class<MultiClickWatcher, ViewWatcher>& type) {
  type.Field<&MultiClickWatcher::Callback>("Callback", Engine::kScripted);
  type.Field<&MultiClickWatcher::HoldTime>("HoldTime");
  type.Field<&MultiClickWatcher::ClickCount>("ClickCount");
  type.Method<&MultiClickWatcher::PointerClick>("OnPointerClick");
}

void MultiClickWatcher::OnPointerClick(Engine::UI::PointerEventData& e) {
  const double t = e.clickTime;
  // Only the gap to the previous click counts, not the length of the series. With HoldTime 0.5 and
  // ClickCount 3, clicks at 10.0, 10.3 and 10.7 count 1, 2, 3 and fire; one at 10.9 counts 4 and
  // stays silent. A gap of exactly HoldTime starts again at 1.
  count_ = HoldTime > t - lastTime_ ? count_ + 1 : 1;
  lastTime_ = t;
  // Equality gives one call per series. The count is at least 1 here, so the default ClickCount of
  // 0 never fires.
  if (count_ == ClickCount) Callback();
}

// The form registered as "OnPointerClick"; a null event is replaced by a default one, since the
// handler needs a reference.
void MultiClickWatcher::PointerClick(Engine::UI::PointerEventData* e) {
  Engine::UI::PointerEventData none;
  OnPointerClick(e ? *e : none);
}

void PointerDownWatcher::Describe(Engine::Class<PointerDownWatcher, ViewWatcher>& type) {
  type.Field<&PointerDownWatcher::Callback>("Callback", Engine::kScripted);
  // The down, up and enter forms ignore their argument, so a null event counts like a real one.
  type.Method<&PointerDownWatcher::PointerDown>("OnPointerDown");
}
void PointerUpWatcher::Describe(Engine::Class<PointerUpWatcher, ViewWatcher>& type) {
  type.Field<&PointerUpWatcher::Callback>("Callback", Engine::kScripted);
  type.Method<&PointerUpWatcher::PointerUp>("OnPointerUp");
}
void PointerEnterWatcher::Describe(Engine::Class<PointerEnterWatcher, ViewWatcher>& type) {
  type.Field<&PointerEnterWatcher::Callback>("Callback", Engine::kScripted);
  type.Method<&PointerEnterWatcher::PointerEnter>("OnPointerEnter");
}
void PointerExitWatcher::Describe(Engine::Class<PointerExitWatcher, ViewWatcher>& type) {
  type.Field<&PointerExitWatcher::Callback>("Callback", Engine::kScripted);
  type.Method<&PointerExitWatcher::PointerExit>("OnPointerExit");
}
void PointerExitWatcher::PointerExit(Engine::UI::PointerEventData* e) {
  // Without an event the callback still runs and gets (0, 0), which it cannot tell from an exit at
  // that very point.
  Callback(e ? e->position : Engine::Vector2(0, 0));
}

void AnimationEventWatcher::Describe(Engine::Class<AnimationEventWatcher, ViewWatcher>& type) {
  type.Field<&AnimationEventWatcher::Callback>("Callback", Engine::kScripted);
  // The clips refer to this method by its registered string, so renaming it here would cut them
  // off.
  type.Method<&AnimationEventWatcher::TriggerEvent>("TriggerEvent");
}

void LongTouchWatcher::Describe(Engine::Class<LongTouchWatcher, ComponentWatcher>& type) {
  type.Field<&LongTouchWatcher::Callback>("Callback", Engine::kScripted);
}
void LongTouchWatcher::Awake() {
  if (auto* touch = ControlToListen()) Listen(touch->OnTouch.Add([this] { Callback(); }));
}

}  // namespace Fenwrit::MVVM::Watcher

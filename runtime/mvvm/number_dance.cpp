/*
 * Moves a displayed number to each new value in timed steps. ShowInt and ShowBig note the kind,
 * stop the running count, store the target, and then either write the value at once or start
 * CountInt or CountBig. These routines advance the current value as they write, so a count cut
 * short by a new target goes on from the number last shown. The subclasses supply Text for
 * integers; big numbers use their own ToString instead.
 */
#include "runtime/mvvm/number_dance.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/lua/lua_env.h"
#include "engine/scene/scene_object.h"
#include "runtime/boot/localization.h"
#include "runtime/core/extension.h"
#include "runtime/mvvm/watcher_input.h"

namespace Fenwrit::MVVM::Watcher {

namespace {

// Steps a big integer from `currentValue` to `targetValue` in `fadeCount`
// equal steps, with the scripts' own arithmetic; the last step says so.
constexpr const char* kBigStepChunk =
    "local currentValue, targetValue, fadeCount = ...\n"
    "local stepValue = (targetValue - currentValue) / fadeCount\n"
    "return function ()\n"
    "currentValue = currentValue + stepValue\n"
    "if currentValue >= targetValue then\n"
    "return { targetValue, targetValue:ToString(), true }\n"
    "end\n"
    "return { currentValue, currentValue:ToString() }\n"
    "end\n";

std::string BigText(const Engine::Ref<Engine::ScriptTable>& value) {
  std::vector<Engine::Value> results;
  if (!value->Call("ToString", true, {}, &results)) throw Engine::ArgumentError("a big number has no ToString");
  if (results.empty() || results[0].kind() != Engine::Value::Kind::String) return {};
  return std::string(results[0].AsString());
}

// "{0}{1}" or "{0}.{1}{2}": the whole units, one truncated decimal when it is not 0, the suffix.
std::string Abbreviated(int value, int unit, int digit, const std::string& key) {
  std::optional<std::string> suffix;
  // A suffix without a table entry falls back to the key itself, so "K" is shown as K.
  if (!Fenwrit::Locale::Localization::TryGet(key, suffix) || !suffix) suffix = key;
  // 12345 with unit 1000 and digit 100 gives whole 12 and rest 345, so "12.3" and the suffix.
  // 12050 leaves a rest of 50, less than one digit, and gives "12".
  const int whole = value / unit;
  const int rest = value % unit;
  if (rest < digit) return std::to_string(whole) + *suffix;
  return std::to_string(whole) + "." + std::to_string(rest / digit) + *suffix;
}

}  // namespace

void CountingNumberWatcher::Describe(Engine::Class<CountingNumberWatcher, ViewWatcher>& type) {
  type.Hidden();
  ValueInputs<&CountingNumberWatcher::ShowInt, &CountingNumberWatcher::ShowBig>::Describe(type);
  type.Property<&CountingNumberWatcher::FPS, &CountingNumberWatcher::SetFPS>("FPS",
                                                                             Engine::kScripted | Engine::kStored);
  type.Field<&CountingNumberWatcher::MaxFadeCount>("MaxFadeCount");
}

void CountingNumberWatcher::SetFPS(int fps) {
  // CountInt and CountBig divide by this value. They read it once at their start, so a change
  // applies from the next count.
  if (fps < 1) throw Engine::ArgumentError("FPS must be at least 1, not " + std::to_string(fps));
  fps_ = fps;
}

void CountingNumberWatcher::Switch(NumberKind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  // The current value of the new kind may be old or unset, so its first value is shown at once
  // rather than counted to.
  initialised_ = false;
}

void CountingNumberWatcher::ShowInt(int value) {
  Switch(NumberKind::Int);
  if (localized_) {
    if (IsDestroyed() || !transform())
      Engine::Log::Error(Engine::Format("transform IsNull value:{0},{1}", {value, Engine::Extension::ScenePath(this)}));
    // Leaves before the running count is stopped or the target replaced, so a dropped integer
    // disturbs neither.
    if (!IsActiveAndEnabled()) return;
  }
  StopAllRoutines();
  intTarget_ = value;
  if (initialised_ && sceneObject()->activeInHierarchy()) {
    if (intTarget_ != intCurrent_) StartRoutine(CountInt());
    return;
  }
  initialised_ = true;
  intCurrent_ = value;
  Write(Text(value));
}

void CountingNumberWatcher::ShowBig(const Engine::Ref<Engine::ScriptTable>& value) {
  if (!value) throw Engine::ArgumentError("a big number is a table, not nil");
  Switch(NumberKind::BigInt);
  StopAllRoutines();
  bigTarget_ = value;
  if (initialised_ && sceneObject()->activeInHierarchy()) {
    // There is no comparison with the current value, unlike in ShowInt, so a repeated value starts
    // a count too.
    StartRoutine(CountBig());
    return;
  }
  initialised_ = true;
  bigCurrent_ = value;
  Write(BigText(value));
}

Engine::Routine CountingNumberWatcher::CountInt() {
  const float wait = 1.0f / static_cast<float>(fps_);
  // In 64 bits: the distance between two 32-bit values may not fit 32.
  const int64_t distance = int64_t{intTarget_} - int64_t{intCurrent_};
  // A short distance takes one step per unit: 3 to 5 is two steps of 1. From 0 to 25 in 10 steps,
  // the step is 25 / 10 = 2, so 2, 4 and on to 18 are shown, then 25: the last step takes the
  // target and with it the remainder. A smaller target gives a negative step.
  int64_t steps = std::min<int64_t>(std::llabs(distance), MaxFadeCount);
  const int64_t step = steps > 0 ? distance / steps : 0;
  while (steps > 0) {
    intCurrent_ = steps > 1 ? static_cast<int>(int64_t{intCurrent_} + step) : intTarget_;
    --steps;
    Write(Text(intCurrent_));
    co_yield Engine::WaitForSecondsRealtime(wait);
  }
}

Engine::Routine CountingNumberWatcher::CountBig() {
  const float wait = 1.0f / static_cast<float>(fps_);
  Engine::LuaEnv* env = Engine::LuaEnv::Current();
  if (!env) co_return;
  Engine::Ref<Engine::ScriptFunction> chunk = env->Load(kBigStepChunk, "chunk");
  const Engine::Value args[] = {Engine::Value::FromTable(bigCurrent_ ? bigCurrent_ : bigTarget_),
                                Engine::Value::FromTable(bigTarget_), Engine::Value::FromInt(MaxFadeCount)};
  std::vector<Engine::Value> made;
  chunk->Call(args, &made);
  chunk = nullptr;
  if (made.empty() || made[0].kind() != Engine::Value::Kind::Function) co_return;
  // This function keeps the running value between calls, so one call makes one step. From 0 to 100
  // in 10 steps it gives 10, 20 and so on, and the result for 100 carries the third entry that
  // ends the loop.
  Engine::Ref<Engine::ScriptFunction> step(made[0].AsFunction());
  made.clear();
  for (;;) {
    std::vector<Engine::Value> result;
    step->Call({}, &result);
    if (result.empty() || result[0].kind() != Engine::Value::Kind::Table) co_return;
    Engine::ScriptTable* entries = result[0].AsTable();
    const Engine::Value current = entries->GetAt(Engine::Value::FromInt(1));
    // Kept at each step, so that a new target counts on from the number on show.
    if (current.kind() == Engine::Value::Kind::Table) bigCurrent_ = Engine::Ref<Engine::ScriptTable>(current.AsTable());
    const Engine::Value text = entries->GetAt(Engine::Value::FromInt(2));
    Write(text.kind() == Engine::Value::Kind::String ? std::string(text.AsString()) : std::string());
    if (!entries->GetAt(Engine::Value::FromInt(3)).IsNil()) co_return;
    // The table behind "entries" was taken from this list, so it must not be used past this point.
    result.clear();
    co_yield Engine::WaitForSecondsRealtime(wait);
  }
}

void CountingNumberWatcher::OnDisable() {
  // A count cut short would leave an in-between number on show. Moving the current value as well
  // makes the next count start from what is displayed.
  if (intCurrent_ == intTarget_) return;
  intCurrent_ = intTarget_;
  Write(Text(intCurrent_));
}

void NumberDanceWatcher::Describe(Engine::Class<NumberDanceWatcher, CountingNumberWatcher>&) {}

std::string NumberDanceWatcher::Text(int value) const { return GroupedNumber(value); }

void LocalizedNumberDanceWatcher::Describe(Engine::Class<LocalizedNumberDanceWatcher, CountingNumberWatcher>& type) {
  type.Property<&LocalizedNumberDanceWatcher::Kilo, &LocalizedNumberDanceWatcher::SetKilo>(
      "Kilo", Engine::kScripted | Engine::kStored);
  type.Property<&LocalizedNumberDanceWatcher::Mega, &LocalizedNumberDanceWatcher::SetMega>(
      "Mega", Engine::kScripted | Engine::kStored);
  type.Field<&LocalizedNumberDanceWatcher::kiloKey>("kiloKey");
  type.Field<&LocalizedNumberDanceWatcher::megaKey>("megaKey");
}

void LocalizedNumberDanceWatcher::SetKilo(int kilo) {
  // Text passes kilo_ / 100 to Abbreviated as a divisor, and below 100 that would be 0. The lower
  // limit of Mega has the same reason, with mega_ / 10.
  if (kilo < 100) throw Engine::ArgumentError("Kilo must be at least 100, not " + std::to_string(kilo));
  kilo_ = kilo;
}

void LocalizedNumberDanceWatcher::SetMega(int mega) {
  if (mega < 10) throw Engine::ArgumentError("Mega must be at least 10, not " + std::to_string(mega));
  mega_ = mega;
}

std::string LocalizedNumberDanceWatcher::Text(int value) const {
  // The unit is a tenth of Kilo but the whole of Mega. With the defaults 9999 is still written in
  // full, 10000 gives "10" with the kilo suffix, and 1250000 gives "1.2" with the mega suffix.
  // Negative numbers are below Kilo and stay in full.
  if (value < kilo_) return GroupedNumber(value);
  if (value < mega_) return Abbreviated(value, kilo_ / 10, kilo_ / 100, kiloKey);
  return Abbreviated(value, mega_, mega_ / 10, megaKey);
}

}  // namespace Fenwrit::MVVM::Watcher

/*
 * Connects C++ coroutines with enumerators that can be stepped from outside. Start wraps a Routine
 * in a CoroutineEnumerator, MoveNext resumes it for one step, and the promise holds what it
 * yielded as a Wait. WaitOf turns a plain value into such a Wait, and CurrentValue turns one back
 * into a value.
 */
#include "engine/scene/routine.h"

namespace Engine {

void Enumerator::Describe(Class<Enumerator, Object>& type) {
  type.Method<&Enumerator::MoveNext>("MoveNext");
  type.Method<&Enumerator::Reset>("Reset");
  type.Property<&Enumerator::CurrentValue>("Current");
}

Value Enumerator::CurrentValue() const {
  Wait w = Current();
  if (w.kind == Wait::Kind::Object) return w.object;
  if (w.kind == Wait::Kind::Nested) return Convert<Ref<Enumerator>>::To(w.nested);
  return Value();
}

void YieldInstruction::Describe(Class<YieldInstruction, Object>& type) { type.Hidden(); }

void WaitForSeconds::Describe(Class<WaitForSeconds, YieldInstruction>& type) {
  type.Constructor<float>();
  type.Field<&WaitForSeconds::seconds>("seconds", kScripted);
}

void WaitForSecondsRealtime::Describe(Class<WaitForSecondsRealtime, YieldInstruction>& type) {
  type.Constructor<float>();
  type.Field<&WaitForSecondsRealtime::seconds>("seconds", kScripted);
}

void WaitForEndOfFrame::Describe(Class<WaitForEndOfFrame, YieldInstruction>& type) { type.Constructor<>(); }
void WaitForFixedUpdate::Describe(Class<WaitForFixedUpdate, YieldInstruction>& type) { type.Constructor<>(); }

Wait WaitOf(const Value& v) {
  if (v.IsNil()) return Wait{};
  if (v.kind() == Value::Kind::Object && v.AsObject()) {
    Object* o = v.AsObject();
    const ClassInfo* cls = v.ObjectClass();
    if (cls->DerivesFrom(&TypeOf<YieldInstruction>())) return static_cast<YieldInstruction*>(o)->AsWait();
    if (cls->DerivesFrom(&TypeOf<Enumerator>()))
      return Wait{Wait::Kind::Nested, 0, Ref<Enumerator>(static_cast<Enumerator*>(o)), {}};
  }
  // Any other value, a plain number included, is kept whole, so CurrentValue can hand it back.
  return Wait{Wait::Kind::Object, 0, {}, v};
}

std::suspend_always Routine::promise_type::yield_value(Routine&& nested) {
  // The Wait holds the reference that keeps the nested enumerator alive while this routine is
  // suspended.
  current = Wait{Wait::Kind::Nested, 0, std::move(nested).Start(), {}};
  return {};
}

Ref<Enumerator> Routine::Start() && { return New<CoroutineEnumerator>(std::move(*this)); }

bool CoroutineEnumerator::MoveNext() {
  // Resuming a finished coroutine is undefined behaviour, so further calls just keep returning
  // false.
  if (!r_.h_ || r_.h_.done()) return false;
  // Clears the previous step's wait, so it cannot be mistaken for the result of this one.
  r_.h_.promise().current = Wait{};
  r_.h_.resume();
  if (auto e = r_.h_.promise().error) {
    // Cleared before the rethrow, so the same error is not raised again by the next call.
    r_.h_.promise().error = nullptr;
    std::rethrow_exception(e);
  }
  return !r_.h_.done();
}

}  // namespace Engine

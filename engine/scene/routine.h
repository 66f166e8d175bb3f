#pragma once
// Frame-stepped routines. An `Enumerator` is stepped by `MoveNext` and hands
// the frame loop its `Current` wait; the loop resumes it when the wait is
// over. C++ routines are coroutines that `co_yield` waits; script functions
// become enumerators through the binding; `WaitForFrame`-like classes are
// enumerators themselves and so run as nested routines.
//
// Routines take their arguments by value and are never capturing lambdas:
// the frame outlives the caller's stack.

#include <coroutine>
#include <exception>
#include <utility>

#include "engine/reflect/class.h"

namespace Engine {

class Enumerator;

// What a routine waits for. `Object` waits are objects the loop does not
// know: it resumes the routine in the next frame, and wrappers may inspect them.
struct Wait {
  enum class Kind : uint8_t { NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep, Nested, Object };
  Kind kind = Kind::NextFrame;
  double seconds = 0;
  Ref<Enumerator> nested;
  Value object;
};

class Enumerator : public Object {
 public:
  static void Describe(Class<Enumerator, Object>& type);
  // Runs to the next wait; false when the routine has ended.
  virtual bool MoveNext() = 0;
  virtual Wait Current() const = 0;
  virtual void Reset() {}
  // The current wait as scripts see it: the object waited on, or nil.
  Value CurrentValue() const;
};

// Waits that scripts and C++ hand to the loop.
class YieldInstruction : public Object {
 public:
  static void Describe(Class<YieldInstruction, Object>& type);
  virtual Wait AsWait() const = 0;
};

class WaitForSeconds : public YieldInstruction {
 public:
  explicit WaitForSeconds(float s = 0) : seconds(s) {}
  static void Describe(Class<WaitForSeconds, YieldInstruction>& type);
  Wait AsWait() const override { return Wait{Wait::Kind::Seconds, seconds, {}, {}}; }
  float seconds;
};

class WaitForSecondsRealtime : public YieldInstruction {
 public:
  explicit WaitForSecondsRealtime(float s = 0) : seconds(s) {}
  static void Describe(Class<WaitForSecondsRealtime, YieldInstruction>& type);
  Wait AsWait() const override { return Wait{Wait::Kind::RealSeconds, seconds, {}, {}}; }
  float seconds;
};

class WaitForEndOfFrame : public YieldInstruction {
 public:
  static void Describe(Class<WaitForEndOfFrame, YieldInstruction>& type);
  Wait AsWait() const override { return Wait{Wait::Kind::EndOfFrame, 0, {}, {}}; }
};

class WaitForFixedUpdate : public YieldInstruction {
 public:
  static void Describe(Class<WaitForFixedUpdate, YieldInstruction>& type);
  Wait AsWait() const override { return Wait{Wait::Kind::FixedStep, 0, {}, {}}; }
};

// The wait of a yielded script or native value: instructions become their
// wait, enumerators nest, nil is the next frame, anything else an Object wait.
Wait WaitOf(const Value& v);

// A C++20 routine: `Routine Blink() { co_yield WaitForSeconds(1); ... }`.
class Routine {
 public:
  struct promise_type {
    Wait current;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always yield_value(const YieldInstruction& w) {
      current = w.AsWait();
      return {};
    }
    std::suspend_always yield_value(Wait w) {
      current = std::move(w);
      return {};
    }
    std::suspend_always yield_value(std::nullptr_t) {
      current = Wait{};
      return {};
    }
    std::suspend_always yield_value(Ref<Enumerator> nested) {
      current = Wait{Wait::Kind::Nested, 0, std::move(nested), {}};
      return {};
    }
    std::suspend_always yield_value(Routine&& nested);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // The routine as an enumerator the loop can run.
  Ref<Enumerator> Start() &&;

 private:
  friend class CoroutineEnumerator;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

// A routine argument takes an enumerator or a script function, which then
// runs as a coroutine.
template <>
struct Convert<Ref<Enumerator>> {
  static constexpr const char* kName = "routine";
  static int Match(const Value& v) {
    if (v.kind() == Value::Kind::Function) return 10;
    return detail::MatchObject<Enumerator>(v);
  }
  static Ref<Enumerator> From(const Value& v) {
    if (v.kind() == Value::Kind::Function) return v.AsFunction()->AsRoutine({});
    return Ref<Enumerator>(detail::ObjectFrom<Enumerator>(v));
  }
  static Value To(const Ref<Enumerator>& e) { return detail::ObjectTo<Enumerator>(e.Get()); }
};

class CoroutineEnumerator : public Enumerator {
 public:
  explicit CoroutineEnumerator(Routine r) : r_(std::move(r)) {}
  static void Describe(Class<CoroutineEnumerator, Enumerator>& type) { type.Hidden(); }
  bool MoveNext() override;
  Wait Current() const override { return r_.h_ ? r_.h_.promise().current : Wait{}; }

 private:
  Routine r_;
};

}  // namespace Engine

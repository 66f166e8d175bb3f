#pragma once
// A delegate field or argument: a native function or a script function.
// Scripts assign a function (nil clears it) and read back what they assigned.
// Calling an empty delegate, or one whose script environment is gone, does
// nothing and yields a default result.

#include <functional>
#include <utility>

#include "engine/reflect/value.h"

namespace Engine {

template <typename Sig>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  // A callable is a delegate.
  template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<R, F, Args...> &&
                                                    !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F f) : native_(std::move(f)) {}  // NOLINT(google-explicit-constructor)
  explicit Delegate(Ref<ScriptFunction> script) : script_(std::move(script)) {}

  explicit operator bool() const { return native_ || (script_ && script_->Alive()); }
  bool IsScript() const { return script_ != nullptr; }
  const Ref<ScriptFunction>& Script() const { return script_; }

  R operator()(Args... args) const;  // defined in class.h, which knows the conversions

  bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }

 private:
  std::function<R(Args...)> native_;
  Ref<ScriptFunction> script_;
};

}  // namespace Engine

#pragma once
// The tween shortcuts that ignore the time scale: for each shortcut of the
// engine's table, the same name with "1" appended, the same receiver and
// arguments, and a tween that runs on unscaled time (so UI tweens keep
// running while the game is paused at time scale 0). Derived from the one
// table, so a new shortcut gets its twin without a line here.

#include <string>

#include "engine/graphics/material.h"
#include "engine/reflect/class.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

namespace Engine {

class Registry;

class TweenExtendIgnoreTimeScale {
 public:
  static void Describe(Class<TweenExtendIgnoreTimeScale>& type);
  static constexpr bool IGNORE_TIMESCALE = true;

  // Registers every twin as a script extension method of its receiver.
  static void RegisterExtensions(Registry& registry);

  // The two that system code calls.
  static Ref<Tween> DOColor1(UI::Image* image, Color to, float duration);
  static Ref<Tween> DOFade1(Material* material, float alpha, const std::string& property, float duration);

  // The twin of a shortcut: the shortcut's tween, on unscaled time.
  template <auto F>
  struct Twin;
  template <typename R, typename... A, R (*F)(A...)>
  struct Twin<F> {
    static R Call(A... args) {
      R t = F(args...);
      if (t) t->SetIgnoreTimeScale(IGNORE_TIMESCALE);
      return t;
    }
  };
};

}  // namespace Engine

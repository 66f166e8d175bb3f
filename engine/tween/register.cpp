/*
 * Makes the tween classes, their enums and the shortcuts known to the reflection registry. The
 * Describer specialisations supply the names and values of the three enums, and
 * RegisterTweenClasses registers those enums and the tween classes before it walks the shortcut
 * list with a small visitor that adds extension methods to the receivers. InstallTweens is a
 * separate step that passes the application on to Tweens.
 */
#include "engine/tween/register.h"

#include "engine/reflect/registry.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"

template <>
struct Engine::Describer<Engine::Ease> {
  static void Describe(Engine::Class<Engine::Ease>& type) {
    type.Name("Engine", "Ease");
    // A name's position is its enum value: index 0 is cast to Unset's value, index 5 to InQuad's.
    // The order must match the declaration of Ease, so a new ease goes at the same place in both.
    static constexpr const char* kNames[] = {
        "Unset",      "Linear",       "InSine",     "OutSine",    "InOutSine", "InQuad",     "OutQuad",   "InOutQuad",
        "InCubic",    "OutCubic",     "InOutCubic", "InQuart",    "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",
        "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc", "InElastic",
        "OutElastic", "InOutElastic", "InBack",     "OutBack",    "InOutBack", "InBounce",   "OutBounce", "InOutBounce",
        "Flash",      "InFlash",      "OutFlash",   "InOutFlash",
    };
    for (size_t i = 0; i < std::size(kNames); ++i) type.Enum(kNames[i], static_cast<Engine::Ease>(i));
  }
};

template <>
struct Engine::Describer<Engine::LoopType> {
  static void Describe(Engine::Class<Engine::LoopType>& type) {
    type.Name("Engine", "LoopType");
    type.Enum("Restart", Engine::LoopType::Restart);
    type.Enum("Yoyo", Engine::LoopType::Yoyo);
    type.Enum("Incremental", Engine::LoopType::Incremental);
  }
};

template <>
struct Engine::Describer<Engine::UpdateType> {
  static void Describe(Engine::Class<Engine::UpdateType>& type) {
    type.Name("Engine", "UpdateType");
    type.Enum("Normal", Engine::UpdateType::Normal);
    type.Enum("Late", Engine::UpdateType::Late);
    type.Enum("Fixed", Engine::UpdateType::Fixed);
    type.Enum("Manual", Engine::UpdateType::Manual);
  }
};

namespace Engine {

namespace {

// Visitor for Shortcuts::VisitShortcuts. Several functions given to one Add share a single script
// name on the receiver.
struct ExtensionRegistrar {
  Registry& registry;
  template <typename Receiver, auto... Fs>
  void Add(const char* name) {
    registry.Extend<Receiver>([name](auto& c) { c.template Extension<Fs...>(name); });
  }
};

}  // namespace

void RegisterTweenClasses(Registry& registry) {
  registry.Register<Ease>();
  registry.Register<LoopType>();
  registry.Register<UpdateType>();
  registry.Register<Tween>();
  registry.Register<Tweener>();
  registry.Register<FunctionTween>();
  registry.Register<Sequence>();
  registry.Register<Tweens>();
  ExtensionRegistrar r{registry};
  Shortcuts::VisitShortcuts(r);
  // These two take a plain Object. Defaults(false) fills in `complete` when a script leaves it
  // out.
  registry.Extend<Object>([](auto& c) {
    c.template Extension<&Shortcuts::DOKill>("DOKill").Defaults(false);
    c.template Extension<&Shortcuts::DOComplete>("DOComplete");
  });
}

void InstallTweens(Application& app) { Tweens::Install(app); }

}  // namespace Engine

/*
 * Walks the engine's shortcut table and registers, for each entry, a wrapper that switches the
 * resulting tween to unscaled time.
 */
#include "runtime/core/tween_extend_ignore_time_scale.h"

#include "engine/reflect/registry.h"
#include "engine/tween/shortcuts.h"

namespace Engine {

namespace {

// The visitor handed to `VisitShortcuts`. Each `Add` takes one name with its receiver type and the
// functions `Fs` that share that name, so overloads stay together: "DOColor" is registered as
// "DOColor1".
struct TwinRegistrar {
  Registry& registry;
  template <typename Receiver, auto... Fs>
  void Add(const char* name) {
    const std::string twin = std::string(name) + "1";
    registry.Extend<Receiver>(
        [&twin](auto& c) { c.template Extension<&TweenExtendIgnoreTimeScale::Twin<Fs>::Call...>(twin); });
  }
};

}  // namespace

void TweenExtendIgnoreTimeScale::Describe(Class<TweenExtendIgnoreTimeScale>&) {}

void TweenExtendIgnoreTimeScale::RegisterExtensions(Registry& registry) {
  TwinRegistrar r{registry};
  Shortcuts::VisitShortcuts(r);
}

Ref<Tween> TweenExtendIgnoreTimeScale::DOColor1(UI::Image* image, Color to, float duration) {
  return Twin<&Shortcuts::DOColor>::Call(image, to, duration);
}

Ref<Tween> TweenExtendIgnoreTimeScale::DOFade1(Material* material, float alpha, const std::string& property,
                                               float duration) {
  return Twin<&Shortcuts::DOMaterialFadeOf>::Call(material, alpha, property, duration);
}

}  // namespace Engine

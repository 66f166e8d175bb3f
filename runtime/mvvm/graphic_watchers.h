#pragma once
// Watchers that change what a control looks like: its text, colour, fill,
// sprite, material, state, masks and lines, and where it follows.

#include <optional>
#include <string>

#include "engine/animation/animator.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/reflect/class.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "runtime/mvvm/text_sink.h"
#include "runtime/mvvm/view_watcher.h"
#include "runtime/resource/sprite_loaders.h"
#include "runtime/ui/image_outline.h"
#include "runtime/ui/line_draw.h"
#include "runtime/ui/masks.h"
#include "runtime/ui/placement.h"
#include "runtime/ui/text_effects.h"

namespace Fenwrit::MVVM::Watcher {

// A number ("N0") or a string (none clears) on the text of its own object.
class TextValueWatcher : public ViewWatcher, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<TextValueWatcher, ViewWatcher>& type);
  void ShowNumber(int value);
  void ShowText(const std::optional<std::string>& text);

 private:
  TextSink sink_{"TextValueWatcher", TextSink::Kinds::All};
};

// An empty name disables the animator; another enables it and plays that
// state from its start on the first layer that has it.
class AnimatorPlayWatcher : public ComponentWatcher<Engine::Animator>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<AnimatorPlayWatcher, ComponentWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& state);
};

// Whether the graphic catches pointer hits.
class GraphicWatcher : public ComponentWatcher<Engine::UI::Graphic>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<GraphicWatcher, ComponentWatcher>& type);
  void OnValueChanged(bool hits);
};

// `material` for true, `oriMaterial` for false.
class MaterialWatcher : public ComponentWatcher<Engine::UI::Graphic>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<MaterialWatcher, ComponentWatcher>& type);
  void OnValueChanged(bool on);
  Engine::Ref<Engine::Material> oriMaterial;
  Engine::Ref<Engine::Material> material;
};

// A colour, or an HTML colour text ("#" and 3, 4, 6 or 8 hexadecimal digits,
// or a colour name); a text that does not parse leaves the colour.
template <typename G>
class ColorWatcher : public ComponentWatcher<G>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ColorWatcher, ComponentWatcher<G>>& type) {
    type.Name("Fenwrit.MVVM.Watcher", "ColorWatcher<" + Engine::TypeOf<G>().name + ">");
    type.Hidden();
  }
  void SetColor(Engine::Color color) { this->Control().SetColor(color); }
  void SetHtml(const std::optional<std::string>& text);
};

class ImageColorWatcher : public ColorWatcher<Engine::UI::Image> {
 public:
  static void Describe(Engine::Class<ImageColorWatcher, ColorWatcher>& type);
};

class TextColorWatcher : public ColorWatcher<Engine::UI::Text> {
 public:
  static void Describe(Engine::Class<TextColorWatcher, ColorWatcher>& type);
};

}  // namespace Fenwrit::MVVM::Watcher

namespace Drask {

// `finishColor` for true, `defaultColor` for false; tweened over `duration`
// seconds of unscaled time with `openTween`, else set at once.
class ImageStateColorWatcher : public Fenwrit::MVVM::Watcher::ComponentWatcher<Engine::UI::Image>,
                               public Fenwrit::MVVM::INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ImageStateColorWatcher, ComponentWatcher>& type);
  void OnValueChanged(bool finished);
  float duration = 0.2f;
  Engine::Color defaultColor{1, 1, 1, 1};
  Engine::Color finishColor{0, 1, 0, 1};
  bool openTween = false;
};

}  // namespace Drask

namespace Fenwrit::MVVM::Watcher {

class ImageFillAmountWatcher : public ComponentWatcher<Engine::UI::Image>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ImageFillAmountWatcher, ComponentWatcher>& type);
  void OnValueChanged(double amount);
};

// The sprite key of an image's loader.
class ImageSpriteWatcher : public ComponentWatcher<Fenwrit::ImageSpriteLoader>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ImageSpriteWatcher, ComponentWatcher>& type);
  void OnValueChanged(const std::optional<std::string>& key);
};

class InteractableWatcher : public ComponentWatcher<Engine::UI::Selectable>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<InteractableWatcher, ComponentWatcher>& type);
  void OnValueChanged(bool interactable);
};

// The rectangle a hollow mask leaves open (none allowed).
class HollowCircleMaskValueWatcher : public ComponentWatcher<Drask::HollowCircleMask>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<HollowCircleMaskValueWatcher, ComponentWatcher>& type);
  void OnValueChanged(Engine::RectTransform* target);
};

class HollowOutMaskValueWatcher : public ComponentWatcher<Drask::HollowOutMask>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<HollowOutMaskValueWatcher, ComponentWatcher>& type);
  void OnValueChanged(Engine::RectTransform* target);
};

// Switches the rainbow of a text.
class TextRainbowOpenWatcher : public ComponentWatcher<Drask::TextRainbow>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<TextRainbowOpenWatcher, ComponentWatcher>& type);
  void OnValueChanged(bool open);
};

// The text under a rainbow: a number ("N0") or a string.
class TextRainbowWatcher : public ComponentWatcher<Drask::TextRainbow>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<TextRainbowWatcher, ComponentWatcher>& type);
  void ShowNumber(int value);
  void ShowText(const std::optional<std::string>& text);
};

// An image's outline: a flag opens it; a list of two flags opens it and
// switches its blinking (an empty list switches both off). A list of one flag
// is an error, raised after the outline was set.
class ImageOutlineValueWatcher : public ComponentWatcher<Engine::UI::ImageOutline>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ImageOutlineValueWatcher, ComponentWatcher>& type);
  void SetOpen(bool open);
  void SetFlags(const Engine::Ref<Engine::ScriptTable>& flags);

 private:
  std::vector<bool> flags_;
};

// One more line target; a list of them (an empty list clears the targets).
class UILineDrawValueWatcher : public ComponentWatcher<XLine::UILineDraw>, public INotifyValueChanged {
 public:
  static void Describe(Engine::Class<UILineDrawValueWatcher, ComponentWatcher>& type);
  void AddOne(Engine::RectTransform* target);
  void SetList(const Engine::Ref<Engine::ScriptTable>& targets);
};

}  // namespace Fenwrit::MVVM::Watcher

namespace Vintar {

// The camera a follower projects its target with.
class UIFollowCameraWatcher : public Fenwrit::MVVM::Watcher::ComponentWatcher<UIFollowTarget>,
                              public Fenwrit::MVVM::INotifyValueChanged {
 public:
  static void Describe(Engine::Class<UIFollowCameraWatcher, ComponentWatcher>& type);
  void OnValueChanged(Engine::Camera* camera);
};

// The 3D target a follower follows.
class UIFollowTargetWatcher : public Fenwrit::MVVM::Watcher::ComponentWatcher<UIFollowTarget>,
                              public Fenwrit::MVVM::INotifyValueChanged {
 public:
  static void Describe(Engine::Class<UIFollowTargetWatcher, ComponentWatcher>& type);
  void OnValueChanged(Engine::Transform* target);
};

}  // namespace Vintar

// Puts an outline material on the image of its object and fades the
// outline's alpha between 1 and `alpha` for as long as it is on (on unscaled
// time), or, with `openUpdate`, ramps it frame by frame on game time.
class ImageOutlineControl : public Fenwrit::MVVM::ViewWatcher, public Fenwrit::MVVM::INotifyValueChanged {
 public:
  static void Describe(Engine::Class<ImageOutlineControl, ViewWatcher>& type);
  void OnValueChanged(bool on);

  Engine::Ref<Engine::Material> material;
  Engine::Color color{1, 1, 1, 1};
  float duration = 1;
  float width = 1;
  float alpha = 1;
  Engine::Ease ease = Engine::Ease::Linear;
  Engine::LoopType loopType = Engine::LoopType::Yoyo;
  bool openUpdate = false;

 protected:
  void Update() override;
  // The fade loops without end on a material that outlives the control: it goes with the control.
  void OnDestroy() override;

 private:
  Engine::UI::Image* Image();
  Engine::Handle<Engine::UI::Image> image_;
  Engine::Ref<Engine::Tween> fade_;
  float timer_ = 0;
  bool fadingOut_ = true;
};

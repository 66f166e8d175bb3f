/*
 * Applies values that scripts hand to watchers to the controls they sit on. Each Describe
 * registers a watcher's handlers, and those with two handlers accept the same input in two forms,
 * such as a number or a text. Most handlers fetch their control and make one setter call, keeping
 * nothing between calls. ImageOutlineControl is the exception: it owns an endless tween and a
 * frame timer, so its state must be stopped or renewed whenever the outline is switched or the
 * object is destroyed.
 */
#include "runtime/mvvm/graphic_watchers.h"

#include "engine/base/error.h"
#include "engine/graphics/text_layout.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "runtime/core/tween_extend_ignore_time_scale.h"
#include "runtime/mvvm/watcher_input.h"

namespace Fenwrit::MVVM::Watcher {

void TextValueWatcher::Describe(Engine::Class<TextValueWatcher, ViewWatcher>& type) {
  ValueInputs<&TextValueWatcher::ShowNumber, &TextValueWatcher::ShowText>::Describe(type);
}
void TextValueWatcher::ShowNumber(int value) { sink_.Write(sceneObject(), GroupedNumber(value)); }
void TextValueWatcher::ShowText(const std::optional<std::string>& text) { sink_.Write(sceneObject(), text); }

void AnimatorPlayWatcher::Describe(Engine::Class<AnimatorPlayWatcher, ComponentWatcher>& type) {
  ValueInputs<&AnimatorPlayWatcher::OnValueChanged>::Describe(type);
}
// A state name that no layer has still leaves the animator enabled, with nothing new played. The
// search runs from layer 0 up and stops at the first match, so a state present on layers 1 and 2
// plays on layer 1 only.
void AnimatorPlayWatcher::OnValueChanged(const std::optional<std::string>& state) {
  Engine::Animator& animator = Control();
  if (!state || state->empty()) {
    animator.SetEnabled(false);
    return;
  }
  animator.SetEnabled(true);
  for (int layer = 0; layer < animator.layerCount(); ++layer) {
    if (animator.HasState(layer, *state)) {
      animator.Play(*state, layer, 0);
      return;
    }
  }
}

void GraphicWatcher::Describe(Engine::Class<GraphicWatcher, ComponentWatcher>& type) {
  ValueInputs<&GraphicWatcher::OnValueChanged>::Describe(type);
}
void GraphicWatcher::OnValueChanged(bool hits) { Control().raycastTarget = hits; }

void MaterialWatcher::Describe(Engine::Class<MaterialWatcher, ComponentWatcher>& type) {
  ValueInputs<&MaterialWatcher::OnValueChanged>::Describe(type);
  type.Field<&MaterialWatcher::oriMaterial>("oriMaterial");
  type.Field<&MaterialWatcher::material>("material");
}
// The reference goes on as it is: with the chosen field unset, the graphic is given a null
// material.
void MaterialWatcher::OnValueChanged(bool on) { Control().SetMaterial(on ? material.Get() : oriMaterial.Get()); }

namespace {

// "#RGBA" as "#RRGGBBAA"; other texts as they stand.
std::string WithShortAlphaExpanded(const std::string& text) {
  // Five characters alone are not enough to tell: "white" is as long as "#F80C", so the leading
  // '#' is tested too. "#F80" has four characters and goes to the parser unchanged.
  if (text.size() != 5 || text[0] != '#') return text;
  std::string out = "#";
  // Each digit is doubled, which keeps its share of the full range: "#F80C" becomes "#FF8800CC".
  for (size_t i = 1; i < 5; ++i) out.append(2, text[i]);
  return out;
}

}  // namespace

// The body is visible only in this source file, and the Describe methods of the image and text
// watchers below instantiate it. A watcher for another graphic type has to be described here too,
// or its SetHtml will not link. No text at all is treated like one that does not parse: the colour
// stays.
template <typename G>
void ColorWatcher<G>::SetHtml(const std::optional<std::string>& text) {
  G& graphic = this->Control();
  Engine::Color color;
  if (text && Engine::ParseHtmlColor(WithShortAlphaExpanded(*text), color)) graphic.SetColor(color);
}

void ImageColorWatcher::Describe(Engine::Class<ImageColorWatcher, ColorWatcher>& type) {
  ValueInputs<&ImageColorWatcher::SetColor, &ImageColorWatcher::SetHtml>::Describe(type);
}
void TextColorWatcher::Describe(Engine::Class<TextColorWatcher, ColorWatcher>& type) {
  type.Hidden();
  ValueInputs<&TextColorWatcher::SetColor, &TextColorWatcher::SetHtml>::Describe(type);
}

void ImageFillAmountWatcher::Describe(Engine::Class<ImageFillAmountWatcher, ComponentWatcher>& type) {
  type.Method<&ImageFillAmountWatcher::OnValueChanged>("OnValueChanged");
}
void ImageFillAmountWatcher::OnValueChanged(double amount) { Control().SetFillAmount(ScriptFloat(amount)); }

void ImageSpriteWatcher::Describe(Engine::Class<ImageSpriteWatcher, ComponentWatcher>& type) {
  ValueInputs<&ImageSpriteWatcher::OnValueChanged>::Describe(type);
}
// No key is passed to the loader as an empty key, so the call is made in either case.
void ImageSpriteWatcher::OnValueChanged(const std::optional<std::string>& key) {
  Control().SetSpriteKey(key.value_or(std::string()));
}

void InteractableWatcher::Describe(Engine::Class<InteractableWatcher, ComponentWatcher>& type) {
  ValueInputs<&InteractableWatcher::OnValueChanged>::Describe(type);
}
void InteractableWatcher::OnValueChanged(bool interactable) { Control().SetInteractable(interactable); }

void HollowCircleMaskValueWatcher::Describe(Engine::Class<HollowCircleMaskValueWatcher, ComponentWatcher>& type) {
  ValueInputs<&HollowCircleMaskValueWatcher::OnValueChanged>::Describe(type);
}
void HollowCircleMaskValueWatcher::OnValueChanged(Engine::RectTransform* target) { Control().SetTarget(target); }

void HollowOutMaskValueWatcher::Describe(Engine::Class<HollowOutMaskValueWatcher, ComponentWatcher>& type) {
  ValueInputs<&HollowOutMaskValueWatcher::OnValueChanged>::Describe(type);
}
void HollowOutMaskValueWatcher::OnValueChanged(Engine::RectTransform* target) { Control().SetTargetField(target); }

void TextRainbowOpenWatcher::Describe(Engine::Class<TextRainbowOpenWatcher, ComponentWatcher>& type) {
  ValueInputs<&TextRainbowOpenWatcher::OnValueChanged>::Describe(type);
}
void TextRainbowOpenWatcher::OnValueChanged(bool open) { Control().SetOpenRainbow(open); }

void TextRainbowWatcher::Describe(Engine::Class<TextRainbowWatcher, ComponentWatcher>& type) {
  ValueInputs<&TextRainbowWatcher::ShowNumber, &TextRainbowWatcher::ShowText>::Describe(type);
}
void TextRainbowWatcher::ShowNumber(int value) { Control().SetText(GroupedNumber(value)); }
// No text clears the shown one, because it is replaced by an empty string.
void TextRainbowWatcher::ShowText(const std::optional<std::string>& text) {
  Control().SetText(text.value_or(std::string()));
}

void ImageOutlineValueWatcher::Describe(Engine::Class<ImageOutlineValueWatcher, ComponentWatcher>& type) {
  ValueInputs<&ImageOutlineValueWatcher::SetOpen, &ImageOutlineValueWatcher::SetFlags>::Describe(type);
}
void ImageOutlineValueWatcher::SetOpen(bool open) { Control().SetOpenOutline(open); }
// No list leaves the outline as it is, unlike an empty list. Entries after the second are read but
// have no effect.
void ImageOutlineValueWatcher::SetFlags(const Engine::Ref<Engine::ScriptTable>& flags) {
  Engine::UI::ImageOutline& outline = Control();
  if (!flags) return;
  flags_.clear();
  // Entries count by truthiness, so they need not be booleans. The member is refilled on each call
  // and carries nothing over to the next.
  for (const Engine::Value& v : Engine::TableSequence(flags.Get())) flags_.push_back(v.Truthy());
  if (flags_.empty()) {
    outline.SetOpenOutline(false);
    outline.SetOutlineBlink(false);
    return;
  }
  // Set before the count is checked: a list holding just one true opens the outline, then raises
  // the error with the blinking left as it was.
  outline.SetOpenOutline(flags_[0]);
  if (flags_.size() < 2) throw Engine::ArgumentError("a list of outline flags holds two, not one");
  outline.SetOutlineBlink(flags_[1]);
}

void UILineDrawValueWatcher::Describe(Engine::Class<UILineDrawValueWatcher, ComponentWatcher>& type) {
  ValueInputs<&UILineDrawValueWatcher::AddOne, &UILineDrawValueWatcher::SetList>::Describe(type);
}
void UILineDrawValueWatcher::AddOne(Engine::RectTransform* target) {
  XLine::UILineDraw& line = Control();
  if (target) line.AddTarget(target);
}
// No list changes nothing. A list with entries is handed to AddTargets without a ClearTargets
// first, so a caller that wants to start afresh sends an empty list before it.
void UILineDrawValueWatcher::SetList(const Engine::Ref<Engine::ScriptTable>& targets) {
  XLine::UILineDraw& line = Control();
  if (!targets) return;
  // The whole table is converted before the line is changed.
  const std::vector<Engine::RectTransform*> list =
      Engine::Convert<std::vector<Engine::RectTransform*>>::From(Engine::Value::FromTable(targets));
  if (list.empty())
    line.ClearTargets();
  else
    line.AddTargets(list);
}

}  // namespace Fenwrit::MVVM::Watcher

namespace Drask {

void ImageStateColorWatcher::Describe(Engine::Class<ImageStateColorWatcher, ComponentWatcher>& type) {
  type.Name("Drask", "ImageStateColorWatcher");
  Fenwrit::MVVM::Watcher::ValueInputs<&ImageStateColorWatcher::OnValueChanged>::Describe(type);
  type.Field<&ImageStateColorWatcher::duration>("duration");
  type.Field<&ImageStateColorWatcher::defaultColor>("defaultColor", Engine::kStored);
  type.Field<&ImageStateColorWatcher::finishColor>("finishColor", Engine::kStored);
  type.Field<&ImageStateColorWatcher::openTween>("openTween", Engine::kStored);
}
// The tween gets the image, the final colour and `duration`; without `openTween` the duration
// plays no part.
void ImageStateColorWatcher::OnValueChanged(bool finished) {
  Engine::UI::Image& image = Control();
  const Engine::Color color = finished ? finishColor : defaultColor;
  if (openTween)
    Engine::TweenExtendIgnoreTimeScale::DOColor1(&image, color, duration);
  else
    image.SetColor(color);
}

}  // namespace Drask

namespace Vintar {

void UIFollowCameraWatcher::Describe(Engine::Class<UIFollowCameraWatcher, ComponentWatcher>& type) {
  type.Name("Vintar", "UIFollowCameraWatcher");
  Fenwrit::MVVM::Watcher::ValueInputs<&UIFollowCameraWatcher::OnValueChanged>::Describe(type);
}
// Camera and target are separate fields of the same follower, so the two watchers may deliver them
// in either order.
void UIFollowCameraWatcher::OnValueChanged(Engine::Camera* camera) { Control().mainCameraValue = camera; }

void UIFollowTargetWatcher::Describe(Engine::Class<UIFollowTargetWatcher, ComponentWatcher>& type) {
  type.Name("Vintar", "UIFollowTargetWatcher");
  Fenwrit::MVVM::Watcher::ValueInputs<&UIFollowTargetWatcher::OnValueChanged>::Describe(type);
}
void UIFollowTargetWatcher::OnValueChanged(Engine::Transform* target) { Control().target = target; }

}  // namespace Vintar

void ImageOutlineControl::Describe(Engine::Class<ImageOutlineControl, ViewWatcher>& type) {
  // The empty namespace matches the class, which is declared outside any namespace.
  type.Name("", "ImageOutlineControl");
  Fenwrit::MVVM::Watcher::ValueInputs<&ImageOutlineControl::OnValueChanged>::Describe(type);
  type.Field<&ImageOutlineControl::material>("material", Engine::kStored);
  type.Field<&ImageOutlineControl::color>("color");
  type.Field<&ImageOutlineControl::duration>("duration");
  type.Field<&ImageOutlineControl::width>("width");
  type.Field<&ImageOutlineControl::alpha>("alpha");
  type.Field<&ImageOutlineControl::ease>("ease");
  type.Field<&ImageOutlineControl::loopType>("loopType");
  type.Field<&ImageOutlineControl::openUpdate>("openUpdate");
}

// Never returns null: an object without an image raises an error. The handle is filled on first
// use and looked up again whenever it is empty.
Engine::UI::Image* ImageOutlineControl::Image() {
  if (!image_) image_ = sceneObject()->GetComponent<Engine::UI::Image>();
  Engine::UI::Image* image = image_.Get();
  if (!image) throw Engine::MissingObjectError("no image on " + sceneObject()->name());
  return image;
}

// Switching on again restarts the fade from full alpha with the current field values. Switching
// off needs no material, since that is checked only afterwards.
void ImageOutlineControl::OnValueChanged(bool on) {
  Engine::UI::Image* image = Image();
  // The old fade has to stop first; it loops endlessly and would go on writing the same colour
  // property as the new one. It is killed without being completed.
  if (fade_) {
    fade_->Kill(false);
    fade_ = nullptr;
  }
  if (!on) {
    image->SetMaterial(nullptr);
    return;
  }
  if (!material) throw Engine::MissingObjectError("material is not set");
  if (image->material() != material.Get()) image->SetMaterial(material.Get());
  // The values are written to the object that `material` refers to; no copy is made here.
  material->SetFloat("_OutlineWidth", width);
  // The alpha in `color` is ignored; only its red, green and blue reach the material.
  Engine::Color opaque = color;
  opaque.a = 1;  // the fade starts from a fully shown outline
  material->SetColor("_OutlineColor", opaque);
  // With `alpha` 0.2, `duration` 1 and the Yoyo loop, the outline goes from 1 to 0.2 in the first
  // second and back to 1 in the next. The default `alpha` of 1 gives no visible fade, as start and
  // end are equal.
  fade_ = Engine::TweenExtendIgnoreTimeScale::DOFade1(material.Get(), alpha, "_OutlineColor", duration);
  fade_->SetEase(static_cast<int>(ease));
  fade_->SetLoops(-1, static_cast<int>(loopType));
}

void ImageOutlineControl::OnDestroy() {
  if (fade_) fade_->Kill(false);
  fade_ = nullptr;
}

void ImageOutlineControl::Update() {
  if (!openUpdate || !material) return;
  timer_ += static_cast<float>(Engine::Application::Current().clock().deltaTime);
  // Resetting the timer and turning the direction belong together: a fade out ends near 0 and the
  // fade in then starts at exactly 0, so there is no jump. Time beyond `duration` is dropped, not
  // carried over.
  if (timer_ >= duration) {
    timer_ = 0;
    fadingOut_ = !fadingOut_;
  }
  // A duration of 0 or less has no ramp: the outline flips between shown and hidden.
  const float part = duration > 0 ? timer_ / duration : 1;
  // The colour is read back from the material so that only its alpha changes.
  Engine::Color c = material->GetColor("_OutlineColor");
  c.a = fadingOut_ ? 1 - part : part;
  material->SetColor("_OutlineColor", c);
}

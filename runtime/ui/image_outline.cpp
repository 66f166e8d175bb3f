/*
 * Switches the image between two materials and moves the outline colour's alpha up and down
 * between 0 and 1. GetModifiedMaterial keeps the material it is handed, and the width setter and
 * Update write to that one; a width set before it arrives waits in its field.
 */
#include "runtime/ui/image_outline.h"

#include "engine/scene/application.h"

namespace Engine::UI {

namespace {
constexpr const char* kWidth = "_OutlineWidth";
constexpr const char* kColor = "_OutlineColor";
}  // namespace

void ImageOutline::Describe(Class<ImageOutline, Image>& type) {
  type.Name("Engine.UI", "ImageOutline");
  type.Hidden();  // scripts switch it through its watcher
  type.Property<&ImageOutline::OpenOutline, &ImageOutline::SetOpenOutline>("OpenOutline", kScripted | kStored);
  type.Property<&ImageOutline::OutlineWidth, &ImageOutline::SetOutlineWidth>("OutlineWidth", kScripted | kStored);
  type.Property<&ImageOutline::OutlineBlink, &ImageOutline::SetOutlineBlink>("OutlineBlink", kScripted | kStored);
  type.Property<&ImageOutline::OutlineBlinkAlpha, &ImageOutline::SetOutlineBlinkAlpha>("OutlineBlinkAlpha");
  type.Field<&ImageOutline::outlineMaterial>("outlineMaterial");
  type.Field<&ImageOutline::blinkSpeed>("blinkSpeed");
  type.Field<&ImageOutline::unscaledTime>("unscaledTime");
}

void ImageOutline::SetOpenOutline(bool open) {
  openOutline_ = open;
  // outlineMaterial is read at this moment, so assigning it later has no effect until the outline
  // is opened again.
  SetMaterial(open ? outlineMaterial.Get() : nullptr);
}

void ImageOutline::SetOutlineWidth(float width) {
  outlineWidth_ = width;
  if (modified_) modified_->SetFloat(kWidth, width);
}

void ImageOutline::SetOutlineBlink(bool blink) {
  outlineBlink_ = blink;
  if (blink) increasing_ = outlineBlinkAlpha_ == 0;
}

void ImageOutline::SetOutlineBlinkAlpha(float alpha) {
  // Without this return, writing the present alpha back halfway through a rise would turn the ramp
  // round.
  if (alpha == outlineBlinkAlpha_) return;
  outlineBlinkAlpha_ = alpha;
  increasing_ = alpha == 0;
}

Material* ImageOutline::GetModifiedMaterial(Material* base) {
  modified_ = Ref<Material>(base);
  if (base) base->SetFloat(kWidth, outlineWidth_);
  return base;
}

void ImageOutline::Update() {
  if (!outlineBlink_ || !modified_ || !outlineMaterial) return;
  // Compares shaders, not materials, so another material with the same shader blinks too.
  if (modified_->shader() != outlineMaterial->shader()) return;
  const Clock& clock = Application::Current().clock();
  const auto step = static_cast<float>(unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime) * blinkSpeed;
  // Overshoot is dropped: 0.98 plus 0.05 gives 1. From the initial state, alpha 0 and falling, the
  // first step stays at 0 and turns the ramp upward.
  if (increasing_) {
    outlineBlinkAlpha_ += step;
    if (outlineBlinkAlpha_ >= 1) {
      outlineBlinkAlpha_ = 1;
      increasing_ = false;
    }
  } else {
    outlineBlinkAlpha_ -= step;
    if (outlineBlinkAlpha_ <= 0) {
      outlineBlinkAlpha_ = 0;
      increasing_ = true;
    }
  }
  Color c = modified_->GetColor(kColor);
  c.a = outlineBlinkAlpha_;
  modified_->SetColor(kColor, c);
}

}  // namespace Engine::UI

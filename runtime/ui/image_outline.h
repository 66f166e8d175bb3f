#pragma once
// An image that can switch to an outline material and blink the outline's
// alpha. The outline drawing itself belongs to the material's shader, which
// the game's content supplies ("_OutlineWidth", "_OutlineColor"); this
// component only hands the material out and keeps those two properties.

#include "engine/graphics/material.h"
#include "engine/reflect/class.h"
#include "engine/ui/graphic.h"

namespace Engine::UI {

class ImageOutline : public Image, public IMaterialModifier {
 public:
  static void Describe(Class<ImageOutline, Image>& type);

  bool OpenOutline() const { return openOutline_; }
  // The image draws with the outline material while open, else with the default.
  void SetOpenOutline(bool open);
  float OutlineWidth() const { return outlineWidth_; }
  void SetOutlineWidth(float width);
  bool OutlineBlink() const { return outlineBlink_; }
  void SetOutlineBlink(bool blink);
  float OutlineBlinkAlpha() const { return outlineBlinkAlpha_; }
  void SetOutlineBlinkAlpha(float alpha);

  // The material hook: remembers what the image draws with and writes the width to it.
  Material* GetModifiedMaterial(Material* base) override;

  Ref<Material> outlineMaterial;  // the material with the outline shader, from the scene
  float blinkSpeed = 1;           // alpha units a second
  bool unscaledTime = true;

 protected:
  // The alpha ramp, once a frame; a derived image may replace it.
  void Update() override;

 private:
  Ref<Material> modified_;
  bool increasing_ = false;
  bool openOutline_ = false;
  float outlineWidth_ = 5;
  bool outlineBlink_ = true;
  float outlineBlinkAlpha_ = 0;
};

}  // namespace Engine::UI

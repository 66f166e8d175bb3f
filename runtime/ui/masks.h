#pragma once
// UI graphics that build their own meshes: two hollow masks that cover
// their rectangle except over a target control and let touches reach only
// that control (one with rounded corners cut out of the hole, one with a
// margin), a frame whose texture flows around a rectangle, and a graphic
// that never draws and only catches touches; and a colour blink of an image. Meshes are in the graphic's
// own space; every vertex carries the graphic's colour in 8-bit channels.

#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Drask {

class HollowCircleMask : public Engine::UI::Graphic, public Engine::UI::ICanvasRaycastFilter {
 public:
  static void Describe(Engine::Class<HollowCircleMask, Engine::UI::Graphic>& type);
  Engine::RectTransform* Target() const { return target_.Get(); }
  void SetTarget(Engine::RectTransform* t) { target_ = t; }
  bool IsRaycastLocationValid(const Engine::Vector2& screenPoint, Engine::Camera* eventCamera) override;

  float Radius = 10;
  int TriangleNum = 6;
  bool realtimeRefresh = false;
  bool ShowHollowOut = true;

 protected:
  void Awake() override { Boxes(); }
  void Update() override;
  void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;

 private:
  void Boxes();
  Engine::Handle<Engine::RectTransform> target_;
  Engine::Vector2 innerTopRight_{0, 0}, innerBottomLeft_{0, 0};
  Engine::Vector2 outerTopRight_{0, 0}, outerBottomLeft_{0, 0};
};

class HollowOutMask : public Engine::UI::Graphic, public Engine::UI::ICanvasRaycastFilter {
 public:
  static void Describe(Engine::Class<HollowOutMask, Engine::UI::Graphic>& type);
  Engine::RectTransform* Target() const { return target_.Get(); }
  void SetTargetField(Engine::RectTransform* t) { target_ = t; }
  // Stores the target and refreshes at once.
  void SetTarget(Engine::RectTransform* t);
  const Engine::Vector2& posOffset() const { return PosOffset; }
  bool IsRaycastLocationValid(const Engine::Vector2& screenPoint, Engine::Camera* eventCamera) override;

  Engine::Vector2 PosOffset{20, 20};

 protected:
  void Update() override;
  void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;

 private:
  void Refresh();
  void ApplyBox(const Engine::Vector3& lo, const Engine::Vector3& hi);
  Engine::Handle<Engine::RectTransform> target_;
  Engine::Vector3 targetMin_{0, 0, 0}, targetMax_{0, 0, 0};
  bool refreshAllowed_ = true;
};

}  // namespace Drask

// A frame of `borderSize` around the rectangle whose texture runs clockwise
// around it and flows at `speed` texture widths a second (game time).
class UIFlowingLight : public Engine::UI::RawImage {
 public:
  static void Describe(Engine::Class<UIFlowingLight, Engine::UI::RawImage>& type);
  float borderSize = 10;
  float speed = 0.3f;

 protected:
  void Update() override;
  void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;
};

namespace Fenwrit {

// Catches pointer events over its rectangle and never draws.
class NoDrawGraphic : public Engine::UI::Graphic {
 public:
  static void Describe(Engine::Class<NoDrawGraphic, Engine::UI::Graphic>& type);
  // Nothing to lay out, shade or rebuild.
  void SetLayoutDirtyNothing() {}
  void SetMaterialDirtyNothing() {}
  void SetVerticesDirtyNothing() {}

 protected:
  void OnPopulateMesh(Engine::UI::VertexHelper& vh) override { vh.Clear(); }
};

}  // namespace Fenwrit

// Blinks its image to `blinkColor` and back: `blinkCount` loops of
// `blinkTime` seconds, on unscaled time when `ignoreTimeScale`. A blink that
// runs ignores the next request.
class ImageBlink : public Engine::Component {
 public:
  static void Describe(Engine::Class<ImageBlink, Engine::Component>& type);
  void Blink();

  Engine::Handle<Engine::UI::Image> image;
  Engine::Color blinkColor{1, 1, 1, 1};
  float blinkTime = 0.5f;
  int blinkCount = 2;
  int loopType = 1;  // back and forth
  bool ignoreTimeScale = true;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Engine::Color defaultColor_{1, 1, 1, 1};
  Engine::Ref<Engine::Tween> tween_;
};

#pragma once
// Components that place UI elements. `UIFollowTarget` keeps its element on
// the screen point where a camera sees a 3D target, optionally kept wholly
// on screen, in every late step. `UISafeAreaRect` stretches its rectangle
// over the screen's safe area whenever that area changes.

#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/scene/component.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Vintar {

class UIFollowTarget : public Engine::Component {
 public:
  static void Describe(Engine::Class<UIFollowTarget, Engine::Component>& type);
  // One placement; skipped while anything it needs is missing.
  void Place();

  Engine::Handle<Engine::Transform> target;
  Engine::Vector2 adjustPos{0, 0};
  Engine::Vector3 adjustModelPos{0, 0, 0};
  Engine::Handle<Engine::Canvas> canvasValue;
  bool limitInScreen = false;
  Engine::Handle<Engine::Camera> mainCameraValue;

 protected:
  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }

 private:
  Engine::Handle<Engine::RectTransform> rect_;
};

}  // namespace Vintar

class UISafeAreaRect : public Engine::Component {
 public:
  static void Describe(Engine::Class<UISafeAreaRect, Engine::Component>& type);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Apply(const Engine::Rect& area);
  Engine::Handle<Engine::RectTransform> rect_;
  Engine::Rect read_{0, 0, 0, 0};
  Engine::Rect applied_{0, 0, 0, 0};
};

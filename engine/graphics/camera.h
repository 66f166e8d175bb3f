#pragma once
// Cameras: perspective or orthographic projections of the scene onto a
// rectangle of the screen (`rect`, normalised; origin bottom left), and the
// conversions between world, viewport (0..1) and screen (pixels) points. A
// screen or viewport point's z is the distance in front of the camera.
//
// Camera stack: a base camera lists the overlay cameras drawn after it, in
// order; an overlay camera is drawn only through a stack.

#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/value_types.h"
#include "engine/reflect/values.h"
#include "engine/scene/component.h"

namespace Engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class CameraRenderType { Base = 0, Overlay = 1 };

class Camera : public Component {
 public:
  static void Describe(Class<Camera, Component>& type);

  // The first enabled camera tagged "MainCamera", else none.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  bool orthographic = false;
  float orthographicSize = 5;
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Rect rect{0, 0, 1, 1};
  float depth = 0;
  int cullingMask = -1;
  int clearFlags = static_cast<int>(CameraClearFlags::Skybox);
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
  int renderType = static_cast<int>(CameraRenderType::Base);
  std::vector<Handle<Camera>> cameraStack;

  // Width over height of the pixel rectangle, unless set.
  float aspect() const;
  void SetAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = 0; }
  Rect pixelRect() const;
  void SetPixelRect(const Rect& r);
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }

  Vector3 WorldToScreenPoint(const Vector3& p) const;
  Vector3 ScreenToWorldPoint(const Vector3& p) const;
  Vector3 WorldToViewportPoint(const Vector3& p) const;
  Vector3 ViewportToWorldPoint(const Vector3& p) const;
  Vector3 ScreenToViewportPoint(const Vector3& p) const;
  Vector3 ViewportToScreenPoint(const Vector3& p) const;
  Ray ScreenPointToRay(const Vector3& p) const;
  Ray ViewportPointToRay(const Vector3& p) const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  std::vector<Camera*> GetCameraStack() const;
  void AddToStack(Camera* overlay);
  void RemoveFromStack(Camera* overlay);

 private:
  float aspect_ = 0;
};

}  // namespace Engine

/*
 * Works out projections and point conversions from the transform, the fields and the current
 * screen size on every call; no matrix is kept. Screen points pass through the pixel rectangle to
 * viewport points, which convert to and from world space, and rays are built from viewport points
 * moved into the world. WorldToViewportPoint uses the matrices while ViewportToWorldPoint does the
 * inverse by hand, so a change to one side needs the matching change in the other.
 */
#include "engine/graphics/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

Vector2 ScreenSize() {
  const Device& d = Application::Current().device();
  return {static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
}

}  // namespace

// The stack is registered through GetCameraStack with no setter, so users of this registration
// change it with AddToStack and RemoveFromStack, which keep out duplicates.
void Camera::Describe(Class<Camera, Component>& type) {
  type.Property<&Camera::main>("main");
  type.Property<&Camera::allCameras>("allCameras");
  type.Field<&Camera::orthographic>("orthographic");
  type.Field<&Camera::orthographicSize>("orthographicSize");
  type.Field<&Camera::fieldOfView>("fieldOfView");
  type.Field<&Camera::nearClipPlane>("nearClipPlane");
  type.Field<&Camera::farClipPlane>("farClipPlane");
  type.Field<&Camera::rect>("rect");
  type.Field<&Camera::depth>("depth");
  type.Field<&Camera::cullingMask>("cullingMask");
  type.Field<&Camera::clearFlags>("clearFlags");
  type.Field<&Camera::backgroundColor>("backgroundColor");
  type.Field<&Camera::renderType>("renderType");
  type.Property<&Camera::aspect, &Camera::SetAspect>("aspect");
  type.Method<&Camera::ResetAspect>("ResetAspect");
  type.Property<&Camera::pixelRect, &Camera::SetPixelRect>("pixelRect");
  type.Property<&Camera::pixelWidth>("pixelWidth");
  type.Property<&Camera::pixelHeight>("pixelHeight");
  type.Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint");
  type.Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint");
  type.Method<&Camera::WorldToViewportPoint>("WorldToViewportPoint");
  type.Method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint");
  type.Method<&Camera::ScreenToViewportPoint>("ScreenToViewportPoint");
  type.Method<&Camera::ViewportToScreenPoint>("ViewportToScreenPoint");
  type.Method<&Camera::ScreenPointToRay>("ScreenPointToRay");
  type.Method<&Camera::ViewportPointToRay>("ViewportPointToRay");
  type.Property<&Camera::GetCameraStack>("cameraStack");
  type.Method<&Camera::AddToStack>("AddToStack");
  type.Method<&Camera::RemoveFromStack>("RemoveFromStack");
}

// With several tagged cameras the one of lowest depth wins, since allCameras sorts by it. The list
// is gathered anew on each call.
Camera* Camera::main() {
  for (Camera* c : allCameras())
    if (c->sceneObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Scene* s : Application::Current().LoadedScenes())
    for (SceneObject* root : s->GetRootGameObjects())
      for (Component* c : root->GetComponentsInChildren(&TypeOf<Camera>(), false))
        if (c->IsActiveAndEnabled()) out.push_back(static_cast<Camera*>(c));
  // Stable, so cameras of equal depth keep the order in which the scenes and their roots gave
  // them.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

// A rect or an aspect that is not a positive number (a script's NaN, an
// empty viewport) gives the square one: the projection stays a projection.
float Camera::aspect() const {
  // Zero, which ResetAspect stores, means not set. NaN fails the comparison too, so both fall
  // through to the pixel rectangle.
  if (aspect_ > 0 && std::isfinite(aspect_)) return aspect_;
  const Rect r = pixelRect();
  const float a = r.height > 0 ? r.width / r.height : 1.0f;
  // An empty width gives 0 here, which the projection would divide by. A 960 by 1080 rectangle
  // gives about 0.89.
  return a > 0 && std::isfinite(a) ? a : 1.0f;
}

Rect Camera::pixelRect() const {
  const Vector2 s = ScreenSize();
  return Rect{rect.x * s.x, rect.y * s.y, rect.width * s.x, rect.height * s.y};
}

void Camera::SetPixelRect(const Rect& r) {
  const Vector2 s = ScreenSize();
  // Without a screen size there is nothing to divide by, so `rect` keeps its value. Otherwise a
  // width of 960 on a 1920 pixel screen is stored as 0.5.
  if (s.x <= 0 || s.y <= 0) return;
  rect = Rect{r.x / s.x, r.y / s.y, r.width / s.x, r.height / s.y};
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  // Scale is left out, so a scaled object doesn't distort the view and ViewportToWorldPoint can
  // undo this with rotation and position alone.
  const Matrix4x4 m = glm::translate(Matrix4x4(1), t->position()) * glm::mat4_cast(t->rotation());
  return glm::inverse(m);
}

Matrix4x4 Camera::projectionMatrix() const {
  const float a = aspect();
  // Left-handed: points in front of the camera have positive view z. orthographicSize is half the
  // height, so size 5 at aspect 2 shows 10 by 20 units.
  if (orthographic)
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                           nearClipPlane, farClipPlane);
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(p, 1);
  const Vector4 clip = projectionMatrix() * view;
  // In perspective w is the view depth, so a point in the camera's own plane can't be divided and
  // gets the centre. Behind the camera w is negative and x and y come out mirrored; callers tell
  // by the sign of z.
  if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, view.z};
  return {(clip.x / clip.w + 1) * 0.5f, (clip.y / clip.w + 1) * 0.5f, view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
  const float nx = p.x * 2 - 1, ny = p.y * 2 - 1;
  // Half the visible height at depth z: 60 degrees and z = 10 give 10 * tan(30°), about 5.77.
  // Orthographic views have the same height at each depth.
  const float halfH = orthographic ? orthographicSize : p.z * std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const Vector3 local(nx * halfH * aspect(), ny * halfH, p.z);
  const Transform* t = transform();
  return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
  const Rect r = pixelRect();
  // An empty rectangle gives 0 instead of a division by zero. Points outside the rectangle give
  // values outside 0..1.
  return {r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0, p.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const {
  const Rect r = pixelRect();
  return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }
Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Ray Camera::ViewportPointToRay(const Vector3& p) const {
  // The ray starts on the near plane, not at the camera, and p.z is ignored.
  const Vector3 a = ViewportToWorldPoint(Vector3(p.x, p.y, nearClipPlane));
  if (orthographic) return Ray{a, transform()->forward()};
  // The same viewport position one unit deeper; the difference of the two points is the line of
  // sight through it.
  const Vector3 b = ViewportToWorldPoint(Vector3(p.x, p.y, nearClipPlane + 1));
  return Ray{a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

std::vector<Camera*> Camera::GetCameraStack() const {
  std::vector<Camera*> out;
  for (const auto& h : cameraStack)
    if (Camera* c = h.Get()) out.push_back(c);
  return out;
}

void Camera::AddToStack(Camera* overlay) {
  if (!overlay || overlay == this) return;
  for (const auto& h : cameraStack)
    if (h.Get() == overlay) return;
  cameraStack.emplace_back(overlay);
}

void Camera::RemoveFromStack(Camera* overlay) {
  // Empty handles are swept out on the way, so passing none does just that clean-up. The order of
  // the rest is kept.
  std::erase_if(cameraStack, [&](const Handle<Camera>& h) { return h.Get() == overlay || !h; });
}

}  // namespace Engine

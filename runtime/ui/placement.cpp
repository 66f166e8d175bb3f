/*
 * Places UI elements from screen measurements. The follower projects a world point through the
 * main camera, shifts and optionally clamps it in screen pixels, then converts it through the
 * canvas's camera into the parent's space; it repeats this on enabling and in each late step. The
 * safe-area component polls the device in Update and turns a changed area into anchors, given as
 * fractions of the screen size.
 */
#include "runtime/ui/placement.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"

namespace Vintar {

void UIFollowTarget::Describe(Engine::Class<UIFollowTarget, Engine::Component>& type) {
  type.Name("Vintar", "UIFollowTarget");
  // The registered name LateUpdate leads straight to Place, the same work the override does.
  type.Method<&UIFollowTarget::Place>("LateUpdate");
  type.Field<&UIFollowTarget::target>("target");
  type.Field<&UIFollowTarget::adjustPos>("adjustPos");
  type.Field<&UIFollowTarget::adjustModelPos>("adjustModelPos");
  type.Field<&UIFollowTarget::canvasValue>("canvasValue");
  type.Field<&UIFollowTarget::limitInScreen>("limitInScreen");
  type.Field<&UIFollowTarget::mainCameraValue>("mainCameraValue");
}

void UIFollowTarget::Place() {
  Engine::Transform* followed = target.Get();
  if (!followed) return;
  // The canvas found is kept in the public field, so the search by path runs only while that field
  // is empty.
  if (!canvasValue) {
    if (Engine::SceneObject* o = Engine::SceneObject::Find("GameRun/Canvas"))
      canvasValue = static_cast<Engine::Canvas*>(o->GetComponent(&Engine::TypeOf<Engine::Canvas>()));
  }
  Engine::Canvas* canvas = canvasValue.Get();
  if (!canvas) return;
  if (!rect_) rect_ = static_cast<Engine::RectTransform*>(GetComponent(&Engine::TypeOf<Engine::RectTransform>()));
  Engine::RectTransform* rect = rect_.Get();
  if (!rect) return;
  if (!mainCameraValue) mainCameraValue = Engine::Camera::main();
  Engine::Camera* cam = mainCameraValue.Get();
  if (!cam) return;

  // The two offsets act in different spaces: `adjustModelPos` moves the point in world units
  // before projection, `adjustPos` moves the result on the screen.
  const Engine::Vector3 at = cam->WorldToScreenPoint(followed->position() + adjustModelPos);
  Engine::Vector2 p(at.x + adjustPos.x, at.y + adjustPos.y);
  Engine::Camera* canvasCamera = canvas->GetWorldCamera();
  if (limitInScreen) {
    // The element's bounds in the canvas's space, carried onto the screen.
    Engine::Transform* space = canvas->transform();
    // Only the size of these bounds is used below, so the element's present position does not
    // affect the limit.
    Engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    Engine::Vector3 lo = space->InverseTransformPoint(corners[0]), hi = lo;
    for (const Engine::Vector3& c : corners) {
      const Engine::Vector3 local = space->InverseTransformPoint(c);
      lo = glm::min(lo, local);
      hi = glm::max(hi, local);
    }
    const Engine::Vector2 a = Engine::RectTransformUtility::WorldToScreenPoint(canvasCamera, space->TransformPoint(lo));
    const Engine::Vector2 b = Engine::RectTransformUtility::WorldToScreenPoint(canvasCamera, space->TransformPoint(hi));
    const float hw = std::fabs(b.x - a.x) * 0.5f;
    const float hh = std::fabs(b.y - a.y) * 0.5f;
    const Engine::Device& screen = Engine::Application::Current().device();
    const auto width = static_cast<float>(screen.screenWidth);
    const auto height = static_cast<float>(screen.screenHeight);
    // Treats p as the element's centre. With a half width of 50 on a screen 1080 wide, 30 becomes
    // 50 and 1060 becomes 1030. If the element is wider than the screen, the left edge wins when
    // both sides overflow.
    if (p.x - hw < 0)
      p.x += hw - p.x;
    else if (p.x + hw > width)
      p.x -= p.x + hw - width;
    if (p.y - hh < 0)
      p.y += hh - p.y;
    else if (p.y + hh > height)
      p.y -= p.y + hh - height;
  }
  // Without a parent rectangle, or when the conversion fails, the element stays where it was.
  Engine::RectTransform* parent = rect->parentRect();
  Engine::Vector2 local;
  if (parent && Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, p, canvasCamera, local))
    rect->SetAnchoredPosition(local);
}

}  // namespace Vintar

void UISafeAreaRect::Describe(Engine::Class<UISafeAreaRect, Engine::Component>& type) {
  type.Name("", "UISafeAreaRect");
  type.Hidden();
}

void UISafeAreaRect::Awake() {
  rect_ = static_cast<Engine::RectTransform*>(GetComponent(&Engine::TypeOf<Engine::RectTransform>()));
  // The area is still zero here, so both anchors sit at 0 until Update reads the device.
  Apply(read_);
}

void UISafeAreaRect::Update() {
  read_ = Engine::Application::Current().device().safeArea;
  if (read_.x != applied_.x || read_.y != applied_.y || read_.width != applied_.width ||
      read_.height != applied_.height)
    Apply(read_);
}

void UISafeAreaRect::Apply(const Engine::Rect& area) {
  // Recorded before the rectangle is checked, so an area that arrives while there is none is not
  // tried again until it changes.
  applied_ = area;
  Engine::RectTransform* rect = rect_.Get();
  if (!rect) return;
  const Engine::Device& screen = Engine::Application::Current().device();
  // At least 1, so that a screen size of 0 cannot divide by zero. On 1080 by 2400, an area from y
  // 80 with height 2240 gives anchors of about 0.033 and 0.967 in y.
  const Engine::Vector2 size(static_cast<float>(std::max(screen.screenWidth, 1)),
                             static_cast<float>(std::max(screen.screenHeight, 1)));
  rect->SetAnchorMin(Engine::Vector2(area.x, area.y) / size);
  rect->SetAnchorMax(Engine::Vector2(area.x + area.width, area.y + area.height) / size);
}

// The UI, screen and world conversions of the engine helpers.

#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "runtime/core/engine_utils.h"

namespace Drask::Utils {

bool EngineUtils::IsRectTransform(const Engine::Value& value) {
  return value.kind() == Engine::Value::Kind::Object && value.ObjectClass() &&
         value.ObjectClass()->DerivesFrom(&Engine::TypeOf<Engine::RectTransform>());
}

bool EngineUtils::IsPointerOverUIObject(float x, float y) {
  Engine::UI::EventSystem* es = Engine::UI::EventSystem::current();
  // Without a current event system the answer is false and not an error.
  if (!es) return false;
  std::vector<Engine::UI::RaycastResult> hits;
  es->RaycastAll(Engine::Vector2(x, y), hits);
  return !hits.empty();
}

Engine::Vector2 EngineUtils::UIPointToScreenPoint(const Engine::Vector3& worldPoint, Engine::Camera* uiCamera) {
  return Engine::RectTransformUtility::WorldToScreenPoint(uiCamera, worldPoint);
}

Engine::Vector3 EngineUtils::ScreenPointToWorldPoint(const Engine::Vector2& screenPoint, Engine::Camera* uiCamera) {
  // The given camera wins over the main one, and the call throws only when both are absent.
  Engine::Camera* cam = uiCamera ? uiCamera : Engine::Camera::main();
  if (!cam) throw Engine::MissingObjectError("ScreenPointToWorldPoint: there is no camera");
  return cam->ScreenToWorldPoint(Engine::Vector3(screenPoint, 0));
}

// Goes to the screen and back through the same camera, which moves the point to depth 0 at the
// same spot on the screen.
Engine::Vector3 EngineUtils::UIPointToWorldPoint(const Engine::Vector3& worldPoint, Engine::Camera* uiCamera) {
  return ScreenPointToWorldPoint(UIPointToScreenPoint(worldPoint, uiCamera), uiCamera);
}

Engine::Vector3 EngineUtils::UIPointToWorldPoint1(const Engine::Vector3& worldPoint, Engine::Camera* uiCamera) {
  // The null camera makes the way back use the main camera, so a point seen by the UI camera lands
  // at the same screen spot in the main camera's view. When uiCamera is null, this equals
  // UIPointToWorldPoint.
  return ScreenPointToWorldPoint(UIPointToScreenPoint(worldPoint, uiCamera), nullptr);
}

}  // namespace Drask::Utils

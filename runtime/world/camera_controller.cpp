/*
 * Runs a camera rig from polled input in a fixed order each frame: the enemy query, then drag,
 * inertia and automatic rotation, then zoom. The steps share members: `Drag` keeps the press timer
 * and the end time of the inertia, `PressQuery` reads that timer, and `Inertia` fades the speeds
 * it sampled during the drag. Each zoom source changes `_curZoom` and calls `ApplyZoom`, which
 * alone turns it into a camera position and view size. A shake borrows the camera's local position
 * until `StopShack` puts it back. Script callbacks may destroy the rig, so a handle is checked
 * before the frame goes on.
 */
#include "runtime/world/camera_controller.h"

#include <cmath>
#include <string>

#include "engine/base/error.h"
#include "engine/input/input.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "runtime/core/engine_utils.h"

namespace {

using Engine::Input;
using Engine::Vector3;

// Below this squared length a remembered pointer position counts as none.
constexpr float kNoPosition = 1e-10f;
constexpr float kTapTime = 0.3f;           // a release within this is a tap for the terrain query
constexpr float kClickTime = 0.5f;         // a release within this is a click in click mode
constexpr float kInertiaSampleAge = 0.2f;  // a press younger than this leaves no inertia
constexpr float kPinchStep = 0.2f;         // most pixels of pinch a frame counts
constexpr float kDriftSpeed = 10;          // zoom units a second back into 0..100

// The zero vector stands for no remembered position: the next held frame then starts from the
// pointer itself and gets a delta of 0.
bool None(const Vector3& v) { return glm::dot(v, v) < kNoPosition; }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A value below the minimum becomes the minimum, else one above the maximum the maximum.
float Bound(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void CameraController::Describe(Engine::Class<CameraController, Engine::Component>& type) {
  type.Name("", "CameraController");
  using Engine::kStored;
  type.Field<&CameraController::actionSpeed>("actionSpeed");
  type.Field<&CameraController::rayDistance>("rayDistance");
  type.Field<&CameraController::enemyLayerMask>("enemyLayerMask");
  type.Field<&CameraController::terrainLayerMask>("terrainLayerMask");
  type.Field<&CameraController::defaultZoom>("defaultZoom");
  type.Field<&CameraController::cam>("cam");
  type.Field<&CameraController::autoRotate>("autoRotate", kStored);
  type.Field<&CameraController::autoRotateSpeed>("autoRotateSpeed", kStored);
  type.Field<&CameraController::zoomSpeed>("zoomSpeed", kStored);
  type.Field<&CameraController::maxTouchZoom>("maxTouchZoom", kStored);
  type.Field<&CameraController::minTouchZoom>("minTouchZoom", kStored);
  type.Field<&CameraController::inertiaTime>("inertiaTime", kStored);
  type.Field<&CameraController::inertiaSpeed>("inertiaSpeed", kStored);
  type.Field<&CameraController::minZoomViewSize>("minZoomViewSize", kStored);
  type.Field<&CameraController::maxZoomViewSize>("maxZoomViewSize", kStored);
  type.Field<&CameraController::minZoomPos>("minZoomPos", kStored);
  type.Field<&CameraController::maxZoomPos>("maxZoomPos", kStored);
  type.Field<&CameraController::camMoveMinPos>("camMoveMinPos", kStored);
  type.Field<&CameraController::camMoveMaxPos>("camMoveMaxPos", kStored);
  type.Method<&CameraController::RegisterHitEnemy>("RegisterHitEnemy");
  type.Method<&CameraController::RegisterHitTerrain>("RegisterHitTerrain");
  type.Method<&CameraController::ChangeTouchRotateEnable>("ChangeTouchRotateEnable");
  type.Method<&CameraController::ChangeTouchMoveEnable>("ChangeTouchMoveEnable");
  type.Method<&CameraController::ChangeTouchZoomEnable>("ChangeTouchZoomEnable");
  type.Method<&CameraController::PosChangeEnable>("PosChangeEnable");
  type.Method<&CameraController::GetCurZoom>("GetCurZoom");
  type.Method<&CameraController::CameraZoom>("CameraZoom");
  type.Method<&CameraController::SetCamAngle>("SetCamAngle");
  type.Method<&CameraController::GetCamAngle>("GetCamAngle");
  type.Method<&CameraController::CameraLookAt>("CameraLookAt");
  type.Method<&CameraController::ResetCamCenter>("ResetCamCenter");
  type.Method<&CameraController::SetAutoRotate>("SetAutoRotate");
  type.Method<&CameraController::ShakeCamera>("ShakeCamera");
  type.Method<&CameraController::StopShack>("StopShack");
}

// Keeps one callback, the latest. With `is_click` false it gets the hits at the press; with true,
// at a quick release whose first hit is the object first hit by the press.
void CameraController::RegisterHitEnemy(const HitCallback& callback, bool is_click) {
  hitEnemyCall = callback;
  _is_click = is_click;
}

// Called from `Drag`, so taps reach it only while rotating or moving is enabled.
void CameraController::RegisterHitTerrain(const HitCallback& callback) { hitTerrainCall = callback; }

void CameraController::Start() {
  _curZoom = defaultZoom;
  ApplyZoom();
}

void CameraController::Update() {
  Engine::Handle<CameraController> self(this);  // a hit callback may destroy the rig
  const Engine::Clock& clock = Engine::Application::Current().clock();
  const auto dt = static_cast<float>(clock.deltaTime);
  const auto now = static_cast<float>(clock.time);
  // Must come before `Drag`, which resets `_pressed_ts` on the release frame, when the click test
  // still needs it.
  PressQuery();
  if (!self) return;
  if (_touch_rotate_enabled || _touch_move_enabled) {
    Drag(dt);
    if (!self) return;
    // Follows `Drag`, so on the release frame `_rotateEndTime` is already set and the fade begins
    // at full speed.
    Inertia(dt, now);
    if (_touch_rotate_enabled) AutoRotate(dt);
  }
  // `ApplyZoom` can write the camera position that a shake is moving, so wheel, pinch and drift
  // wait until it ends.
  if (_touch_zoom_enabled && !_shaking) {
    WheelZoom();
    PinchZoom();
    DriftBack(dt);
  }
  // Comes last, so a running animation overrides what the wheel or pinch did in this frame. It
  // also runs with touch zoom off.
  ZoomAnimation();
}

bool CameraController::PointerOverUI() const {
  const Vector3 p = Input::mousePosition();
  return Drask::Utils::EngineUtils::IsPointerOverUIObject(p.x, p.y);
}

std::vector<Engine::Ref<Engine::RaycastHit>> CameraController::CastThroughPointer(int layerMask) const {
  Engine::Camera* c = cam.Get();
  if (!c) return {};
  const Engine::Ray ray = c->ScreenPointToRay(Input::mousePosition());
  return Engine::Physics::RaycastAll(ray.origin, ray.direction, rayDistance, layerMask);
}

void CameraController::PressQuery() {
  if (Input::touchCount() == 2 || PointerOverUI()) return;
  Engine::Handle<CameraController> self(this);
  if (Input::GetMouseButtonDown(0)) {
    auto hits = CastThroughPointer(enemyLayerMask);
    if (!hits.empty() && hitEnemyCall) {
      if (_is_click) {
        Engine::Transform* t = hits.front()->transform();
        _click_hit = t ? t->sceneObject() : nullptr;
      } else {
        hitEnemyCall(hits);
        if (!self) return;
      }
    }
  }
  // The timer sums scaled frame times: a release at 0.4 s is a click, one at 0.5 s is not.
  if (_is_click && Input::GetMouseButtonUp(0) && _pressed_ts < kClickTime) {
    auto hits = CastThroughPointer(enemyLayerMask);
    if (hits.empty() || !hitEnemyCall) return;
    Engine::Transform* t = hits.front()->transform();
    if (!t || !_click_hit || t->sceneObject() != _click_hit.Get()) return;
    // Cleared before the call, because the callback may destroy the rig and no member may be
    // touched after it.
    _click_hit = nullptr;
    hitEnemyCall(hits);
  }
}

void CameraController::Drag(float dt) {
  if (PointerOverUI()) return;
  Engine::Transform* pivot = transform();
  if (Input::touchCount() == 2) {
    // Forgets the position, so that when one finger lifts the drag resumes from the other without
    // jumping by the gap between them.
    lastMousePosition = Vector3(0);
    return;
  }
  if (Input::GetMouseButtonDown(0)) {
    _pressed_ts = 0;
    _preMousePos = Vector3(0);
    lastMousePosition = Vector3(0);
    return;
  }
  if (Input::GetMouseButton(0)) {
    _pressed_ts += dt;
    const Vector3 at = Input::mousePosition();
    if (None(lastMousePosition)) lastMousePosition = at;
    const float dx = at.x - lastMousePosition.x;
    const float dy = at.y - lastMousePosition.y;
    lastMousePosition = at;
    // Rotation wins a drag when both modes are on. With `actionSpeed` 1 and a frame of 0.02 s, 10
    // pixels sideways turn the pivot by 0.2.
    if (_touch_rotate_enabled) {
      if (dx == 0) return;
      pivot->Rotate(Vector3(0, dx * dt * actionSpeed, 0));
    } else if (_touch_move_enabled && (dx != 0 || dy != 0)) {
      pivot->Translate(Vector3(-dx * actionSpeed * dt, 0, -dy * actionSpeed * dt));
      ClampPivot();
    } else {
      return;
    }
    // Set by the first real movement and kept while the pointer rests, so `Inertia` goes on
    // sampling and a rest before the release brings the speeds to 0.
    _isRunning = true;
    return;
  }
  if (Input::GetMouseButtonUp(0)) {
    _isRunning = false;
    lastMousePosition = Vector3(0);
    _rotateEndTime = static_cast<float>(Engine::Application::Current().clock().time) + inertiaTime;
    const bool tap = _pressed_ts <= kTapTime;
    _pressed_ts = 0;
    // The callback ends the drag step since it may destroy the rig; the timer and the drag state
    // are reset before it.
    if (tap) {
      auto hits = CastThroughPointer(terrainLayerMask);
      if (!hits.empty() && hitTerrainCall) hitTerrainCall(hits);
    }
  }
}

// Samples speeds while a drag runs and fades them after it. A sample is the frame's pixels times
// `inertiaSpeed`: 10 pixels at 2 give 20, later applied per second.
void CameraController::Inertia(float dt, float now) {
  Engine::Transform* pivot = transform();
  if (_isRunning) {
    if (_pressed_ts > kInertiaSampleAge) {
      const Vector3 at = Input::mousePosition();
      if (None(_preMousePos)) _preMousePos = at;
      _currentRotateSpeedX = (at.x - _preMousePos.x) * inertiaSpeed;
      _currentRotateSpeedY = (at.y - _preMousePos.y) * inertiaSpeed;
      _preMousePos = at;
    } else {
      _currentRotateSpeedX = 0;
      _currentRotateSpeedY = 0;
    }
    return;
  }
  if (_currentRotateSpeedX == 0 && _currentRotateSpeedY == 0) return;
  // Without an inertia time the speeds end at once rather than dividing by zero.
  const float left = inertiaTime > 0 ? std::max((_rotateEndTime - now) / inertiaTime, 0.0f) : 0.0f;
  // The factor 1 - f multiplies the already faded speed each frame, so the fall is steeper than
  // linear. With `inertiaTime` 2, the factor is 0.75 half a second after the release and 0.5 after
  // one second; at the end it is 0, which stops the motion.
  const float f = std::clamp(1 - left, 0.0f, 1.0f);
  if (_currentRotateSpeedX != 0) _currentRotateSpeedX *= 1 - f;
  if (_touch_rotate_enabled) pivot->Rotate(Vector3(0, _currentRotateSpeedX * dt, 0));
  if (_currentRotateSpeedY != 0) _currentRotateSpeedY *= 1 - f;
  if (_touch_move_enabled && (_currentRotateSpeedX != 0 || _currentRotateSpeedY != 0)) {
    pivot->Translate(Vector3(-_currentRotateSpeedX * dt, 0, -_currentRotateSpeedY * dt));
    ClampPivot();
  }
}

void CameraController::AutoRotate(float dt) {
  if (!autoRotate || Input::GetMouseButtonDown(0) || Input::GetMouseButton(0)) return;
  transform()->Rotate(Vector3(0, dt * autoRotateSpeed, 0));
}

void CameraController::WheelZoom() {
  static const std::string kWheelAxis = "Mouse ScrollWheel";  // made once: frames allocate nothing
  const float axis = Input::GetAxis(kWheelAxis);
  // Without wheel movement the zoom is left alone, even one a script set outside the touch limits.
  // A NaN would pass through `Bound` and stay in `_curZoom`.
  if (axis == 0 || std::isnan(axis)) return;
  _curZoom = Bound(_curZoom - axis * zoomSpeed, minTouchZoom, maxTouchZoom);
  ApplyZoom();
}

void CameraController::PinchZoom() {
  if (Input::touchCount() != 2) return;
  const Engine::Touch a = Input::GetTouch(0);
  const Engine::Touch b = Input::GetTouch(1);
  const float d = glm::length(b.position - a.position);
  if (b.phase == static_cast<int>(Engine::TouchPhase::Began)) {
    initialFingerDistance = d;
    return;
  }
  const int moved = static_cast<int>(Engine::TouchPhase::Moved);
  if (a.phase != moved || b.phase != moved) return;
  // Despite its name, `initialFingerDistance` holds the last distance used. From 300 to 305 pixels
  // the delta 5 is cut to 0.2, so with `zoomSpeed` 2 a zoom of 80 becomes 79.6.
  const float delta = std::clamp(d - initialFingerDistance, -kPinchStep, kPinchStep);
  initialFingerDistance = d;
  _curZoom = Bound(_curZoom - zoomSpeed * delta, minTouchZoom, maxTouchZoom);
  ApplyZoom();
}

// Lets a pinch overshoot and settle: from 130 the zoom needs three seconds to return to 100. The
// last step may land slightly inside the range.
void CameraController::DriftBack(float dt) {
  if (_curZoom > 100) {
    _curZoom -= kDriftSpeed * dt;
    ApplyZoom();
  } else if (_curZoom < 0) {
    _curZoom += kDriftSpeed * dt;
    ApplyZoom();
  }
}

void CameraController::ZoomAnimation() {
  if (_zoomDuration == 0) return;
  _zoomTime += static_cast<float>(Engine::Application::Current().clock().unscaledDeltaTime);
  const float t = std::clamp(_zoomTime / _zoomDuration, 0.0f, 1.0f);
  _curZoom = _startZoom + (_endZoom - _startZoom) * t;
  ApplyZoom();
  // Ends on the exact target and marks the animation as finished, as a duration of 0 means none is
  // running.
  if (_zoomTime >= _zoomDuration) {
    _zoomDuration = 0;
    _curZoom = _endZoom;
    ApplyZoom();
  }
}

void CameraController::ApplyZoom() {
  Engine::Camera* c = cam.Get();
  if (!c) return;
  const float z = _curZoom;
  if (_update_pos) {
    // With the default fields, zoom 80 gives (0, -70, 102) and a view size of 21.6. `LookAt` has
    // to follow, as the direction depends on the new position.
    c->transform()->SetLocalPosition(minZoomPos + (maxZoomPos - minZoomPos) * z / 100.0f);
    c->transform()->LookAt(transform()->position());
  }
  const float size = minZoomViewSize + (maxZoomViewSize - minZoomViewSize) * z / 100.0f;
  if (c->orthographic)
    c->orthographicSize = size;
  else
    c->fieldOfView = size;
}

void CameraController::ClampPivot() {
  Engine::Transform* pivot = transform();
  Vector3 p = pivot->position();
  // Height stays as it is. `Bound` is defined even for a minimum above its maximum, which
  // `std::clamp` does not allow.
  p.x = Bound(p.x, camMoveMinPos.x, camMoveMaxPos.x);
  p.z = Bound(p.z, camMoveMinPos.z, camMoveMaxPos.z);
  pivot->SetPosition(p);
}

void CameraController::CameraZoom(float dur, float zoom) {
  if (!std::isfinite(dur) || !std::isfinite(zoom))
    throw Engine::ArgumentError("CameraController.CameraZoom: the duration and the zoom must be finite");
  if (dur == 0) {
    _curZoom = zoom;
    ApplyZoom();
    return;
  }
  // Starts from the current zoom, so a call during an animation continues without a jump. A
  // negative duration ends on the target at the next `ZoomAnimation`.
  _zoomDuration = dur;
  _zoomTime = 0;
  _endZoom = zoom;
  _startZoom = _curZoom;
}

void CameraController::SetCamAngle(float angle) {
  if (!std::isfinite(angle)) throw Engine::ArgumentError("CameraController.SetCamAngle: the angle must be finite");
  // Tilts the pivot, not the camera, and keeps its other two angles.
  Vector3 e = transform()->eulerAngles();
  e.x = angle;
  transform()->SetEulerAngles(e);
}

float CameraController::GetCamAngle() const { return transform()->eulerAngles().x; }

void CameraController::CameraLookAt(const Vector3& pos, float ts) {
  if (!Finite(pos)) throw Engine::ArgumentError("CameraController.CameraLookAt: the position must be finite");
  // Puts the camera back at its place before the pivot starts to move.
  StopShack();
  Engine::Shortcuts::DOMove(transform(), pos, ts)->SetEase(static_cast<int>(Engine::Ease::OutQuad));
}

void CameraController::ResetCamCenter(const Vector3& pos, float) {
  if (!Finite(pos)) throw Engine::ArgumentError("CameraController.ResetCamCenter: the position must be finite");
  transform()->SetPosition(pos);
  // Turns the camera to the pivot even when `_update_pos` is off, unlike `ApplyZoom`.
  if (Engine::Camera* c = cam.Get()) c->transform()->LookAt(transform()->position());
}

void CameraController::SetAutoRotate(bool enabled, float speed) {
  if (!std::isfinite(speed)) throw Engine::ArgumentError("CameraController.SetAutoRotate: the speed must be finite");
  autoRotate = enabled;
  autoRotateSpeed = speed;
}

void CameraController::ShakeCamera(float shakeDuration, const Vector3& shakeStrength, int shakeVibrato,
                                   float shakeRandomness) {
  Engine::Camera* c = cam.Get();
  if (_shaking || !c) return;
  _shaking = true;
  lastMousePosition = Vector3(0);
  // Saved before the tween starts, for `StopShack` to restore. A second shake during the first is
  // refused above, or it would save a displaced position.
  _shakePosition = c->transform()->localPosition();
  Engine::Handle<CameraController> self(this);
  Engine::Shortcuts::DOShakePositionAxes(c->transform(), shakeDuration, shakeStrength, shakeVibrato, shakeRandomness,
                                         false, true)
      ->OnComplete([self] {
        if (CameraController* rig = self.Get()) rig->StopShack();
      });
}

void CameraController::StopShack() {
  if (!_shaking) return;
  if (Engine::Camera* c = cam.Get()) {
    // The tween has to go before the position is restored, or it could move the camera again.
    // Without a camera only the flag is cleared, which lets zoom input resume.
    Engine::Tweens::Kill(c->transform(), false);
    c->transform()->SetLocalPosition(_shakePosition);
  }
  _shaking = false;
}

void CameraController::Reset() {
  // An assigned camera is kept. If no child has one, `cam` stays null, which the methods using it
  // check.
  if (!cam)
    cam = static_cast<Engine::Camera*>(sceneObject()->GetComponentInChildren(&Engine::TypeOf<Engine::Camera>()));
}

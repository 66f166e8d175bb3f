#pragma once
// The world camera rig: a pivot object carrying this component, with the
// camera (`cam`) as a child that always looks at the pivot. Every frame the
// rig reads the pointer and the touches itself: one-finger drags turn the
// pivot about its up axis or pan it inside the ground rectangle
// (`camMoveMinPos`..`camMoveMaxPos` on x and z), with inertia after the
// release; the wheel and a two-finger pinch zoom; a press casts a ray for the
// enemy layers and a short tap one for the terrain layers, whose hits go to
// the script callbacks. Nothing happens to the press and the drag while the
// pointer is over the UI.
//
// The zoom `_curZoom` places the camera on the line from `minZoomPos` (0) to
// `maxZoomPos` (100) in the pivot's space and sets its view size; it is not
// clamped, so values outside 0..100 extrapolate, and the wheel and the pinch
// keep it within `minTouchZoom`..`maxTouchZoom`. Drags, inertia, automatic
// rotation and the drift of the zoom back into 0..100 follow the scaled
// frame time; the zoom animation of `CameraZoom` the unscaled one.

#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/physics/physics.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"

class CameraController : public Engine::Component {
 public:
  static void Describe(Engine::Class<CameraController, Engine::Component>& type);
  using HitCallback = Engine::Delegate<void(std::vector<Engine::Ref<Engine::RaycastHit>>)>;

  void RegisterHitEnemy(const HitCallback& callback, bool is_click);
  void RegisterHitTerrain(const HitCallback& callback);
  void ChangeTouchRotateEnable(bool enable) { _touch_rotate_enabled = enable; }
  void ChangeTouchMoveEnable(bool enable) { _touch_move_enabled = enable; }
  void ChangeTouchZoomEnable(bool enable) { _touch_zoom_enabled = enable; }
  void PosChangeEnable(bool enable) { _update_pos = enable; }
  float GetCurZoom() const { return _curZoom; }
  void CameraZoom(float dur, float zoom);
  void SetCamAngle(float angle);
  float GetCamAngle() const;
  void CameraLookAt(const Engine::Vector3& pos, float ts);
  void ResetCamCenter(const Engine::Vector3& pos, float zoom);
  void SetAutoRotate(bool enabled, float speed);
  void ShakeCamera(float shakeDuration, const Engine::Vector3& shakeStrength, int shakeVibrato, float shakeRandomness);
  void StopShack();
  // The scene editor's reset: a rig without a camera takes the first one
  // among its children.
  void Reset();

  Engine::Vector3 lastMousePosition{0, 0, 0};
  float actionSpeed = 1;
  HitCallback hitEnemyCall;
  HitCallback hitTerrainCall;
  float rayDistance = 1000;
  int enemyLayerMask = 0;
  int terrainLayerMask = 0;
  bool autoRotate = false;
  float autoRotateSpeed = 0.1f;
  float zoomSpeed = 2;
  float maxTouchZoom = 130;
  float minTouchZoom = 50;
  float defaultZoom = 80;
  float inertiaTime = 2;
  float inertiaSpeed = 2;
  float minZoomViewSize = 20;
  float maxZoomViewSize = 22;
  Engine::Vector3 minZoomPos{0, -30, 30};
  Engine::Vector3 maxZoomPos{0, -80, 120};
  Engine::Vector3 camMoveMinPos{0, 0, 0};
  Engine::Vector3 camMoveMaxPos{0, 0, 0};
  float _zoomTime = 0;
  float _zoomDuration = 0;
  float _startZoom = 0;
  float _endZoom = 0;
  float initialFingerDistance = 0;
  bool _touch_rotate_enabled = true;
  bool _touch_move_enabled = false;
  bool _touch_zoom_enabled = false;
  bool _update_pos = true;
  bool _shaking = false;
  bool _isRunning = false;
  float _currentRotateSpeedX = 0;
  float _currentRotateSpeedY = 0;
  Engine::Vector3 _preMousePos{0, 0, 0};
  float _rotateEndTime = 0;
  float _curZoom = 0;
  Engine::Vector3 _shakePosition{0, 0, 0};
  float _pressed_ts = 0;
  Engine::Handle<Engine::Camera> cam;
  bool _is_click = false;
  Engine::Handle<Engine::SceneObject> _click_hit;

 protected:
  void Start() override;
  void Update() override;

 private:
  void ApplyZoom();
  void PressQuery();
  void Drag(float dt);
  void Inertia(float dt, float now);
  void AutoRotate(float dt);
  void WheelZoom();
  void PinchZoom();
  void DriftBack(float dt);
  void ZoomAnimation();
  void ClampPivot();
  std::vector<Engine::Ref<Engine::RaycastHit>> CastThroughPointer(int layerMask) const;
  bool PointerOverUI() const;
};

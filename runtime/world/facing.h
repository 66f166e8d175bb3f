#pragma once
// Components that turn their object on their own: toward the main camera in
// three ways (`LookAtCamera` about the world x axis only, `CollisionAdjust`
// straight at it, `CollisionUpAdjust` with its local up axis toward it in its
// own x-y plane), after another object's facing (`RotationFollow`), and
// `AttachUICamera`, which puts the boot's UI camera on the stack of the camera
// it sits on. Without a main camera or a followed object they do nothing.

#include "engine/graphics/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

class LookAtCamera : public Engine::Component {
 public:
  static void Describe(Engine::Class<LookAtCamera, Engine::Component>& type);
  bool update = false;  // turn every frame, not only at the start

 protected:
  void Awake() override;
  void Start() override { Face(); }
  void Update() override;

 private:
  void Face();
  Engine::Handle<Engine::Camera> cam;
};

class CollisionAdjust : public Engine::Component {
 public:
  static void Describe(Engine::Class<CollisionAdjust, Engine::Component>& type);

 protected:
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override { Face(); }

 private:
  void Face();
  Engine::Handle<Engine::Camera> cam;
};

class CollisionUpAdjust : public Engine::Component {
 public:
  static void Describe(Engine::Class<CollisionUpAdjust, Engine::Component>& type);

 protected:
  void Update() override;
};

class RotationFollow : public Engine::Component {
 public:
  static void Describe(Engine::Class<RotationFollow, Engine::Component>& type);
  void SetFollow(Engine::Transform* target) { follow = target; }

 protected:
  void Update() override;

 private:
  Engine::Handle<Engine::Transform> follow;
};

class AttachUICamera : public Engine::Component {
 public:
  static void Describe(Engine::Class<AttachUICamera, Engine::Component>& type);
  // Kept for scene files; this engine has no runtime debug window to switch.
  bool enableRuntimeUI = false;

 protected:
  void Awake() override;

 private:
  Engine::Routine Attach();
};

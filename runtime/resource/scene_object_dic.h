#pragma once
// Integer handles for scene objects, so that scripts pass numbers instead of
// objects and read vectors as separate numbers. Objects made here are copies
// of templates, parked under the pool root that the boot hands over, far
// outside the visible world, until a script places them.
//
// Handles count from 1 and are never reused while the process runs. A handle
// lives from `Instantiate` or `Register` until `Destroy`, `Unregister` or
// `DestroyAll`; an object destroyed by other means keeps its handle, which
// then names a destroyed object. Using a handle that names no live object is
// a missing-object error, except for `Unregister`, `Destroy` and `SetLayer`
// (which do nothing) and `GetSceneObject` (which gives none). Main thread only.

#include <string>
#include <vector>

#include "engine/reflect/class.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Drask {

class SceneObjectDic {
 public:
  static void Describe(Engine::Class<SceneObjectDic>& type);

  // Where copies are parked: local position (-99999, -99999, -99999), no
  // rotation, unit scale.
  static constexpr float kParked = -99999;

  static void SetPoolNode(Engine::Transform* node);
  static Engine::Transform* PoolNode();
  // A new handle of a copy of the template at the resource path. Without a
  // template: an error line, and a fresh handle under which nothing lives.
  static int Instantiate(const std::string& path);
  static int Register(Engine::SceneObject* obj);
  static void Unregister(int id);
  static void ResetTransform(int id);
  static void Destroy(int id);
  static void DestroyAll();
  static Engine::SceneObject* GetSceneObject(int id);
  static Engine::Transform* GetTransform(int id);
  static std::string GetName(int id);
  static void SetName(int id, const std::string& name);
  static Engine::Component* GetComponent(int id, const Engine::ClassInfo* type);
  static Engine::Component* GetComponentInChildren(int id, const Engine::ClassInfo* type);
  static std::vector<Engine::Component*> GetComponentsInChildren(int id, const Engine::ClassInfo* type);
  static Engine::Transform* Find(int id, const std::string& path);
  static void SetLayer(int id, int layer, bool haschild);
  static bool GetActive(int id);
  static void SetActive(int id, bool active);

  static void GetPosition(int id, float& x, float& y, float& z);
  static void SetPosition(int id, float x, float y, float z);
  static void GetLocalPosition(int id, float& x, float& y, float& z);
  static void SetLocalPosition(int id, float x, float y, float z);
  static void Translate(int id, float x, float y, float z);
  static void TranslateLocal(int id, float x, float y, float z);
  static void GetScale(int id, float& x, float& y, float& z);
  static void SetScale(int id, float x, float y, float z);
  static void GetForward(int id, float& x, float& y, float& z);
  static void SetForward(int id, float x, float y, float z);
  static void GetEulerAngle(int id, float& x, float& y, float& z);
  static void SetEulerAngle(int id, float x, float y, float z);
  static void GetLocalEulerAngle(int id, float& x, float& y, float& z);
  static void SetLocalEulerAngle(int id, float x, float y, float z);
  static void GetRotation(int id, float& x, float& y, float& z, float& w);
  static void SetRotation(int id, float x, float y, float z, float w);
  static void GetLocalRotation(int id, float& x, float& y, float& z, float& w);
  static void SetLocalRotation(int id, float x, float y, float z, float w);
  static void SetParentsByID(int id, int parentId);
  static void SetParents(int id, Engine::Transform* parent);
  static void SetParentsBack(int id);
  static void LookAt(int id, float x, float y, float z);
  static float RotateTowards(int id, float x, float y, float z, float speed);
  static void TransformPoint(int id, float x, float y, float z, float& ox, float& oy, float& oz);
  static void InverseTransformPoint(int id, float x, float y, float z, float& ox, float& oy, float& oz);

  // Handles in use (live or not), and the last handle handed out.
  static int Count();
  static int LastId();
};

}  // namespace Drask

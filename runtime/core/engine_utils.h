#pragma once
// Small engine chores for the runtime and the scripts: player data (the
// Application's preference store), the scripts' own data files, finding and
// clearing children, layers and tags, transform resets, type tests and the
// null-or-destroyed test, component get-or-add, and timed collections.
//
// Custom data: one file per key inside `CustomDataPath` (the persistent data
// folder's "CustomData" until a script replaces it), named by the key itself.
// Only that folder is created; a key naming a missing sub-folder is an
// IOError. Main thread only.

#include <optional>
#include <string>

#include "engine/graphics/camera.h"
#include "engine/physics/physics.h"
#include "engine/reflect/class.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Drask::Utils {

class EngineUtils {
 public:
  static void Describe(Engine::Class<EngineUtils>& type);

  // --- player data: strings in the Application's preference store, which
  // saves on pause and quit; nothing here writes the file.
  static std::string GetPlayerData(const std::string& key, const std::string& defaultValue);
  static void SetPlayerData(const std::string& key, const std::string& value);
  static void CleanPlayerData();

  // --- custom data
  static const std::string& CustomDataPath();
  static void SetCustomDataPath(std::string path);
  // The file's bytes, else the default's; a missing file without a default
  // is an ArgumentError. Never writes.
  static std::string GetCustomData(const std::string& key, const std::optional<std::string>& defaultValue);
  // Replaces the whole file (atomically); nothing for none.
  static void SetCustomData(const std::string& key, const std::optional<std::string>& value);
  // Appends "\n" + value; nothing for none.
  static void AppendAllText(const std::string& key, const std::optional<std::string>& value);

  // --- engine chores
  // Gives the memory of freed objects back to the system and logs the time taken.
  static void HeapGc();
  // Unloads the built-in resources nothing else holds, and logs the time taken.
  static void ResourcesUnloadUnusedAssets();
  static void QuitGame();
  // The editor has no pause of its own, so this does nothing anywhere.
  static void PauseEditor();
  // Desktop only: hands the file to the device's text editor as its one
  // argument (never through a shell). On a phone there is no such program
  // and the call fails with an IOError.
  static void OpenFile(const std::string& fileName);
  // The desktop shell entry as the runtime uses it: starts `file` with
  // `parameters` as its single argument; the child's id. Not for scripts.
  static int ShellExecute(void* window, const std::string& operation, const std::string& file,
                          const std::string& parameters, const std::string& directory, int showCommand);

  // --- ray casts ("unlimited" is the physics layer's longest ray)
  // The nearest 3D hit from the point along the direction on all layers, or an empty record.
  static Engine::Ref<Engine::RaycastHit> RaycastLine(const Engine::Vector3& worldPosition,
                                                     const Engine::Vector3& direction);
  static Engine::Ref<Engine::RaycastHit> PhysicsRaycast(const Engine::Ray& ray);
  // Every hit up to `distance` on the layers of the mask, in the collision world's order.
  static std::vector<Engine::Ref<Engine::RaycastHit>> RayCastLayer(const Engine::Vector3& startPos,
                                                                   const Engine::Vector3& direction, float distance,
                                                                   int layerMask);
  static std::vector<Engine::Ref<Engine::RaycastHit2D>> RayCastLayer2D(const Engine::Vector2& startPos,
                                                                       const Engine::Vector2& direction, float distance,
                                                                       int layerMask);

  // --- children, layers and tags
  static Engine::SceneObject* Child(Engine::SceneObject* object, const std::string& subnode);
  static Engine::SceneObject* Child(Engine::Transform* transform, const std::string& subnode);
  static Engine::SceneObject* Peer(Engine::SceneObject* object, const std::string& subnode);
  static Engine::SceneObject* Peer(Engine::Transform* transform, const std::string& subnode);
  // Destroys every child at the end of the frame, the last first.
  static void ClearChild(Engine::Transform* transform);
  static void SetObjLayer(Engine::SceneObject* obj, int layer, bool haschild);
  // The mask of the named layers (names as the project stores them).
  static int GetLayerBynNames(const std::vector<std::string>& layerNames);
  static void SetObjTag(Engine::SceneObject* obj, const std::string& tag);

  // --- transforms
  static void ResetTransform(Engine::Transform* trans, Engine::Transform* parents);
  static void ResetTransform(Engine::Transform* trans, Engine::Transform* parents, float x, float y, float z);
  // Turns towards the world point by at most `speed` degrees; the angle still left.
  static float RotateTowardsTrans(Engine::Transform* trans, float x, float y, float z, float speed);
  static void NormalizeTransform(Engine::Transform* trans);

  // --- type tests
  static bool IsSceneObject(const Engine::Value& value);
  static bool IsTransform(const Engine::Value& value);
  static bool IsVector3(const Engine::Value& value);
  static bool IsVector2(const Engine::Value& value);
  static bool IsVector4(const Engine::Value& value);
  static bool IsRectTransform(const Engine::Value& value);
  // None, a dead handle or a destroyed object; any other value is false.
  static bool IsNull(const Engine::Value& value);

  // --- UI, screen and world points
  // Does a pointer at the screen point hit any UI element of the current event system?
  static bool IsPointerOverUIObject(float x, float y);
  // Where `uiCamera` sees the world point (with none, the point's own x and y).
  static Engine::Vector2 UIPointToScreenPoint(const Engine::Vector3& worldPoint, Engine::Camera* uiCamera);
  // The world point at depth 0 through `uiCamera`, or through the main camera without one.
  static Engine::Vector3 ScreenPointToWorldPoint(const Engine::Vector2& screenPoint, Engine::Camera* uiCamera);
  static Engine::Vector3 UIPointToWorldPoint(const Engine::Vector3& worldPoint, Engine::Camera* uiCamera);
  static Engine::Vector3 UIPointToWorldPoint1(const Engine::Vector3& worldPoint, Engine::Camera* uiCamera);

  // --- components, for system code
  template <typename T>
  static T* TryAddComponent(Engine::SceneObject* obj) {
    if (T* c = obj->GetComponent<T>()) return c;
    return obj->AddComponent<T>();
  }
  // Destroys every component of type T on the object, then adds a new one.
  template <typename T>
  static T* Add(Engine::SceneObject* obj) {
    if (!obj) return nullptr;
    RemoveComponents(obj, &Engine::TypeOf<T>());
    return obj->AddComponent<T>();
  }
  template <typename T>
  static T* Add(Engine::Transform* transform) {
    return transform ? Add<T>(transform->sceneObject()) : nullptr;
  }
  // The component of type T on the object at `subnode` below the given one.
  template <typename T>
  static T* Get(Engine::SceneObject* obj, const std::string& subnode) {
    Engine::SceneObject* child = obj ? Child(obj, subnode) : nullptr;
    return child ? child->GetComponent<T>() : nullptr;
  }
  template <typename T>
  static T* Get(Engine::Component* component, const std::string& subnode) {
    return component ? Get<T>(component->sceneObject(), subnode) : nullptr;
  }

  // The rotation that turns +Z towards `direction` with Y up.
  static Engine::Quaternion LookRotation(const Engine::Vector3& direction);
  // The angle in degrees between two rotations; 0 when they (nearly) agree.
  static float Angle(const Engine::Quaternion& a, const Engine::Quaternion& b);

 private:
  static void RemoveComponents(Engine::SceneObject* obj, const Engine::ClassInfo* type);
};

}  // namespace Drask::Utils

#pragma once
// Extension methods on scene objects, transforms and components that
// scripts call as methods of their receiver (`go:SafeAddComponent(T)`), and
// two text colours for the scripts. The receiver is the first parameter.

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip_state_player.h"
#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/reflect/class.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"

namespace Engine {
class Registry;
}

class EngineExtend {
 public:
  static void Describe(Engine::Class<EngineExtend>& type);
  // Adds the extension methods to their receivers' classes.
  static void RegisterExtensions(Engine::Registry& registry);

  // Text colours of the scripts' own making; the runtime never reads them.
  static Engine::Color textBlue();
  static void SetTextBlue(Engine::Color c);
  static Engine::Color textGold();
  static void SetTextGold(Engine::Color c);

  // Destroys every component except the transform.
  static void RemoveAllComponent(Engine::SceneObject* go);
  static Engine::Component* SafeAddComponent(Engine::SceneObject* go, const Engine::ClassInfo* type);
  template <typename T>
  static T* SafeAddComponent(Engine::SceneObject* go) {
    return static_cast<T*>(SafeAddComponent(go, &Engine::TypeOf<T>()));
  }
  // Copies the component of `type` on `source` (as its actual class) onto
  // `target`, every script-visible field and writable property but "name",
  // "density" and "usedByComposite".
  static Engine::Component* SafeCopyComponent(Engine::SceneObject* target, Engine::SceneObject* source,
                                              const Engine::ClassInfo* type);
  // Reparent keeping the world placement, then scale one and (for an
  // object) position zero.
  static void SetParentAndScale(Engine::SceneObject* go, Engine::Transform* parent);
  static void SetParentAndScale(Engine::Transform* trans, Engine::Transform* parent);
  static void ScaleOne(Engine::SceneObject* go);
  static void SetScale(Engine::SceneObject* go, float x, float y, float z);
  // The components of `type` in the object and below, depth first with its
  // own first, less that first one; no match at all is an ArgumentError.
  static std::vector<Engine::Component*> GetComponentsInDirectChildren(Engine::SceneObject* go,
                                                                       const Engine::ClassInfo* type,
                                                                       bool includeInactive);
  static std::string GetFullPath(Engine::Transform* trans);
  // After `time` real seconds sends `methodName` to the behaviour's object;
  // the routine belongs to the behaviour and ends with it.
  static Engine::Ref<Engine::Enumerator> InvokeRealTime(Engine::Component* behaviour, const std::string& methodName,
                                                        float time);
  static void SetPos(Engine::Transform* trans, float x, float y, float z);

  // --- rect transforms and cameras
  static void ScaleOneRect(Engine::RectTransform* rect);
  static void SetScaleRect(Engine::RectTransform* rect, float x, float y, float z);
  static void SetAnchoredPosition(Engine::RectTransform* rect, float x, float y);
  // The transform must be a rect transform; any other is a cast error.
  static void SetAnchoredPositionTR(Engine::Transform* trans, float x, float y);
  static void SetPivot(Engine::Transform* trans, float x, float y);
  // Of the object's rect transform, which it must have.
  static Engine::Vector2 GetSizeDelta(Engine::SceneObject* go);
  static void SetSizeDelta(Engine::SceneObject* go, float x, float y);
  static void SetClearFlags(Engine::Camera* camera, int flags);

  // --- animation
  // The first animator in the child "model" and below; the child must exist.
  static Engine::Animator* GetModelAnimator(Engine::SceneObject* go);
  static void ResetAllStateTime(Engine::Animation* animation);
  static void SetOverrideClip(Engine::AnimatorOverrideController* controller, const std::string& clipName,
                              Engine::AnimationClip* clip);
  // Plays the named state from its start with no fade and makes `endAction`
  // its end callback; a name the player lacks is a KeyNotFoundError.
  static Engine::ClipState* TryPlayAnim(Engine::ClipStatePlayer* player, const std::string& name,
                                        Engine::Delegate<void()> endAction);
};

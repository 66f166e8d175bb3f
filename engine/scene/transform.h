#pragma once
// Position, rotation and scale of a scene object relative to its parent, and
// the hierarchy itself. World values are computed from the chain of parents
// when first read after a change and kept until the next change of the
// transform or of one of its ancestors, so reading an unmoved object costs
// the same at any depth.
//
// Watching: a layer that mirrors world placements (physics) watches the
// transforms it cares about; each change of a watched transform's world
// placement is reported once, through the Application's moved hook, until
// its world values are read again.

#include <string_view>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/values.h"
#include "engine/scene/component.h"

namespace Engine {

class Transform : public Component {
 public:
  static void Describe(Class<Transform, Component>& type);

  Transform* parent() const { return parent_; }
  // Keeps the world placement when `worldPositionStays`.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  void SetParentKeep(Transform* parent) { SetParent(parent, true); }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  // The descendant at the relative path of child names joined by "/".
  Transform* Find(std::string_view path) const;
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void DetachChildren();

  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Changed();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    Changed();
  }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Changed();
  }
  Vector3 localEulerAngles() const { return QuaternionToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(EulerToQuaternion(e)); }

  Vector3 position() const { return Vector3(World().matrix[3]); }
  void SetPosition(const Vector3& p);
  Quaternion rotation() const { return World().rotation; }
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(EulerToQuaternion(e)); }
  Vector3 lossyScale() const { return World().scale; }

  Matrix4x4 localToWorldMatrix() const { return World().matrix; }
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  void Translate(const Vector3& d) { SetPosition(position() + rotation() * d); }
  void Rotate(const Vector3& eulers) { SetLocalRotation(localRotation_ * EulerToQuaternion(eulers)); }
  void LookAt(const Vector3& target);

  // Starts or ends one watch (watches are counted); see the file comment.
  void Watch(bool on);
  // The Application's hook for moved watched transforms; none by default.
  using MovedHook = void (*)(Transform* moved);
  static void SetMovedHook(MovedHook hook);

 private:
  friend class SceneObject;
  friend struct SceneInternals;
  friend class Scene;
  void Unlink();
  // The world placement of this transform is no longer what is kept: marks
  // it and every descendant stale. A stale transform's descendants are all
  // stale, so an already stale one ends the walk.
  void Changed();

  struct WorldPlacement {
    Matrix4x4 matrix{1};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
  };
  const WorldPlacement& World() const;

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable WorldPlacement world_;
  mutable bool worldStale_ = true;
  int watches_ = 0;
};

}  // namespace Engine

#pragma once
// Position, rotation and scale of a scene object relative to its parent, and
// the hierarchy itself. World values are computed from the chain of parents.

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
  void SetLocalPosition(const Vector3& p) { localPosition_ = p; }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) { localRotation_ = q; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return QuaternionToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { localRotation_ = EulerToQuaternion(e); }

  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(EulerToQuaternion(e)); }
  Vector3 lossyScale() const;

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  void Translate(const Vector3& d) { SetPosition(position() + rotation() * d); }
  void Rotate(const Vector3& eulers) { localRotation_ = localRotation_ * EulerToQuaternion(eulers); }
  void LookAt(const Vector3& target);

 private:
  friend class SceneObject;
  friend struct SceneInternals;
  friend class Scene;
  void Unlink();

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace Engine

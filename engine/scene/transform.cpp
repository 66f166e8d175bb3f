/*
 * Keeps each object's placement and its links in the scene tree. The local position, rotation and
 * scale are the source; the world placement is a cache that `World` fills when asked and `Changed`
 * marks stale, for a transform and those below it. `World` refreshes the ancestors first, which is
 * what lets `Changed` stop at a transform that is already stale. `SetParent` ties the tree to the
 * scene: a transform with a parent is in that parent's list, one without is among its scene's
 * roots, if it has a scene.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/statics.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace Engine {

void Transform::Describe(Class<Transform, Component>& type) {
  type.Property<&Transform::parent, &Transform::SetParentKeep>("parent");
  type.Method<&Transform::SetParent>("SetParent").Defaults(true);
  type.Property<&Transform::childCount>("childCount");
  type.Method<&Transform::GetChild>("GetChild");
  type.Method<&Transform::Find>("Find");
  type.Property<&Transform::root>("root");
  type.Method<&Transform::IsChildOf>("IsChildOf");
  type.Method<&Transform::GetSiblingIndex>("GetSiblingIndex");
  type.Method<&Transform::SetSiblingIndex>("SetSiblingIndex");
  type.Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling");
  type.Method<&Transform::SetAsLastSibling>("SetAsLastSibling");
  type.Method<&Transform::DetachChildren>("DetachChildren");
  type.Property<&Transform::position, &Transform::SetPosition>("position");
  type.Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition");
  type.Property<&Transform::rotation, &Transform::SetRotation>("rotation");
  type.Property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation");
  type.Property<&Transform::eulerAngles, &Transform::SetEulerAngles>("eulerAngles");
  type.Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles");
  type.Property<&Transform::localScale, &Transform::SetLocalScale>("localScale");
  type.Property<&Transform::lossyScale>("lossyScale");
  type.Property<&Transform::forward>("forward");
  type.Property<&Transform::up>("up");
  type.Property<&Transform::right>("right");
  type.Method<&Transform::TransformPoint>("TransformPoint");
  type.Method<&Transform::InverseTransformPoint>("InverseTransformPoint");
  type.Method<&Transform::TransformDirection>("TransformDirection");
  type.Method<&Transform::Translate>("Translate");
  type.Method<&Transform::Rotate>("Rotate");
  type.Method<&Transform::LookAt>("LookAt");
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) throw ArgumentError("Transform child out of bounds");
  return children_[static_cast<size_t>(index)];
}

// Follows the path by child names, one level per part: `Canvas/Panel` takes the part before the
// slash at 6, then continues from 7. The first child with a matching name is followed without
// trying later ones of the same name, and a missing part gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  size_t pos = 0;
  while (cur && pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->sceneObject()->name() == part) {
        next = c;
        break;
      }
    }
    cur = next;
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, so `SetParent` also refuses a transform as its own
// parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>();
  if (!parent_) {
    Scene* s = sceneObject()->scene();
    if (!s) return 0;
    const int index = s->RootIndex(sceneObject());
    return index < 0 ? 0 : index;
  }
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  // The index is clamped after the removal, against the shorter list: moving A to 2 in [A, B, C]
  // leaves [B, C] and inserts at its end, giving [B, C, A].
  list.erase(std::find(list.begin(), list.end(), this));
  const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::DetachChildren() {
  // A copy, because each `SetParent` call takes an entry out of `children_`.
  std::vector<Transform*> kids = children_;
  for (Transform* k : kids) k->SetParent(nullptr, true);
}

void Transform::Unlink() {
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent_ = nullptr;
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject* self = sceneObject();
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) throw ArgumentError("SetParent: the new parent is a child of this transform");
  if (parent && parent->sceneObject()->IsDestroyed()) parent = nullptr;
  // The world placement is read while the old parent is still linked; afterwards the same calls
  // would go through the new one.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  if (parent_)
    Unlink();
  else if (self->scene())
    self->scene()->RemoveRoot(self);
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    self->SetSceneRecursive(parent->sceneObject()->scene());
    if (parent->sceneObject()->IsTemplate() && !self->IsTemplate()) self->MarkTemplate();
  } else if (self->scene()) {
    self->scene()->AddRoot(self);
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // A world scale of 2 under a parent scale of 4 gives a local 0.5. On an axis where the
    // parent's scale is 0 the world value is kept, to avoid dividing by zero.
    const Vector3 ps = parent ? parent->lossyScale() : Vector3(1, 1, 1);
    SetLocalScale(
        Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  // Needed even when the local values stay as they were, since the new parent alone can move the
  // object. The refresh comes last because the new ancestors help decide whether the object is
  // active.
  Changed();
  self->RefreshHierarchy();
}

namespace {

struct MovedHookSlot {
  Transform::MovedHook hook = nullptr;
};

}  // namespace

void Transform::SetMovedHook(MovedHook hook) { Statics::Get<MovedHookSlot>().hook = hook; }

// Counts watchers, so one leaving doesn't silence the others; the count never stays below zero.
void Transform::Watch(bool on) {
  watches_ += on ? 1 : -1;
  if (watches_ < 0) watches_ = 0;
  // A watcher starts from the current placement: stale would hide the next move.
  if (on) World();
}

void Transform::Changed() {
  // Repeated changes return here, so the hook is called only once until `World` is read again.
  if (worldStale_) return;
  worldStale_ = true;
  if (watches_ > 0) {
    if (MovedHook hook = Statics::Get<MovedHookSlot>().hook) hook(this);
  }
  for (Transform* child : children_) child->Changed();
}

const Transform::WorldPlacement& Transform::World() const {
  if (!worldStale_) return world_;
  // Read from the right: a point is scaled first, then rotated, then moved.
  const Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(Matrix4x4(1), localScale_);
  if (parent_) {
    const WorldPlacement& up = parent_->World();
    world_.matrix = up.matrix * local;
    world_.rotation = up.rotation * localRotation_;
    world_.scale = up.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  worldStale_ = false;
  return world_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::SetPosition(const Vector3& p) {
  // With a parent at (10, 0, 0), unrotated and unscaled, a world position of (12, 0, 0) is stored
  // as (2, 0, 0).
  SetLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1)) : p);
}

void Transform::SetRotation(const Quaternion& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1));
}
// Only the rotation is applied, so the transform's position and scale have no effect on the
// result.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }

void Transform::LookAt(const Vector3& target) {
  const Vector3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  // Left-handed, Z forward: the rotation that turns +Z to dir with Y up.
  const Vector3 f = glm::normalize(dir);
  Vector3 up(0, 1, 0);
  // Looking almost straight up or down, the cross product with Y would shrink towards zero, so Z
  // serves as the up direction.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = Vector3(0, 0, 1);
  const Vector3 r = glm::normalize(glm::cross(up, f));
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  SetRotation(glm::quat_cast(m));
}

}  // namespace Engine

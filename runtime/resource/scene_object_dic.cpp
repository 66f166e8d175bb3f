/*
 * Keeps one process-wide table from integers to object handles and turns each script call into a
 * lookup followed by work on the object or its transform. Calls that need a live object go through
 * `Object` or `Trans`, which throw when there is none; calls that tolerate its absence use
 * `TryObject` or the table itself. `Instantiate` and `Register` fill the table from one shared
 * counter, while `Unregister`, `Destroy` and `DestroyAll` empty it. Vectors and quaternions leave
 * through `Out` as separate floats.
 */
#include "runtime/resource/scene_object_dic.h"

#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "runtime/core/engine_utils.h"
#include "runtime/resource/assets_mgr.h"

namespace Drask {

using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

namespace {

// `instId` is the last number handed out and only grows. The handles in `dic` do not keep their
// objects alive, so an entry can outlast its object; the pool root is held in the same way.
struct DicState {
  int instId = 0;
  std::unordered_map<int, Engine::Handle<SceneObject>> dic;
  Engine::Handle<Transform> poolNode;
};

DicState& State() { return Engine::Statics::Get<DicState>(); }

// Null has two causes: the number is not in the table, or its object is already destroyed. It uses
// `find` because `operator[]` would add an entry for every unknown number and distort `Count`.
SceneObject* TryObject(int id) {
  DicState& s = State();
  auto it = s.dic.find(id);
  return it == s.dic.end() ? nullptr : it->second.Get();
}

// Never returns null, so callers dereference the result unchecked.
SceneObject* Object(int id) {
  if (SceneObject* o = TryObject(id)) return o;
  throw Engine::MissingObjectError("SceneObjectDic: no object under the handle " + std::to_string(id));
}

Transform* Trans(int id) { return Object(id)->transform(); }

void Out(const Vector3& v, float& x, float& y, float& z) {
  x = v.x;
  y = v.y;
  z = v.z;
}

void Out(const Engine::Quaternion& q, float& x, float& y, float& z, float& w) {
  x = q.x;
  y = q.y;
  z = q.z;
  w = q.w;
}

}  // namespace

// Registers the calls under the names given here. `PoolNode`, `Count` and `LastId` are not among
// them.
void SceneObjectDic::Describe(Engine::Class<SceneObjectDic>& type) {
  type.Name("Drask", "SceneObjectDic");
  type.Method<&SceneObjectDic::SetPoolNode>("SetPoolNode");
  type.Method<&SceneObjectDic::Instantiate>("Instantiate");
  type.Method<&SceneObjectDic::Register>("Register");
  type.Method<&SceneObjectDic::Unregister>("Unregister");
  type.Method<&SceneObjectDic::ResetTransform>("ResetTransform");
  type.Method<&SceneObjectDic::Destroy>("Destroy");
  type.Method<&SceneObjectDic::DestroyAll>("DestroyAll");
  type.Method<&SceneObjectDic::GetSceneObject>("GetSceneObject");
  type.Method<&SceneObjectDic::GetTransform>("GetTransform");
  type.Method<&SceneObjectDic::GetName>("GetName");
  type.Method<&SceneObjectDic::SetName>("SetName");
  type.Method<&SceneObjectDic::GetComponent>("GetComponent");
  type.Method<&SceneObjectDic::GetComponentInChildren>("GetComponentInChildren");
  type.Method<&SceneObjectDic::GetComponentsInChildren>("GetComponentsInChildren");
  type.Method<&SceneObjectDic::Find>("Find");
  type.Method<&SceneObjectDic::SetLayer>("SetLayer");
  type.Method<&SceneObjectDic::GetActive>("GetActive");
  type.Method<&SceneObjectDic::SetActive>("SetActive");
  type.Method<&SceneObjectDic::GetPosition>("GetPosition");
  type.Method<&SceneObjectDic::SetPosition>("SetPosition");
  type.Method<&SceneObjectDic::GetLocalPosition>("GetLocalPosition");
  type.Method<&SceneObjectDic::SetLocalPosition>("SetLocalPosition");
  type.Method<&SceneObjectDic::Translate>("Translate");
  type.Method<&SceneObjectDic::TranslateLocal>("TranslateLocal");
  type.Method<&SceneObjectDic::GetScale>("GetScale");
  type.Method<&SceneObjectDic::SetScale>("SetScale");
  type.Method<&SceneObjectDic::GetForward>("GetForward");
  type.Method<&SceneObjectDic::SetForward>("SetForward");
  type.Method<&SceneObjectDic::GetEulerAngle>("GetEulerAngle");
  type.Method<&SceneObjectDic::SetEulerAngle>("SetEulerAngle");
  type.Method<&SceneObjectDic::GetLocalEulerAngle>("GetLocalEulerAngle");
  type.Method<&SceneObjectDic::SetLocalEulerAngle>("SetLocalEulerAngle");
  type.Method<&SceneObjectDic::GetRotation>("GetRotation");
  type.Method<&SceneObjectDic::SetRotation>("SetRotation");
  type.Method<&SceneObjectDic::GetLocalRotation>("GetLocalRotation");
  type.Method<&SceneObjectDic::SetLocalRotation>("SetLocalRotation");
  type.Method<&SceneObjectDic::SetParentsByID>("SetParentsByID");
  type.Method<&SceneObjectDic::SetParents>("SetParents");
  type.Method<&SceneObjectDic::SetParentsBack>("SetParentsBack");
  type.Method<&SceneObjectDic::LookAt>("LookAt");
  type.Method<&SceneObjectDic::RotateTowards>("RotateTowards");
  type.Method<&SceneObjectDic::TransformPoint>("TransformPoint");
  type.Method<&SceneObjectDic::InverseTransformPoint>("InverseTransformPoint");
}

void SceneObjectDic::SetPoolNode(Transform* node) { State().poolNode = Engine::Handle<Transform>(node); }

Transform* SceneObjectDic::PoolNode() { return State().poolNode.Get(); }

int SceneObjectDic::Instantiate(const std::string& path) {
  DicState& s = State();
  SceneObject* copy = Resource::AssetsMgr::Inst()->Instantiate(path);
  if (!copy) {
    Engine::Log::Error("实例化SceneObject失败：" + path);
    // A failed copy still uses up a number but adds no entry. With `instId` at 7 it returns 8;
    // `GetSceneObject(8)` then gives null and `GetPosition` on 8 throws.
    return ++s.instId;
  }
  // Comes before the parking below, because the parked position is relative to the parent. Without
  // a live pool root this step is skipped.
  if (Transform* pool = s.poolNode.Get()) copy->transform()->SetParent(pool, true);
  // Incremented before use, so the first number is 1 and 0 is never handed out.
  const int id = ++s.instId;
  s.dic[id] = Engine::Handle<SceneObject>(copy);
  Utils::EngineUtils::ResetTransform(copy->transform(), nullptr, kParked, kParked, kParked);
  return id;
}

// Does not look for an existing entry: registering one object twice with `instId` at 4 gives 5 and
// 6, both naming it, and each has to be removed separately.
int SceneObjectDic::Register(SceneObject* obj) {
  DicState& s = State();
  const int id = ++s.instId;
  s.dic[id] = Engine::Handle<SceneObject>(obj);
  return id;
}

// Forgets the number but leaves the object alive, unlike `Destroy`. Erasing an absent key does
// nothing.
void SceneObjectDic::Unregister(int id) { State().dic.erase(id); }

// Parks the object with the same arguments as `Instantiate`. Handing it to the pool root is the
// separate job of `SetParentsBack`.
void SceneObjectDic::ResetTransform(int id) {
  Utils::EngineUtils::ResetTransform(Trans(id), nullptr, kParked, kParked, kParked);
}

void SceneObjectDic::Destroy(int id) {
  DicState& s = State();
  auto it = s.dic.find(id);
  if (it == s.dic.end()) return;
  // Read before the erase, which invalidates the iterator. The entry goes before the object does,
  // so code that runs during the destruction no longer finds the number.
  SceneObject* o = it->second.Get();
  s.dic.erase(it);
  if (o) Engine::Application::Current().Destroy(o);
}

void SceneObjectDic::DestroyAll() {
  DicState& s = State();
  // The table is moved into a local first, so calls made during the destruction cannot change the
  // map being walked. `clear` is needed because a moved-from map has unspecified contents.
  // `instId` is kept: after a last number of 12 the next one is still 13.
  auto dic = std::move(s.dic);
  s.dic.clear();
  for (auto& [id, handle] : dic)
    if (SceneObject* o = handle.Get()) Engine::Application::Current().Destroy(o);
}

SceneObject* SceneObjectDic::GetSceneObject(int id) { return TryObject(id); }
Transform* SceneObjectDic::GetTransform(int id) { return Trans(id); }
std::string SceneObjectDic::GetName(int id) { return Object(id)->name(); }
void SceneObjectDic::SetName(int id, const std::string& name) { Object(id)->SetName(name); }

Engine::Component* SceneObjectDic::GetComponent(int id, const Engine::ClassInfo* type) {
  return Object(id)->GetComponent(type);
}
Engine::Component* SceneObjectDic::GetComponentInChildren(int id, const Engine::ClassInfo* type) {
  return Object(id)->GetComponentInChildren(type, false);
}
std::vector<Engine::Component*> SceneObjectDic::GetComponentsInChildren(int id, const Engine::ClassInfo* type) {
  return Object(id)->GetComponentsInChildren(type, false);
}

// Gives the found transform no number; its object needs `Register` for that.
Transform* SceneObjectDic::Find(int id, const std::string& path) { return Trans(id)->Find(path); }

void SceneObjectDic::SetLayer(int id, int layer, bool haschild) {
  if (SceneObject* o = TryObject(id)) Utils::EngineUtils::SetObjLayer(o, layer, haschild);
}

bool SceneObjectDic::GetActive(int id) { return Object(id)->activeSelf(); }
void SceneObjectDic::SetActive(int id, bool active) { Object(id)->SetActive(active); }

// `Trans` throws before `Out` writes anything, so for a dead number the caller's variables keep
// their values. The other getters that use `Out` behave alike.
void SceneObjectDic::GetPosition(int id, float& x, float& y, float& z) { Out(Trans(id)->position(), x, y, z); }
void SceneObjectDic::SetPosition(int id, float x, float y, float z) { Trans(id)->SetPosition(Vector3(x, y, z)); }
void SceneObjectDic::GetLocalPosition(int id, float& x, float& y, float& z) {
  Out(Trans(id)->localPosition(), x, y, z);
}
void SceneObjectDic::SetLocalPosition(int id, float x, float y, float z) {
  Trans(id)->SetLocalPosition(Vector3(x, y, z));
}
// Adds the offset to the world position, whatever the object's rotation: (1, 2, 3) moved by (0, 0,
// 5) becomes (1, 2, 8). `TranslateLocal` leaves the offset to `Transform::Translate` instead.
void SceneObjectDic::Translate(int id, float x, float y, float z) {
  Transform* t = Trans(id);
  t->SetPosition(t->position() + Vector3(x, y, z));
}
void SceneObjectDic::TranslateLocal(int id, float x, float y, float z) { Trans(id)->Translate(Vector3(x, y, z)); }
// Works on the scale relative to the parent, not on the combined scale.
void SceneObjectDic::GetScale(int id, float& x, float& y, float& z) { Out(Trans(id)->localScale(), x, y, z); }
void SceneObjectDic::SetScale(int id, float x, float y, float z) { Trans(id)->SetLocalScale(Vector3(x, y, z)); }
void SceneObjectDic::GetForward(int id, float& x, float& y, float& z) { Out(Trans(id)->forward(), x, y, z); }
// Replaces the whole rotation with one built from the direction alone, so nothing of the previous
// rotation carries over.
void SceneObjectDic::SetForward(int id, float x, float y, float z) {
  Trans(id)->SetRotation(Utils::EngineUtils::LookRotation(Vector3(x, y, z)));
}
void SceneObjectDic::GetEulerAngle(int id, float& x, float& y, float& z) { Out(Trans(id)->eulerAngles(), x, y, z); }
void SceneObjectDic::SetEulerAngle(int id, float x, float y, float z) { Trans(id)->SetEulerAngles(Vector3(x, y, z)); }
void SceneObjectDic::GetLocalEulerAngle(int id, float& x, float& y, float& z) {
  Out(Trans(id)->localEulerAngles(), x, y, z);
}
void SceneObjectDic::SetLocalEulerAngle(int id, float x, float y, float z) {
  Trans(id)->SetLocalEulerAngles(Vector3(x, y, z));
}
void SceneObjectDic::GetRotation(int id, float& x, float& y, float& z, float& w) {
  Out(Trans(id)->rotation(), x, y, z, w);
}
// Scripts pass w last, but the `Quaternion` constructor takes it first: the identity arrives as
// (0, 0, 0, 1) and is built as `Quaternion(1, 0, 0, 0)`. Swapped arguments would still compile,
// since all four are floats.
void SceneObjectDic::SetRotation(int id, float x, float y, float z, float w) {
  Trans(id)->SetRotation(Engine::Quaternion(w, x, y, z));
}
void SceneObjectDic::GetLocalRotation(int id, float& x, float& y, float& z, float& w) {
  Out(Trans(id)->localRotation(), x, y, z, w);
}
// Needs the same w-first order as `SetRotation`.
void SceneObjectDic::SetLocalRotation(int id, float x, float y, float z, float w) {
  Trans(id)->SetLocalRotation(Engine::Quaternion(w, x, y, z));
}

// Both numbers are resolved before the parent changes, so a dead one on either side throws and
// leaves the hierarchy as it was.
void SceneObjectDic::SetParentsByID(int id, int parentId) { Trans(id)->SetParent(Trans(parentId), true); }
// Takes the parent as a transform, so the parent needs no number of its own.
void SceneObjectDic::SetParents(int id, Transform* parent) { Trans(id)->SetParent(parent, true); }
// Passes a null parent when the pool root is unset or destroyed. It does not park the object;
// `ResetTransform` does.
void SceneObjectDic::SetParentsBack(int id) { Trans(id)->SetParent(State().poolNode.Get(), true); }
void SceneObjectDic::LookAt(int id, float x, float y, float z) { Trans(id)->LookAt(Vector3(x, y, z)); }
float SceneObjectDic::RotateTowards(int id, float x, float y, float z, float speed) {
  return Utils::EngineUtils::RotateTowardsTrans(Trans(id), x, y, z, speed);
}
// Maps a point from the object's local space to world space, and `InverseTransformPoint` maps it
// back. For an unrotated, unscaled object at (10, 0, 0), the point (1, 2, 3) becomes (11, 2, 3).
// Inputs are copies, so the outputs may be the same variables.
void SceneObjectDic::TransformPoint(int id, float x, float y, float z, float& ox, float& oy, float& oz) {
  Out(Trans(id)->TransformPoint(Vector3(x, y, z)), ox, oy, oz);
}
void SceneObjectDic::InverseTransformPoint(int id, float x, float y, float z, float& ox, float& oy, float& oz) {
  Out(Trans(id)->InverseTransformPoint(Vector3(x, y, z)), ox, oy, oz);
}

// Can lag behind `LastId` even when nothing was removed: three `Instantiate` calls of which one
// fails give 2 here and 3 there.
int SceneObjectDic::Count() { return static_cast<int>(State().dic.size()); }
int SceneObjectDic::LastId() { return State().instId; }

}  // namespace Drask

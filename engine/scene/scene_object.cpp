/*
 * Builds scene objects, carries their active state down the tree and takes them apart again.
 * Parent and child links live in the transforms, so walks over the tree go through `transform_`,
 * while `components_` holds the references that keep the components. Changes of activity, from
 * `SetActive` or a new parent, pass through `RefreshHierarchy`, which has each component and then
 * each child work out its state again. `DestroyNow` takes the children first, then the components,
 * then the transform and the object itself.
 */
#include "engine/scene/scene_object.h"

#include "engine/base/log.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/transform.h"

namespace Engine {

// The transform is put together by hand, since `AddComponent` refuses the plain `Transform` class;
// it goes in first, and no life cycle is started for it here.
SceneObject::SceneObject(std::string name) : name_(std::move(name)) {
  Track();
  Ref<Component> t(new Transform());
  t->SetType(&TypeOf<Transform>());
  t->Track();
  t->owner_ = this;
  transform_ = static_cast<Transform*>(t.Get());
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::Describe(Class<SceneObject, Object>& type) {
  type.Factory<&SceneObject::Create>().Defaults(std::string("New Game Object"));
  type.Method<&SceneObject::Find>("Find");
  type.Method<&SceneObject::Destroy>("Destroy").Defaults(0.0f);
  type.Method<&SceneObject::DestroyImmediate>("DestroyImmediate");
  type.Method<&SceneObject::InstantiateCopy>("Instantiate").Defaults(static_cast<Transform*>(nullptr), false);
  type.Method<&SceneObject::DontDestroyOnLoad>("DontDestroyOnLoad");
  type.Property<&SceneObject::name, &SceneObject::SetName>("name");
  type.Property<&SceneObject::transform>("transform");
  type.Property<&SceneObject::activeSelf>("activeSelf");
  type.Property<&SceneObject::activeInHierarchy>("activeInHierarchy");
  type.Method<&SceneObject::SetActive>("SetActive");
  type.Property<&SceneObject::layer, &SceneObject::SetLayer>("layer");
  type.Property<&SceneObject::tag, &SceneObject::SetTag>("tag");
  type.Method<&SceneObject::CompareTag>("CompareTag");
  type.Method<static_cast<Component* (SceneObject::*)(const ClassInfo*)>(&SceneObject::AddComponent)>("AddComponent");
  type.Method<static_cast<Component* (SceneObject::*)(const ClassInfo*) const>(&SceneObject::GetComponent)>(
      "GetComponent");
  type.Method<&SceneObject::GetComponents>("GetComponents");
  type.Method<&SceneObject::GetComponentsInChildren>("GetComponentsInChildren").Defaults(false);
  type.Method<&SceneObject::GetComponentInChildren>("GetComponentInChildren").Defaults(false);
  type.Method<&SceneObject::GetComponentInParent>("GetComponentInParent");
  type.Method<&SceneObject::SendMessage>("SendMessage").Defaults(Value());
  type.Method<&SceneObject::BroadcastMessage>("BroadcastMessage").Defaults(Value());
}

SceneObject* SceneObject::Create(std::string name) {
  Application& app = Application::Current();
  SceneObject* o = NewOwned(std::move(name));
  Scene* scene = app.ActiveScene();
  if (!scene) {
    scene = app.CreateScene("Untitled");
    app.SetActiveScene(scene);
  }
  o->scene_ = scene;
  scene->AddRoot(o);
  return o;
}

SceneObject* SceneObject::NewOwned(std::string name) {
  auto* o = new SceneObject(std::move(name));
  o->SetType(&TypeOf<SceneObject>());
  o->AddRef();  // the owner's reference, given back when the object is destroyed
  return o;
}

void SceneObject::Destroy(Object* object, float delay) { Application::Current().Destroy(object, delay); }
void SceneObject::DestroyImmediate(Object* object) { Application::Current().DestroyImmediate(object); }
SceneObject* SceneObject::InstantiateCopy(SceneObject* original, Transform* parent, bool worldPositionStays) {
  return Instantiate(original, parent, worldPositionStays);
}
void SceneObject::DontDestroyOnLoad(SceneObject* object) { Application::Current().DontDestroyOnLoad(object); }

SceneObject* SceneObject::Find(const std::string& nameOrPath) {
  Application& app = Application::Current();
  std::vector<Scene*> scenes = app.LoadedScenes();
  scenes.push_back(app.DontDestroyScene());
  const size_t slash = nameOrPath.find('/');
  for (Scene* scene : scenes) {
    for (SceneObject* root : scene->GetRootGameObjects()) {
      // With a path, the first part must name a root: `Canvas/Panel` looks for the root `Canvas`,
      // then its child `Panel`. An inactive match is passed over, and the search goes on with the
      // next root.
      if (slash != std::string::npos) {
        if (root->name() != nameOrPath.substr(0, slash)) continue;
        Transform* t = root->transform()->Find(nameOrPath.substr(slash + 1));
        if (t && t->sceneObject()->activeInHierarchy()) return t->sceneObject();
        continue;
      }
      SceneObject* found = nullptr;
      auto walk = [&](auto&& self, SceneObject* o) -> void {
        // An inactive object hides its whole subtree, and once something is found the remaining
        // calls return at once.
        if (found || !o->activeInHierarchy()) return;
        if (o->name() == nameOrPath) {
          found = o;
          return;
        }
        for (Transform* k : o->transform()->Children()) self(self, k->sceneObject());
      };
      walk(walk, root);
      if (found) return found;
    }
  }
  return nullptr;
}

// Asks the ancestors in turn, so one inactive, template, loading or destroyed object above makes
// the answer false even when `activeSelf_` is true here.
bool SceneObject::activeInHierarchy() const {
  if (!activeSelf_ || isTemplate_ || loading_ || IsDestroyed()) return false;
  const Transform* p = transform_ ? transform_->parent() : nullptr;
  return p ? p->sceneObject()->activeInHierarchy() : true;
}

void SceneObject::SetActive(bool active) {
  // Setting the same value again starts no refresh, and an object being destroyed can't change its
  // state.
  if (activeSelf_ == active || destroying_) return;
  activeSelf_ = active;
  RefreshHierarchy();
}

void SceneObject::RefreshHierarchy() {
  if (loading_ || isTemplate_) return;
  // Copies: a callback may add or remove components and children.
  std::vector<Ref<Component>> comps = components_;
  for (auto& c : comps)
    if (!c->destroying_) c->RefreshActive();
  if (!transform_) return;
  std::vector<Transform*> kids = transform_->Children();
  // Handles, because a callback may destroy a child before its turn; `Get` then gives null and the
  // child is skipped.
  std::vector<Handle<SceneObject>> handles;
  handles.reserve(kids.size());
  for (Transform* k : kids) handles.emplace_back(k->sceneObject());
  for (auto& h : handles)
    if (SceneObject* o = h.Get()) o->RefreshHierarchy();
}

// The checks come before anything is created, so a refused class leaves the object as it was.
// Classes derived from `Transform` branch off to `ReplaceTransform`.
Component* SceneObject::AddComponent(const ClassInfo* type) {
  if (!type || !type->DerivesFrom(&TypeOf<Component>()))
    throw ArgumentError("AddComponent: " + (type ? type->fullName : std::string("nil")) + " is not a component");
  if (type == &TypeOf<Transform>()) throw ArgumentError("AddComponent: a scene object has exactly one transform");
  if (!type->create) throw ArgumentError("AddComponent: " + type->fullName + " cannot be created");
  if (destroying_ || IsDestroyed()) throw MissingObjectError("AddComponent on a destroyed object");
  if (type->DerivesFrom(&TypeOf<Transform>())) return ReplaceTransform(type);
  Ref<Component> c(static_cast<Component*>(type->create()));
  c->SetType(type);
  c->Track();
  c->owner_ = this;
  Component* raw = c.Get();
  components_.push_back(std::move(c));
  // The component must be owned and listed by now, since its callbacks can run inside this call.
  // They may also destroy it, and then the caller gets null.
  raw->RefreshActive();
  return raw->IsDestroyed() ? nullptr : raw;
}

// A special transform (a UI rect transform) takes the place of the plain one:
// same placement, parent, sibling index and children; the old one is destroyed.
Component* SceneObject::ReplaceTransform(const ClassInfo* type) {
  Transform* old = transform_;
  if (old->Type() && old->Type()->DerivesFrom(type)) return old;
  Ref<Component> c(static_cast<Component*>(type->create()));
  c->SetType(type);
  c->Track();
  c->owner_ = this;
  auto* t = static_cast<Transform*>(c.Get());
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  t->parent_ = old->parent_;
  // Overwriting the slot in the parent's list keeps the sibling index: with [A, old, B] the list
  // becomes [A, t, B].
  if (t->parent_)
    for (Transform*& k : t->parent_->children_)
      if (k == old) k = t;
  t->children_ = std::move(old->children_);
  old->children_.clear();
  for (Transform* k : t->children_) k->parent_ = t;
  old->parent_ = nullptr;
  // By the time the old transform is destroyed it has no parent or children and `transform_`
  // points to the new one, so its teardown doesn't reach the live tree through it.
  transform_ = t;
  components_.insert(components_.begin(), std::move(c));
  old->DestroyNow();
  t->RefreshActive();
  return t->IsDestroyed() ? nullptr : t;
}

Component* SceneObject::GetComponent(const ClassInfo* type) const {
  if (!type) return nullptr;
  // Derived classes match too, and the first in list order is taken; a component being destroyed
  // no longer counts.
  for (const auto& c : components_)
    if (!c->destroying_ && c->Type() && c->Type()->DerivesFrom(type)) return c.Get();
  return nullptr;
}

std::vector<Component*> SceneObject::GetComponents(const ClassInfo* type) const {
  std::vector<Component*> out;
  for (const auto& c : components_)
    if (!c->destroying_ && c->Type() && type && c->Type()->DerivesFrom(type)) out.push_back(c.Get());
  return out;
}

std::vector<Component*> SceneObject::GetComponentsInChildren(const ClassInfo* type, bool includeInactive) const {
  std::vector<Component*> out;
  auto walk = [&](auto&& self, const SceneObject* o) -> void {
    // Templates report inactive everywhere, so they are let through here; otherwise a search
    // inside one would find nothing unless inactive objects were asked for.
    if (!includeInactive && !o->activeInHierarchy() && !o->isTemplate_) return;
    for (Component* c : o->GetComponents(type)) out.push_back(c);
    for (Transform* k : o->transform_->Children()) self(self, k->sceneObject());
  };
  walk(walk, this);
  return out;
}

Component* SceneObject::GetComponentInChildren(const ClassInfo* type, bool includeInactive) const {
  auto all = GetComponentsInChildren(type, includeInactive);
  return all.empty() ? nullptr : all.front();
}

Component* SceneObject::GetComponentInParent(const ClassInfo* type) const {
  // The search begins with this object, not its parent, and ignores the active state.
  for (const Transform* t = transform_; t; t = t->parent())
    if (Component* c = t->sceneObject()->GetComponent(type)) return c;
  return nullptr;
}

void SceneObject::SendMessage(const std::string& method, const Value& arg) {
  Registry& reg = Registry::Current();
  bool found = false;
  // The copied references keep each component alive while earlier receivers add or remove
  // components; one marked as being destroyed meanwhile is skipped below.
  std::vector<Ref<Component>> comps = components_;
  for (auto& c : comps) {
    if (c->destroying_ || !c->Type()) continue;
    const Member* m = reg.FindMember(c->Type(), method);
    if (!m || m->kind != MemberKind::Method || m->IsStatic()) continue;
    Frame f;
    f.object = c.Get();
    f.args = &arg;
    f.argc = arg.IsNil() ? 0 : 1;
    const Overload* o = ChooseOverload(*m, std::span<const Value>(f.args, static_cast<size_t>(f.argc)));
    // A method without parameters can still receive the message: when no overload takes the one
    // argument, the choice is made again with none. A nil argument starts with none.
    if (!o && f.argc == 1) {
      f.argc = 0;
      o = ChooseOverload(*m, {});
    }
    if (!o) continue;
    found = true;
    f.overload = o;
    o->call(f);
  }
  if (!found) Log::Errorf("SendMessage {} has no receiver!", method);
}

void SceneObject::BroadcastMessage(const std::string& method, const Value& arg) {
  SendMessage(method, arg);
  // The children are noted after this object's own receivers have run, so ones they added are
  // included, and ones destroyed before their turn are skipped.
  std::vector<Handle<SceneObject>> kids;
  for (Transform* k : transform_->Children()) kids.emplace_back(k->sceneObject());
  for (auto& h : kids)
    if (SceneObject* o = h.Get()) o->BroadcastMessage(method, arg);
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* k : transform_->Children()) k->sceneObject()->SetSceneRecursive(scene);
}

void SceneObject::MarkTemplate() {
  isTemplate_ = true;
  for (Transform* k : transform_->Children()) k->sceneObject()->MarkTemplate();
}

void SceneObject::DestroyNow() {
  if (destroying_ || IsDestroyed()) return;
  Application& app = Application::Current();
  // Callbacks below may drop other references; this one keeps the object until the function
  // returns.
  Ref<SceneObject> keep(this);
  // Set before any callback runs, so a nested call for this object returns at once and
  // `AddComponent` throws.
  destroying_ = true;
  // Children first, each with all of its components.
  std::vector<Handle<SceneObject>> kids;
  for (Transform* k : transform_->Children()) kids.emplace_back(k->sceneObject());
  for (auto& h : kids)
    if (SceneObject* o = h.Get()) o->DestroyNow();
  for (size_t i = components_.size(); i-- > 0;) {
    // A component's teardown may remove others: with four at the start and two left, index 2 no
    // longer exists and is skipped.
    if (i >= components_.size()) continue;
    Ref<Component> c = components_[i];
    if (c.Get() == transform_) continue;
    c->DestroyNow();
  }
  Transform* transform = transform_;
  if (!transform) return;
  transform->Unlink();
  if (scene_) scene_->RemoveRoot(this);
  // This reference carries the transform past `components_.clear()` until it is buried.
  Ref<Component> t(transform);
  t->destroying_ = true;
  t->Untrack();
  components_.clear();
  app.Bury(Ref<Object>(t.Get()));
  Untrack();
  app.Bury(Ref<Object>(this));
  ReleaseRef();  // the owner's reference; the graveyard keeps the memory until the frame ends
}

}  // namespace Engine

/*
 * Builds object hierarchies from JSON or by copying an existing hierarchy. Both paths make the
 * objects and components first, with their loading flag set, and fill in references between them
 * afterwards, when every target exists. The flags are then cleared, and scene content and copies
 * are refreshed last, once they have their place; templates are never refreshed here. A load
 * gathers what it makes in one context, so a failed build can be removed whole. Both paths write
 * fields through the reflected stored members.
 */
#include "engine/scene/scene_loader.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

// The loader and the copier build objects before their life cycle starts, so
// they set what the public interface keeps for the life cycle itself.
struct SceneInternals {
  static bool& Loading(SceneObject* o) { return o->loading_; }
  static bool& ActiveSelf(SceneObject* o) { return o->activeSelf_; }
  static int& Layer(SceneObject* o) { return o->layer_; }
  static std::string& Tag(SceneObject* o) { return o->tag_; }
  static bool& IsTemplate(SceneObject* o) { return o->isTemplate_; }
  static Scene*& SceneOf(SceneObject* o) { return o->scene_; }
  static void DestroyNow(SceneObject* o) { o->DestroyNow(); }
  static void MarkTemplate(SceneObject* o) { o->MarkTemplate(); }
  static void SetScene(SceneObject* o, Scene* s) { o->SetSceneRecursive(s); }
  static void Refresh(SceneObject* o) { o->RefreshHierarchy(); }
  static void AddRoot(Scene* s, SceneObject* o) { s->AddRoot(o); }
  static bool& Enabled(Component* c) { return c->enabled_; }
  // Links both sides directly and leaves the child's local pose as it was set. Children are
  // appended, so attaching them in source order keeps that order.
  static void AttachChild(Transform* parent, Transform* child) {
    child->parent_ = parent;
    parent->children_.push_back(child);
    child->Changed();
  }
};

namespace {

using I = SceneInternals;
using Json = nlohmann::json;

// A field whose JSON holds a reference, put off until all objects exist. The JSON is copied, while
// `target` and `member` are plain pointers that must stay valid until ResolvePending; `place` is
// kept for its error messages.
struct PendingRef {
  Object* target;
  const Member* member;
  Json value;
  std::string place;
};

struct LoadContext {
  std::string file;
  std::vector<SceneObject*> created;  // every object, for clean-up on failure
  std::vector<SceneObject*> roots;
  std::vector<PendingRef> pending;
  // Keyed by names joined with '/', such as "Main/Gun". Entries are added with emplace, so among
  // objects with the same path the first one built is the one references find.
  std::map<std::string, SceneObject*> byPath;
  bool checkOnly = false;  // asset references are left unresolved
};

[[noreturn]] void Fail(const LoadContext& ctx, const std::string& place, const std::string& what) {
  throw IOError(ctx.file + ": " + place + ": " + what);
}

// Null gives the fallback. Callers read the key with a null default, so a missing key and an
// explicit null mean the same here, unlike in OptionalOf, where an explicit null is a failure.
Vector3 ReadVector3(const LoadContext& ctx, const Json& j, const std::string& place, Vector3 fallback) {
  if (j.is_null()) return fallback;
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    Fail(ctx, place, "expected an array of three numbers");
  return Vector3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// Looks through nested arrays but not into an object without a "ref" of its own: that becomes a
// record, and FillRecord makes this test again for each of its fields.
bool HasRef(const Json& j) {
  if (j.is_object()) return j.contains("ref");
  if (j.is_array())
    for (const Json& e : j)
      if (HasRef(e)) return true;
  return false;
}

// Calls the reflected setter with one argument. The frame only points at `v`, and any conversion
// error of the setter comes out as an exception that the callers here turn into an IOError with a
// place.
void SetMember(Object* obj, const Member& m, const Value& v) {
  Frame f;
  f.object = obj;
  f.args = &v;
  f.argc = 1;
  m.set(f);
}

Value GetMember(Object* obj, const Member& m) {
  Frame f;
  f.object = obj;
  m.get(f);
  return f.resultCount > 0 ? f.Result(0) : Value();
}

// Searches from the class towards its bases, so a derived field hides a base field of the same
// name. A member that is not stored or has no setter counts as unknown to the file.
const Member* FindStored(const ClassInfo* cls, const std::string& name) {
  for (const ClassInfo* c = cls; c; c = c->base)
    for (const Member& m : c->members)
      if (m.name == name && (m.flags & kStored) && m.set) return &m;
  return nullptr;
}

Value ToValue(LoadContext& ctx, const Json& j, const ClassInfo* cls, const std::string& place);

void FillRecord(LoadContext& ctx, Object* record, const Json& fields, const std::string& place) {
  if (!fields.is_object()) Fail(ctx, place, "expected an object of fields");
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const Member* m = FindStored(record->Type(), it.key());
    if (!m) Fail(ctx, place, "unknown field '" + it.key() + "' of " + record->Type()->fullName);
    const std::string fieldPlace = place + "." + it.key();
    // The target may stand later in the file, so the whole value waits, even an array in which
    // just one element is a reference.
    if (HasRef(it.value())) {
      ctx.pending.push_back(PendingRef{record, m, it.value(), fieldPlace});
      continue;
    }
    try {
      SetMember(record, *m, ToValue(ctx, it.value(), m->valueClass ? m->valueClass() : nullptr, fieldPlace));
    } catch (const IOError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(ctx, fieldPlace, e.what());
    }
  }
}

// Picks what a reference means: the component class named in the JSON, else a component of the
// field's own class if that is a component class, else the object itself. So the same {"ref":
// "Main"} gives a component to one field and the scene object to another.
Value ResolveRef(LoadContext& ctx, const Json& j, const ClassInfo* cls, const std::string& place) {
  const std::string path = j["ref"].is_string() ? j["ref"].get<std::string>() : std::string();
  auto it = ctx.byPath.find(path);
  if (it == ctx.byPath.end()) Fail(ctx, place, "no object at '" + path + "'");
  SceneObject* o = it->second;
  if (j.contains("component")) {
    const std::string name = j["component"].is_string() ? j["component"].get<std::string>() : std::string();
    const ClassInfo* type = Registry::Current().Find(name);
    if (!type) Fail(ctx, place, "unknown class '" + name + "'");
    Component* c = o->GetComponent(type);
    if (!c) Fail(ctx, place, "'" + path + "' has no " + name);
    return Value::FromObject(c, c->Type());
  }
  if (cls && cls->DerivesFrom(&TypeOf<Component>())) {
    Component* c = o->GetComponent(cls);
    if (!c) Fail(ctx, place, "'" + path + "' has no " + cls->fullName);
    return Value::FromObject(c, c->Type());
  }
  return Value::FromObject(o, o->Type());
}

// `cls` is the class the receiving field expects, or null. It steers references, assets and nested
// records; plain JSON values are converted by kind alone and left to the setter to accept or
// refuse.
Value ToValue(LoadContext& ctx, const Json& j, const ClassInfo* cls, const std::string& place) {
  switch (j.type()) {
    case Json::value_t::null:
      return Value();
    case Json::value_t::boolean:
      return Value::FromBool(j.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return Value::FromInt(j.get<int64_t>());
    case Json::value_t::number_float:
      return Value::FromNumber(j.get<double>());
    case Json::value_t::string:
      return Value::FromString(j.get<std::string>());
    case Json::value_t::array: {
      std::vector<Value> items;
      // Tells one struct from a list of structs by the first element. For a struct field, [1, 2,
      // 3] is one struct and its numbers get no class, while [[1, 2, 3], [4, 5, 6]] is a list
      // whose inner arrays are each read as a struct in the next call.
      const bool elementsAreStructs = cls && cls->kind == ClassKind::Struct && !j.empty() && j[0].is_array();
      for (size_t i = 0; i < j.size(); ++i) {
        const ClassInfo* elementClass = (cls && cls->kind == ClassKind::Struct && !elementsAreStructs) ? nullptr : cls;
        items.push_back(ToValue(ctx, j[i], elementClass, place + "[" + std::to_string(i) + "]"));
      }
      return Value::FromList(std::move(items));
    }
    case Json::value_t::object: {
      if (j.contains("ref")) return ResolveRef(ctx, j, cls, place);
      if (j.contains("asset")) {
        // A check needs no resolver: it tests only that the path is a string and yields nil for
        // the field.
        if (ctx.checkOnly) {
          if (!j["asset"].is_string()) Fail(ctx, place, "expected an asset path");
          return {};
        }
        if (!SceneLoader::Assets()) Fail(ctx, place, "assets cannot be referenced here");
        return SceneLoader::Assets()(j["asset"].get<std::string>(), cls);
      }
      if (!cls || !cls->create || cls->kind != ClassKind::Counted) Fail(ctx, place, "unexpected object");
      Ref<Object> record(cls->create());
      // The type has to be set before FillRecord, which looks up the field names through it.
      record->SetType(cls);
      FillRecord(ctx, record.Get(), j, place);
      return Value::FromObject(record.Get(), cls);
    }
    default:
      Fail(ctx, place, "unsupported value");
  }
}

// An optional member of an object's entry, of one JSON kind; another kind is
// a failure naming the file and the place, never the parser's bare error.
const Json* OptionalOf(const LoadContext& ctx, const Json& j, const char* key, Json::value_t kind, const char* expected,
                       const std::string& place) {
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  // The parser stores a non-negative whole number as unsigned, so comparing the kind alone would
  // refuse "layer": 5. A value such as 5.0 is a float and still fails.
  const bool ok = kind == Json::value_t::number_integer ? it->is_number_integer() : it->type() == kind;
  if (!ok) Fail(ctx, place + "." + key, std::string("expected ") + expected);
  return &*it;
}

constexpr int kLayerCount = 32;

// Builds one object and then its children, depth first. Plain fields are set on the way;
// references only gather in the context. The order inside is pose, link to the parent, components,
// children.
SceneObject* BuildObject(LoadContext& ctx, const Json& j, Transform* parent, const std::string& place,
                         const std::string& parentPath) {
  if (!j.is_object()) Fail(ctx, place, "expected an object");
  const Json* nameJson = OptionalOf(ctx, j, "name", Json::value_t::string, "a string", place);
  const std::string name = nameJson ? nameJson->get<std::string>() : std::string("GameObject");
  SceneObject* o = SceneObject::NewOwned(name);
  I::Loading(o) = true;
  // Recorded before anything below can throw, so Discard also finds an object that is only half
  // built.
  ctx.created.push_back(o);
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  ctx.byPath.emplace(path, o);
  // Adds the path to the position for error messages, giving for example: objects[0]
  // 'Main'.children[2] 'Main/Gun'.
  const std::string here = place + " '" + path + "'";
  if (const Json* v = OptionalOf(ctx, j, "active", Json::value_t::boolean, "a boolean", here))
    I::ActiveSelf(o) = v->get<bool>();
  if (const Json* v = OptionalOf(ctx, j, "layer", Json::value_t::number_integer, "a layer from 0 to 31", here)) {
    // Checked at full width before the cast to int, so a huge number cannot wrap into the valid
    // range.
    const int64_t layer = v->get<int64_t>();
    if (layer < 0 || layer >= kLayerCount) Fail(ctx, here + ".layer", "expected a layer from 0 to 31");
    I::Layer(o) = static_cast<int>(layer);
  }
  if (const Json* v = OptionalOf(ctx, j, "tag", Json::value_t::string, "a string", here))
    I::Tag(o) = v->get<std::string>();
  Transform* t = o->transform();
  t->SetLocalPosition(ReadVector3(ctx, j.value("position", Json()), here + ".position", Vector3(0)));
  t->SetLocalEulerAngles(ReadVector3(ctx, j.value("rotation", Json()), here + ".rotation", Vector3(0)));
  t->SetLocalScale(ReadVector3(ctx, j.value("scale", Json()), here + ".scale", Vector3(1)));
  if (parent) I::AttachChild(parent, t);
  if (j.contains("components")) {
    const Json& comps = j["components"];
    if (!comps.is_array()) Fail(ctx, here, "components must be an array");
    for (size_t i = 0; i < comps.size(); ++i) {
      const Json& cj = comps[i];
      const std::string cplace = here + ".components[" + std::to_string(i) + "]";
      if (!cj.is_object()) Fail(ctx, cplace, "expected an object");
      const Json* classJson = OptionalOf(ctx, cj, "class", Json::value_t::string, "a class name", cplace);
      const std::string cname = classJson ? classJson->get<std::string>() : std::string();
      const ClassInfo* type = Registry::Current().Find(cname);
      if (!type || !type->DerivesFrom(&TypeOf<Component>()))
        Fail(ctx, cplace, "unknown component class '" + cname + "'");
      Component* c = nullptr;
      try {
        c = o->AddComponent(type);
      } catch (const std::exception& e) {
        Fail(ctx, cplace, e.what());
      }
      if (const Json* v = OptionalOf(ctx, cj, "enabled", Json::value_t::boolean, "a boolean", cplace))
        I::Enabled(c) = v->get<bool>();
      if (cj.contains("fields")) FillRecord(ctx, c, cj["fields"], cplace + " (" + type->fullName + ")");
    }
  }
  t = o->transform();  // a component may have replaced it (a UI rect transform)
  if (j.contains("children")) {
    const Json& kids = j["children"];
    if (!kids.is_array()) Fail(ctx, here, "children must be an array");
    for (size_t i = 0; i < kids.size(); ++i)
      BuildObject(ctx, kids[i], t, here + ".children[" + std::to_string(i) + "]", path);
  }
  return o;
}

// Runs after the last object is built, when byPath is complete, so a reference may point forwards,
// backwards or into another root.
void ResolvePending(LoadContext& ctx) {
  for (auto& p : ctx.pending) {
    try {
      SetMember(p.target, *p.member,
                ToValue(ctx, p.value, p.member->valueClass ? p.member->valueClass() : nullptr, p.place));
    } catch (const IOError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(ctx, p.place, e.what());
    }
  }
}

// Everything made so far goes, also an object whose own build failed, and
// none of it starts a life cycle.
void Discard(LoadContext& ctx) {
  // All flags are changed before the first object is destroyed, so no destruction meets an object
  // of this load that is still marked as loading or not yet marked as a template.
  for (auto it = ctx.created.rbegin(); it != ctx.created.rend(); ++it) {
    I::Loading(*it) = false;
    I::IsTemplate(*it) = true;
  }
  // Destroying one object may take others with it. Handles let the loop skip those that are
  // already gone, where the raw pointers in `created` would dangle.
  std::vector<Handle<SceneObject>> made(ctx.created.begin(), ctx.created.end());
  for (auto it = made.rbegin(); it != made.rend(); ++it)
    if (SceneObject* o = it->Get()) I::DestroyNow(o);
}

Json Parse(const std::string& text, const std::string& fileName) {
  try {
    // The parse_error handler must stay first: that type derives from Json::exception, and only it
    // carries the byte position.
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw IOError(fileName + ": byte " + std::to_string(e.byte) + ": malformed JSON: " + e.what());
  } catch (const Json::exception& e) {  // a number too large for a double
    throw IOError(fileName + ": malformed JSON: " + e.what());
  }
}

// Accepts an object with an "objects" array, a bare array, or one object entry, which is wrapped
// into an array of one. On return the references are set and everything is still marked as
// loading; on a throw nothing of the load is left.
void LoadObjects(LoadContext& ctx, const Json& doc) {
  const Json* objects = &doc;
  Json single;
  if (doc.is_object() && doc.contains("objects")) {
    objects = &doc["objects"];
  } else if (doc.is_object()) {
    single = Json::array({doc});
    objects = &single;
  }
  if (!objects->is_array()) Fail(ctx, "objects", "expected an array of objects");
  try {
    for (size_t i = 0; i < objects->size(); ++i)
      ctx.roots.push_back(BuildObject(ctx, (*objects)[i], nullptr, "objects[" + std::to_string(i) + "]", ""));
    ResolvePending(ctx);
  } catch (...) {
    Discard(ctx);
    throw;
  }
}

// Clears only the loading flag, for the object and everything below it. The active flags stay as
// they are, and it is the later Refresh that takes the objects further.
void Activate(SceneObject* o) {
  I::Loading(o) = false;
  for (Transform* k : o->transform()->Children()) Activate(k->sceneObject());
}

}  // namespace

// Returned by reference so that a resolver can be installed by assignment. While it is empty, an
// asset reference fails, except under Check.
SceneLoader::AssetResolver& SceneLoader::Assets() { return Statics::Get<AssetResolver>(); }

void SceneLoader::LoadInto(const std::filesystem::path& file, Scene& scene) {
  auto text = ReadFile(file);
  if (!text) throw IOError(file.string() + ": cannot be read");
  LoadTextInto(*text, file.filename().string(), scene);
}

void SceneLoader::LoadTextInto(const std::string& text, const std::string& fileName, Scene& scene) {
  LoadContext ctx;
  ctx.file = fileName;
  LoadObjects(ctx, Parse(text, fileName));
  // All roots join the scene and lose their loading flag before the first Refresh, so whatever one
  // root starts finds the others in place.
  for (SceneObject* r : ctx.roots) {
    I::SetScene(r, &scene);
    I::AddRoot(&scene, r);
  }
  for (SceneObject* r : ctx.roots) Activate(r);
  // Refreshing one root may destroy another, so each is looked up again through its handle.
  std::vector<Handle<SceneObject>> roots(ctx.roots.begin(), ctx.roots.end());
  for (auto& h : roots)
    if (SceneObject* r = h.Get()) I::Refresh(r);
}

void SceneLoader::Check(const std::string& text, const std::string& fileName) {
  LoadContext ctx;
  ctx.file = fileName;
  ctx.checkOnly = true;
  LoadObjects(ctx, Parse(text, fileName));
  // Needed on success only; a failed build has already been discarded by LoadObjects.
  Discard(ctx);
}

SceneObject* SceneLoader::LoadTemplate(const std::filesystem::path& file) {
  auto text = ReadFile(file);
  if (!text) throw IOError(file.string() + ": cannot be read");
  return LoadTemplateText(*text, file.filename().string());
}

SceneObject* SceneLoader::LoadTemplateText(const std::string& text, const std::string& fileName) {
  LoadContext ctx;
  ctx.file = fileName;
  LoadObjects(ctx, Parse(text, fileName));
  // Known only after the build, so surplus roots must be removed here. They are marked as
  // templates before their loading flag goes, as the accepted root is below. With no roots the
  // loop does nothing and the error still follows.
  if (ctx.roots.size() != 1) {
    for (SceneObject* r : ctx.roots) {
      I::MarkTemplate(r);
      Activate(r);
      I::DestroyNow(r);
    }
    throw IOError(fileName + ": a template holds exactly one root object");
  }
  SceneObject* root = ctx.roots[0];
  I::MarkTemplate(root);
  Activate(root);
  Application::Current().AddTemplate(root);
  return root;
}

Ref<Object> SceneLoader::LoadRecordText(const std::string& text, const std::string& fileName) {
  LoadContext ctx;
  ctx.file = fileName;
  const Json doc = Parse(text, fileName);
  if (!doc.is_object() || !doc.contains("class") || !doc["class"].is_string())
    Fail(ctx, "class", "expected a class name");
  const std::string name = doc["class"].get<std::string>();
  const ClassInfo* cls = Registry::Current().Find(name);
  if (!cls || !cls->create || cls->kind != ClassKind::Counted) Fail(ctx, "class", "unknown class '" + name + "'");
  Ref<Object> record(cls->create());
  record->SetType(cls);
  if (doc.contains("fields")) FillRecord(ctx, record.Get(), doc["fields"], "fields");
  // No objects were built, so a reference could never be resolved. Any reference, also one in a
  // nested record, has landed in `pending`, and the first one gives the place.
  if (!ctx.pending.empty()) Fail(ctx, ctx.pending.front().place, "a plain object cannot refer to scene objects");
  return record;
}

// ---- copying

namespace {

Value Remap(const Value& v, const std::map<Object*, Object*>& map);

// Makes a new record and copies its stored members, bases included, through Remap, so records
// inside it are copied too. A class without `create` cannot be copied, and the original is then
// shared.
Ref<Object> CloneRecord(Object* record, const std::map<Object*, Object*>& map) {
  const ClassInfo* cls = record->Type();
  if (!cls || !cls->create) return Ref<Object>(record);
  Ref<Object> copy(cls->create());
  copy->SetType(cls);
  for (const ClassInfo* c = cls; c; c = c->base)
    for (const Member& m : c->members)
      if ((m.flags & kStored) && m.get && m.set) SetMember(copy.Get(), m, Remap(GetMember(record, m), map));
  return copy;
}

// Decides what a copied field holds. A tracked object inside the copied hierarchy is replaced by
// its copy, and one outside it stays the same object. Lists are rebuilt element by element, and
// other values pass through unchanged.
Value Remap(const Value& v, const std::map<Object*, Object*>& map) {
  if (v.kind() == Value::Kind::Object && v.AsObject()) {
    Object* o = v.AsObject();
    if (o->IsTracked()) {
      auto it = map.find(o);
      return it == map.end() ? v : Value::FromObject(it->second, it->second->Type());
    }
    // A plain record is copied if its class declares a stored member and is not shared; otherwise
    // original and copy would hold the same record, and a change in one would show in the other.
    // Records are not entered in `map`, so two fields holding one record end up with two.
    if (v.ObjectClass() && v.ObjectClass()->kind == ClassKind::Counted && v.ObjectClass()->create &&
        !v.ObjectClass()->IsShared() && !v.ObjectClass()->members.empty()) {
      bool stored = false;
      for (const Member& m : v.ObjectClass()->members) stored |= (m.flags & kStored) != 0;
      if (stored) {
        Ref<Object> copy = CloneRecord(o, map);
        return Value::FromObject(copy.Get(), copy->Type());
      }
    }
    return v;
  }
  if (v.kind() == Value::Kind::List) {
    std::vector<Value> items;
    for (const Value& e : v.AsList()) items.push_back(Remap(e, map));
    return Value::FromList(std::move(items));
  }
  return v;
}

// Copies objects, poses and components but no component fields. It fills `map` with original to
// copy and `pairs` with the components whose fields the caller copies once the map is complete.
SceneObject* CloneHierarchy(SceneObject* src, Transform* parent, std::map<Object*, Object*>& map,
                            std::vector<std::pair<Component*, Component*>>& pairs) {
  SceneObject* o = SceneObject::NewOwned(src->name());
  I::Loading(o) = true;
  o->SetActive(src->activeSelf());
  o->SetLayer(src->layer());
  o->SetTag(src->tag());
  map[src] = o;
  if (src->transform()->Type() != &TypeOf<Transform>()) {
    o->AddComponent(src->transform()->Type());  // a special transform is copied as itself
    pairs.emplace_back(src->transform(), o->transform());
  }
  // Entered after a special transform has been added, so the map holds the transform the copy ends
  // up with.
  map[src->transform()] = o->transform();
  Transform* t = o->transform();
  t->SetLocalPosition(src->transform()->localPosition());
  t->SetLocalRotation(src->transform()->localRotation());
  t->SetLocalScale(src->transform()->localScale());
  if (parent) I::AttachChild(parent, t);
  for (const auto& c : src->Components()) {
    // The transform was dealt with above; adding it here would copy it a second time.
    if (c.Get() == src->transform()) continue;
    Component* copy = o->AddComponent(c->Type());
    I::Enabled(copy) = c->enabled();
    map[c.Get()] = copy;
    pairs.emplace_back(c.Get(), copy);
  }
  for (Transform* k : src->transform()->Children()) CloneHierarchy(k->sceneObject(), t, map, pairs);
  return o;
}

}  // namespace

// Needs exactly the same class on both sides, not merely a common base. The map is empty, so
// references to tracked objects stay as they are, while plain records are still copied.
void CopyStoredFields(Object* from, Object* to) {
  if (!from || !to || from->Type() != to->Type()) throw ArgumentError("CopyStoredFields: objects of different classes");
  std::map<Object*, Object*> none;
  for (const ClassInfo* c = from->Type(); c; c = c->base)
    for (const Member& m : c->members)
      if ((m.flags & kStored) && m.get && m.set) SetMember(to, m, Remap(GetMember(from, m), none));
}

SceneObject* Instantiate(SceneObject* original, Transform* parent, bool worldPositionStays) {
  if (!original || original->IsDestroyed()) throw ArgumentError("The object you want to instantiate is null.");
  Application& app = Application::Current();
  std::map<Object*, Object*> map;
  std::vector<std::pair<Component*, Component*>> pairs;
  SceneObject* copy = CloneHierarchy(original, nullptr, map, pairs);
  // Waits until the whole hierarchy is cloned, because a component near the root may refer to a
  // child that is cloned last.
  for (auto& [src, dst] : pairs)
    for (const ClassInfo* c = src->Type(); c; c = c->base)
      for (const Member& m : c->members)
        if ((m.flags & kStored) && m.get && m.set) SetMember(dst, m, Remap(GetMember(src, m), map));
  const Vector3 wp = original->transform()->position();
  const Quaternion wr = original->transform()->rotation();
  // A copy with a parent goes to the parent's scene, which may be none. Without a parent it goes
  // to the active scene, and one is created and made active if there is none.
  Scene* scene = parent ? parent->sceneObject()->scene() : app.ActiveScene();
  if (!scene && !parent) {
    scene = app.CreateScene("Untitled");
    app.SetActiveScene(scene);
  }
  I::SceneOf(copy) = nullptr;
  if (scene) {
    I::SetScene(copy, scene);
    I::AddRoot(scene, copy);
  }
  Activate(copy);
  if (parent) {
    I::Loading(copy) = true;  // placing first, then the life cycle
    copy->transform()->SetParent(parent, worldPositionStays);
    I::Loading(copy) = false;
  } else if (!original->IsTemplate()) {
    // The clone took over the local pose, which was relative to the original's parent. An original
    // at local x = 2 under a parent at x = 10 stands at 12, and so must the parentless copy. A
    // template's copy keeps the local pose instead.
    copy->transform()->SetPosition(wp);
    copy->transform()->SetRotation(wr);
  }
  I::Refresh(copy);
  return copy;
}

}  // namespace Engine

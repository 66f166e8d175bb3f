/*
 * Gives scripts and runtime code one set of static helpers over the application, the file system
 * and the scene. The only state held here is the custom data folder, which the custom data calls
 * read again each time they build a file path. Scene helpers split into two groups: those that
 * must return or compute something check their argument through Require and throw, while the ones
 * that clear children or set layers and tags quietly return on a null or destroyed object. Turning
 * an object runs through LookRotation for the goal and Angle for the distance left.
 */
#include "runtime/core/engine_utils.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/resource_package.h"
#include "engine/base/error.h"
#include "engine/base/files.h"
#include "engine/base/launch.h"
#include "engine/base/log.h"
#include "engine/reflect/values.h"
#include "engine/scene/application.h"
#include "engine/scene/layers.h"
#include "engine/scene/resources.h"

namespace Drask::Utils {
namespace {

// The path is none until it is first read or set. A path set before the first read means the
// default is never worked out.
struct CustomDataState {
  std::optional<std::string> path;
};

CustomDataState& CustomData() { return Engine::Statics::Get<CustomDataState>(); }

// Asks for the folder on each call, so a replaced folder takes effect with the next read or write.
std::filesystem::path CustomDataFile(const std::string& key) {
  return std::filesystem::path(EngineUtils::CustomDataPath()) / key;
}

// Missing parent folders are created too, and a folder that already exists is no error. Both
// writers call this first, because writing a file does not create its folder.
void EnsureCustomDataFolder() {
  std::error_code ec;
  std::filesystem::create_directories(EngineUtils::CustomDataPath(), ec);
  if (ec) throw Engine::IOError("cannot create " + EngineUtils::CustomDataPath() + ": " + ec.message());
}

// The steady clock never runs backwards, so a change of the system time cannot spoil the result.
// Fractions are kept: 1500 microseconds give 1.5.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A subnode that is not found gives null and no exception, so callers of Child and Peer must test
// the result.
Engine::SceneObject* Below(Engine::Transform* root, const std::string& subnode) {
  Engine::Transform* t = root->Find(subnode);
  return t ? t->sceneObject() : nullptr;
}

// Returns its argument so that a check and a use fit in one expression. The member name goes into
// the message, as in "EngineUtils.Child: no transform".
Engine::Transform* Require(Engine::Transform* t, const char* member) {
  if (!t || t->IsDestroyed()) throw Engine::MissingObjectError(std::string("EngineUtils.") + member + ": no transform");
  return t;
}

// Also steps from the object to its transform, which lets the object overloads share the transform
// code.
Engine::Transform* Require(Engine::SceneObject* o, const char* member) {
  if (!o || o->IsDestroyed()) throw Engine::MissingObjectError(std::string("EngineUtils.") + member + ": no object");
  return o->transform();
}

// Depth first, with f run on an object before its children. The recursion goes as deep as the
// hierarchy below obj.
template <typename F>
void ForSelfAndDescendants(Engine::SceneObject* obj, const F& f) {
  f(obj);
  for (Engine::Transform* child : obj->transform()->Children()) ForSelfAndDescendants(child->sceneObject(), f);
}

// The struct class must be exactly T. The kind is tested first, so StructClass is asked only of a
// struct.
template <typename T>
bool IsStruct(const Engine::Value& value) {
  return value.kind() == Engine::Value::Kind::Struct && value.StructClass() == &Engine::TypeOf<T>();
}

}  // namespace

// Only what is registered here is exposed under a script name. LookRotation, Angle, ShellExecute
// and the component templates are left out and serve C++ callers alone.
void EngineUtils::Describe(Engine::Class<EngineUtils>& type) {
  using Engine::Pick;
  using Engine::SceneObject;
  using Engine::Transform;
  type.Method<&GetPlayerData>("GetPlayerData");
  type.Method<&SetPlayerData>("SetPlayerData");
  type.Method<&CleanPlayerData>("CleanPlayerData");
  type.Property<&CustomDataPath, &SetCustomDataPath>("CustomDataPath");
  type.Method<&GetCustomData>("GetCustomData");
  type.Method<&SetCustomData>("SetCustomData");
  type.Method<&AppendAllText>("AppendAllText");
  type.Method<&HeapGc>("HeapGc");
  type.Method<&ResourcesUnloadUnusedAssets>("ResourcesUnloadUnusedAssets");
  type.Method<&QuitGame>("QuitGame");
  type.Method<&PauseEditor>("PauseEditor");
  type.Method<&OpenFile>("OpenFile");
  // Child is overloaded, so Pick names each signature to select its address. A further overload
  // has to be listed here as well to be reachable under this name.
  type.Method<Pick<SceneObject*(SceneObject*, const std::string&)>(&Child),
              Pick<SceneObject*(Transform*, const std::string&)>(&Child)>("Child");
  type.Method<Pick<SceneObject*(SceneObject*, const std::string&)>(&Peer),
              Pick<SceneObject*(Transform*, const std::string&)>(&Peer)>("Peer");
  type.Method<&ClearChild>("ClearChild");
  type.Method<&RaycastLine>("RaycastLine");
  type.Method<&PhysicsRaycast>("PhysicsRaycast");
  type.Method<&RayCastLayer>("RayCastLayer");
  type.Method<&RayCastLayer2D>("RayCastLayer2D");
  type.Method<&SetObjLayer>("SetObjLayer");
  type.Method<&GetLayerBynNames>("GetLayerBynNames");
  type.Method<&SetObjTag>("SetObjTag");
  type.Method<Pick<void(Transform*, Transform*)>(&ResetTransform),
              Pick<void(Transform*, Transform*, float, float, float)>(&ResetTransform)>("ResetTransform");
  type.Method<&RotateTowardsTrans>("RotateTowardsTrans");
  type.Method<&NormalizeTransform>("NormalizeTransform");
  type.Method<&IsSceneObject>("IsSceneObject");
  type.Method<&IsTransform>("IsTransform");
  type.Method<&IsRectTransform>("IsRectTransform");
  type.Method<&IsPointerOverUIObject>("IsPointerOverUIObject");
  type.Method<&UIPointToScreenPoint>("UIPointToScreenPoint");
  type.Method<&ScreenPointToWorldPoint>("ScreenPointToWorldPoint");
  type.Method<&UIPointToWorldPoint>("UIPointToWorldPoint");
  type.Method<&UIPointToWorldPoint1>("UIPointToWorldPoint1");
  type.Method<&IsVector3>("IsVector3");
  type.Method<&IsVector2>("IsVector2");
  type.Method<&IsVector4>("IsVector4");
  type.Method<&IsNull>("IsNull");
}

// ---- player data

std::string EngineUtils::GetPlayerData(const std::string& key, const std::string& defaultValue) {
  return Engine::Application::Current().preferences().GetString(key, defaultValue);
}

void EngineUtils::SetPlayerData(const std::string& key, const std::string& value) {
  Engine::Application::Current().preferences().SetString(key, value);
}

// Empties the whole preference store, including keys that were not written through SetPlayerData.
void EngineUtils::CleanPlayerData() { Engine::Application::Current().preferences().DeleteAll(); }

// ---- custom data

const std::string& EngineUtils::CustomDataPath() {
  // The default is built on the first call and then kept. The returned reference points into the
  // shared state, so after SetCustomDataPath it reads the new path.
  CustomDataState& s = CustomData();
  if (!s.path) {
    const std::string& data = Engine::Application::Current().device().persistentDataPath;
    s.path = (std::filesystem::path(data) / "CustomData").string();
  }
  return *s.path;
}

// Neither checks nor creates the folder; that happens at the next write. Files in the former
// folder are not moved.
void EngineUtils::SetCustomDataPath(std::string path) { CustomData().path = std::move(path); }

std::string EngineUtils::GetCustomData(const std::string& key, const std::optional<std::string>& defaultValue) {
  const std::filesystem::path file = CustomDataFile(key);
  std::error_code ec;
  // With an error code the test does not throw: a path that cannot be examined, or one that names
  // a folder, counts as missing and leads to the default.
  if (std::filesystem::is_regular_file(file, ec)) {
    std::optional<std::string> bytes = Engine::ReadFile(file);
    // A file that exists but cannot be read is an error even when a default was given, so the
    // caller does not mistake it for absent data.
    if (!bytes) throw Engine::IOError("GetCustomData: cannot read " + file.string());
    return std::move(*bytes);
  }
  if (!defaultValue) throw Engine::ArgumentError("GetCustomData: no data for " + key + " and no default");
  return *defaultValue;
}

void EngineUtils::SetCustomData(const std::string& key, const std::optional<std::string>& value) {
  // None leaves an existing file as it was; it does not delete it.
  if (!value) return;
  EnsureCustomDataFolder();
  Engine::WriteFileAtomic(CustomDataFile(key), *value);
}

void EngineUtils::AppendAllText(const std::string& key, const std::optional<std::string>& value) {
  if (!value) return;
  EnsureCustomDataFolder();
  const std::filesystem::path file = CustomDataFile(key);
  // Append mode creates the file if needed, and binary mode keeps line ends as they are given.
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (out) {
    // The newline goes before the value, so a new file starts with an empty line: appending "a"
    // and then "b" gives "\na\nb".
    out.put('\n');
    out.write(value->data(), static_cast<std::streamsize>(value->size()));
    // Flushing here brings a write failure into the stream state before the test below. Left to
    // the destructor, it would go unnoticed. The same test catches a file that did not open.
    out.flush();
  }
  if (!out) throw Engine::IOError("AppendAllText: cannot write " + file.string());
}

// ---- engine chores

void EngineUtils::HeapGc() {
  const auto start = std::chrono::steady_clock::now();
  // Returns free heap pages to the system and keeps no spare room at the top of the heap. Live
  // objects are not touched.
  malloc_trim(0);
  Engine::Log::Infof("HeapGc! use {} ms", MillisecondsSince(start));
}

void EngineUtils::ResourcesUnloadUnusedAssets() {
  const auto start = std::chrono::steady_clock::now();
  // Built-in resources and package assets alike.
  Engine::ResourcePackage::UnloadUnusedAssets();
  Engine::Resources::UnloadUnused();
  Engine::Log::Infof("ResourcesUnloadUnusedAssets! use {} ms", MillisecondsSince(start));
}

void EngineUtils::QuitGame() { Engine::Application::Current().Quit(); }

void EngineUtils::PauseEditor() {}

void EngineUtils::OpenFile(const std::string& fileName) {
  const Engine::Device& device = Engine::Application::Current().device();
  // Phones are turned away before any launch is tried.
  if (device.platform == Engine::RuntimePlatform::Android || device.platform == Engine::RuntimePlatform::IPhonePlayer)
    throw Engine::IOError("OpenFile: this device has no desktop shell");
  ShellExecute(nullptr, "open", device.textEditor, fileName, "", 1);
}

// Only file and parameters are used; the window, operation, directory and show command have no
// effect.
int EngineUtils::ShellExecute(void* /*window*/, const std::string& /*operation*/, const std::string& file,
                              const std::string& parameters, const std::string& /*directory*/, int /*showCommand*/) {
  return Engine::Launch(file, parameters);
}

// ---- children, layers and tags

Engine::SceneObject* EngineUtils::Child(Engine::SceneObject* object, const std::string& subnode) {
  return Below(Require(object, "Child"), subnode);
}

Engine::SceneObject* EngineUtils::Child(Engine::Transform* transform, const std::string& subnode) {
  return Below(Require(transform, "Child"), subnode);
}

Engine::SceneObject* EngineUtils::Peer(Engine::SceneObject* object, const std::string& subnode) {
  return Peer(Require(object, "Peer"), subnode);
}

// The search starts at the parent, so the path is relative to it and may also lead back to the
// given transform. A root transform throws, while a peer that is not found gives null.
Engine::SceneObject* EngineUtils::Peer(Engine::Transform* transform, const std::string& subnode) {
  Engine::Transform* parent = Require(transform, "Peer")->parent();
  if (!parent) throw Engine::MissingObjectError("EngineUtils.Peer: " + transform->name() + " has no parent");
  return Below(parent, subnode);
}

void EngineUtils::ClearChild(Engine::Transform* transform) {
  if (!transform || transform->IsDestroyed()) return;
  // Works on a copy of the list, so changes to the live children during the loop cannot upset the
  // iterators.
  const std::vector<Engine::Transform*> children = transform->Children();
  Engine::Application& app = Engine::Application::Current();
  for (auto it = children.rbegin(); it != children.rend(); ++it) app.Destroy((*it)->sceneObject());
}

void EngineUtils::SetObjLayer(Engine::SceneObject* obj, int layer, bool haschild) {
  if (!obj || obj->IsDestroyed()) return;
  if (!haschild) {
    obj->SetLayer(layer);
    return;
  }
  ForSelfAndDescendants(obj, [layer](Engine::SceneObject* o) { o->SetLayer(layer); });
}

int EngineUtils::GetLayerBynNames(const std::vector<std::string>& layerNames) {
  return Engine::Layers::GetMask(layerNames);
}

// Unlike SetObjLayer there is no switch: the tag goes to the object and all its descendants.
void EngineUtils::SetObjTag(Engine::SceneObject* obj, const std::string& tag) {
  if (!obj || obj->IsDestroyed()) return;
  ForSelfAndDescendants(obj, [&tag](Engine::SceneObject* o) { o->SetTag(tag); });
}

// ---- transforms

void EngineUtils::ResetTransform(Engine::Transform* trans, Engine::Transform* parents) {
  ResetTransform(trans, parents, 0, 0, 0);
}

void EngineUtils::ResetTransform(Engine::Transform* trans, Engine::Transform* parents, float x, float y, float z) {
  Require(trans, "ResetTransform");
  // Reparenting comes first, because the local values set below are relative to the parent.
  // Without a new parent the transform stays where it is in the hierarchy.
  if (parents) trans->SetParent(parents, true);
  trans->SetLocalPosition(Engine::Vector3(x, y, z));
  // The quaternion takes w first, so 1, 0, 0, 0 is no rotation.
  trans->SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
  trans->SetLocalScale(Engine::Vector3(1, 1, 1));
}

// Builds three perpendicular axes and turns them into a rotation. For direction (1, 0, 0) the
// right axis is (0, 0, -1) and up stays (0, 1, 0), which is a quarter turn about Y.
Engine::Quaternion EngineUtils::LookRotation(const Engine::Vector3& direction) {
  // A vector this short has no usable direction and cannot be normalized, so the result is no
  // rotation.
  if (glm::length(direction) < 1e-6f) return Engine::Quaternion(1, 0, 0, 0);
  const Engine::Vector3 f = glm::normalize(direction);
  Engine::Vector3 up(0, 1, 0);
  // Within about 0.8 degrees of vertical the cross product with Y comes close to zero, so Z serves
  // as the up vector instead.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = Engine::Vector3(0, 0, 1);
  const Engine::Vector3 r = glm::normalize(glm::cross(up, f));
  const Engine::Vector3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float EngineUtils::Angle(const Engine::Quaternion& a, const Engine::Quaternion& b) {
  // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
  // keeps rounding from pushing acos out of its range.
  const float dot = std::min(std::abs(glm::dot(a, b)), 1.0f);
  // Angles below about 0.16 degrees count as 0, so RotateTowardsTrans can reach an exact 0.
  if (dot > 0.999999f) return 0;
  // The dot product is the cosine of half the angle, hence the doubling; the last factor turns
  // radians into degrees. A dot of 0.7071 gives 90.
  return 2.0f * std::acos(dot) * 57.29578f;
}

// The step is per call and not scaled by time. With 90 degrees to go and a speed of 30, the
// fraction is one third and 60 is returned.
float EngineUtils::RotateTowardsTrans(Engine::Transform* trans, float x, float y, float z, float speed) {
  Require(trans, "RotateTowardsTrans");
  const Engine::Quaternion target = LookRotation(Engine::Vector3(x, y, z) - trans->position());
  const Engine::Quaternion current = trans->rotation();
  const float angle = Angle(current, target);
  // An angle of 0 takes the target directly and avoids dividing by zero. The cap at 1 stops the
  // turn from overshooting when speed exceeds the angle.
  const Engine::Quaternion next = angle == 0 ? target : glm::slerp(current, target, std::min(1.0f, speed / angle));
  trans->SetRotation(next);
  return Angle(next, target);
}

void EngineUtils::NormalizeTransform(Engine::Transform* trans) {
  Require(trans, "NormalizeTransform");
  trans->SetLocalScale(Engine::Vector3(1, 1, 1));
  trans->SetLocalPosition(Engine::Vector3(0, 0, 0));
  // This sets the world rotation, whereas ResetTransform sets the local one; the two differ under
  // a rotated parent.
  trans->SetRotation(Engine::Quaternion(1, 0, 0, 0));
}

// ---- type tests

bool EngineUtils::IsSceneObject(const Engine::Value& value) {
  // Classes derived from the wanted one pass too. The class pointer is tested before it is used,
  // so an object value without a class gives false.
  return value.kind() == Engine::Value::Kind::Object && value.ObjectClass() &&
         value.ObjectClass()->DerivesFrom(&Engine::TypeOf<Engine::SceneObject>());
}

bool EngineUtils::IsTransform(const Engine::Value& value) {
  return value.kind() == Engine::Value::Kind::Object && value.ObjectClass() &&
         value.ObjectClass()->DerivesFrom(&Engine::TypeOf<Engine::Transform>());
}

bool EngineUtils::IsVector3(const Engine::Value& value) { return IsStruct<Engine::Vector3>(value); }
bool EngineUtils::IsVector2(const Engine::Value& value) { return IsStruct<Engine::Vector2>(value); }
bool EngineUtils::IsVector4(const Engine::Value& value) { return IsStruct<Engine::Vector4>(value); }

bool EngineUtils::IsNull(const Engine::Value& value) {
  if (value.IsNil()) return true;
  // Zero, false or an empty string is a value and not null; only object values can be dead or
  // destroyed.
  if (value.kind() != Engine::Value::Kind::Object) return false;
  return !value.AsObject() || value.AsObject()->IsDestroyed();
}

void EngineUtils::RemoveComponents(Engine::SceneObject* obj, const Engine::ClassInfo* type) {
  // Removal is immediate because Add puts a new component of the same type on the object right
  // afterwards, and the old ones must be gone by then.
  for (Engine::Component* c : obj->GetComponents(type)) Engine::SceneObject::DestroyImmediate(c);
}

}  // namespace Drask::Utils

/*
 * Holds the registry of Java classes by name and dispatches calls on them and their objects. A
 * caller finds a class in the registry, and the class then looks up the member in its own tables.
 * The registry, each class and each object's fields have separate locks. Implementations run after
 * the lookup lock is released, so they may call back into the bridge.
 */
#include "engine/vendors/java_bridge.h"

#include "engine/base/statics.h"

namespace Engine::Vendors {
namespace {

struct BridgeState {
  // Guards the class table and the activity; the members of a class are guarded by that class's
  // own mutex.
  std::mutex mutex;
  // Classes are held by pointer, so their addresses stay fixed as the table grows. Objects and
  // registered closures keep such addresses.
  std::map<std::string, std::unique_ptr<JavaClass>, std::less<>> classes;
  // Declared after the classes, so it is released before the class its object points to.
  Ref<JavaObject> activity;
};

BridgeState& State() {
  if (!Statics::Current()) throw Error("Java bridge: no Application is running");
  return Statics::Get<BridgeState>();
}

[[noreturn]] void NoMember(const std::string& className, std::string_view member) {
  throw KeyNotFoundError("java member not found: " + className + "." + std::string(member));
}

}  // namespace

std::string_view JavaKindName(const JavaValue& value) {
  // The order must match the alternatives of JavaValue, since the variant's index selects the
  // name. An int32_t has index 2 and gives "int".
  static constexpr std::string_view kNames[] = {"null",   "boolean", "int",    "long",  "float",
                                                "double", "String",  "byte[]", "Object"};
  return kNames[value.index()];
}

JavaValue JavaObject::Call(std::string_view name, const JavaArgs& args) {
  JavaClass::Method method;
  {
    // The method is copied under the lock and run without it. Otherwise a method that calls or
    // registers on its own class would block on the same mutex.
    std::lock_guard lock(class_->mutex_);
    auto it = class_->methods_.find(name);
    if (it == class_->methods_.end()) NoMember(class_->name_, name);
    method = it->second;
  }
  return method(*this, args);
}

JavaValue JavaObject::Get(std::string_view field) const {
  std::lock_guard lock(fieldsMutex_);
  auto it = fields_.find(field);
  return it == fields_.end() ? JavaValue{} : it->second;
}

void JavaObject::Set(std::string_view field, JavaValue value) {
  std::lock_guard lock(fieldsMutex_);
  fields_.insert_or_assign(std::string(field), std::move(value));
}

JavaValue JavaProxy::Call(std::string_view name, const JavaArgs& args) {
  // The class is consulted only for whether the name is declared; the handler then answers every
  // declared method.
  if (!Class().HasMethod(name)) NoMember(Class().Name(), name);
  return handler_(name, args);
}

JavaClass& JavaClass::Static(std::string name, StaticMethod method) {
  std::lock_guard lock(mutex_);
  statics_.insert_or_assign(std::move(name), std::move(method));
  return *this;
}

JavaClass& JavaClass::Instance(std::string name, Method method) {
  std::lock_guard lock(mutex_);
  methods_.insert_or_assign(std::move(name), std::move(method));
  return *this;
}

JavaClass& JavaClass::Construct(Constructor constructor) {
  std::lock_guard lock(mutex_);
  constructor_ = std::move(constructor);
  return *this;
}

JavaClass& JavaClass::StaticField(std::string name, JavaValue initial) {
  std::lock_guard lock(mutex_);
  staticFields_.insert_or_assign(std::move(name), std::move(initial));
  return *this;
}

JavaClass& JavaClass::Declare(std::string name) {
  std::lock_guard lock(mutex_);
  // The empty function only marks the name as known. Proxies check that it exists and run their
  // handler instead.
  methods_.insert_or_assign(std::move(name), Method());
  return *this;
}

bool JavaClass::HasMethod(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return methods_.find(name) != methods_.end();
}

JavaValue JavaClass::CallStatic(std::string_view name, const JavaArgs& args) const {
  StaticMethod method;
  {
    std::lock_guard lock(mutex_);
    auto it = statics_.find(name);
    if (it == statics_.end()) NoMember(name_, name);
    method = it->second;
  }
  return method(args);
}

JavaValue JavaClass::GetStatic(std::string_view field) const {
  std::lock_guard lock(mutex_);
  auto it = staticFields_.find(field);
  // A static field must have been declared, whereas an unset instance field simply reads as null.
  if (it == staticFields_.end()) NoMember(name_, field);
  return it->second;
}

void JavaClass::SetStatic(std::string_view field, JavaValue value) {
  std::lock_guard lock(mutex_);
  auto it = staticFields_.find(field);
  // Assignment never creates a field, but it may change the kind of value, such as from null to an
  // object.
  if (it == staticFields_.end()) NoMember(name_, field);
  it->second = std::move(value);
}

Ref<JavaObject> JavaClass::New(const JavaArgs& args) {
  if (interface_) throw ArgumentError("java interface cannot be instantiated: " + name_);
  Constructor constructor;
  {
    std::lock_guard lock(mutex_);
    constructor = constructor_;
  }
  Ref<JavaObject> object = MakeRef<JavaObject>(*this);
  // The constructor runs outside the lock on an object that already exists, and fills it through
  // its fields.
  if (constructor) constructor(*object, args);
  return object;
}

JavaClass& JavaBridge::Register(std::string_view name, bool isInterface) {
  BridgeState& state = State();
  std::lock_guard lock(state.mutex);
  // An existing class is returned with its members intact, so registering the same name twice adds
  // to one class.
  auto it = state.classes.find(name);
  if (it == state.classes.end()) {
    it = state.classes.emplace(std::string(name), std::make_unique<JavaClass>(std::string(name), isInterface)).first;
  } else if (it->second->IsInterface() != isInterface) {
    throw ArgumentError("java class registered as both class and interface: " + std::string(name));
  }
  return *it->second;
}

JavaClass* JavaBridge::Find(std::string_view name) {
  BridgeState& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.classes.find(name);
  // The pointer stays usable after the lock is released, because classes are never removed while
  // the registry lives.
  return it == state.classes.end() ? nullptr : it->second.get();
}

JavaClass& JavaBridge::Class(std::string_view name) {
  JavaClass* found = Find(name);
  if (!found) throw KeyNotFoundError("java class not found: " + std::string(name));
  return *found;
}

Ref<JavaObject> JavaBridge::New(std::string_view className, const JavaArgs& args) { return Class(className).New(args); }

Ref<JavaObject> JavaBridge::Proxy(std::string_view interfaceName, JavaProxy::Handler handler) {
  JavaClass& interface = Class(interfaceName);
  if (!interface.IsInterface()) throw ArgumentError("not a java interface: " + std::string(interfaceName));
  return MakeRef<JavaProxy>(interface, std::move(handler));
}

Ref<JavaObject> JavaBridge::Activity() {
  BridgeState& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (state.activity) return state.activity;
  }
  // The object is made without the lock, since Register takes the same mutex and a constructor may
  // use the bridge.
  Ref<JavaObject> made = Register(kActivityClass).New();
  std::lock_guard lock(state.mutex);
  // Another thread may have set an activity in the meantime. The first one stored wins, and the
  // object made here is then dropped.
  if (!state.activity) state.activity = made;
  return state.activity;
}

void JavaBridge::SetActivity(Ref<JavaObject> activity) {
  BridgeState& state = State();
  std::lock_guard lock(state.mutex);
  // Setting null makes the next Activity() call create a fresh object.
  state.activity = std::move(activity);
}

}  // namespace Engine::Vendors

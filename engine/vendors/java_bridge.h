#pragma once
// The Java bridge of the Android build, standing in on every platform: a
// registry of "Java" classes that native code implements and later SDK
// stand-ins register into. Callers reach classes by name, make objects, call
// static and instance methods and read fields by name with loosely typed
// arguments, and implement a Java interface by name with a proxy that
// receives the calls. The host activity is one object of the registry.
//
// The registry lives in the Application's statics, so each test starts with
// an empty one. Lookups and registration take the registry's lock; calling a
// method runs its implementation on the caller's thread (SDK stand-ins call
// proxies from their own threads, as the platform's SDKs do). Objects keep a
// pointer to their class: none may outlive the Application's registry.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/ref.h"

namespace Engine::Vendors {

class JavaObject;
class JavaClass;

// A Java byte[]; a plain std::string is a java.lang.String.
struct JavaBytes {
  std::string bytes;
  bool operator==(const JavaBytes&) const = default;
};

// null, boolean, int, long, float, double, String, byte[] or an object.
using JavaValue =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaBytes, Ref<JavaObject>>;
using JavaArgs = std::vector<JavaValue>;

// The Java name of a value's kind, for error messages ("String", "int", ...).
std::string_view JavaKindName(const JavaValue& value);

// Argument `index` of `args` as T; throws ArgumentError naming `method`, the
// argument number and the expected and given kinds.
template <typename T>
const T& JavaArg(const JavaArgs& args, size_t index, std::string_view method);

class JavaObject : public RefCounted {
 public:
  explicit JavaObject(JavaClass& type) : class_(&type) {}

  JavaClass& Class() const { return *class_; }

  // Calls the instance method `name` of the object's class. Throws
  // KeyNotFoundError for a method the class lacks.
  virtual JavaValue Call(std::string_view name, const JavaArgs& args = {});

  // Instance fields; an unset field reads as null.
  JavaValue Get(std::string_view field) const;
  void Set(std::string_view field, JavaValue value);

 private:
  JavaClass* class_;
  mutable std::mutex fieldsMutex_;
  std::map<std::string, JavaValue, std::less<>> fields_;
};

// An object that implements a Java interface by forwarding every call to a
// native handler (method name, arguments) -> result.
class JavaProxy : public JavaObject {
 public:
  using Handler = std::function<JavaValue(std::string_view method, const JavaArgs& args)>;
  JavaProxy(JavaClass& interface, Handler handler) : JavaObject(interface), handler_(std::move(handler)) {}

  // Throws KeyNotFoundError for a method the interface does not declare.
  JavaValue Call(std::string_view name, const JavaArgs& args = {}) override;

 private:
  Handler handler_;
};

class JavaClass {
 public:
  using StaticMethod = std::function<JavaValue(const JavaArgs&)>;
  using Method = std::function<JavaValue(JavaObject& self, const JavaArgs&)>;
  using Constructor = std::function<void(JavaObject& self, const JavaArgs&)>;

  JavaClass(std::string name, bool isInterface) : name_(std::move(name)), interface_(isInterface) {}
  JavaClass(const JavaClass&) = delete;
  JavaClass& operator=(const JavaClass&) = delete;

  const std::string& Name() const { return name_; }
  bool IsInterface() const { return interface_; }

  // Registration; each replaces an earlier member of the same name.
  JavaClass& Static(std::string name, StaticMethod method);
  JavaClass& Instance(std::string name, Method method);
  JavaClass& Construct(Constructor constructor);
  JavaClass& StaticField(std::string name, JavaValue initial = {});
  // An interface method (for interfaces; proxies accept only these).
  JavaClass& Declare(std::string name);

  bool HasMethod(std::string_view name) const;

  // Throw KeyNotFoundError for an unknown member.
  JavaValue CallStatic(std::string_view name, const JavaArgs& args = {}) const;
  JavaValue GetStatic(std::string_view field) const;
  void SetStatic(std::string_view field, JavaValue value);

  // A new instance; its constructor (if registered) runs first. Interfaces
  // cannot be instantiated (ArgumentError).
  Ref<JavaObject> New(const JavaArgs& args = {});

 private:
  friend class JavaObject;
  friend class JavaProxy;

  std::string name_;
  bool interface_;
  mutable std::mutex mutex_;
  std::map<std::string, StaticMethod, std::less<>> statics_;
  std::map<std::string, Method, std::less<>> methods_;
  std::map<std::string, JavaValue, std::less<>> staticFields_;
  Constructor constructor_;
};

class JavaBridge {
 public:
  // The class of that name, registered on first call (open: several
  // stand-ins may add members to one class). Asking for an interface and a
  // class under one name is an ArgumentError.
  static JavaClass& Register(std::string_view name, bool isInterface = false);
  // None when no class of that name is registered.
  static JavaClass* Find(std::string_view name);
  // Throws KeyNotFoundError "java class not found: " + name.
  static JavaClass& Class(std::string_view name);

  static Ref<JavaObject> New(std::string_view className, const JavaArgs& args = {});
  // A proxy implementing the registered interface `interfaceName`.
  static Ref<JavaObject> Proxy(std::string_view interfaceName, JavaProxy::Handler handler);

  // The host activity: what was set, else one instance of the class
  // `kActivityClass`, made on first use.
  static constexpr std::string_view kActivityClass = "MainActivity";
  static Ref<JavaObject> Activity();
  static void SetActivity(Ref<JavaObject> activity);
};

template <typename T>
const T& JavaArg(const JavaArgs& args, size_t index, std::string_view method) {
  if (index >= args.size()) {
    throw ArgumentError(std::string(method) + ": argument " + std::to_string(index + 1) + " is missing");
  }
  const T* value = std::get_if<T>(&args[index]);
  if (!value) {
    throw ArgumentError(std::string(method) + ": argument " + std::to_string(index + 1) + " expects " +
                        std::string(JavaKindName(JavaValue(T{}))) + ", got " + std::string(JavaKindName(args[index])));
  }
  return *value;
}

}  // namespace Engine::Vendors

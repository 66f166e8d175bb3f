#pragma once
// Binds a script module to a scene object. When the component starts, the
// module's value is called with a view table (each bound component under its
// name, then the object under "sceneObject", its transform under "transform"
// and this component under "behaviour") and the optional argument table of
// `Args`; the table it returns is the script instance. The script registers
// callbacks by name: "OnEnable", "OnDisable", "OnDestroy", and the frame
// callbacks "Update", "LateUpdate" and "FixedUpdate", which are subscribed to
// the frame hub exactly while they are registered and the component active.

#include <map>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/scene/component.h"

namespace Fenwrit {

class LuaBehaviour : public Engine::Component {
 public:
  // One row of the view table: a component and its key.
  class ComponentBindField : public Engine::Object {
   public:
    static void Describe(Engine::Class<ComponentBindField, Engine::Object>& type);
    Engine::Handle<Engine::Component> component;
    std::string typeName;  // "Type": an editing aid
    std::string name;
  };

  static void Describe(Engine::Class<LuaBehaviour, Engine::Component>& type);

  Engine::Ref<Engine::ScriptTable> ScriptInstance();
  bool IsActive() const { return isActive_; }
  Engine::Ref<Engine::ScriptTable> Collect();
  void CollectInto(const Engine::Ref<Engine::ScriptTable>& view);
  void RegisterCallback(const std::string& name, Engine::Delegate<void()> callback);
  void RemoveCallback(const std::string& name);
  void RemoveAllCallback();

  std::string Script;
  std::string Args;
  std::vector<Engine::Ref<ComponentBindField>> ComponentBindList;

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Callback {
    Engine::Delegate<void()> fn;
    Engine::Connection subscription;
  };

  void CreateInstance();
  void Call(const std::string& name);
  void Subscribe(const std::string& name, Callback& cb);
  static void Unsubscribe(Callback& cb) { cb.subscription.Disconnect(); }

  Engine::Ref<Engine::ScriptTable> scriptInstance_;
  std::map<std::string, Callback> callbackDict_;
  bool isActive_ = false;
};

}  // namespace Fenwrit

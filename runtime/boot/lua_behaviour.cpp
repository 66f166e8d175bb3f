/*
 * Ties a scene component to a Lua module: the module's function gets a view table of the bound
 * components, and the table it returns becomes the script instance. That happens in Start or on
 * the first read of ScriptInstance, whichever comes first. Callbacks are kept by name. OnEnable,
 * OnDisable and OnDestroy call theirs directly, while Update, LateUpdate and FixedUpdate ones are
 * subscribed to UpdateManager's events as long as the component is enabled.
 */
#include "runtime/boot/lua_behaviour.h"

#include "engine/lua/lua_env.h"
#include "engine/scene/scene_object.h"
#include "runtime/boot/lua_module.h"
#include "runtime/boot/update_manager.h"
#include "runtime/core/extension.h"

namespace Fenwrit {
namespace {

Engine::Event<>* FrameEvent(const std::string& name, bool create) {
  // With `create` off, a hub that is already destroyed gives null before Inst is reached.
  if (!create && UpdateManager::destroyed()) return nullptr;
  UpdateManager* hub = UpdateManager::Inst();
  if (name == "Update") return &hub->OnUpdate;
  if (name == "LateUpdate") return &hub->OnLateUpdate;
  if (name == "FixedUpdate") return &hub->OnFixedUpdate;
  return nullptr;
}

bool IsFrameName(const std::string& name) { return name == "Update" || name == "LateUpdate" || name == "FixedUpdate"; }

}  // namespace

void LuaBehaviour::ComponentBindField::Describe(Engine::Class<ComponentBindField, Engine::Object>& type) {
  type.Name("Fenwrit", "LuaBehaviour.ComponentBindField");
  type.Constructor<>();
  type.Field<&ComponentBindField::component>("Component");
  type.Field<&ComponentBindField::typeName>("Type");
  type.Field<&ComponentBindField::name>("Name");
}

void LuaBehaviour::Describe(Engine::Class<LuaBehaviour, Engine::Component>& type) {
  type.Field<&LuaBehaviour::Script>("Script");
  type.Field<&LuaBehaviour::Args>("Args");
  type.Field<&LuaBehaviour::ComponentBindList>("ComponentBindList");
  type.Property<&LuaBehaviour::ScriptInstance>("ScriptInstance");
  type.Property<&LuaBehaviour::IsActive>("IsActive");
  type.Method<&LuaBehaviour::Collect, &LuaBehaviour::CollectInto>("Collect");
  type.Method<&LuaBehaviour::RegisterCallback>("RegisterCallback");
  type.Method<&LuaBehaviour::RemoveCallback>("RemoveCallback");
  type.Method<&LuaBehaviour::RemoveAllCallback>("RemoveAllCallback");
}

Engine::Ref<Engine::ScriptTable> LuaBehaviour::ScriptInstance() {
  // Reading this property can run the script, so a reader that comes before Start still gets the
  // instance. The result is null when Script is empty or the module returned no table.
  if (!scriptInstance_ && !Script.empty()) CreateInstance();
  return scriptInstance_;
}

Engine::Ref<Engine::ScriptTable> LuaBehaviour::Collect() {
  Engine::LuaEnv* env = Drask::LuaModule::Inst()->LuaEnv();
  if (!env) throw Engine::ScriptError("LuaBehaviour.Collect: no Lua environment is running");
  Engine::Ref<Engine::ScriptTable> view = env->NewTable();
  CollectInto(view);
  return view;
}

void LuaBehaviour::CollectInto(const Engine::Ref<Engine::ScriptTable>& view) {
  if (!view) throw Engine::ArgumentError("LuaBehaviour.Collect: no view table");
  for (const auto& row : ComponentBindList) {
    if (!row) continue;
    view->Set(row->name, Engine::Convert<Engine::Handle<Engine::Component>>::To(row->component));
  }
  // Written after the bound rows, so these three names win over a row of the same name.
  view->Set("sceneObject", Engine::Convert<Engine::SceneObject*>::To(sceneObject()));
  view->Set("transform", Engine::Convert<Engine::Transform*>::To(transform()));
  view->Set("behaviour", Engine::Convert<LuaBehaviour*>::To(this));
}

void LuaBehaviour::CreateInstance() {
  if (scriptInstance_) return;
  Engine::LuaEnv* env = Drask::LuaModule::Inst()->LuaEnv();
  if (!env) throw Engine::ScriptError("LuaBehaviour: no Lua environment is running for " + Script);
  // The module name travels as a value: no text of it becomes code.
  Engine::Ref<Engine::ScriptFunction> create =
      env->Load("local name, view, args = ...\nreturn require(name)(view, args)", "chunk");
  Engine::Value args;
  if (!Args.empty()) {
    std::vector<Engine::Value> result;
    try {
      // Args is evaluated as a Lua expression: the text {hp = 5} runs as "return {hp = 5}" and
      // yields a table.
      env->Load("return " + Args, "=Args")->Call({}, &result);
    } catch (const std::exception& e) {
      // The scene's author needs the object, the field and the scene.
      const Engine::Scene* scene = sceneObject()->scene();
      throw Engine::ScriptError("LuaBehaviour " + Script + " on " + Engine::Extension::ScenePath(this) +
                                (scene ? " in the scene " + scene->name() : std::string()) +
                                ": its field Args is not a Lua value: " + e.what());
    }
    // Only a table is passed on; with an Args of 5 the module gets an empty value, as if the field
    // were blank.
    if (!result.empty() && result[0].kind() == Engine::Value::Kind::Table) args = result[0];
  }
  // The order must match `local name, view, args` in the chunk above.
  const Engine::Value call[] = {Engine::Value::FromString(Script),
                                Engine::Convert<Engine::Ref<Engine::ScriptTable>>::To(Collect()), args};
  std::vector<Engine::Value> result;
  create->Call(call, &result);
  if (!result.empty() && result[0].kind() == Engine::Value::Kind::Table)
    scriptInstance_ = Engine::Ref<Engine::ScriptTable>(result[0].AsTable());
}

void LuaBehaviour::Call(const std::string& name) {
  auto it = callbackDict_.find(name);
  if (it == callbackDict_.end()) return;
  Engine::Delegate<void()> fn = it->second.fn;  // the callback may replace itself
  if (fn) fn();
}

void LuaBehaviour::Subscribe(const std::string& name, Callback& cb) {
  // These checks make repeated calls harmless: a connected callback is not added twice. On a
  // disabled component the callback is merely stored, and OnEnable subscribes it later.
  if (!isActive_ || !IsFrameName(name) || cb.subscription.Connected() || !cb.fn) return;
  Engine::Event<>* ev = FrameEvent(name, true);
  if (!ev) return;
  Engine::Delegate<void()> fn = cb.fn;
  const Engine::Ref<Engine::ScriptFunction>& script = fn.Script();
  // The identity pairs a script function with its environment; a callback that does not come from
  // a script has null for both.
  Engine::Event<>::Identity id{script ? script->Environment() : nullptr, script ? script->Identity() : nullptr};
  // The lambda holds its own copy of the delegate, not a reference to `cb`, whose entry may be
  // erased from the dictionary while the function runs.
  cb.subscription = ev->Add([fn] { fn(); }, id);
}

void LuaBehaviour::RegisterCallback(const std::string& name, Engine::Delegate<void()> callback) {
  // Needed when a name is registered again: Subscribe would otherwise find the old subscription
  // still connected and return, leaving the old function running.
  RemoveCallback(name);
  Callback& cb = callbackDict_[name];
  cb.fn = std::move(callback);
  Subscribe(name, cb);
}

void LuaBehaviour::RemoveCallback(const std::string& name) {
  auto it = callbackDict_.find(name);
  if (it == callbackDict_.end()) return;
  Unsubscribe(it->second);
  callbackDict_.erase(it);
}

void LuaBehaviour::RemoveAllCallback() {
  for (auto& [name, cb] : callbackDict_) Unsubscribe(cb);
  callbackDict_.clear();
}

void LuaBehaviour::OnEnable() {
  // Set before the callback runs, so a frame callback registered inside it is subscribed at once;
  // the loop below then passes over it.
  isActive_ = true;
  Call("OnEnable");
  if (!isActive_) return;  // the callback disabled the component again
  for (auto& [name, cb] : callbackDict_) Subscribe(name, cb);
}

void LuaBehaviour::Start() {
  if (!Script.empty()) CreateInstance();
}

void LuaBehaviour::OnDisable() {
  // Cleared first, so a frame callback registered by the OnDisable callback is stored but not
  // subscribed. The entries stay in the dictionary for the next OnEnable.
  isActive_ = false;
  Call("OnDisable");
  for (auto& [name, cb] : callbackDict_) Unsubscribe(cb);
}

void LuaBehaviour::OnDestroy() {
  // Runs while the callbacks and the script instance still exist; both are released only
  // afterwards.
  Call("OnDestroy");
  RemoveAllCallback();
  scriptInstance_.Reset();
}

}  // namespace Fenwrit

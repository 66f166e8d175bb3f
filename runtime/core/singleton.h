#pragma once
// The bases of the runtime's managers. Their static state lives in the
// Application's slots, so a new Application starts without instances.
//
// `SingletonComponent<T>`: one live component per T, found in the loaded
// scenes or made on a new object named after T that survives scene loads.
// `destroyed` is true before the first `Inst` and again after the instance's
// destroy step, so components can skip clean-up at shutdown instead of
// creating the manager anew.
//
// `Singleton<T>`: a plain object made on first use.

#include <string>

#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

// The first live T in the loaded scenes and the kept one, or none.
template <typename T>
T* FindInScenes() {
  Engine::Application& app = Engine::Application::Current();
  std::vector<Engine::Scene*> scenes = app.LoadedScenes();
  scenes.push_back(app.DontDestroyScene());
  for (Engine::Scene* scene : scenes) {
    for (Engine::SceneObject* root : scene->GetRootGameObjects()) {
      for (Engine::Component* c : root->GetComponentsInChildren(&Engine::TypeOf<T>(), false)) {
        if (!c->IsDestroyed()) return static_cast<T*>(c);
      }
    }
  }
  return nullptr;
}

template <typename T>
class SingletonComponent : public Engine::Component {
 public:
  static void Describe(Engine::Class<SingletonComponent<T>, Engine::Component>& type) { type.Hidden(); }

  static T* Inst() {
    State& s = Get();
    if (!s.instance) {
      s.instance = Engine::Handle<T>(FindInScenes<T>());
      if (!s.instance) {
        Engine::SceneObject* o = Engine::SceneObject::Create(Engine::TypeOf<T>().name);
        T* c = o->template AddComponent<T>();
        Engine::Application::Current().DontDestroyOnLoad(o);
        s.instance = Engine::Handle<T>(c);
      }
    }
    s.destroyed = false;
    return s.instance.Get();
  }

  static bool destroyed() { return Get().destroyed; }
  static bool HasInstance() { return static_cast<bool>(Get().instance); }

 protected:
  // The destroy step: forget the instance. Subclasses that override it call it last.
  void OnDestroy() override {
    State& s = Get();
    s.instance = nullptr;
    s.destroyed = true;
  }

 private:
  struct State {
    Engine::Handle<T> instance;
    bool destroyed = true;
  };
  static State& Get() { return Engine::Statics::Get<State>(); }
};

template <typename T>
class Singleton {
 public:
  static T* Inst() {
    auto& slot = Get();
    if (!slot) slot = Engine::New<T>();
    return slot.Get();
  }
  static bool ExistInstance() { return static_cast<bool>(Get()); }
  static bool IsNull() { return !ExistInstance(); }
  // Forgets the instance; the next `Inst` makes a new one.
  static void Clear() { Get().Reset(); }

 private:
  static Engine::Ref<T>& Get() { return Engine::Statics::Get<Engine::Ref<T>>(); }
};

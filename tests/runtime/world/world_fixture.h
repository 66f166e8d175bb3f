#pragma once
// A runtime for the world components: `E` is Host.Engine in Lua, and
// `Attach<T>(object, global)` adds a component that scripts cannot name to
// an object made by the script and hands it to Lua under that global, as a
// hang point's field would.

#include <string>

#include "engine/reflect/value.h"
#include "engine/scene/scene_object.h"
#include "tests/support/runtime_fixture.h"

namespace Tests {

class WorldFixture : public RuntimeFixture {
 protected:
  void SetUp() override {
    Launch("");
    Run("E = Host.Engine");
  }

  template <typename T>
  T* Attach(const std::string& object, const std::string& global) {
    Engine::SceneObject* o = Engine::SceneObject::Find(object);
    EXPECT_NE(o, nullptr) << object;
    T* c = o->AddComponent<T>();
    Drask::LuaModule::Inst()->LuaEnv()->SetGlobal(global, Engine::Value::FromObject(c, &Engine::TypeOf<T>()));
    return c;
  }

  double Num(const std::string& lua) { return Run("return " + lua).AsNumber(); }
  bool Truth(const std::string& lua) { return Run("return " + lua).Truthy(); }
};

}  // namespace Tests

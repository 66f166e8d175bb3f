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

  // `object` is a Lua expression for the scene object, which may be inactive
  // (so the component wakes only when the script activates it).
  template <typename T>
  T* Attach(const std::string& object, const std::string& global) {
    auto* o = dynamic_cast<Engine::SceneObject*>(Run("return " + object).AsObject());
    EXPECT_NE(o, nullptr) << object;
    if (!o) return nullptr;
    T* c = o->AddComponent<T>();
    Drask::LuaModule::Inst()->LuaEnv()->SetGlobal(global, Engine::Value::FromObject(c, &Engine::TypeOf<T>()));
    return c;
  }

  double Num(const std::string& lua) { return Run("return " + lua).AsNumber(); }
  bool Truth(const std::string& lua) { return Run("return " + lua).Truthy(); }
};

}  // namespace Tests

#pragma once
// A canvas on a 1280 x 720 screen with an event system, and Lua helpers
// that build controls and watchers the way a scene does: a watcher's fields
// are set before its creation step.
//
//   ui(name, parent)            an object with a rect transform (under the canvas)
//   control(cls, name, size)    a control with an image to catch the pointer, centred
//   watch(cls, fields, object)  a watcher on a new (or the given) object, fields set first
//   failures, check(what, got, want)  a list of mismatches, one line each

#include <string>

#include "engine/input/input.h"
#include "engine/lua/lua_env.h"
#include "engine/scene/scene_object.h"
#include "tests/support/runtime_fixture.h"

namespace Tests {

class WatcherFixture : public RuntimeFixture {
 protected:
  void SetUp() override {
    Launch("");
    Run(R"(
      E = Host.Engine
      UI = E.UI
      W = Host.Fenwrit.MVVM.Watcher
      canvas = E.SceneObject('Canvas'); canvas:AddComponent(E.RectTransform); canvas:AddComponent(E.Canvas)
      canvas:AddComponent(UI.GraphicRaycaster)
      E.SceneObject('EventSystem'):AddComponent(UI.EventSystem)
      function ui(name, parent)
        local o = E.SceneObject(name); o:AddComponent(E.RectTransform)
        o.transform:SetParent((parent or canvas).transform, false)
        return o
      end
      function control(cls, name, size)
        local o = ui(name)
        o.transform.sizeDelta = size or E.Vector2(100, 100)
        o:AddComponent(UI.Image)
        return o:AddComponent(cls)
      end
      function watch(cls, fields, object)
        local o = object or ui('Watcher')
        local was = o.activeSelf
        o:SetActive(false)
        local w = o:AddComponent(cls)
        for k, v in pairs(fields or {}) do w[k] = v end
        o:SetActive(was)
        return w
      end
      failures = {}
      function check(what, got, want)
        if tostring(got) ~= tostring(want) then
          failures[#failures + 1] = what .. ': got ' .. tostring(got) .. ', want ' .. tostring(want)
        end
      end
    )");
  }

  // Adds a component that scripts cannot name (a scene would carry it) to the
  // object that `object` evaluates to, and hands it to Lua as `global`.
  template <typename T>
  T* Attach(const std::string& object, const std::string& global) {
    auto* o = static_cast<Engine::SceneObject*>(Run("return " + object).AsObject());
    T* component = o->AddComponent<T>();
    Engine::LuaEnv::Current()->SetGlobal(global, Engine::Convert<T*>::To(component));
    return component;
  }

  std::string Failures() { return RunText("local f = table.concat(failures, '\\n'); failures = {}; return f"); }

  // Press and release at a screen point, one frame each.
  void Click(float x, float y) {
    Engine::InputFeed::MoveMouse(x, y);
    Engine::InputFeed::PressMouse(0);
    Frames(1);
    Engine::InputFeed::ReleaseMouse(0);
    Frames(1);
  }
};

}  // namespace Tests

#pragma once
// A running runtime showing one of the sample's scenes on a 1280 x 720
// screen, with helpers that feed the pointer and step frames.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "tests/support/runtime_fixture.h"

namespace Tests {

// The scene is loaded and awake; its components start with the first frame.
class SampleScene : public RuntimeFixture {
 protected:
  explicit SampleScene(const std::string& name) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    const std::filesystem::path scene =
        std::filesystem::path(source ? source : ".") / "sample" / "Assets" / "Scenes" / (name + ".scene");
    app_.sceneResolver = [scene](const std::string&) { return std::optional<std::filesystem::path>(scene); };
    Launch("");
    app_.LoadScene(name);
  }

  // Press and release at a screen point, one frame each.
  void Click(float x, float y) {
    Engine::InputFeed::MoveMouse(x, y);
    Engine::InputFeed::PressMouse(0);
    Frames(1);
    Engine::InputFeed::ReleaseMouse(0);
    Frames(1);
  }
  void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps) {
    Engine::InputFeed::MoveMouse(from.x, from.y);
    Engine::InputFeed::PressMouse(0);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      const Engine::Vector2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
      Engine::InputFeed::MoveMouse(p.x, p.y);
      Frames(1);
    }
    Engine::InputFeed::ReleaseMouse(0);
    Frames(1);
  }
};

// The controls scene after its first frame.
class ControlsScene : public SampleScene {
 protected:
  ControlsScene() : SampleScene("Controls") { Frames(1); }
};

}  // namespace Tests

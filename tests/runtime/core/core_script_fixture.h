#pragma once
// A running runtime with an empty Bootstrap, for tests that call the core
// services from Lua, and two small components to find, copy and message.

#include <string>

#include "engine/reflect/registry.h"
#include "engine/scene/component.h"
#include "tests/support/runtime_fixture.h"

namespace Tests {

// Counts the "Ring" messages it receives.
class Beacon : public Engine::Component {
 public:
  static void Describe(Engine::Class<Beacon, Engine::Component>& type) {
    type.Field<&Beacon::label>("label");
    type.Field<&Beacon::rings>("rings");
    type.Method<&Beacon::Ring>("Ring");
  }
  void Ring() { ++rings; }

  std::string label;
  int rings = 0;
};

class LoudBeacon : public Beacon {
 public:
  static void Describe(Engine::Class<LoudBeacon, Beacon>& type) { type.Field<&LoudBeacon::volume>("volume"); }
  float volume = 1;
};

class CoreScriptTest : public RuntimeFixture {
 protected:
  CoreScriptTest() {
    Engine::Registry::Current().Register<Beacon>();
    Engine::Registry::Current().Register<LoudBeacon>();
    Launch("");
  }

  bool RunBool(const std::string& chunk) { return Run(chunk).Truthy(); }
  double RunNumber(const std::string& chunk) { return Run(chunk).AsNumber(); }
  // The error text of a chunk that must fail.
  std::string RunError(const std::string& chunk) {
    try {
      Run(chunk);
    } catch (const std::exception& e) {
      return e.what();
    }
    ADD_FAILURE() << "no error from: " << chunk;
    return {};
  }
};

}  // namespace Tests

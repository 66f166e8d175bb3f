#pragma once
// The runtime's start-up wiring: registers every folder's classes and
// installs the hooks through which lower folders reach higher ones.

namespace Engine {
class Application;
}

namespace Drask {

class Bootstrap {
 public:
  // The start-up hook: runs once, before the first scene loads.
  static void BootstrapMethod();
};

// Registers the runtime's classes and its start-up hook with the Application.
void InstallRuntime(Engine::Application& app);

}  // namespace Drask

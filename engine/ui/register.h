#pragma once

namespace Engine {

class Registry;
class Application;

// Rect transforms, canvases, graphics, texts, controls, layout and events.
void RegisterUiClasses(Registry& registry);
// The layout pass and the immediate-mode frame join the Application's phases.
void InstallUi(Application& app);

}  // namespace Engine

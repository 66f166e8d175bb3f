#pragma once

namespace Engine {

class Registry;
class Application;

// Tweens, sequences, the tween list and every shortcut as a script
// extension method of its receiver.
void RegisterTweenClasses(Registry& registry);
void InstallTweens(Application& app);

}  // namespace Engine

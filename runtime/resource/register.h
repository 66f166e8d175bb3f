#pragma once

namespace Engine {
class Registry;
}

namespace Drask::Resource {
// Registers the resource classes for scripts and scenes.
void RegisterResourceClasses(Engine::Registry& registry);
// Points the scene files' asset references at the packages (or, in the
// editor, at the project's files).
void InstallResourceServices();
// The editor's loader: assets read from the project's files. The player
// installs it when it plays a project folder.
void InstallEditorLoader();
}  // namespace Drask::Resource

#pragma once

namespace Engine {

class Registry;

// Adds the audio clip and source to the registry.
void RegisterAudioClasses(Registry& registry);

}  // namespace Engine

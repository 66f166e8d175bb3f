#pragma once

namespace Engine {

class Registry;

// Textures, sprites and atlases, materials, meshes, cameras and fonts.
void RegisterGraphicsClasses(Registry& registry);

}  // namespace Engine

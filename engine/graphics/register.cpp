#include "engine/graphics/register.h"

#include "engine/assets/asset.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/font.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/registry.h"

namespace Engine {

void RegisterGraphicsClasses(Registry& registry) {
  registry.Register<Texture2D>();
  registry.Register<Sprite>();
  registry.Register<SpriteAtlas>();
  AssetKinds::Register(".spriteatlas", &SpriteAtlas::Read);
  AssetKinds::Register(".spriteatlasv2", &SpriteAtlas::Read);
  registry.Register<SpriteAtlasManager>();
  registry.Register<PropertyStore>();
  registry.Register<Material>();
  registry.Register<MaterialPropertyBlock>();
  registry.Register<Mesh>();
  registry.Register<Camera>();
  registry.Register<Font>();
}

}  // namespace Engine

/*
 * Hands the graphics types, from textures and materials to renderers and particles, to the
 * registry that the caller passes in, and ties the sprite atlas file endings to their reader. It
 * runs straight through with no conditions and keeps no state of its own. What a type exposes is
 * written in its own Describe function, so a new graphics type needs a line here as well as its
 * Describe.
 */
#include "engine/graphics/register.h"

#include "engine/assets/asset.h"
#include "engine/graphics/bezier_path.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/font.h"
#include "engine/graphics/gradient.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/renderers.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/registry.h"

namespace Engine {

void RegisterGraphicsClasses(Registry& registry) {
  registry.Register<Texture2D>();
  registry.Register<Sprite>();
  registry.Register<SpriteAtlas>();
  // Both endings share one reader. These two calls do not go through `registry`, so running this
  // function for a second registry registers the endings again.
  AssetKinds::Register(".spriteatlas", &SpriteAtlas::Read);
  AssetKinds::Register(".spriteatlasv2", &SpriteAtlas::Read);
  registry.Register<SpriteAtlasManager>();
  registry.Register<PropertyStore>();
  registry.Register<Material>();
  registry.Register<GradientColorKey>();
  registry.Register<GradientAlphaKey>();
  registry.Register<Gradient>();
  registry.Register<MaterialPropertyBlock>();
  registry.Register<Mesh>();
  registry.Register<Camera>();
  registry.Register<Font>();
  registry.Register<Shader>();
  // The base class stands before the renderers derived from it, such as MeshRenderer and
  // SpriteRenderer.
  registry.Register<Renderer>();
  registry.Register<MeshFilter>();
  registry.Register<MeshRenderer>();
  registry.Register<SkinnedMeshRenderer>();
  registry.Register<SpriteRenderer>();
  registry.Register<LineRenderer>();
  registry.Register<TrailRenderer>();
  registry.Register<TextMesh>();
  registry.Register<SdfText3D>();
  registry.Register<Light>();
  registry.Register<BezierPath>();
  registry.Register<Particle>();
  registry.Register<ParticleBurst>();
  registry.Register<ParticleModule>();
  registry.Register<ParticleMainModule>();
  registry.Register<ParticleEmissionModule>();
  registry.Register<ParticleSystem>();
  registry.Register<ParticleSystemRenderer>();
}

}  // namespace Engine

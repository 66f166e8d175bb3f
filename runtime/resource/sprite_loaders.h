#pragma once
// Sprites out of the resource packages for the UI.
//
// `SpriteAtlasMgr` answers the engine's late-binding requests for atlases
// (`Engine::SpriteAtlasManager::atlasRequested`) from the asset "Atlas/" +
// tag: at once, or through the request queue for tags that start with
// "Async". An atlas it loads keeps its reference for the life of the process.
// A failed asynchronous delivery hands the engine none and asks again, three
// times at most for one tag.
//
// `ImageSpriteLoader` shows the sprite named by a sprite key ("atlas$sprite")
// on its UI image and gives back what its load took when the key changes or
// the component goes: the reference on the sprite's cache entry, and the one
// on the atlas when the atlas was loaded for it. Before the component is created a key is only
// stored; the authored key loads on creation. `UIParticleSpriteLoader` does
// the same for a UI particle effect.

#include <map>
#include <string>

#include "engine/base/event.h"
#include "engine/graphics/sprite.h"
#include "engine/scene/component.h"
#include "engine/ui/graphic.h"
#include "engine/widgets/ui_particle.h"

namespace Drask::Resource {

class SpriteAtlasMgr : public Engine::Component {
 public:
  static void Describe(Engine::Class<SpriteAtlasMgr, Engine::Component>& type);
  static constexpr const char* atlasPath = "Atlas";
  // How often a tag whose asynchronous load failed is asked for again.
  static constexpr int kMaxRetries = 3;

  using Answer = Engine::SpriteAtlasManager::Answer;
  void OnAtlasRequested(const std::string& atlasName, const Answer& callback);
  // The delivery of an asynchronous request: `o` is the atlas, or anything
  // else for a failed load.
  void LoadAssetAsync(const std::string& atlasName, Engine::Object* o, const Answer& callback);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Request(const std::string& atlasName, const Answer& callback);

  Engine::ScopedConnection subscription_;
  std::map<std::string, int> retries_;  // failed deliveries of each tag
};

}  // namespace Drask::Resource

namespace Fenwrit {

// What both loaders share: the key, the references it holds and the life
// cycle. The concrete loader shows a sprite on its target.
class SpriteKeyLoader : public Engine::Component {
 public:
  static void Describe(Engine::Class<SpriteKeyLoader, Engine::Component>& type);

  const std::string& SpriteKey() const { return spriteKey_; }
  void SetSpriteKey(const std::string& value);
  void ReleaseAsset();

  bool isCreated_ = false;
  std::string spriteKey_;
  std::string atlasKey_;    // the atlas whose reference the load took; empty while none is held
  std::string spriteHeld_;  // the cache key of the sprite whose reference is held, or empty

 protected:
  void Awake() override;
  void OnDestroy() override;
  // Shows the sprite (none when it was not found) and enables the target.
  virtual void ShowSprite(Engine::Sprite* sprite) = 0;
  // Clears the target's sprite and disables the target.
  virtual void ClearTarget() = 0;
};

class ImageSpriteLoader : public SpriteKeyLoader {
 public:
  static void Describe(Engine::Class<ImageSpriteLoader, SpriteKeyLoader>& type);
  Engine::Handle<Engine::UI::Image> Target;

 protected:
  void ShowSprite(Engine::Sprite* sprite) override;
  void ClearTarget() override;
};

// The same for the sprite of a UI particle effect.
class UIParticleSpriteLoader : public SpriteKeyLoader {
 public:
  static void Describe(Engine::Class<UIParticleSpriteLoader, SpriteKeyLoader>& type);
  Engine::Handle<Engine::Widgets::UIParticle> Target;

 protected:
  void ShowSprite(Engine::Sprite* sprite) override;
  void ClearTarget() override;
};

}  // namespace Fenwrit

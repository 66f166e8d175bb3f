/*
 * Holds two independent parts. The atlas manager answers the engine's requests either directly or
 * through `Request`, whose delivery comes back to `LoadAssetAsync` and may start another
 * `Request`. In the key loaders, `SetSpriteKey` gives back the old references, loads the new
 * sprite and records what it took in `atlasKey_` and `spriteHeld_`. `ReleaseAsset` works from
 * those two records, and the subclasses only show or clear the target.
 */
#include "runtime/resource/sprite_loaders.h"

#include "engine/base/log.h"
#include "engine/base/text.h"
#include "runtime/resource/assets_mgr.h"
#include "runtime/resource/bundle_mgr.h"
#include "runtime/resource/resource_manager.h"

namespace Drask::Resource {

void SpriteAtlasMgr::Describe(Engine::Class<SpriteAtlasMgr, Engine::Component>& type) {
  type.Name("Drask.Resource", "SpriteAtlasMgr");
  type.Method<&SpriteAtlasMgr::OnAtlasRequested>("OnAtlasRequested");
  type.Method<&SpriteAtlasMgr::LoadAssetAsync>("LoadAssetAsync");
}

void SpriteAtlasMgr::Awake() {
  subscription_ = Engine::SpriteAtlasManager::atlasRequested().Add(
      [this](const std::string& atlasName, const Answer& callback) { OnAtlasRequested(atlasName, callback); });
}

// The subscribed lambda holds a raw `this`, so the connection must not outlive the component.
void SpriteAtlasMgr::OnDestroy() { subscription_.Disconnect(); }

void SpriteAtlasMgr::OnAtlasRequested(const std::string& atlasName, const Answer& callback) {
  const std::string path = std::string(atlasPath) + "/" + atlasName;
  // The prefix only selects the route and stays in the path: "AsyncIcons" is loaded from
  // "Atlas/AsyncIcons".
  if (Engine::StartsWith(atlasName, "Async")) {
    Engine::Log::Info("OnAtlasRequested Async: " + path);
    Request(atlasName, callback);
    return;
  }
  Engine::Ref<Engine::Asset> loaded = ResourceManager::LoadAsset(path);
  // Null when the load failed or gave another type; the engine is then answered with null, and
  // this route does not retry.
  auto* atlas = dynamic_cast<Engine::SpriteAtlas*>(loaded.Get());
  Engine::Log::Info("OnAtlasRequested: " + path);
  if (callback) callback(atlas);
}

void SpriteAtlasMgr::Request(const std::string& atlasName, const Answer& callback) {
  // The delivery may come after the component is gone; the handle then resolves to null and the
  // delivery is dropped.
  Engine::Handle<SpriteAtlasMgr> self(this);
  ResourceManager::LoadAssetAsync(
      std::string(atlasPath) + "/" + atlasName,
      AsyncResItem::Callback([self, atlasName, callback](const Engine::Ref<Engine::Object>& o) {
        if (SpriteAtlasMgr* mgr = self.Get()) mgr->LoadAssetAsync(atlasName, o.Get(), callback);
      }));
}

void SpriteAtlasMgr::LoadAssetAsync(const std::string& atlasName, Engine::Object* o, const Answer& callback) {
  auto* atlas = dynamic_cast<Engine::SpriteAtlas*>(o);
  if (atlas) {
    retries_.erase(atlasName);
  } else if (int& tries = retries_[atlasName]; tries < kMaxRetries) {
    // Counted before the new request, so its delivery sees the raised number.
    ++tries;
    Request(atlasName, callback);
  } else {
    Engine::Log::Error("SpriteAtlasMgr: the atlas " + std::string(atlasPath) + "/" + atlasName + " failed to load " +
                       std::to_string(kMaxRetries + 1) + " times and is not asked for again");
  }
  // Runs on every delivery: a request that fails twice and then succeeds answers null, null and
  // the atlas.
  if (callback) callback(atlas);
}

}  // namespace Drask::Resource

namespace Fenwrit {

using Drask::Resource::ResourceManager;

void SpriteKeyLoader::Describe(Engine::Class<SpriteKeyLoader, Engine::Component>& type) {
  type.Name("Fenwrit", "SpriteKeyLoader");
  type.Hidden();
  type.Field<&SpriteKeyLoader::spriteKey_>("spriteKey_", Engine::kStored);
  type.Property<&SpriteKeyLoader::SpriteKey, &SpriteKeyLoader::SetSpriteKey>("SpriteKey");
  type.Method<&SpriteKeyLoader::ReleaseAsset>("ReleaseAsset");
}

void SpriteKeyLoader::Awake() {
  isCreated_ = true;
  if (spriteKey_.empty()) {
    ClearTarget();
    return;
  }
  // The stored key is moved out and cleared because `SetSpriteKey` ignores a value equal to
  // `spriteKey_`. `isCreated_` must already be true, or the key would only be stored again.
  const std::string authored = std::move(spriteKey_);
  spriteKey_.clear();
  SetSpriteKey(authored);
}

void SpriteKeyLoader::OnDestroy() { ReleaseAsset(); }

void SpriteKeyLoader::SetSpriteKey(const std::string& value) {
  if (!isCreated_) {
    spriteKey_ = value;
    return;
  }
  if (value.empty()) {
    ReleaseAsset();
    spriteKey_ = value;
    return;
  }
  // An unchanged key keeps its references. This also holds for a key that failed to load: it is
  // not tried again until the key changes or is released.
  if (value == spriteKey_) return;
  ReleaseAsset();
  spriteKey_ = value;
  // "Common$ok" gives the atlas "Atlas/Common" and the sprite "ok". With any other number of parts
  // the key stays stored and the target stays cleared.
  const std::vector<std::string> parts = Engine::Split(value, '$');
  if (parts.size() != 2) {
    Engine::Log::Error("图片参数设置错误" + value);
    return;
  }
  const std::string atlas = "Atlas/" + parts[0];
  bool atlasTaken = false;
  Engine::Ref<Engine::Sprite> sprite = Drask::Resource::AssetsMgr::Inst()->LoadSprite(atlas, parts[1], atlasTaken);
  // Recorded only when `LoadSprite` reports that it took the atlas reference, and even if the
  // sprite is missing, so that `ReleaseAsset` returns it.
  if (atlasTaken) atlasKey_ = atlas;
  if (sprite) spriteHeld_ = parts[1];
  ShowSprite(sprite.Get());
}

// Each record is emptied once released, so a repeated call, such as the one from `OnDestroy`,
// releases nothing twice.
void SpriteKeyLoader::ReleaseAsset() {
  // Sprites are cached under their bare names, in their own letter case.
  if (!spriteHeld_.empty()) {
    Drask::Resource::Bundle::BundleAssetCache::Release(spriteHeld_);
    spriteHeld_.clear();
  }
  if (!atlasKey_.empty()) {
    ResourceManager::Release(atlasKey_);
    atlasKey_.clear();
  }
  spriteKey_.clear();
  ClearTarget();
}

void ImageSpriteLoader::Describe(Engine::Class<ImageSpriteLoader, SpriteKeyLoader>& type) {
  type.Name("Fenwrit", "ImageSpriteLoader");
  type.Field<&ImageSpriteLoader::Target>("Target");
}

// Enables the image even for a null sprite. A target that is unset or destroyed is skipped.
void ImageSpriteLoader::ShowSprite(Engine::Sprite* sprite) {
  if (Engine::UI::Image* image = Target.Get()) {
    image->SetSprite(sprite);
    image->SetEnabled(true);
  }
}

void ImageSpriteLoader::ClearTarget() {
  if (Engine::UI::Image* image = Target.Get()) {
    image->SetSprite(nullptr);
    image->SetEnabled(false);
  }
}

void UIParticleSpriteLoader::Describe(Engine::Class<UIParticleSpriteLoader, SpriteKeyLoader>& type) {
  type.Name("Fenwrit", "UIParticleSpriteLoader");
  type.Field<&UIParticleSpriteLoader::Target>("Target");
}

void UIParticleSpriteLoader::ShowSprite(Engine::Sprite* sprite) {
  if (Engine::Widgets::UIParticle* particle = Target.Get()) {
    particle->SetSprite(sprite);
    particle->SetEnabled(true);
  }
}

void UIParticleSpriteLoader::ClearTarget() {
  if (Engine::Widgets::UIParticle* particle = Target.Get()) {
    particle->SetSprite(nullptr);
    particle->SetEnabled(false);
  }
}

}  // namespace Fenwrit

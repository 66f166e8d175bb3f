#pragma once
// An item of the edit mode's buy-and-move list: three sprite loaders that
// scripts point at sprites by key.

#include <string>

#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "runtime/resource/sprite_loaders.h"

class EditBuyMoveItem : public Engine::Component {
 public:
  static void Describe(Engine::Class<EditBuyMoveItem, Engine::Component>& type);
  // Each takes a sprite key (atlas name, "$", sprite name).
  void SetBackground(const std::string& sprite) { Load(rareIcon.Get(), sprite); }
  void SetItemIcon(const std::string& sprite) { Load(itemIcon.Get(), sprite); }
  void SetStarIcon(const std::string& sprite) { Load(starIcon.Get(), sprite); }

  Engine::Handle<Fenwrit::ImageSpriteLoader> rareIcon;
  Engine::Handle<Fenwrit::ImageSpriteLoader> itemIcon;
  Engine::Handle<Fenwrit::ImageSpriteLoader> starIcon;

 private:
  static void Load(Fenwrit::ImageSpriteLoader* loader, const std::string& sprite) {
    if (loader) loader->SetSpriteKey(sprite);
  }
};

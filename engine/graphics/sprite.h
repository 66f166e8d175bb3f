#pragma once
// Sprites and sprite atlases.
//
// A sprite is a rectangle of a texture (in pixels, origin bottom left) with
// a border for nine-slicing and a pivot. An atlas names many sprites of one
// texture; it is a JSON file beside its image:
//   {"texture": "ui.png", "sprites": [{"name": "button", "rect": [0, 0, 64, 32],
//     "border": [8, 8, 8, 8], "pivot": [0.5, 0.5]}]}
// Border order is left, bottom, right, top.
//
// Late binding: content may name an atlas only by its tag. `SpriteAtlasManager`
// raises `atlasRequested` with the tag and a callback; whoever answers hands
// the atlas to the callback, which binds it for every later request.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/class.h"
#include "engine/reflect/delegate.h"
#include "engine/reflect/values.h"

namespace Engine {

class Sprite : public Object {
 public:
  static void Describe(Class<Sprite, Object>& type);
  static Ref<Sprite> Create(Texture2D* texture, const Rect& rect, const Vector2& pivot);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Texture2D* texture() const { return texture_.Get(); }
  const Rect& rect() const { return rect_; }
  // left, bottom, right, top in pixels
  const Vector4& border() const { return border_; }
  const Vector2& pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Texture coordinates of the rectangle's corners (0..1).
  Vector4 UV() const;

  Ref<Texture2D> texture_;
  std::string name_;
  Rect rect_;
  Vector4 border_{0, 0, 0, 0};
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100;
};

// An atlas is an asset: packages and the editor read it from its ".spriteatlas"
// file and the image that file names beside it. Unloading lets go of the
// sprites and the texture; sprites handed out keep what they show.
class SpriteAtlas : public Asset {
 public:
  static void Describe(Class<SpriteAtlas, Asset>& type);

  // Reads an atlas file and its texture (relative to the file's folder); none
  // and a warning when either is missing or damaged.
  static Ref<SpriteAtlas> LoadFromFile(const std::string& path);
  // An atlas description with its image given as bytes.
  static Ref<SpriteAtlas> LoadFromBytes(const std::string& json, const std::string& imageBytes,
                                        const std::string& name);
  // The reader of the asset kind; throws on a malformed atlas or image.
  static Ref<Asset> Read(AssetData& data);

  const std::string& tag() const { return name(); }
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  // The sprite of that name, or none.
  Ref<Sprite> GetSprite(const std::string& name) const;
  std::vector<Ref<Sprite>> GetSprites() const { return sprites_; }
  Texture2D* texture() const { return texture_.Get(); }

 protected:
  void OnUnload() override;

 private:
  static Ref<SpriteAtlas> Parse(const std::string& json, const std::string& name, const std::string& where,
                                const std::function<std::optional<std::string>(const std::string&)>& readImage);
  static Ref<SpriteAtlas> Build(const std::string& json, const Ref<Texture2D>& texture, const std::string& name,
                                const std::string& where);
  Ref<Texture2D> texture_;
  std::vector<Ref<Sprite>> sprites_;
};

class SpriteAtlasManager {
 public:
  static void Describe(Class<SpriteAtlasManager>& type);
  using Answer = Delegate<void(SpriteAtlas*)>;
  // Raised for a tag that no atlas is bound to yet.
  static Event<std::string, Answer>& atlasRequested();
  // Hands `done` the atlas of the tag: at once when bound, else after the
  // request is answered (several waiting requests share one answer).
  static void Request(const std::string& tag, std::function<void(SpriteAtlas*)> done);
  // The atlas bound to the tag, or none.
  static SpriteAtlas* Bound(const std::string& tag);
  static void Bind(const std::string& tag, SpriteAtlas* atlas);
};

}  // namespace Engine

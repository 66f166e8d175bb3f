/*
 * Loads named rectangles of one texture from a JSON description and hands atlases to callers that
 * know them only by tag. The file route goes through Parse, which fetches and decodes the image,
 * and then Build, which makes the sprites; the bytes route already has its image and goes straight
 * to Build. Failures inside travel as IOError: the two Load functions turn them into a warning and
 * a null result, while Read lets them out to its caller. Tag lookups share one AtlasBindings, in
 * which Request queues callbacks and Bind stores the atlas and releases them.
 */
#include "engine/graphics/sprite.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/base/error.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"

namespace Engine {

namespace {

struct AtlasBindings {
  Event<std::string, SpriteAtlasManager::Answer> requested;
  std::map<std::string, Ref<SpriteAtlas>> bound;
  std::map<std::string, std::vector<std::function<void(SpriteAtlas*)>>> waiting;
};

// Reads one array element, tolerating a short array, a value that is not an array and an element
// that is not a number. With [8, 8], index 1 gives 8 and index 2 gives the fallback.
float Num(const nlohmann::json& a, size_t i, float fallback) {
  return a.is_array() && i < a.size() && a[i].is_number() ? a[i].get<float>() : fallback;
}

}  // namespace

void Sprite::Describe(Class<Sprite, Object>& type) {
  type.Method<&Sprite::Create>("Create");
  type.Property<&Sprite::name, &Sprite::SetName>("name");
  type.Property<&Sprite::texture>("texture");
  type.Property<&Sprite::rect>("rect");
  type.Property<&Sprite::border>("border");
  type.Property<&Sprite::pivot>("pivot");
  type.Property<&Sprite::pixelsPerUnit>("pixelsPerUnit");
}

// The name, border and pixelsPerUnit keep their defaults here; Build fills in the name and border
// afterwards.
Ref<Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot) {
  Ref<Sprite> s = New<Sprite>();
  s->texture_ = Ref<Texture2D>(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  return s;
}

// Returns left, bottom, right, top. A rectangle of 64 by 32 at the origin of a 128 by 64 texture
// gives 0, 0, 0.5, 0.5. Sizes are raised to at least 1 so that the division never meets a zero.
Vector4 Sprite::UV() const {
  const float w = texture_ ? static_cast<float>(std::max(texture_->width(), 1)) : 1.0f;
  const float h = texture_ ? static_cast<float>(std::max(texture_->height(), 1)) : 1.0f;
  return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

void SpriteAtlas::Describe(Class<SpriteAtlas, Asset>& type) {
  type.Method<&SpriteAtlas::LoadFromFile>("LoadFromFile");
  type.Method<&SpriteAtlas::LoadFromBytes>("LoadFromBytes");
  type.Property<&SpriteAtlas::tag>("tag");
  type.Property<&SpriteAtlas::spriteCount>("spriteCount");
  type.Method<&SpriteAtlas::GetSprite>("GetSprite");
  type.Method<&SpriteAtlas::GetSprites>("GetSprites");
}

Ref<SpriteAtlas> SpriteAtlas::LoadFromFile(const std::string& path) {
  try {
    std::optional<std::string> json = ReadFile(path);
    if (!json) throw IOError("cannot read " + path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return Parse(*json, std::filesystem::path(path).stem().string(), path,
                 [&folder](const std::string& image) { return ReadFile(folder / image); });
  } catch (const IOError& e) {
    Log::Warningf("SpriteAtlas: {}", e.what());
    return nullptr;
  }
}

// The description needs no "texture" entry here, since Build looks only at "sprites". The name
// also stands in for the path in warnings.
Ref<SpriteAtlas> SpriteAtlas::LoadFromBytes(const std::string& json, const std::string& imageBytes,
                                            const std::string& name) {
  Ref<Texture2D> texture = New<Texture2D>();
  if (!texture->LoadImage(imageBytes)) return nullptr;
  try {
    return Build(json, texture, name, name);
  } catch (const IOError& e) {
    Log::Warningf("SpriteAtlas: {}", e.what());
    return nullptr;
  }
}

Ref<Asset> SpriteAtlas::Read(AssetData& data) {
  if (!data.readBeside) throw IOError(data.source + ": an atlas needs the folder of its image");
  return Parse(data.bytes, data.name, data.source, data.readBeside);
}

Ref<SpriteAtlas> SpriteAtlas::Parse(const std::string& json, const std::string& name, const std::string& where,
                                    const std::function<std::optional<std::string>(const std::string&)>& readImage) {
  // With exceptions off, malformed JSON comes back as a discarded value, which is no object, so it
  // ends in the same throw as a missing "texture".
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string())
    throw IOError(where + " is no atlas");
  const std::string image = doc["texture"].get<std::string>();
  std::optional<std::string> bytes = readImage(image);
  if (!bytes) throw IOError(where + ": cannot read its image " + image);
  Ref<Texture2D> texture = New<Texture2D>();
  if (!texture->LoadImage(*bytes)) throw IOError(where + ": its image " + image + " is damaged");
  return Build(json, texture, name, where);
}

Ref<SpriteAtlas> SpriteAtlas::Build(const std::string& json, const Ref<Texture2D>& texture, const std::string& name,
                                    const std::string& where) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array())
    throw IOError(where + " lists no sprites");
  Ref<SpriteAtlas> atlas = New<SpriteAtlas>();
  atlas->SetName(name);
  atlas->texture_ = texture;
  texture->SetName(name);
  for (const auto& j : doc["sprites"]) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) continue;
    const auto& r = j.value("rect", nlohmann::json::array());
    // A sprite without a "rect" covers the whole texture: x and y fall back to 0, width and height
    // to the texture's own.
    Rect rect{Num(r, 0, 0), Num(r, 1, 0), Num(r, 2, static_cast<float>(texture->width())),
              Num(r, 3, static_cast<float>(texture->height()))};
    if (rect.width <= 0 || rect.height <= 0) {
      Log::Warningf("SpriteAtlas: {}: sprite {} has an empty rectangle", where, j["name"].get<std::string>());
      continue;
    }
    const auto& p = j.value("pivot", nlohmann::json::array());
    Ref<Sprite> s = Sprite::Create(texture.Get(), rect, Vector2(Num(p, 0, 0.5f), Num(p, 1, 0.5f)));
    const auto& b = j.value("border", nlohmann::json::array());
    s->border_ = Vector4(Num(b, 0, 0), Num(b, 1, 0), Num(b, 2, 0), Num(b, 3, 0));
    // Names are not checked for duplicates; GetSprite returns the first match in file order.
    s->name_ = j["name"].get<std::string>();
    atlas->sprites_.push_back(s);
  }
  return atlas;
}

void SpriteAtlas::OnUnload() {
  sprites_.clear();
  texture_ = nullptr;
}

Ref<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
  for (const auto& s : sprites_)
    if (s->name() == name) return s;
  return nullptr;
}

void SpriteAtlasManager::Describe(Class<SpriteAtlasManager>& type) { type.Method<&SpriteAtlasManager::Bound>("Bound"); }

Event<std::string, SpriteAtlasManager::Answer>& SpriteAtlasManager::atlasRequested() {
  return Statics::Get<AtlasBindings>().requested;
}

SpriteAtlas* SpriteAtlasManager::Bound(const std::string& tag) {
  auto& b = Statics::Get<AtlasBindings>().bound;
  auto it = b.find(tag);
  return it == b.end() ? nullptr : it->second.Get();
}

void SpriteAtlasManager::Bind(const std::string& tag, SpriteAtlas* atlas) {
  AtlasBindings& b = Statics::Get<AtlasBindings>();
  // A null atlas leaves an earlier binding alone. It only tells the waiting callers that there is
  // none, and a later Request for an unbound tag asks again.
  if (atlas) b.bound[tag] = Ref<SpriteAtlas>(atlas);
  auto it = b.waiting.find(tag);
  if (it == b.waiting.end()) return;
  // The list is moved out and its entry erased before any callback runs, because a callback may
  // call Request for the same tag and change the map. Such a request then starts a list of its
  // own.
  auto waiting = std::move(it->second);
  b.waiting.erase(it);
  for (auto& w : waiting) w(atlas);
}

void SpriteAtlasManager::Request(const std::string& tag, std::function<void(SpriteAtlas*)> done) {
  if (SpriteAtlas* a = Bound(tag)) {
    done(a);
    return;
  }
  AtlasBindings& b = Statics::Get<AtlasBindings>();
  auto& list = b.waiting[tag];
  // The callback must be queued before the event is raised: a listener may answer at once, and
  // Bind then has to find it in the list.
  list.push_back(std::move(done));
  // A longer list means that an earlier request raised the event and is still unanswered. Until
  // Bind is called for the tag, further requests only join the list.
  if (list.size() > 1) return;  // already asked
  if (b.requested.Empty()) {
    Log::Warningf("SpriteAtlasManager: nobody answers the request for atlas {}", tag);
    // Binding null calls the queued callback with null and clears the list, so that the next
    // request is treated as a first one again.
    Bind(tag, nullptr);
    return;
  }
  // The tag is captured by value, so the answer can be given after this call has returned.
  b.requested.Raise(tag, Answer([tag](SpriteAtlas* atlas) { Bind(tag, atlas); }));
}

}  // namespace Engine

/*
 * Keeps material values by name in one map of variants, with getters that return a default when a
 * name is absent or holds another type. Material builds on this by packing a texture's scale and
 * offset into a single vector entry, so setting one has to read the other first. Shaders are plain
 * named records, one per name in each Application.
 */
#include "engine/graphics/material.h"

#include <map>

#include "engine/base/statics.h"

namespace Engine {

Color PropertyStore::GetColor(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return {};
  if (const auto* c = std::get_if<Color>(&it->second)) return *c;
  // Colours and vectors read as each other, x to w as r to a, so it doesn't matter which setter
  // stored the value; GetVector does the reverse.
  if (const auto* v = std::get_if<Vector4>(&it->second)) return Color{v->x, v->y, v->z, v->w};
  return {};
}

float PropertyStore::GetFloat(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return 0;
  // No conversion here: a colour or vector under this name reads as 0, just like an absent one.
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  return 0;
}

Vector4 PropertyStore::GetVector(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return {0, 0, 0, 0};
  if (const auto* v = std::get_if<Vector4>(&it->second)) return *v;
  if (const auto* c = std::get_if<Color>(&it->second)) return {c->r, c->g, c->b, c->a};
  return {0, 0, 0, 0};
}

Texture2D* PropertyStore::GetTexture(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return nullptr;
  // The store's reference keeps the texture alive, so the pointer is good while the entry holds
  // it.
  if (const auto* t = std::get_if<Ref<Texture2D>>(&it->second)) return t->Get();
  return nullptr;
}

void PropertyStore::Describe(Class<PropertyStore, Object>& type) {
  type.Method<&PropertyStore::HasProperty>("HasProperty");
  type.Method<&PropertyStore::GetColor>("GetColor");
  type.Method<&PropertyStore::SetColor>("SetColor");
  type.Method<&PropertyStore::GetFloat>("GetFloat");
  type.Method<&PropertyStore::SetFloat>("SetFloat");
  type.Method<&PropertyStore::GetVector>("GetVector");
  type.Method<&PropertyStore::SetVector>("SetVector");
  type.Method<&PropertyStore::GetTexture>("GetTexture");
  type.Method<&PropertyStore::SetTexture>("SetTexture");
}

namespace {
struct ShaderNames {
  std::map<std::string, Ref<Shader>> byName;
};
}  // namespace

void Shader::Describe(Class<Shader, Object>& type) {
  type.Method<&Shader::Find>("Find");
  type.Property<&Shader::name>("name");
}

Shader* Shader::Find(const std::string& name) {
  // The lookup adds an empty entry for a new name, filled just below. So every name yields a
  // shader, and the same name gives the same pointer for as long as the Application's statics
  // live.
  Ref<Shader>& s = Statics::Get<ShaderNames>().byName[name];
  if (!s) {
    s = New<Shader>();
    s->name_ = name;
  }
  return s.Get();
}

void Material::Describe(Class<Material, PropertyStore>& type) {
  type.Factory<&Material::Make>().Defaults(std::string("New Material"));
  type.Method<&Material::Copy>("Copy");
  type.Property<&Material::name, &Material::SetName>("name", kScripted | kStored);
  type.Property<&Material::color, &Material::SetMainColor>("color", kScripted | kStored);
  type.Property<&Material::shader, &Material::SetShader>("shader");
  // The name carries kStored while the shader property doesn't; Shader::Find can turn a name back
  // into the shared record.
  type.Property<&Material::shaderName, &Material::SetShaderName>("shaderName", kScripted | kStored);
  type.Property<&Material::mainTexture, &Material::SetMainTexture>("mainTexture", kScripted | kStored);
  type.Property<&Material::mainTextureOffset, &Material::SetMainTextureOffset>("mainTextureOffset");
  type.Property<&Material::mainTextureScale, &Material::SetMainTextureScale>("mainTextureScale", kScripted | kStored);
  type.Method<&Material::GetTextureOffset>("GetTextureOffset");
  type.Method<&Material::SetTextureOffset>("SetTextureOffset");
  type.Method<&Material::GetTextureScale>("GetTextureScale");
  type.Method<&Material::SetTextureScale>("SetTextureScale");
}

Ref<Material> Material::Make(const std::string& name) {
  Ref<Material> m = New<Material>();
  m->name_ = name;
  return m;
}

Ref<Material> Material::Copy(Material* source) {
  Ref<Material> m = New<Material>();
  // No source gives a new, empty material instead of none.
  if (source) {
    m->CopyValues(*source);
    m->name_ = source->name_;
    m->shader_ = source->shader_;
  }
  return m;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
  // The entry holds scale in x and y, offset in z and w: scale (2, 2) with offset (0.5, 0) is (2,
  // 2, 0.5, 0).
  if (!HasProperty(name + "_ST")) return {0, 0};
  const Vector4 st = GetVector(name + "_ST");
  return {st.z, st.w};
}

void Material::SetTextureOffset(const std::string& name, const Vector2& v) {
  // The write replaces all four numbers, so the scale is read first. If nothing was set yet, this
  // stores a scale of 1.
  const Vector2 scale = GetTextureScale(name);
  SetVector(name + "_ST", Vector4(scale.x, scale.y, v.x, v.y));
}

Vector2 Material::GetTextureScale(const std::string& name) const {
  // Needed because GetVector gives zeros for an absent entry, and a scale of 0 would shrink the
  // texture to a single point.
  if (!HasProperty(name + "_ST")) return {1, 1};
  const Vector4 st = GetVector(name + "_ST");
  return {st.x, st.y};
}

void Material::SetTextureScale(const std::string& name, const Vector2& v) {
  // Read before the write, which would otherwise lose the offset.
  const Vector2 offset = GetTextureOffset(name);
  SetVector(name + "_ST", Vector4(v.x, v.y, offset.x, offset.y));
}

void MaterialPropertyBlock::Describe(Class<MaterialPropertyBlock, PropertyStore>& type) {
  type.Factory<&MaterialPropertyBlock::Make>();
  type.Property<&MaterialPropertyBlock::isEmpty>("isEmpty");
  type.Method<&MaterialPropertyBlock::Clear>("Clear");
}

}  // namespace Engine

#pragma once
// Materials and property blocks: named colours, numbers, vectors and
// textures that a drawing reads. A material's main colour is "_Color" and
// its main texture "_MainTex", with offset and scale "_MainTex_ST".
// No shaders: what a property means is up to whoever draws with it.

#include <map>
#include <string>
#include <variant>

#include "engine/base/maths.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"

namespace Engine {

class PropertyStore : public Object {
 public:
  static void Describe(Class<PropertyStore, Object>& type);
  bool HasProperty(const std::string& name) const { return values_.count(name) != 0; }
  Color GetColor(const std::string& name) const;
  void SetColor(const std::string& name, const Color& c) { values_[name] = c; }
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float v) { values_[name] = v; }
  Vector4 GetVector(const std::string& name) const;
  void SetVector(const std::string& name, const Vector4& v) { values_[name] = v; }
  Texture2D* GetTexture(const std::string& name) const;
  void SetTexture(const std::string& name, Texture2D* t) { values_[name] = Ref<Texture2D>(t); }
  void ClearAll() { values_.clear(); }
  bool Empty() const { return values_.empty(); }
  void CopyValues(const PropertyStore& from) { values_ = from.values_; }

 private:
  std::map<std::string, std::variant<Color, float, Vector4, Ref<Texture2D>>> values_;
};

// A shader is a name and nothing more: the drawing is unlit whatever a
// material names. `Find` answers the same object for the same name.
class Shader : public Object {
 public:
  static void Describe(Class<Shader, Object>& type);
  static Shader* Find(const std::string& name);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class Material : public PropertyStore {
 public:
  Material() { SetColor("_Color", Color{1, 1, 1, 1}); }
  static void Describe(Class<Material, PropertyStore>& type);
  static Ref<Material> Make(const std::string& name);
  // A copy with its own properties.
  static Ref<Material> Copy(Material* source);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Color color() const { return GetColor("_Color"); }
  void SetMainColor(const Color& c) { SetColor("_Color", c); }
  Texture2D* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture2D* t) { SetTexture("_MainTex", t); }
  Vector2 GetTextureOffset(const std::string& name) const;
  void SetTextureOffset(const std::string& name, const Vector2& v);
  Vector2 GetTextureScale(const std::string& name) const;
  void SetTextureScale(const std::string& name, const Vector2& v);
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vector2& v) { SetTextureOffset("_MainTex", v); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const Vector2& v) { SetTextureScale("_MainTex", v); }
  Shader* shader() const { return shader_.Get(); }
  void SetShader(Shader* s) { shader_ = Ref<Shader>(s); }
  // Scene files name the shader.
  std::string shaderName() const { return shader_ ? shader_->name() : std::string(); }
  void SetShaderName(const std::string& n) { shader_ = Ref<Shader>(n.empty() ? nullptr : Shader::Find(n)); }

 private:
  std::string name_;
  Ref<Shader> shader_;
};

// Per-renderer overrides of material properties; empty means none.
class MaterialPropertyBlock : public PropertyStore {
 public:
  static void Describe(Class<MaterialPropertyBlock, PropertyStore>& type);
  static Ref<MaterialPropertyBlock> Make() { return New<MaterialPropertyBlock>(); }
  bool isEmpty() const { return Empty(); }
  void Clear() { ClearAll(); }
};

}  // namespace Engine

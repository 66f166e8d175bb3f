#include "engine/graphics/shading.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/material.h"

namespace Engine {

namespace {

// Reads a property from the block first, then the material, else `fallback`.
struct Lookup {
  const Material* material;
  const PropertyStore* block;

  const PropertyStore* Holder(const char* name) const {
    if (block && block->HasProperty(name)) return block;
    if (material && material->HasProperty(name)) return material;
    return nullptr;
  }
  // A colour with a part that is not a number counts as unset: what the GPU
  // makes of NaN is its own choice, and nothing a script can rely on.
  Color ColorOf(const char* name, const Color& fallback) const {
    const PropertyStore* s = Holder(name);
    if (!s) return fallback;
    const Color c = s->GetColor(name);
    const bool finite = std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
    return finite ? c : fallback;
  }
  float FloatOf(const char* name, float fallback) const {
    const PropertyStore* s = Holder(name);
    return s ? s->GetFloat(name) : fallback;
  }
};

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

BuiltInShader Shading::Named(std::string_view name) {
  if (name == "Quillmere/Outline") return BuiltInShader::Outline;
  if (name == "Shader Graphs/XrayGhost") return BuiltInShader::Ghost;
  if (name == "Quillmere/Flash") return BuiltInShader::Flash;
  if (name == "Quillmere/Ice") return BuiltInShader::Ice;
  if (name == "Quillmere/Transparent") return BuiltInShader::Transparent;
  return BuiltInShader::Unlit;
}

Shading Shading::Of(const Material* material, const PropertyStore* block) {
  Shading s;
  if (!material) return s;
  s.shader = Named(material->shaderName());
  const Lookup at{material, block};
  switch (s.shader) {
    case BuiltInShader::Outline:
      s.color = at.ColorOf("_OutlineColor", Color{0, 0, 0, 1});
      // A width beyond a screen's size outlines nothing more.
      s.amount = std::clamp(Finite(at.FloatOf("_OutlineWidth", 1), 0), 0.0f, 4096.0f);
      break;
    case BuiltInShader::Ghost: {
      s.color = at.ColorOf("_Color", Color{1, 1, 1, 1});
      const float alpha = Finite(at.FloatOf("_alpha", 1), 0);
      const float power = Finite(at.FloatOf("_power", 2), 0);
      s.amount = std::clamp(alpha * std::pow(0.5f, power), 0.0f, 1.0f);
      if (!std::isfinite(s.amount)) s.amount = 0;
      break;
    }
    case BuiltInShader::Flash:
      s.color = at.ColorOf("_FlashColor", Color{1, 1, 1, 1});
      s.amount = std::clamp(Finite(at.FloatOf("_FlashAmount", 0.75f), 0), 0.0f, 1.0f);
      break;
    case BuiltInShader::Ice:
      s.color = at.ColorOf("_IceColor", Color{0.62f, 0.86f, 1, 1});
      s.amount = std::clamp(Finite(at.FloatOf("_IceAmount", 0.6f), 0), 0.0f, 1.0f);
      break;
    case BuiltInShader::Unlit:
    case BuiltInShader::Transparent:
      break;
  }
  return s;
}

}  // namespace Engine

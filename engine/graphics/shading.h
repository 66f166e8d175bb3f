#pragma once
// The built-in shaders: how a drawing looks beyond its vertex colours and
// main texture, chosen by the name of its material's shader. A name the
// engine does not know draws as `Unlit`. Still no lighting.
//
//   (any other name)          Unlit: main texture times vertex colour times "_Color".
//   "Quillmere/Outline"       Unlit, over an outline: the same triangles drawn first in
//                             "_OutlineColor" (its alpha times the texture's), moved
//                             "_OutlineWidth" screen pixels in each of eight directions.
//                             A redraw of another renderer (an outline under a skeleton)
//                             draws only the outline.
//   "Shader Graphs/XrayGhost" an after-image: "_Color" with alpha
//                             "_Color".a * clamp("_alpha" * 0.5^"_power", 0, 1); blends.
//   "Quillmere/Flash"         Unlit plus "_FlashColor" * "_FlashAmount" (white, 0.75).
//   "Quillmere/Ice"           Unlit turned towards "_IceColor" by "_IceAmount"
//                             (pale blue, 0.6) and lightened.
//   "Quillmere/Transparent"   Unlit that blends, whatever kind of renderer draws it.
//
// Properties come from a renderer's property block first, then its material.
// A colour that is not a number counts as unset; an amount that is not one
// counts as 0.

#include <string_view>

#include "engine/base/maths.h"

namespace Engine {

class Material;
class PropertyStore;

enum class BuiltInShader : int { Unlit, Outline, Ghost, Flash, Ice, Transparent };

struct Shading {
  BuiltInShader shader = BuiltInShader::Unlit;
  Color color{1, 1, 1, 1};       // Outline: "_OutlineColor"; Ghost: "_Color"; Flash, Ice: the effect colour
  float amount = 0;              // Outline: width in pixels; Ghost: alpha factor; Flash, Ice: strength
  bool extraPassesOnly = false;  // a redraw: only what the shader adds (the outline)

  // True when the shader blends by itself (it is drawn with what blends).
  bool Blends() const { return shader == BuiltInShader::Ghost || shader == BuiltInShader::Transparent; }
  bool operator==(const Shading&) const = default;

  // The shader a name stands for.
  static BuiltInShader Named(std::string_view shaderName);
  // The shading of a drawing with `material` and the overrides of `block`
  // (either may be none).
  static Shading Of(const Material* material, const PropertyStore* block);
};

}  // namespace Engine

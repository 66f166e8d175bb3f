#pragma once
// The outline effect: a mesh effect that draws its graphic's mesh four times
// more beneath it, moved by the effect distance to each diagonal and coloured
// in the effect colour, so that text and images stand out from what lies
// behind them.

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/ui/graphic.h"

namespace Engine::UI {

class Outline : public BaseMeshEffect {
 public:
  static void Describe(Class<Outline, BaseMeshEffect>& type);

  Color effectColor() const { return effectColor_; }
  void SetEffectColor(const Color& c);
  // Local units of the graphic's rectangle; each axis is held within +-600.
  Vector2 effectDistance() const { return effectDistance_; }
  void SetEffectDistance(const Vector2& d);
  // The copies take the graphic's own alpha, vertex by vertex, times the effect colour's.
  bool useGraphicAlpha() const { return useGraphicAlpha_; }
  void SetUseGraphicAlpha(bool use);

  void ModifyMesh(VertexHelper& vh) override;

 private:
  Color effectColor_{0, 0, 0, 0.5f};
  Vector2 effectDistance_{1, -1};
  bool useGraphicAlpha_ = true;
};

}  // namespace Engine::UI

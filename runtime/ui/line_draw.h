#pragma once
// Lines and curves through UI elements. `UILineDraw` is a UI graphic that
// draws a polyline, or with `openBezier` a smooth curve, through its targets'
// anchored positions (or their screen points through `uiCamera` with
// `isScreen`), refreshed every frame while `realTimeUpdate`. The points are
// used as they are, as vertex positions of the line's own mesh. Scripts reach
// it through its watcher. `VertexHelperEx` builds the meshes: straight
// segments as separate quads, and a curve of cubic segments whose controls
// come from the midpoints of the polyline. Main thread only.

#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace XLine {

class VertexHelperEx {
 public:
  static constexpr float Interpolation = 0.5f;    // the midpoint of a polyline segment
  static constexpr float InterpolationV2 = 0.6f;  // how far a control point stays from its corner

  class Bezier {
   public:
    Bezier(const Engine::Vector2& p0, const Engine::Vector2& p1, const Engine::Vector2& p2, const Engine::Vector2& p3)
        : _point0(p0), _point1(p1), _point2(p2), _point3(p3) {}
    // x0, y0 ... x3, y3; an argument error with fewer than 8 values, further ones ignored.
    explicit Bezier(const std::vector<float>& values);
    float X(float t) const;
    float Y(float t) const;
    float SpeedX(float t) const;
    float SpeedY(float t) const;

    Engine::Vector2 _point0, _point1, _point2, _point3;
  };

  static void DrawLines(Engine::UI::VertexHelper& vh, const std::vector<Engine::Vector2>& points, float width,
                        const Engine::Color& lineColor);
  static void DrawLine(Engine::UI::VertexHelper& vh, const Engine::Vector2& start, const Engine::Vector2& end,
                       float width, const Engine::Color& lineColor);
  static void DrawBeziers(Engine::UI::VertexHelper& vh, const std::vector<Engine::Vector2>& points, float segment,
                          float width, const Engine::Color& lineColor);

 private:
  static Engine::Vector2 Direction(const Engine::Vector2& v, const Engine::Vector2& pos);
  static void Quad(Engine::UI::VertexHelper& vh, const Engine::Vector2 (&corners)[4], const Engine::Color& color);
  static void ConvertBeziers(const std::vector<Engine::Vector2>& points);
  static void DrawBezier(Engine::UI::VertexHelper& vh, const Bezier& bezier, float segment, float width,
                         const Engine::Color& color);

  // Scratch lists reused by every call.
  static std::vector<Bezier> Beziers;
  static std::vector<Engine::Vector2> MidPoints;
  static std::vector<Engine::Vector2> CtrlPoints;
};

class UILineDraw : public Engine::UI::Graphic {
 public:
  static void Describe(Engine::Class<UILineDraw, Engine::UI::Graphic>& type);

  int Count() const { return static_cast<int>(targets.size()); }
  void AddTarget(Engine::RectTransform* target);
  void AddTargets(const std::vector<Engine::RectTransform*>& transforms);
  void RemoveTarget(Engine::RectTransform* target);
  void ClearTargets();

  std::vector<Engine::Handle<Engine::RectTransform>> targets;
  float lineWidth = 10;
  int segments = 10;
  bool isScreen = false;
  Engine::Handle<Engine::Camera> uiCamera;
  bool openBezier = false;
  bool realTimeUpdate = true;

 protected:
  void Update() override;
  void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;

 private:
  std::vector<Engine::Vector2> _points;
};

}  // namespace XLine

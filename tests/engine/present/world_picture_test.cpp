// The world through the cameras in the headless picture: depth order, sort
// order, colours, textures and property blocks, layers, and the UI on top.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/present/presenter.h"
#include "tests/support/runtime_fixture.h"

namespace {

bool Near(const Engine::Color& c, float r, float g, float b) {
  return std::abs(c.r - r) < 0.03f && std::abs(c.g - g) < 0.03f && std::abs(c.b - b) < 0.03f;
}

class WorldPictureTest : public Tests::RuntimeFixture {
 protected:
  WorldPictureTest() {
    Launch("");
    Run(R"(
      E = Host.Engine
      local eye = E.SceneObject('Eye')
      eye.tag = 'MainCamera'
      eye.transform.position = E.Vector3(0, 0, -10)
      camera = eye:AddComponent(E.Camera)
      camera.clearFlags = 2
      camera.backgroundColor = E.Color(0, 0, 0.5, 1)
      -- A square of `size` at (x, y, z), facing the camera, in one colour.
      function Square(name, x, y, z, size, color)
        local o = E.SceneObject(name)
        o.transform.position = E.Vector3(x, y, z)
        local mesh = E.Mesh()
        local h = size / 2
        mesh.vertices = {E.Vector3(-h, -h, 0), E.Vector3(h, -h, 0), E.Vector3(h, h, 0), E.Vector3(-h, h, 0)}
        mesh.uv = {E.Vector2(0, 0), E.Vector2(1, 0), E.Vector2(1, 1), E.Vector2(0, 1)}
        mesh.triangles = {0, 1, 2, 0, 2, 3}
        o:AddComponent(E.MeshFilter).sharedMesh = mesh
        local r = o:AddComponent(E.MeshRenderer)
        r.sharedMaterial = E.Material(name)
        r.sharedMaterial.color = color
        return r
      end
    )");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    log_.Expect("No display");
    presenter_ = &Engine::Presenter::Open(app_, {});
  }
  Engine::Color At(int x, int y) { return presenter_->Capture()->GetPixel(x, y); }

  Engine::Presenter* presenter_ = nullptr;
};

TEST_F(WorldPictureTest, NearerThingsCoverFartherOnesUnlessTheirSortOrderSaysOtherwise) {
  Run(R"(
    near = Square('Near', 0, 0, -2, 2, E.Color(0, 1, 0, 1))
    far = Square('Far', 1, 0, 0, 4, E.Color(1, 0, 0, 1))
  )");
  Frames(1);
  EXPECT_TRUE(Near(At(20, 20), 0, 0, 0.5f));  // the camera's background
  EXPECT_TRUE(Near(At(640, 360), 0, 1, 0));   // the near square, drawn last
  EXPECT_TRUE(Near(At(800, 360), 1, 0, 0));   // the far one beside it
  Run("far.sortingOrder = 1");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 360), 1, 0, 0));
  // A property block's colour wins over the material's; a texture multiplies it.
  Run(R"(
    local block = E.MaterialPropertyBlock()
    block:SetColor('_Color', E.Color(1, 1, 0, 1))
    local tex = E.Texture2D(8, 8)
    for x = 0, 7 do
      for y = 0, 7 do tex:SetPixel(x, y, x < 4 and E.Color(1, 1, 1, 1) or E.Color(0, 0, 1, 1)) end
    end
    tex:Apply()
    block:SetTexture('_MainTex', tex)
    far:SetPropertyBlock(block)
  )");
  Frames(1);
  EXPECT_TRUE(Near(At(600, 360), 1, 1, 0));  // left half of the texture: white times yellow
  EXPECT_TRUE(Near(At(800, 360), 0, 0, 0));  // right half: blue times yellow
  // A layer outside the culling mask is not drawn; nor is a square behind the camera.
  Run("far.sceneObject.layer = 5 camera.cullingMask = ~(1 << 5) Square('Behind', 0, 0, -20, 50, E.Color(1, 1, 1, 1))");
  Frames(1);
  EXPECT_TRUE(Near(At(800, 360), 0, 0, 0.5f));
  EXPECT_TRUE(Near(At(640, 360), 0, 1, 0));
}

TEST_F(WorldPictureTest, LinesParticlesAndTextsShowAndTheUiDrawsOverThem) {
  Run(R"(
    local o = E.SceneObject('Line')
    local line = o:AddComponent(E.LineRenderer)
    line.positions = {E.Vector3(-4, -2, 0), E.Vector3(4, -2, 0)}
    line.startWidth = 0.5 line.endWidth = 0.5
    line.startColor = E.Color(1, 0, 1, 1) line.endColor = E.Color(1, 0, 1, 1)
    local sparks = E.SceneObject('Sparks')
    sparks.transform.position = E.Vector3(-3, 2, 0)
    local ps = sparks:AddComponent(E.ParticleSystem)
    ps:Stop() ps:Clear()
    ps.main.startSpeed = 0 ps.main.startSize = 1 ps.main.startColor = E.Color(0, 1, 1, 1)
    ps:Emit(1)
    local label = E.SceneObject('Label')
    label.transform.position = E.Vector3(2, 2, 0)
    local text = label:AddComponent(E.SdfText3D)
    text.text = 'HP' text.fontSize = 20 text.color = E.Color(1, 1, 0, 1)
    local canvas = E.SceneObject('Canvas')
    canvas:AddComponent(E.RectTransform)
    canvas:AddComponent(E.Canvas)
    local panel = E.SceneObject('Panel')
    panel.transform:SetParent(canvas.transform, false)
    local rect = panel:AddComponent(E.RectTransform)
    rect.anchorMin = E.Vector2(0, 0) rect.anchorMax = E.Vector2(0, 0)
    rect.sizeDelta = E.Vector2(100, 100) rect.anchoredPosition = E.Vector2(640, 235)
    panel:AddComponent(E.UI.Image).color = E.Color(1, 1, 1, 1)
  )");
  Frames(1);
  // A world unit at the distance of 10 is 62.4 pixels: the line at y = -2 runs at 235.
  EXPECT_TRUE(Near(At(450, 235), 1, 0, 1));
  EXPECT_TRUE(Near(At(640, 235), 1, 1, 1));  // the panel, over the line
  // The particle at (-3, 2) and the text at (2, 2): their colours about their places.
  Engine::Ref<Engine::Texture2D> shot = presenter_->Capture();
  auto count = [&](int x0, int x1, int y0, int y1, float r, float g, float b) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(shot->GetPixel(x, y), r, g, b) ? 1 : 0;
    return n;
  };
  EXPECT_GT(count(435, 470, 470, 500, 0, 1, 1), 500);
  EXPECT_GT(count(700, 830, 440, 530, 1, 1, 0), 50);
}

}  // namespace

// The world through the cameras in the headless picture, drawn with a depth
// buffer: what is nearer covers what is farther whatever the order, what
// blends goes over it, the built-in shaders draw the properties the runtime
// sets, and the UI goes on top.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/present/presenter.h"
#include "tests/support/runtime_fixture.h"

namespace {

bool Near(const Engine::Color& c, float r, float g, float b, float tolerance = 0.03f) {
  return std::abs(c.r - r) < tolerance && std::abs(c.g - g) < tolerance && std::abs(c.b - b) < tolerance;
}

std::string Describe(const Engine::Color& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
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
      function Renderer(name, mesh, color, shader)
        local o = E.SceneObject(name)
        o:AddComponent(E.MeshFilter).sharedMesh = mesh
        local r = o:AddComponent(E.MeshRenderer)
        r.sharedMaterial = E.Material(name)
        r.sharedMaterial.color = color
        if shader then r.sharedMaterial.shaderName = shader end
        return r
      end
      -- A square of `size` at (x, y, z), facing the camera, in one colour.
      function Square(name, x, y, z, size, color, shader)
        local mesh = E.Mesh()
        local h = size / 2
        mesh.vertices = {E.Vector3(-h, -h, 0), E.Vector3(h, -h, 0), E.Vector3(h, h, 0), E.Vector3(-h, h, 0)}
        mesh.uv = {E.Vector2(0, 0), E.Vector2(1, 0), E.Vector2(1, 1), E.Vector2(0, 1)}
        mesh.triangles = {0, 1, 2, 0, 2, 3}
        local r = Renderer(name, mesh, color, shader)
        r.transform.position = E.Vector3(x, y, z)
        return r
      end
      -- A cube of `size` standing with its centre at (x, y, z).
      function Box(name, x, y, z, size, color)
        local h = size / 2
        local v, t = {}, {}
        local faces = {
          {{-h,-h,-h},{h,-h,-h},{h,h,-h},{-h,h,-h}}, {{h,-h,h},{-h,-h,h},{-h,h,h},{h,h,h}},
          {{-h,-h,h},{-h,-h,-h},{-h,h,-h},{-h,h,h}}, {{h,-h,-h},{h,-h,h},{h,h,h},{h,h,-h}},
          {{-h,h,-h},{h,h,-h},{h,h,h},{-h,h,h}}, {{-h,-h,h},{h,-h,h},{h,-h,-h},{-h,-h,-h}}}
        for _, f in ipairs(faces) do
          local b = #v
          for _, p in ipairs(f) do v[#v + 1] = E.Vector3(p[1], p[2], p[3]) end
          for _, i in ipairs({0, 1, 2, 0, 2, 3}) do t[#t + 1] = b + i end
        end
        local mesh = E.Mesh()
        mesh.vertices = v
        mesh.triangles = t
        local r = Renderer(name, mesh, color)
        r.transform.position = E.Vector3(x, y, z)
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

// The battle's ground: a large quad, drawn after the box in the scene's order.
// From each side and from above, wherever on the ground the box stands, the
// camera that looks at it sees the box and not the ground.
TEST_F(WorldPictureTest, ABoxOnTheGroundIsSeenFromEverySideWhereverItStands) {
  Run(R"(
    box = Box('Box', 0, 0.5, 0, 1, E.Color(1, 0, 0, 1))
    local mesh = E.Mesh()
    mesh.vertices = {E.Vector3(-12, 0, -16), E.Vector3(12, 0, -16), E.Vector3(12, 0, 14), E.Vector3(-12, 0, 14)}
    mesh.triangles = {0, 1, 2, 0, 2, 3}
    Renderer('Ground', mesh, E.Color(0, 1, 0, 1))
  )");
  ASSERT_TRUE(presenter_->drawing());
  const char* const sides[] = {"E.Vector3(0, 6, -9)", "E.Vector3(0, 6, 9)", "E.Vector3(9, 6, 0)", "E.Vector3(-9, 6, 0)",
                               "E.Vector3(0.01, 12, -0.5)"};
  const char* const places[] = {"E.Vector3(0, 0.5, 0)",    "E.Vector3(3.4, 0.5, -4.2)", "E.Vector3(-11, 0.5, -15)",
                                "E.Vector3(11, 0.5, -15)", "E.Vector3(11, 0.5, 13)",    "E.Vector3(-11, 0.5, 13)"};
  for (const char* place : places)
    for (const char* side : sides) {
      Run(std::string("box.transform.position = ") + place + " camera.transform.position = " + place + " + " + side +
          " camera.transform:LookAt(" + place + ")");
      Frames(1);
      const Engine::Color seen = At(640, 360);
      EXPECT_TRUE(Near(seen, 1, 0, 0)) << "box at " << place << ", camera at its " << side << ": " << Describe(seen);
    }
}

TEST_F(WorldPictureTest, TheNearerOfTwoBoxesCoversTheFartherInEitherOrder) {
  Run(R"(
    near = Box('Near', 0, 0, -2, 2, E.Color(0, 1, 0, 1))
    far = Box('Far', 1, 0, 0, 4, E.Color(1, 0, 0, 1))
  )");
  Frames(1);
  EXPECT_TRUE(Near(At(20, 20), 0, 0, 0.5f));  // the camera's background
  EXPECT_TRUE(Near(At(640, 360), 0, 1, 0));   // the near box
  EXPECT_TRUE(Near(At(850, 360), 1, 0, 0));   // the far one beside it
  // An opaque sort order does not lift the farther box over the nearer.
  Run("far.sortingOrder = 1 near.sortingOrder = -1");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 360), 0, 1, 0));
  // Made the other way round, the nearer still wins.
  Run("E.SceneObject.Destroy(near.sceneObject) E.SceneObject.Destroy(far.sceneObject)");
  Frames(1);
  Run("far = Box('Far', 1, 0, 0, 4, E.Color(1, 0, 0, 1)) near = Box('Near', 0, 0, -2, 2, E.Color(0, 1, 0, 1))");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 360), 0, 1, 0));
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
    E.SceneObject.Destroy(near.sceneObject)
    wall = Square('Wall', 0, 0, -3, 4, E.Color(1, 1, 1, 1))
    wall:SetPropertyBlock(block)
  )");
  Frames(1);
  EXPECT_TRUE(Near(At(600, 360), 1, 1, 0));  // left half of the texture: white times yellow
  EXPECT_TRUE(Near(At(680, 360), 0, 0, 0));  // right half: blue times yellow
  // A layer outside the culling mask is not drawn; nor is a square behind the camera.
  Run("wall.sceneObject.layer = 5 far.sceneObject.layer = 5 camera.cullingMask = ~(1 << 5) "
      "Square('Behind', 0, 0, -20, 50, E.Color(1, 1, 1, 1))");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 360), 0, 0, 0.5f));
}

// A particle in front of a box blends over it; one behind it is hidden, and
// the blended ones never hide an opaque thing drawn after them.
TEST_F(WorldPictureTest, ATransparentParticleInFrontOfABoxBlendsOverIt) {
  Run(R"(
    Box('Box', 0, 0, 0, 4, E.Color(1, 0, 0, 1))
    function Spark(name, z)
      local o = E.SceneObject(name)
      o.transform.position = E.Vector3(0, 0, z)
      local ps = o:AddComponent(E.ParticleSystem)
      ps:Stop() ps:Clear()
      ps.main.startSpeed = 0 ps.main.startSize = 1 ps.main.startColor = E.Color(0, 0, 1, 0.5)
      ps:Emit(1)
      return ps
    end
    Spark('Front', -3)
  )");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 360), 0.5f, 0, 0.5f, 0.05f)) << Describe(At(640, 360));
  Run("E.SceneObject.Destroy(E.SceneObject.Find('Front')) Spark('Behind', 4)");
  Frames(2);  // a destroyed object goes at the end of its frame
  EXPECT_TRUE(Near(At(640, 360), 1, 0, 0)) << Describe(At(640, 360));
}

// The image outline's material: the image's colour inside, the outline's
// colour in a band of its width around it, the background beyond. Its alpha
// is the blink's.
TEST_F(WorldPictureTest, AnImageOutlineShowsItsColourAroundTheImage) {
  Run(R"(
    local canvas = E.SceneObject('Canvas')
    canvas:AddComponent(E.RectTransform)
    canvas:AddComponent(E.Canvas)
    local panel = E.SceneObject('Panel')
    panel.transform:SetParent(canvas.transform, false)
    local rect = panel:AddComponent(E.RectTransform)
    rect.anchorMin = E.Vector2(0, 0) rect.anchorMax = E.Vector2(0, 0)
    rect.sizeDelta = E.Vector2(100, 100) rect.anchoredPosition = E.Vector2(640, 360)
    image = panel:AddComponent(E.UI.Image)
    image.color = E.Color(1, 1, 1, 1)
    outline = E.Material('Outline')
    outline.shaderName = 'Quillmere/Outline'
    outline:SetColor('_OutlineColor', E.Color(1, 0, 0, 1))
    outline:SetFloat('_OutlineWidth', 6)
    image.material = outline
  )");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 360), 1, 1, 1));                            // the image
  EXPECT_TRUE(Near(At(693, 360), 1, 0, 0)) << Describe(At(693, 360));  // 3 pixels beyond its right edge
  EXPECT_TRUE(Near(At(640, 306), 1, 0, 0)) << Describe(At(640, 306));  // 4 below its bottom edge
  EXPECT_TRUE(Near(At(700, 360), 0, 0, 0.5f)) << Describe(At(700, 360));
  Run("outline:SetColor('_OutlineColor', E.Color(1, 0, 0, 0.5))");
  Frames(1);
  EXPECT_TRUE(Near(At(693, 360), 0.5f, 0, 0.25f, 0.05f)) << Describe(At(693, 360));
  Run("outline:SetFloat('_OutlineWidth', 0)");
  Frames(1);
  EXPECT_TRUE(Near(At(693, 360), 0, 0, 0.5f)) << Describe(At(693, 360));
}

// A skeleton's outline is a redraw of its mesh with the outline material and
// a property block: only the outline shows, beneath the skeleton.
TEST_F(WorldPictureTest, ARedrawWithTheOutlineMaterialOutlinesTheRendererBeneathIt) {
  Run(R"(
    local body = Square('Body', 0, 0, 0, 2, E.Color(0, 1, 0, 1))
    local o = E.SceneObject('Outline')
    redraw = o:AddComponent(E.MeshRedraw)
    redraw.source = body
    redraw.sharedMaterial = E.Material('Outline')
    redraw.sharedMaterial.shaderName = 'Quillmere/Outline'
    redraw.sortingOrder = 1
    block = E.MaterialPropertyBlock()
    block:SetColor('_OutlineColor', E.Color(1, 1, 0, 1))
    block:SetFloat('_OutlineWidth', 5)
    redraw:SetPropertyBlock(block)
  )");
  Frames(1);
  // The square spans 62.4 pixels a unit at distance 10: 578 to 702.
  EXPECT_TRUE(Near(At(640, 360), 0, 1, 0)) << Describe(At(640, 360));
  EXPECT_TRUE(Near(At(705, 360), 1, 1, 0)) << Describe(At(705, 360));
  EXPECT_TRUE(Near(At(715, 360), 0, 0, 0.5f)) << Describe(At(715, 360));
  // With no width, or none that is a number, there is no outline, and the
  // redraw draws nothing over the body.
  for (const char* width : {"0", "0/0", "-3"}) {
    Run(std::string("block:SetFloat('_OutlineWidth', ") + width + ") redraw:SetPropertyBlock(block)");
    Frames(1);
    EXPECT_TRUE(Near(At(640, 360), 0, 1, 0)) << width << ": " << Describe(At(640, 360));
    EXPECT_TRUE(Near(At(705, 360), 0, 0, 0.5f)) << width << ": " << Describe(At(705, 360));
  }
}

// The after-images of a moving model: each copy in the ghost's colour,
// fading over its duration and then gone.
TEST_F(WorldPictureTest, AnAfterImageFadesOutOverItsDuration) {
  Run(R"(
    model = E.SceneObject('Hero')
    model.transform.position = E.Vector3(-1, 0, 0)
    local skin = E.SceneObject('Skin'); skin.transform:SetParent(model.transform, false)
    local r = skin:AddComponent(E.SkinnedMeshRenderer)
    local mesh = E.Mesh()
    mesh.vertices = {E.Vector3(-1, -1, 0), E.Vector3(1, -1, 0), E.Vector3(1, 1, 0), E.Vector3(-1, 1, 0)}
    mesh.triangles = {0, 1, 2, 0, 2, 3}
    r.sharedMesh = mesh; r.sharedMaterial = E.Material()
    ghost = model:AddComponent(Host.GhostShadow)
    ghost.shadowColor = E.Color(1, 0, 1, 1)
    ghost.duration = 1
  )");
  Frames(2, 0.05);
  // One step right leaves a copy where the model stood; the model moves on.
  Run("model.transform.position = E.Vector3(0, 0, 0)");
  Frames(1, 0.15);
  Run("model.transform.position = E.Vector3(40, 0, 0)");
  Frames(1, 0.0);
  // The copy stands where the model was, about the picture's middle:
  // magenta over the background.
  float last = 2;
  int seen = 0;
  for (int step = 0; step < 12; ++step) {
    const Engine::Color c = At(640, 360);
    const float strength = c.r;  // magenta's red: 0 on the background
    EXPECT_LE(strength, last + 0.01f) << "step " << step;
    last = strength;
    if (strength > 0.05f) ++seen;
    Frames(1, 0.1);
  }
  EXPECT_GE(seen, 5);                                                     // visible for much of its second
  EXPECT_TRUE(Near(At(640, 360), 0, 0, 0.5f)) << Describe(At(640, 360));  // and then gone
}

// The hang points' flash, ice and transparent materials, and an unknown
// shader that draws as the plain one.
TEST_F(WorldPictureTest, TheBuiltInShadersDrawWhatTheirNamesSay) {
  Run(R"(
    Square('Back', 0, 0, 2, 20, E.Color(0, 0, 1, 1))
    square = Square('Front', 0, 0, 0, 2, E.Color(0.5, 0, 0, 1))
    material = square.sharedMaterial
  )");
  struct Case {
    const char* shader;
    const char* properties;
    float r, g, b;
  };
  const Case cases[] = {
      {"Anything/Else", "", 0.5f, 0, 0},
      {"Quillmere/Flash", "material:SetFloat('_FlashAmount', 0.5)", 1, 0.5f, 0.5f},
      {"Quillmere/Ice", "material:SetColor('_IceColor', E.Color(0, 1, 1, 1)) material:SetFloat('_IceAmount', 0.5)",
       0.31f, 0.56f, 0.56f},
      {"Quillmere/Transparent", "material.color = E.Color(1, 0, 0, 0.5)", 0.5f, 0, 0.5f},
  };
  for (const Case& c : cases) {
    Run(std::string("material.shaderName = '") + c.shader + "' " + c.properties);
    Frames(1);
    EXPECT_TRUE(Near(At(640, 360), c.r, c.g, c.b, 0.04f)) << c.shader << ": " << Describe(At(640, 360));
  }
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

// Numbers a script can put anywhere: camera rects that are not places, or
// far beyond the screen, outline widths and colours that are not numbers, a
// shader name that changes every frame, a texture that takes another size
// while it is drawn. Each frame still draws what can be drawn, and nothing else.
TEST_F(WorldPictureTest, WildNumbersAndChangingResourcesDrawOnlyWhatIsSound) {
  Run(R"(
    square = Square('Front', 0, 0, 0, 2, E.Color(1, 0, 0, 1))
    tex = E.Texture2D(4, 4)
    for x = 0, 3 do for y = 0, 3 do tex:SetPixel(x, y, E.Color(1, 1, 1, 1)) end end
    tex:Apply()
    square.sharedMaterial.mainTexture = tex
    local second = E.SceneObject('Second')
    second.transform.position = E.Vector3(0, 0, -10)
    other = second:AddComponent(E.Camera)
    other.clearFlags = 3
  )");
  const char* const rects[] = {"E.Rect(0/0, 0, 1, 1)",      "E.Rect(0, 0, 0/0, 1)",     "E.Rect(1e30, 0, 1, 1)",
                               "E.Rect(-1e30, 0, 1e30, 1)", "E.Rect(0, 0, 1e30, 1e30)", "E.Rect(2, 2, 1, 1)",
                               "E.Rect(0, 0, 0, 0)",        "E.Rect(0, 0, -1, 1)",      "E.Rect(0, 0, 1/0, 1)"};
  for (const char* rect : rects) {
    Run(std::string("other.rect = ") + rect);
    Frames(1);
    EXPECT_TRUE(Near(At(640, 360), 1, 0, 0)) << rect << ": " << Describe(At(640, 360));
  }
  Run("other.rect = E.Rect(0, 0, 1, 1)");
  const char* const outlines[] = {"0/0", "1/0", "-1/0", "1e30", "-5"};
  Run("square.sharedMaterial.shaderName = 'Quillmere/Outline'");
  for (const char* width : outlines) {
    Run(std::string("square.sharedMaterial:SetFloat('_OutlineWidth', ") + width +
        ") square.sharedMaterial:SetColor('_OutlineColor', E.Color(0/0, 0, 0, 0/0))");
    Frames(1);
    EXPECT_TRUE(Near(At(640, 360), 1, 0, 0)) << width << ": " << Describe(At(640, 360));
  }
  // A colour that is not one outlines as if it were not set: in black.
  Run("square.sharedMaterial:SetFloat('_OutlineWidth', 6)");
  Frames(1);
  EXPECT_TRUE(Near(At(705, 360), 0, 0, 0)) << Describe(At(705, 360));
  EXPECT_TRUE(Near(At(720, 360), 0, 0, 0.5f)) << Describe(At(720, 360));
  const char* const names[] = {"Quillmere/Flash",       "Quillmere/Ice",     "Shader Graphs/XrayGhost",
                               "Quillmere/Transparent", "Quillmere/Outline", "Nothing"};
  for (int frame = 0; frame < 12; ++frame) {
    Run(std::string("square.sharedMaterial.shaderName = '") + names[frame % 6] + "'");
    Run("square.sharedMaterial:SetFloat('_FlashAmount', 0/0) square.sharedMaterial:SetFloat('_power', -1e30)");
    Frames(1);
  }
  Run("square.sharedMaterial.shaderName = 'Nothing' square.sharedMaterial.color = E.Color(1, 1, 1, 1)");
  // The drawn texture takes another size from a picture.
  Run("local big = E.Texture2D(64, 2) for x = 0, 63 do for y = 0, 1 do big:SetPixel(x, y, E.Color(0, 1, 0, 1)) end end "
      "big:Apply() assert(tex:LoadImage(big:EncodeToPNG())) assert(tex.width == 64)");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 360), 0, 1, 0)) << Describe(At(640, 360));
  // Let go by the script and the material while it is drawn: the square goes
  // on in its colour alone.
  Run("square.sharedMaterial.mainTexture = nil tex = nil collectgarbage() collectgarbage()");
  Frames(2);
  EXPECT_TRUE(Near(At(640, 360), 1, 1, 1)) << Describe(At(640, 360));
}

// Outlines keep their marks in the stencil, which starts again after 255 of
// them. Starting again inside a mask's clip must not leave the marks outside
// it standing: the last image's outline, drawn where an earlier one was,
// shows its own colour.
TEST_F(WorldPictureTest, OutlinesPastTheStencilsCountStillShowOutsideAMask) {
  Run(R"(
    local canvas = E.SceneObject('Canvas')
    canvas:AddComponent(E.RectTransform)
    canvas:AddComponent(E.Canvas)
    function Outlined(name, parent, x, y, color)
      local o = E.SceneObject(name)
      o.transform:SetParent(parent, false)
      local rect = o:AddComponent(E.RectTransform)
      rect.anchorMin = E.Vector2(0, 0) rect.anchorMax = E.Vector2(0, 0) rect.pivot = E.Vector2(0.5, 0.5)
      rect.sizeDelta = E.Vector2(40, 40) rect.anchoredPosition = E.Vector2(x, y)
      local image = o:AddComponent(E.UI.Image)
      image.color = E.Color(1, 1, 1, 1)
      local m = E.Material(name)
      m.shaderName = 'Quillmere/Outline'
      m:SetColor('_OutlineColor', color)
      m:SetFloat('_OutlineWidth', 4)
      image.material = m
      return o
    end
    Outlined('First', canvas.transform, 100, 600, E.Color(0, 1, 0, 1))
    Outlined('Earlier', canvas.transform, 640, 600, E.Color(1, 0, 0, 1))
    local mask = E.SceneObject('Mask')
    mask.transform:SetParent(canvas.transform, false)
    local rect = mask:AddComponent(E.RectTransform)
    rect.anchorMin = E.Vector2(0, 0) rect.anchorMax = E.Vector2(0, 0) rect.pivot = E.Vector2(0, 0)
    rect.sizeDelta = E.Vector2(400, 300) rect.anchoredPosition = E.Vector2(0, 0)
    mask:AddComponent(E.RectMask2D)
    for i = 1, 254 do Outlined('Masked' .. i, mask.transform, 200, 150, E.Color(1, 1, 0, 1)) end
    Outlined('Last', canvas.transform, 640, 600, E.Color(0, 0, 1, 1))
  )");
  Frames(1);
  EXPECT_TRUE(Near(At(640, 600), 1, 1, 1)) << Describe(At(640, 600));  // the image
  EXPECT_TRUE(Near(At(662, 600), 0, 0, 1)) << Describe(At(662, 600));  // the last outline over the earlier one
  EXPECT_TRUE(Near(At(222, 150), 1, 1, 0)) << Describe(At(222, 150));  // the masked outlines
}

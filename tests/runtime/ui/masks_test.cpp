// The hollow masks, the flowing frame, the outline and the graphic that never draws:
// their meshes vertex for vertex where it matters, and their touch filters.

#include <cmath>

#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/outline.h"
#include "runtime/ui/image_outline.h"
#include "runtime/ui/masks.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

class Masks : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    canvas_ = Engine::SceneObject::Create("Canvas");
    canvas_->AddComponent<Engine::RectTransform>();
    canvas_->AddComponent<Engine::Canvas>();
  }
  template <typename T>
  T* Ui(const std::string& name, Vector2 size, Vector2 at = {0, 0}) {
    Engine::SceneObject* o = Engine::SceneObject::Create(name);
    auto* r = o->AddComponent<Engine::RectTransform>();
    o->transform()->SetParent(canvas_->transform(), false);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(at);
    if constexpr (std::is_same_v<T, Engine::RectTransform>)
      return r;
    else
      return o->AddComponent<T>();
  }
  Engine::SceneObject* canvas_ = nullptr;
};

TEST_F(Masks, TheCircleMaskCutsRoundedCornersOutOfItsHole) {
  Engine::RectTransform* target = Ui<Engine::RectTransform>("Button", {200, 100});
  Engine::SceneObject* o = Engine::SceneObject::Create("Mask");
  o->AddComponent<Engine::RectTransform>()->SetSizeDelta({1000, 600});
  o->transform()->SetParent(canvas_->transform(), false);
  o->SetActive(false);
  auto* mask = o->AddComponent<Drask::HollowCircleMask>();
  mask->SetTarget(target);
  o->SetActive(true);  // created with its target: the boxes are computed now
  Frames(1);
  EXPECT_EQ(mask->vertexCount(), 8 + 4 * (6 + 2));
  // Bottom-left corner: apex, then the arc start at (L, B + c) with c = 200 / 10.
  EXPECT_EQ(mask->mesh().vertices[8].position, Vector3(-100, -50, 0));
  EXPECT_EQ(mask->mesh().vertices[9].position, Vector3(-100, -30, 0));
  EXPECT_NEAR(mask->mesh().vertices[8].uv0.x, -100.0f / 200 + 0.5f, 1e-6);

  // Bounds of the triangle count and radius; a radius of 0 is half the width.
  const struct {
    int triangles;
    float radius;
    int storedTriangles;
    float storedRadius;
  } cases[] = {{0, 10, 1, 10}, {5000, 10, 1000, 10}, {6, -3, 6, 0}};
  for (const auto& c : cases) {
    mask->TriangleNum = c.triangles;
    mask->Radius = c.radius;
    mask->SetAllDirty();
    Frames(1);
    EXPECT_EQ(mask->TriangleNum, c.storedTriangles);
    EXPECT_EQ(mask->Radius, c.storedRadius);
  }
  EXPECT_EQ(mask->mesh().vertices[9].position, Vector3(-100, 50, 0));  // c = 100: the arc starts at (L, B + 100)

  // Touches pass inside the target only, also when the hole is not drawn.
  mask->ShowHollowOut = false;
  mask->SetAllDirty();
  Frames(1);
  EXPECT_EQ(mask->vertexCount(), 8);
  EXPECT_FALSE(mask->IsRaycastLocationValid({640, 360}, nullptr));
  EXPECT_TRUE(mask->IsRaycastLocationValid({10, 10}, nullptr));
}

TEST_F(Masks, TheOutMaskFollowsItsTargetWithAMarginAndIsPlainWithoutOne) {
  auto* mask = Ui<Drask::HollowOutMask>("Mask", {1000, 600});
  Frames(1);
  EXPECT_EQ(mask->vertexCount(), 4);  // no target: the plain rectangle
  EXPECT_TRUE(mask->IsRaycastLocationValid({640, 360}, nullptr));
  Engine::RectTransform* target = Ui<Engine::RectTransform>("Button", {100, 40}, {50, 0});
  mask->SetTarget(target);
  Frames(1);
  ASSERT_EQ(mask->vertexCount(), 8);
  EXPECT_EQ(mask->mesh().vertices[0].position, Vector3(-500, 300, 0));
  EXPECT_EQ(mask->mesh().vertices[4].position, Vector3(0 - 20, 20 + 20, 0));
  EXPECT_EQ(mask->mesh().vertices[6].position, Vector3(100 + 20, -20 - 20, 0));
  // The margin widens only the drawn hole: a point inside it but off the target is blocked.
  EXPECT_FALSE(mask->IsRaycastLocationValid({640 + 50, 360}, nullptr));
  EXPECT_TRUE(mask->IsRaycastLocationValid({640 - 10, 360}, nullptr));

  target->SetSizeDelta({0, 0});
  target->SetAnchoredPosition({0, 0});
  Frames(1);
  EXPECT_EQ(mask->vertexCount(), 4);  // a target of no size at the origin: the plain rectangle
}

TEST_F(Masks, TheFlowingFrameRunsItsTextureAroundAndTheInvisibleGraphicDrawsNothing) {
  auto* light = Ui<UIFlowingLight>("Frame", {200, 100});
  Frames(1);
  EXPECT_EQ(light->vertexCount(), 0);  // no texture
  light->SetTexture(Engine::Texture2D::Make(4, 4).Get());
  for (int i = 0; i < 400; ++i) {
    Frames(1, 0.05);
    ASSERT_GE(light->uvRect().x, -1.0f);
    ASSERT_LE(light->uvRect().x, 0.0f);
  }
  ASSERT_EQ(light->vertexCount(), 10);
  const auto& v = light->mesh().vertices;
  // xR = 90, yT = 40, D = 260 with the pivot in the middle; u is offset by the flowing x.
  const float u0 = light->uvRect().x;
  EXPECT_NEAR(v[2].uv0.x, 90.0f / 260 + u0, 1e-5);
  EXPECT_EQ(v[9].position, v[1].position);
  EXPECT_NEAR(v[9].uv0.x, 1 + u0, 1e-5);
  EXPECT_EQ(v[4].uv0.y, 0);

  auto* catcher = Ui<Fenwrit::NoDrawGraphic>("Catcher", {100, 100});
  Frames(1);
  EXPECT_EQ(catcher->vertexCount(), 0);
  EXPECT_TRUE(catcher->Raycast({640, 360}, nullptr));
}

TEST_F(Masks, ABlinkGoesToItsColourAndBackOnceAndIgnoresASecondRequest) {
  Launch("");
  Run(R"(
    local o = Host.Engine.SceneObject('Flash'); o:AddComponent(Host.Engine.RectTransform)
    img = o:AddComponent(Host.Engine.UI.Image); img.color = Host.Engine.Color(0, 0, 0, 1)
    blink = o:AddComponent(Host.ImageBlink)
    blink.blinkColor = Host.Engine.Color(1, 1, 1, 1)
    blink:Blink()
  )");
  app_.SetTimeScale(0);  // unscaled by default
  Frames(15);
  Run("blink:Blink()");  // ignored while the first runs
  Frames(15);            // half a second: at the blink colour
  EXPECT_NEAR(Run("return img.color.r").AsNumber(), 1, 1e-3);
  Frames(31);  // and back
  EXPECT_NEAR(Run("return img.color.r").AsNumber(), 0, 1e-3);
  EXPECT_EQ(Engine::Tweens::PlayingCount(), 0);
}

// The outline effect draws its graphic's mesh four times beneath it, moved
// to each diagonal in its colour; its shortcuts tween colour, alpha and
// distance, and their twins run while the game's time stands still.
TEST_F(Masks, TheOutlineEffectDrawsFourMovedCopiesBeneathItsGraphic) {
  Engine::UI::Image* image = Ui<Engine::UI::Image>("Badge", {100, 50});
  Launch("");
  Run(R"(
    E = Host.Engine
    outline = E.SceneObject.Find('Badge'):AddComponent(E.UI.Outline)
    outline.effectColor = E.Color(1, 0, 0, 0.5)
    outline.effectDistance = E.Vector2(3, -2)
  )");
  Frames(1);
  const Engine::Mesh& mesh = image->mesh();
  ASSERT_EQ(mesh.vertexCount(), 4 * 5);
  ASSERT_EQ(mesh.indices.size(), 6u * 5);
  const Vector3 corner = mesh.vertices[16].position;  // the graphic itself comes last, on top
  EXPECT_EQ(mesh.vertices[16].color, Engine::Color(1, 1, 1, 1));
  const Vector2 offsets[] = {{3, -2}, {3, 2}, {-3, -2}, {-3, 2}};
  for (size_t copy = 0; copy < 4; ++copy) {
    const Engine::UIVertex& v = mesh.vertices[copy * 4];
    EXPECT_EQ(Vector2(v.position) - Vector2(corner), offsets[copy]) << copy;
    EXPECT_NEAR(v.color.r, 1, 1e-6);
    EXPECT_NEAR(v.color.a, 128.0 / 255, 1e-6);
    EXPECT_EQ(mesh.indices[copy * 6], static_cast<uint32_t>(copy * 4));
  }

  // The copies take the graphic's alpha unless told not to.
  Run("E.SceneObject.Find('Badge'):GetComponent(E.UI.Image).color = E.Color(1, 1, 1, 0.5)");
  Frames(1);
  EXPECT_NEAR(image->mesh().vertices[0].color.a, 64.0 / 255, 1e-6);
  Run("outline.useGraphicAlpha = false");
  Frames(1);
  EXPECT_NEAR(image->mesh().vertices[0].color.a, 128.0 / 255, 1e-6);

  // The shortcuts and their twins, on unscaled time while the game stands.
  app_.SetTimeScale(0);
  Run("outline:DOColor1(E.Color(0, 0, 1, 0.5), 1) outline:DOScale1(E.Vector2(5, 5), 1) outline:DOFade(0, 1)");
  Frames(60);
  EXPECT_NEAR(Run("return outline.effectColor.b").AsNumber(), 1, 1e-4);
  EXPECT_NEAR(Run("return outline.effectDistance.y").AsNumber(), 5, 1e-4);
  EXPECT_NEAR(Run("return outline.effectColor.a").AsNumber(), 0.5, 1e-4);  // the scaled fade waits
  app_.SetTimeScale(1);
  Run("outline:DOKill(false) outline:DOFade1(0.25, 0.5)");
  Frames(40);
  EXPECT_NEAR(Run("return outline.effectColor.a").AsNumber(), 0.25, 1e-4);
  Frames(1);
  EXPECT_NEAR(image->mesh().vertices[0].position.x - image->mesh().vertices[16].position.x, 5, 1e-4);

  // Distances hold within bounds; a disabled outline leaves the graphic alone.
  Run("outline.effectDistance = E.Vector2(0 / 0, 1e9)");
  EXPECT_EQ(RunText("local d = outline.effectDistance return d.x .. ' ' .. d.y"), "0.0 600.0");
  Run("outline.enabled = false");
  Frames(1);
  EXPECT_EQ(image->mesh().vertexCount(), 4);
  EXPECT_NE(RunText("return select(2, pcall(outline.DOColor1, outline))"), "");
}

// The outline switches the image's material and ramps the outline's alpha up
// and down on unscaled time, as long as the image draws with the outline.
TEST_F(Masks, TheOutlineSwitchesItsMaterialAndBlinksItsAlpha) {
  auto* image = Ui<Engine::UI::ImageOutline>("Icon", {64, 64});
  Engine::Ref<Engine::Material> outline = Engine::Material::Make("outline");
  outline->SetShaderName("UI/Outline");
  image->outlineMaterial = outline;
  Launch("").SetGlobal("icon", Engine::Convert<Engine::UI::ImageOutline*>::To(image));
  Run("icon.OutlineWidth = 3 icon.OpenOutline = true");
  ASSERT_EQ(image->material(), outline.Get());
  EXPECT_EQ(image->materialForRendering(), outline.Get());  // as drawing asks for it
  EXPECT_FLOAT_EQ(outline->GetFloat("_OutlineWidth"), 3);
  app_.SetTimeScale(0);  // the ramp runs on unscaled time
  Frames(30);            // half a second up from 0
  EXPECT_NEAR(outline->GetColor("_OutlineColor").a, 0.5f, 0.02f);
  Frames(45);  // up to 1, then down again
  const float falling = outline->GetColor("_OutlineColor").a;
  EXPECT_NEAR(falling, 0.75f, 0.05f);
  Frames(1);
  EXPECT_LT(outline->GetColor("_OutlineColor").a, falling);
  Run("icon.OutlineBlinkAlpha = 0");  // from 0 the next ramp rises
  Frames(6);
  EXPECT_NEAR(image->OutlineBlinkAlpha(), 0.1f, 0.02f);
  Run("icon.OpenOutline = false");
  EXPECT_EQ(image->material(), nullptr);
  Run("icon.OutlineBlink = false");
  const float held = image->OutlineBlinkAlpha();
  Frames(10);
  EXPECT_FLOAT_EQ(image->OutlineBlinkAlpha(), held);
}

}  // namespace

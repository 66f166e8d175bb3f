#pragma once
// Graphics: UI elements that draw a mesh. A graphic builds its mesh (in its
// rect transform's local space) only when marked dirty: a change of colour,
// sprite, text or rectangle marks it. Mesh effects on the same object then
// rewrite the vertices in component order (`BaseMeshEffect::ModifyMesh`), and
// material modifiers replace the material (`IMaterialModifier`).
//
// The `tint` of a graphic (set by controls for their pressed or disabled
// look) multiplies its colour when drawn without rebuilding the mesh.

#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/maths.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace Engine {
class Canvas;
}

namespace Engine::UI {

// A colour as a UI vertex stores it: each channel clamped to 0..1 and
// rounded to 8 bits, halves to even.
Color ToVertexColor(const Color& c);

// Writes the vertices and triangles of one mesh.
class VertexHelper : public Object {
 public:
  static void Describe(Class<VertexHelper, Object>& type);
  void Clear() { mesh_.Clear(); }
  int currentVertCount() const { return mesh_.vertexCount(); }
  int currentIndexCount() const { return static_cast<int>(mesh_.indices.size()); }
  void AddVert(const Vector3& position, const Color& color, const Vector2& uv) {
    mesh_.vertices.push_back(UIVertex{position, color, uv});
  }
  void AddTriangle(int a, int b, int c);
  // Four corners (bottom left, top left, top right, bottom right) as two triangles.
  void AddQuad(const Rect& r, const Vector4& uv, const Color& color);
  UIVertex GetVertex(int i) const;
  void SetVertex(int i, const UIVertex& v);
  Vector3 GetPosition(int i) const { return GetVertex(i).position; }
  void SetPosition(int i, const Vector3& p);
  Color GetColor(int i) const { return GetVertex(i).color; }
  void SetColor(int i, const Color& c);
  Mesh& mesh() { return mesh_; }
  const Mesh& mesh() const { return mesh_; }

 private:
  Mesh mesh_;
};

// The mesh hook: rewrites a graphic's vertices after it has built them.
class BaseMeshEffect : public Component {
 public:
  static void Describe(Class<BaseMeshEffect, Component>& type);
  virtual void ModifyMesh(VertexHelper& vh) = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void MarkGraphicDirty();
};

// The material hook: the material a graphic draws with.
class IMaterialModifier {
 public:
  virtual ~IMaterialModifier() = default;
  virtual Material* GetModifiedMaterial(Material* base) = 0;
};

// Decides whether a hit at a screen point counts.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) = 0;
};

// What the layout asks of an element; below zero means no opinion.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float minWidth() const { return 0; }
  virtual float minHeight() const { return 0; }
  virtual float preferredWidth() const { return -1; }
  virtual float preferredHeight() const { return -1; }
};

class Graphic : public Component, public ILayoutElement {
 public:
  static void Describe(Class<Graphic, Component>& type);

  const Color& color() const { return color_; }
  void SetColor(const Color& c);
  bool raycastTarget = true;
  Material* material() const { return material_.Get(); }
  void SetMaterial(Material* m);
  // After the material hooks.
  Material* materialForRendering();
  virtual Texture2D* mainTexture() const { return nullptr; }
  RectTransform* rectTransform() const;
  // The canvas this graphic draws on, or none.
  Canvas* canvas() const;
  // Depth among the graphics of its canvas, -1 while not drawn.
  int depth = -1;
  Color tint{1, 1, 1, 1};
  float alpha() const { return color_.a; }

  void SetVerticesDirty();
  void SetMaterialDirty() { SetVerticesDirty(); }
  void SetAllDirty() { SetVerticesDirty(); }
  bool IsDirty() const { return dirty_; }
  // Builds the mesh now (the layout pass calls it for dirty graphics).
  void Rebuild();
  const Mesh& mesh() const { return vh_.mesh(); }
  Mesh& meshForTests() { return vh_.mesh(); }
  int vertexCount() const { return vh_.currentVertCount(); }
  // A screen point on this graphic's rectangle?
  virtual bool Raycast(const Vector2& screenPoint, Camera* eventCamera);

  // Raised after every rebuild.
  Event<> rebuilt;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  virtual void OnPopulateMesh(VertexHelper& vh);

  Color color_{1, 1, 1, 1};
  Ref<Material> material_;

 private:
  VertexHelper vh_;
  bool dirty_ = false;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
 public:
  static void Describe(Class<Image, Graphic>& type);

  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* s);
  int type() const { return type_; }
  void SetType(int t);
  int fillMethod() const { return fillMethod_; }
  void SetFillMethod(int m);
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int v);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool v);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v);
  bool fillCenter = true;
  // A sprite named by its atlas's tag instead of `sprite`: bound late, when
  // the image is enabled without a sprite, through `SpriteAtlasManager`.
  std::string atlasTag;
  std::string spriteName;
  void SetNativeSize();
  Texture2D* mainTexture() const override;
  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void OnEnable() override;
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  void Sliced(VertexHelper& vh, const Rect& r, const Color& c);
  void Filled(VertexHelper& vh, const Rect& r, const Color& c);

  Ref<Sprite> sprite_;
  int type_ = static_cast<int>(ImageType::Simple);
  int fillMethod_ = static_cast<int>(FillMethod::Radial360);
  float fillAmount_ = 1;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
};

class RawImage : public Graphic {
 public:
  static void Describe(Class<RawImage, Graphic>& type);
  Texture2D* texture() const { return texture_.Get(); }
  void SetTexture(Texture2D* t);
  const Rect& uvRect() const { return uvRect_; }
  void SetUvRect(const Rect& r);
  void SetNativeSize();
  Texture2D* mainTexture() const override { return texture_.Get(); }
  float preferredWidth() const override { return texture_ ? static_cast<float>(texture_->width()) : 0; }
  float preferredHeight() const override { return texture_ ? static_cast<float>(texture_->height()) : 0; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Texture2D> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace Engine::UI

#pragma once
// What the world shows: renderers that turn an object into triangles for the
// cameras, and the plain-data components around them.
//
// Every renderer draws unlit with its first material. The main colour is
// "_Color" (else "_BaseColor") and the main texture "_MainTex" (else
// "_BaseMap"), with "_MainTex_ST" as scale and offset; a non-empty property
// block overrides the material's values. The material's shader name picks one
// of the built-in shaders (engine/graphics/shading.h).
//
// `Emit` gives the renderer's triangles in world space; the presenter asks
// for them once per camera that sees the object's layer. Meshes are opaque;
// what blends (sprites, lines, trails, particles, text) says so in its
// geometry.

#include <string>
#include <vector>

#include "engine/base/maths.h"
#include "engine/graphics/font.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/shading.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/text_layout.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"
#include "engine/scene/component.h"

namespace Engine {

class Camera;
class Transform;

struct WorldVertex {
  Vector3 position{0, 0, 0};
  Color color{1, 1, 1, 1};
  Vector2 uv{0, 0};
};

// Triangles of one renderer in world space. `texture` replaces the
// material's main texture when set (glyph textures of texts).
struct WorldGeometry {
  std::vector<WorldVertex> vertices;
  std::vector<uint32_t> indices;
  const Texture2D* texture = nullptr;
  bool ownUV = false;   // uv are final: the material's scale and offset do not apply
  bool blends = false;  // drawn with what blends, far to near, without writing depth
  bool redraw = false;  // another renderer's triangles again: only what the shader adds shows
  void Clear() {
    vertices.clear();
    indices.clear();
    texture = nullptr;
    ownUV = false;
    blends = false;
    redraw = false;
  }
  // A quad a, b, c, d counter-clockwise with the uv rectangle (u0, v0)-(u1, v1).
  void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color,
            const Vector4& uv = Vector4(0, 0, 1, 1));
};

class Renderer : public Component {
 public:
  static void Describe(Class<Renderer, Component>& type);

  Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].Get(); }
  void SetSharedMaterial(Material* m);
  // This renderer's own copy of its first material, made on first read.
  Material* material();
  void SetMaterial(Material* m);
  std::vector<Ref<Material>> GetMaterials();
  void SetMaterials(const std::vector<Ref<Material>>& list);

  // Copies the block's values into the renderer (an empty block removes the override).
  void SetPropertyBlock(MaterialPropertyBlock* block);
  // Fills `block` with the renderer's overrides (empty when it has none).
  void GetPropertyBlock(MaterialPropertyBlock* block) const;
  bool HasPropertyBlock() const { return !block_.Empty(); }

  // What a drawing uses: block first, then the material.
  Color TintColor() const;
  const Texture2D* MainTexture() const;
  Vector4 MainTextureST() const;
  // The built-in shader of the first material, with its properties.
  Shading shading() const { return Shading::Of(sharedMaterial(), &block_); }

  virtual void Emit(const Camera& camera, WorldGeometry& out) = 0;

  std::vector<Ref<Material>> sharedMaterials;
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";
  bool receiveShadows = true;
  int shadowCastingMode = 1;  // 0 off, 1 on, 2 two-sided, 3 shadows only

 private:
  bool instanced_ = false;
  MaterialPropertyBlock block_;
};

class MeshFilter : public Component {
 public:
  static void Describe(Class<MeshFilter, Component>& type);
  Mesh* sharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(Mesh* m) { mesh_ = Ref<Mesh>(m); }

 private:
  Ref<Mesh> mesh_;
};

// Draws the object's `MeshFilter` mesh, or the glyphs of its `TextMesh`.
class MeshRenderer : public Renderer {
 public:
  static void Describe(Class<MeshRenderer, Renderer>& type);
  void Emit(const Camera& camera, WorldGeometry& out) override;
};

// A mesh whose vertices follow bones. A vertex moves with up to four bones
// (`Mesh::boneIndices`, `Mesh::boneWeights`). The bind pose is the mesh's
// `bindposes`, or, when it has none, the bones' placement when the renderer
// first skins.
class SkinnedMeshRenderer : public Renderer {
 public:
  static void Describe(Class<SkinnedMeshRenderer, Renderer>& type);
  Mesh* sharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(Mesh* m) { mesh_ = Ref<Mesh>(m); }
  // The current pose into `mesh`, in this renderer's local space.
  void BakeMesh(Mesh* mesh);
  void Emit(const Camera& camera, WorldGeometry& out) override;

  std::vector<Handle<Transform>> bones;
  Handle<Transform> rootBone;

 private:
  // Skinned positions in world space; false without a mesh.
  bool Skin(std::vector<Vector3>& out);
  Ref<Mesh> mesh_;
};

class SpriteRenderer : public Renderer {
 public:
  static void Describe(Class<SpriteRenderer, Renderer>& type);
  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* s) { sprite_ = Ref<Sprite>(s); }
  void Emit(const Camera& camera, WorldGeometry& out) override;

  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;

 private:
  Ref<Sprite> sprite_;
};

// A ribbon through points, turned to face the camera, its width and colour
// running from the start values to the end values.
class LineRenderer : public Renderer {
 public:
  static void Describe(Class<LineRenderer, Renderer>& type);
  int positionCount() const { return static_cast<int>(positions.size()); }
  // More than kMaxPoints is an argument error.
  static constexpr int kMaxPoints = 1 << 16;
  void SetPositionCount(int n);
  // An index outside the points is an argument error.
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& list) { positions = list; }
  std::vector<Vector3> GetPositions() const { return positions; }
  void Emit(const Camera& camera, WorldGeometry& out) override;

  std::vector<Vector3> positions;
  float startWidth = 1;
  float endWidth = 1;
  float widthMultiplier = 1;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  bool useWorldSpace = true;
  bool loop = false;
};

// The path its object moved along in the last `time` seconds of game time.
class TrailRenderer : public Renderer {
 public:
  static void Describe(Class<TrailRenderer, Renderer>& type);
  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;
  void AddPosition(const Vector3& p);
  void Emit(const Camera& camera, WorldGeometry& out) override;

  float time = 5;
  float startWidth = 1;
  float endWidth = 0;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;
  bool emitting = true;

 protected:
  void LateUpdate() override;

 private:
  struct Point {
    Vector3 position;
    double born;
  };
  std::vector<Point> points_;
};

// Text shown in the world, drawn by the object's `MeshRenderer` (which sets
// its sort order). A font pixel is `characterSize` / 10 world units.
class TextMesh : public Component {
 public:
  static void Describe(Class<TextMesh, Component>& type);
  Font* font() const;
  void SetFont(Font* f) { font_ = Ref<Font>(f); }
  void EmitGlyphs(WorldGeometry& out) const;

  std::string text;
  int fontSize = 0;  // 0: 13 pixels
  float characterSize = 1;
  float lineSpacing = 1;
  int anchor = static_cast<int>(TextAnchor::UpperLeft);
  int alignment = 0;  // 0 left, 1 centre, 2 right
  Color color{1, 1, 1, 1};
  bool richText = true;

 private:
  Ref<Font> font_;
};

// The signed-distance-field text of the world, a renderer of its own. One
// world unit is ten font points; `rectSize` wraps lines when its width is set.
class SdfText3D : public Renderer {
 public:
  static void Describe(Class<SdfText3D, Renderer>& type);
  Font* font() const;
  void SetFont(Font* f) { font_ = Ref<Font>(f); }
  void Emit(const Camera& camera, WorldGeometry& out) override;

  std::string text;
  float fontSize = 36;
  Color color{1, 1, 1, 1};
  int alignment = static_cast<int>(TextAnchor::MiddleCenter);
  Vector2 rectSize{0, 0};
  bool richText = true;

 private:
  Ref<Font> font_;
};

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };

// A light as plain data for whoever reads it: nothing is lit by it.
class Light : public Component {
 public:
  static void Describe(Class<Light, Component>& type);
  int type = static_cast<int>(LightType::Directional);
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  float shadowStrength = 1;
  int shadows = 0;  // 0 none, 1 hard, 2 soft
  float bounceIntensity = 1;
  int cullingMask = -1;
};

}  // namespace Engine

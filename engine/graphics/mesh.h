#pragma once
// A mesh: vertices with texture coordinates and colours, and triangles as
// index triples. UI graphics build theirs each time they are dirty; the
// drawing reads them as they stand.

#include <cstdint>
#include <vector>

#include "engine/base/maths.h"
#include "engine/reflect/class.h"
#include "engine/reflect/values.h"

namespace Engine {

struct UIVertex {
  Vector3 position{0, 0, 0};
  Color color{1, 1, 1, 1};
  Vector2 uv0{0, 0};
};

class Mesh : public Object {
 public:
  static void Describe(Class<Mesh, Object>& type);
  static Ref<Mesh> Make() { return New<Mesh>(); }

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  std::vector<Vector3> GetPositions() const;
  std::vector<Color> GetColors() const;

  // Scripts and scene files build meshes from these, in any order (a scene
  // file's fields come alphabetically): each list sets its part of the
  // vertices and adds vertices when it is longer; the positions give the
  // count. Triangles are index triples; a triangle naming a vertex that is
  // not there is not drawn.
  void SetPositions(const std::vector<Vector3>& list);
  void SetColors(const std::vector<Color>& list);
  std::vector<Vector2> GetUV() const;
  void SetUV(const std::vector<Vector2>& list);
  std::vector<int> GetTriangles() const;
  void SetTriangles(const std::vector<int>& list);
  std::vector<Vector4> GetBoneIndices() const { return boneIndices; }
  void SetBoneIndices(const std::vector<Vector4>& list) { boneIndices = list; }
  std::vector<Vector4> GetBoneWeights() const { return boneWeights; }
  void SetBoneWeights(const std::vector<Vector4>& list) { boneWeights = list; }

  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
  // Skinning, one entry a vertex: up to four bone numbers and their weights.
  std::vector<Vector4> boneIndices;
  std::vector<Vector4> boneWeights;
  // Per bone: world-to-bone matrices of the bind pose.
  std::vector<Matrix4x4> bindposes;
};

}  // namespace Engine

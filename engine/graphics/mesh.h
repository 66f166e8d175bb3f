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

  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
};

}  // namespace Engine

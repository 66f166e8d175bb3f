#include "engine/graphics/mesh.h"

namespace Engine {

void Mesh::Describe(Class<Mesh, Object>& type) {
  type.Factory<&Mesh::Make>();
  type.Method<&Mesh::Clear>("Clear");
  type.Property<&Mesh::vertexCount>("vertexCount");
  type.Property<&Mesh::triangleCount>("triangleCount");
  type.Method<&Mesh::GetPositions>("GetPositions");
  type.Method<&Mesh::GetColors>("GetColors");
}

std::vector<Vector3> Mesh::GetPositions() const {
  std::vector<Vector3> out;
  out.reserve(vertices.size());
  for (const UIVertex& v : vertices) out.push_back(v.position);
  return out;
}

std::vector<Color> Mesh::GetColors() const {
  std::vector<Color> out;
  out.reserve(vertices.size());
  for (const UIVertex& v : vertices) out.push_back(v.color);
  return out;
}

}  // namespace Engine

/*
 * Moves mesh data between plain lists and one array of whole vertices, and names those accessors
 * for scripts and scene files. Getters gather one member of each vertex into a new list, while
 * setters write one member and leave the others alone. Only the positions can lower the vertex
 * count.
 */
#include "engine/graphics/mesh.h"

#include <string>

#include "engine/base/error.h"

namespace Engine {

void Mesh::Describe(Class<Mesh, Object>& type) {
  type.Factory<&Mesh::Make>();
  type.Method<&Mesh::Clear>("Clear");
  type.Property<&Mesh::vertexCount>("vertexCount");
  type.Property<&Mesh::triangleCount>("triangleCount");
  type.Method<&Mesh::GetPositions>("GetPositions");
  type.Method<&Mesh::GetColors>("GetColors");
  type.Property<&Mesh::GetPositions, &Mesh::SetPositions>("vertices", kScripted | kStored);
  type.Property<&Mesh::GetColors, &Mesh::SetColors>("colors", kScripted | kStored);
  type.Property<&Mesh::GetUV, &Mesh::SetUV>("uv", kScripted | kStored);
  type.Property<&Mesh::GetTriangles, &Mesh::SetTriangles>("triangles", kScripted | kStored);
  type.Property<&Mesh::GetBoneIndices, &Mesh::SetBoneIndices>("boneIndices", kScripted | kStored);
  type.Property<&Mesh::GetBoneWeights, &Mesh::SetBoneWeights>("boneWeights", kScripted | kStored);
}

// Sets the vertex count exactly. If four colours came first and three positions follow, the fourth
// vertex goes. Added vertices start white with uv 0.
void Mesh::SetPositions(const std::vector<Vector3>& list) {
  vertices.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) vertices[i].position = list[i];
}

// Grows the array but does not shrink it, so colours may arrive before positions. A shorter list
// leaves the later vertices' colours unchanged.
void Mesh::SetColors(const std::vector<Color>& list) {
  if (list.size() > vertices.size()) vertices.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) vertices[i].color = list[i];
}

std::vector<Vector2> Mesh::GetUV() const {
  std::vector<Vector2> out;
  out.reserve(vertices.size());
  for (const UIVertex& v : vertices) out.push_back(v.uv0);
  return out;
}

void Mesh::SetUV(const std::vector<Vector2>& list) {
  if (list.size() > vertices.size()) vertices.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) vertices[i].uv0 = list[i];
}

std::vector<int> Mesh::GetTriangles() const { return {indices.begin(), indices.end()}; }

// Both checks run before the assignment, so a rejected list leaves the old triangles in place.
// Indices past the last vertex are accepted, because the vertices may be set later.
void Mesh::SetTriangles(const std::vector<int>& list) {
  if (list.size() % 3 != 0) throw ArgumentError("Mesh.triangles: the index count is not a multiple of 3");
  for (int i : list)
    if (i < 0) throw ArgumentError("Mesh.triangles: index " + std::to_string(i) + " is negative");
  indices.assign(list.begin(), list.end());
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

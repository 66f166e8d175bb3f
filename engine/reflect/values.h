#pragma once
// The maths value types as scripts see them: Vector2, Vector3, Vector4,
// Quaternion, Color, Rect and Ray are copied in and out (assigning
// `transform.position` copies the vector in).

#include "engine/reflect/class.h"

namespace Engine {

class Registry;

template <>
struct Describer<Vector2> {
  static void Describe(Class<Vector2>& type);
};
template <>
struct Describer<Vector3> {
  static void Describe(Class<Vector3>& type);
};
template <>
struct Describer<Vector4> {
  static void Describe(Class<Vector4>& type);
};
template <>
struct Describer<Quaternion> {
  static void Describe(Class<Quaternion>& type);
};
template <>
struct Describer<Color> {
  static void Describe(Class<Color>& type);
};
template <>
struct Describer<Rect> {
  static void Describe(Class<Rect>& type);
};
// Made from an origin and a direction, which is made unit length (a zero
// direction stays zero and hits nothing).
template <>
struct Describer<Ray> {
  static void Describe(Class<Ray>& type);
};

void RegisterValueTypes(Registry& registry);

}  // namespace Engine

#pragma once
// Which types are values: copied in and out of scripts whole, stored inline.
// The engine's maths types are; a value type of another folder specialises
// `IsValueType` beside its definition.

#include <type_traits>

#include "engine/base/maths.h"

namespace Engine {

template <typename T>
struct IsValueType : std::false_type {};

template <>
struct IsValueType<Vector2> : std::true_type {};
template <>
struct IsValueType<Vector3> : std::true_type {};
template <>
struct IsValueType<Vector4> : std::true_type {};
template <>
struct IsValueType<Quaternion> : std::true_type {};
template <>
struct IsValueType<Color> : std::true_type {};
template <>
struct IsValueType<Rect> : std::true_type {};
template <>
struct IsValueType<Ray> : std::true_type {};

}  // namespace Engine

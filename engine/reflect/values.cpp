/*
 * Describes the maths value types to the reflection registry, so that scripts can build them, read
 * their fields and call their helpers. The small free functions are the thunks behind the
 * described members: those bound with Extension take the value by pointer, those bound with
 * Property take no arguments and return a constant, and those bound with Method take their
 * operands as ordinary parameters. RegisterValueTypes hands the types to the registry, and the
 * structFromList hooks turn a plain list of numbers into a value.
 */
#include "engine/reflect/values.h"

#include <glm/gtx/norm.hpp>

#include "engine/reflect/registry.h"

namespace Engine {
namespace {

// Fills the first N floats at out from a list, so T must be laid out as N consecutive floats.
// Missing numbers become 0 and extra ones are ignored: {1, 2} read as a Vector3 gives (1, 2, 0).
// The elements must be Int or Number, because AsNumber doesn't check for other kinds.
template <typename T, int N>
void FromNumbers(std::span<const Value> numbers, void* out) {
  auto* f = static_cast<float*>(out);
  for (int i = 0; i < N; ++i)
    f[i] = i < static_cast<int>(numbers.size()) ? static_cast<float>(numbers[static_cast<size_t>(i)].AsNumber()) : 0.0f;
}

Vector2 MakeVector2(float x, float y) { return Vector2(x, y); }
Vector3 MakeVector3(float x, float y, float z) { return Vector3(x, y, z); }
Vector4 MakeVector4(float x, float y, float z, float w) { return Vector4(x, y, z, w); }
// Scripts pass x, y, z, w, but the constructor takes w first, so the order changes here.
Quaternion MakeQuaternion(float x, float y, float z, float w) { return Quaternion(w, x, y, z); }
Color MakeColor(float r, float g, float b, float a) { return Color{r, g, b, a}; }
Rect MakeRect(float x, float y, float w, float h) { return Rect{x, y, w, h}; }
// Scales the direction to length 1, so the distance given to GetPoint is in world units: (0, 0, 5)
// becomes (0, 0, 1). The length test keeps a zero direction from being divided by zero.
Ray MakeRay(const Vector3& origin, const Vector3& direction) {
  const float length = glm::length(direction);
  return Ray{origin, length > 0 ? direction / length : Vector3(0, 0, 0)};
}
Vector3 RayGetPoint(Ray* r, float d) { return r->GetPoint(d); }

float Magnitude3(const Vector3* v) { return glm::length(*v); }
float SqrMagnitude3(const Vector3* v) { return glm::length2(*v); }
// Vectors no longer than 1e-5 come back as zero, because dividing by so small a length would blow
// up rounding noise into a direction.
Vector3 Normalized3(const Vector3* v) {
  const float l = glm::length(*v);
  return l > 1e-5f ? *v / l : Vector3(0);
}
Vector3 Zero3() { return Vector3(0); }
Vector3 One3() { return Vector3(1); }
Vector3 Up3() { return Vector3(0, 1, 0); }
Vector3 Forward3() { return Vector3(0, 0, 1); }
Vector3 Right3() { return Vector3(1, 0, 0); }
float Distance3(const Vector3& a, const Vector3& b) { return glm::distance(a, b); }
float Dot3(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
Vector3 Cross3(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
// Clamps t to 0..1, so the result never runs past either end: from 0 to 10, t = 0.25 gives 2.5 and
// t = 1.5 gives 10.
Vector3 Lerp3(const Vector3& a, const Vector3& b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + (b - a) * t;
}
Vector3 Add3(const Vector3& a, const Vector3& b) { return a + b; }
Vector3 Sub3(const Vector3& a, const Vector3& b) { return a - b; }
Vector3 Scale3(const Vector3& a, float s) { return a * s; }
// Compares with a tolerance instead of bit by bit. The limit applies to the squared distance, so
// points closer than about 1e-5 are equal: a gap of 1e-6 squares to 1e-12 and passes, while 1e-4
// squares to 1e-8 and fails.
bool Eq3(const Vector3& a, const Vector3& b) { return glm::length2(a - b) < 9.99999944e-11f; }

float Magnitude2(const Vector2* v) { return glm::length(*v); }
Vector2 Zero2() { return Vector2(0); }
Vector2 One2() { return Vector2(1); }
Vector2 Add2(const Vector2& a, const Vector2& b) { return a + b; }
Vector2 Sub2(const Vector2& a, const Vector2& b) { return a - b; }
float Distance2(const Vector2& a, const Vector2& b) { return glm::distance(a, b); }

// The first argument is w, so this is the rotation that changes nothing.
Quaternion Identity() { return Quaternion(1, 0, 0, 0); }
Quaternion Euler(float x, float y, float z) { return EulerToQuaternion(Vector3(x, y, z)); }
Vector3 QuatEuler(const Quaternion* q) { return QuaternionToEuler(*q); }
Quaternion QuatMul(const Quaternion& a, const Quaternion& b) { return a * b; }

Color White() { return Color{1, 1, 1, 1}; }
Color Black() { return Color{0, 0, 0, 1}; }
Color Clear() { return Color{0, 0, 0, 0}; }

}  // namespace

void Describer<Vector2>::Describe(Class<Vector2>& type) {
  type.Name("Engine", "Vector2");
  type.Info().structFromList = &FromNumbers<Vector2, 2>;
  type.Factory<&MakeVector2>().Defaults(0.0f, 0.0f);
  type.Field<&Vector2::x>("x");
  type.Field<&Vector2::y>("y");
  type.Extension<&Magnitude2>("magnitude");
  type.Property<&Zero2>("zero");
  type.Property<&One2>("one");
  // Names such as __add, __sub, __mul and __eq are the ones Lua looks up for its operators, so
  // they must be spelled exactly like this.
  type.Method<&Add2>("__add");
  type.Method<&Sub2>("__sub");
  type.Method<&Distance2>("Distance");
}

void Describer<Vector3>::Describe(Class<Vector3>& type) {
  type.Name("Engine", "Vector3");
  type.Info().structFromList = &FromNumbers<Vector3, 3>;
  type.Factory<&MakeVector3>().Defaults(0.0f, 0.0f, 0.0f);
  type.Field<&Vector3::x>("x");
  type.Field<&Vector3::y>("y");
  type.Field<&Vector3::z>("z");
  type.Extension<&Magnitude3>("Magnitude");
  type.Extension<&SqrMagnitude3>("SqrMagnitude");
  type.Extension<&Normalized3>("Normalized");
  type.Property<&Zero3>("zero");
  type.Property<&One3>("one");
  type.Property<&Up3>("up");
  type.Property<&Forward3>("forward");
  type.Property<&Right3>("right");
  type.Method<&Distance3>("Distance");
  type.Method<&Dot3>("Dot");
  type.Method<&Cross3>("Cross");
  type.Method<&Lerp3>("Lerp");
  type.Method<&Add3>("__add");
  type.Method<&Sub3>("__sub");
  // Scale3 takes the vector first and the number second; there is no thunk here for the other
  // order or for a product of two vectors.
  type.Method<&Scale3>("__mul");
  type.Method<&Eq3>("__eq");
}

void Describer<Vector4>::Describe(Class<Vector4>& type) {
  type.Name("Engine", "Vector4");
  type.Info().structFromList = &FromNumbers<Vector4, 4>;
  type.Factory<&MakeVector4>().Defaults(0.0f, 0.0f, 0.0f, 0.0f);
  type.Field<&Vector4::x>("x");
  type.Field<&Vector4::y>("y");
  type.Field<&Vector4::z>("z");
  type.Field<&Vector4::w>("w");
}

void Describer<Quaternion>::Describe(Class<Quaternion>& type) {
  type.Name("Engine", "Quaternion");
  // The count of numbers selects the meaning, so FromNumbers can't serve here. {0, 90, 0} is a
  // turn of 90 degrees about y, while {0, 0, 0, 1} is read as x, y, z, w and gives the identity.
  type.Info().structFromList = [](std::span<const Value> n, void* out) {
    auto get = [&](size_t i) { return i < n.size() ? static_cast<float>(n[i].AsNumber()) : 0.0f; };
    // Three numbers are Euler angles in degrees; four are x, y, z, w.
    *static_cast<Quaternion*>(out) =
        n.size() == 3 ? EulerToQuaternion(Vector3(get(0), get(1), get(2))) : Quaternion(get(3), get(0), get(1), get(2));
  };
  // The last default is w = 1, so with the defaults for all four the result is the identity and
  // not a zero quaternion.
  type.Factory<&MakeQuaternion>().Defaults(0.0f, 0.0f, 0.0f, 1.0f);
  type.Field<&Quaternion::x>("x");
  type.Field<&Quaternion::y>("y");
  type.Field<&Quaternion::z>("z");
  type.Field<&Quaternion::w>("w");
  type.Property<&Identity>("identity");
  type.Method<&Euler>("Euler");
  type.Extension<&QuatEuler>("eulerAngles");
  type.Method<&QuatMul>("__mul");
}

void Describer<Color>::Describe(Class<Color>& type) {
  type.Name("Engine", "Color");
  // Has its own reader because a missing alpha must be 1, where FromNumbers would give 0 and make
  // the colour fully transparent. {0.5} gives (0.5, 0, 0, 1).
  type.Info().structFromList = [](std::span<const Value> n, void* out) {
    auto get = [&](size_t i, float d) { return i < n.size() ? static_cast<float>(n[i].AsNumber()) : d; };
    *static_cast<Color*>(out) = Color{get(0, 0), get(1, 0), get(2, 0), get(3, 1)};
  };
  type.Factory<&MakeColor>().Defaults(1.0f);
  type.Field<&Color::r>("r");
  type.Field<&Color::g>("g");
  type.Field<&Color::b>("b");
  type.Field<&Color::a>("a");
  type.Property<&White>("white");
  type.Property<&Black>("black");
  type.Property<&Clear>("clear");
}

void Describer<Rect>::Describe(Class<Rect>& type) {
  type.Name("Engine", "Rect");
  // Four numbers are read as x, y, width, height, which relies on Rect storing them in that order.
  type.Info().structFromList = &FromNumbers<Rect, 4>;
  type.Factory<&MakeRect>();
  type.Field<&Rect::x>("x");
  type.Field<&Rect::y>("y");
  type.Field<&Rect::width>("width");
  type.Field<&Rect::height>("height");
}

// Sets no structFromList, unlike the other types here: a ray is made from two vectors, not from a
// flat list of numbers. The fields are bound directly, so writing direction skips the scaling that
// MakeRay does.
void Describer<Ray>::Describe(Class<Ray>& type) {
  type.Name("Engine", "Ray");
  type.Factory<&MakeRay>();
  type.Field<&Ray::origin>("origin");
  type.Field<&Ray::direction>("direction");
  type.Extension<&RayGetPoint>("GetPoint");
}

void RegisterValueTypes(Registry& registry) {
  registry.Register<Vector2>();
  registry.Register<Vector3>();
  registry.Register<Vector4>();
  registry.Register<Quaternion>();
  registry.Register<Color>();
  registry.Register<Rect>();
  registry.Register<Ray>();
}

}  // namespace Engine

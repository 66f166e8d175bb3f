/*
 * Builds the ready-made tweens for cameras, materials, lights, renderers, transforms and UI. Most
 * shortcuts end in one of two helpers: Value makes a Tweener from a getter, a setter and an end
 * value, and Function makes a FunctionTween from a callback that records the starting state and
 * one that applies a progress `e`. Both helpers check the receiver, set it as the tween's target
 * and add the tween to Tweens before returning it. Axis, Shake, Punch, Jump and By sit on top of
 * them and reach the property through a pair of get and set functions. Starting state sits behind
 * a shared_ptr that both callbacks capture, and is read by the begin callback rather than by the
 * shortcut itself.
 */
#include "engine/tween/shortcuts.h"

#include <utf8cpp/utf8.h>

#include <cmath>
#include <memory>

#include "engine/base/error.h"
#include "engine/scene/random.h"

namespace Engine::Shortcuts {

namespace {

using V = Tweener::Values;
constexpr float kPi = 3.14159265358979f;

// The Of overloads pack a property into the four floats a Tweener works on, filling unused places
// with 0. As is the reverse, so both must keep the same component order for a type.
V Of(float a) { return {a, 0, 0, 0}; }
V Of(const Vector2& a) { return {a.x, a.y, 0, 0}; }
V Of(const Vector3& a) { return {a.x, a.y, a.z, 0}; }
V Of(const Vector4& a) { return {a.x, a.y, a.z, a.w}; }
V Of(const Color& c) { return {c.r, c.g, c.b, c.a}; }
V Of(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
// The order is w, x, y, z, which is also the argument order of the Quaternion constructor used in
// As.
V Of(const Quaternion& q) { return {q.w, q.x, q.y, q.z}; }

template <typename T>
T As(const V& v);
template <>
float As(const V& v) {
  return v[0];
}
template <>
Vector2 As(const V& v) {
  return {v[0], v[1]};
}
template <>
Vector3 As(const V& v) {
  return {v[0], v[1], v[2]};
}
template <>
Vector4 As(const V& v) {
  return {v[0], v[1], v[2], v[3]};
}
template <>
Color As(const V& v) {
  return {v[0], v[1], v[2], v[3]};
}
template <>
Rect As(const V& v) {
  return {v[0], v[1], v[2], v[3]};
}
// Values between two rotations, or an end value given by the caller, need not have length 1, so
// the result is normalised before it reaches a setter.
template <>
Quaternion As(const V& v) {
  return glm::normalize(Quaternion(v[0], v[1], v[2], v[3]));
}

// How many of the four floats a type really uses. Vector4, Color, Rect and Quaternion use the
// general value of 4; a new smaller type needs its own specialisation here.
template <typename T>
constexpr int kDims = 4;
template <>
constexpr int kDims<float> = 1;
template <>
constexpr int kDims<Vector2> = 2;
template <>
constexpr int kDims<Vector3> = 3;

// Returns the target so that a call can be chained onto the check. `what` is put in front of the
// message, which is why the shortcuts pass their name all the way down.
template <typename R>
R* Need(R* target, const char* what) {
  if (!target) throw ArgumentError(std::string(what) + ": the receiver is none");
  return target;
}

// A value tween of the receiver through a getter and a setter of type T.
template <typename T, typename R, typename G, typename S>
Ref<Tween> Value(const char* what, R* target, G get, S set, T to, float d) {
  // Checked before anything is built, so a null receiver fails in the shortcut call and not at a
  // later step inside a callback.
  Need(target, what);
  Ref<Tweener> t = New<Tweener>(
      kDims<T>, [target, get] { return Of(static_cast<T>(get(target))); },
      [target, set](const V& v) { set(target, As<T>(v)); }, Of(to), d);
  // Rotations are interpolated along the arc between them; the other types go component by
  // component.
  if constexpr (std::is_same_v<T, Quaternion>) t->slerp = true;
  t->SetTarget(target);
  Tweens::Add(t.Get());
  return t;
}

// One axis of a vector property.
template <typename Vec, typename R, typename G, typename S>
Ref<Tween> Axis(const char* what, R* target, G get, S set, int axis, float to, float d) {
  // The tween itself runs on one float. The setter reads the whole vector again at each step and
  // replaces one component, so DOMoveX and DOMoveY can run on the same transform together: neither
  // writes back an old value of the other's axis.
  return Value<float>(
      what, target, [get, axis](R* r) { return get(r)[axis]; },
      [get, set, axis](R* r, float v) {
        Vec now = get(r);
        now[axis] = v;
        set(r, now);
      },
      to, d);
}

// For tweens that can't be expressed as one value going to one end value. `begin` may be nullptr,
// which gives an empty std::function, when there is no starting state to read.
template <typename R>
Ref<Tween> Function(const char* what, R* target, std::function<void()> begin, std::function<void(float)> apply,
                    float d) {
  Need(target, what);
  Ref<FunctionTween> t = New<FunctionTween>(std::move(begin), std::move(apply), d);
  t->SetTarget(target);
  Tweens::Add(t.Get());
  return t;
}

// A direction that changes at each of `steps` beats of a tween, the same for the same beat.
Vector3 Beat(uint32_t seed, int beat) {
  // Mixes seed and beat into one number without storing anything, so a beat can be asked for many
  // times, or out of order, and gives the same direction again.
  uint32_t h = seed * 2654435761u ^ static_cast<uint32_t>(beat) * 40503u;
  auto next = [&h] {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    // The remainder lies in 0 to 20000, which maps to -1 to 1: 0 gives -1, 10000 gives 0 and 20000
    // gives 1.
    return static_cast<float>(h % 20001) / 10000.0f - 1.0f;
  };
  Vector3 v(next(), next(), next());
  const float l = glm::length(v);
  // A vector this short has no reliable direction and dividing by its length could blow up, so the
  // x axis stands in for it.
  return l > 1e-4f ? v / l : Vector3(1, 0, 0);
}

uint32_t NextSeed() { return Random::Bits(); }

// Shake: a new offset `vibrato` times a second, each along a direction that
// `randomness` (0 to 180) turns from a plain back and forth to a random one,
// scaled per axis by the strength and, with `fadeOut`, dying to nothing.
struct ShakeSettings {
  Vector3 strength{1, 1, 1};
  // Multiplied by the duration to get the number of beats. Values below 1 count as 1.
  int vibrato = 10;
  // Shake clamps this to its range and treats a value that is not finite as 0.
  float randomness = 180;
  bool snapping = false;
  bool fadeOut = true;
  bool flat = false;  // no offset along z
};

template <typename R, typename G, typename S>
Ref<Tween> Shake(const char* what, R* target, G get, S set, float d, const ShakeSettings& shake) {
  // Shared rather than captured by value: the begin callback writes it and the apply callback
  // reads it, and two separate copies would leave the second one unset.
  auto start = std::make_shared<Vector3>();
  // Drawn once when the tween is built, so all steps agree on the direction of a beat and a
  // repeated run of the same tween shakes the same way.
  const uint32_t seed = NextSeed();
  // Half a second at vibrato 10 gives 5 beats. A very short shake such as 0.05 s truncates to 0
  // and is raised to 1, so that there is still a beat to play.
  const int beats = std::max(1, static_cast<int>(d * static_cast<float>(std::max(shake.vibrato, 1))));
  // Turns the angle into a weight from 0 to 1, so 90 becomes 0.5. The finite check comes first
  // because std::clamp lets NaN through.
  const float mix = std::clamp(std::isfinite(shake.randomness) ? shake.randomness : 0.0f, 0.0f, 180.0f) / 180.0f;
  return Function(
      what, target, [target, get, start] { *start = get(target); },
      [target, set, start, seed, beats, mix, shake](float e) {
        // Puts back the recorded value itself, so the shake leaves no offset behind even when
        // `fadeOut` is off or snapping has rounded the last beat.
        if (e >= 1) {
          set(target, *start);
          return;
        }
        // Progress picks the beat: with 10 beats, 0.45 falls in beat 4. The direction holds for
        // the whole beat, while the fade below goes on changing within it.
        const int beat = static_cast<int>(e * static_cast<float>(beats));
        // A unit vector along the (1, 1, 1) diagonal, about 0.577 per axis, whose sign flips
        // between even and odd beats.
        const Vector3 swing = Vector3(beat % 2 == 0 ? 1.0f : -1.0f) / std::sqrt(3.0f);
        // A weight of 0 keeps the plain swing and 1 takes the hashed direction. The blend is not
        // normalised again, so weights in between can give a shorter offset than the strength
        // suggests.
        Vector3 dir = glm::mix(swing, Beat(seed, beat), mix);
        if (shake.flat) dir.z = 0;
        // With a strength of 2 and `fadeOut`, a quarter of the way in the scale per axis is 2 *
        // 0.75 = 1.5.
        Vector3 offset = dir * shake.strength * (shake.fadeOut ? 1 - e : 1.0f);
        // Rounds the offset and not the final value, so a start of 0.3 with an offset of 1.6 gives
        // 2.3. Offsets below one half become 0, so a fading shake can fall still before it ends.
        if (shake.snapping) offset = glm::round(offset);
        set(target, *start + offset);
      },
      d);
}

// The same strength on all three axes, with the defaults of ShakeSettings for the rest: vibrato
// 10, full randomness, no snapping, fading out.
ShakeSettings Uniform(float strength, bool flat) {
  ShakeSettings shake;
  shake.strength = Vector3(strength);
  shake.flat = flat;
  return shake;
}

// Punch: a swing towards `punch` and back, dying out, ending where it began.
template <typename R, typename G, typename S>
Ref<Tween> Punch(const char* what, R* target, G get, S set, Vector3 punch, float d) {
  // The swing below shapes its own timing and decay, so the finished tween is set to a linear
  // ease. Any other ease would stretch some swings and squeeze others.
  auto start = std::make_shared<Vector3>();
  return Function(
             what, target, [target, get, start] { *start = get(target); },
             [target, set, start, punch](float e) {
               // Ten half waves, or five full swings, over the tween. At e = 0.05 the sine is 1
               // and the offset is 0.95 of `punch`; at 0.15 the sine is -1 and it is -0.85. From e
               // = 1 on the offset is exactly 0.
               const float swing = e >= 1 ? 0 : std::sin(e * kPi * 10) * (1 - e);
               set(target, *start + punch * swing);
             },
             d)
      ->SetEase(static_cast<int>(Ease::Linear));
}

// Moves in a straight line from the start to `to` and adds the hops on top along y, in whichever
// space the get and set functions use.
template <typename R, typename G, typename S>
Ref<Tween> Jump(const char* what, R* target, G get, S set, Vector3 to, float power, int jumps, float d) {
  auto start = std::make_shared<Vector3>();
  // Zero or a negative count is played as one hop.
  jumps = std::max(jumps, 1);
  return Function(
      what, target, [target, get, start] { *start = get(target); },
      [target, set, start, to, power, jumps](float e) {
        // Position within the current hop, from 0 to 1. With 2 jumps, e = 0.75 gives 1.5 and so
        // 0.5, the top of the second hop.
        const float hop = std::fmod(e * static_cast<float>(jumps), 1.0f);
        // Half a sine wave per hop, so each one leaves and meets the line at height 0 and peaks at
        // `power`. The check on e makes the landing exactly `to`.
        const float up = e >= 1 ? 0 : std::sin(hop * kPi) * power;
        set(target, glm::mix(*start, to, e) + Vector3(0, up, 0));
      },
      d);
}

// By-tweens add what they moved since the last step, so several combine.
template <typename R, typename G, typename S>
Ref<Tween> By(const char* what, R* target, G get, S set, Vector3 by, float d) {
  // The progress already applied. Each step adds only the difference: with `by` 10 on an axis,
  // steps at 0.3 and 0.5 add 3 and then 2. Progress that runs backwards gives a negative
  // difference and takes the movement off again. The begin callback resets it, so a new run starts
  // counting from 0.
  auto done = std::make_shared<float>(0);
  return Function(
      what, target, [done] { *done = 0; },
      [target, get, set, by, done](float e) {
        set(target, get(target) + by * (e - *done));
        *done = e;
      },
      d);
}

// Free functions with one common shape, a Vector3 read or written by value, so that Value, Axis,
// Shake, Punch, Jump and By can take any of these properties by address.
Vector3 LocalPos(Transform* t) { return t->localPosition(); }
void SetLocalPos(Transform* t, Vector3 v) { t->SetLocalPosition(v); }
Vector3 Pos(Transform* t) { return t->position(); }
void SetPos(Transform* t, Vector3 v) { t->SetPosition(v); }
Vector3 Scale(Transform* t) { return t->localScale(); }
void SetScale(Transform* t, Vector3 v) { t->SetLocalScale(v); }
// Angles are worked out from the stored quaternion at each read, so they may come back as a
// different set of angles for the same rotation than the ones last written.
Vector3 LocalEuler(Transform* t) { return t->localEulerAngles(); }
void SetLocalEuler(Transform* t, Vector3 v) { t->SetLocalEulerAngles(v); }
Vector3 Euler(Transform* t) { return t->eulerAngles(); }
void SetEuler(Transform* t, Vector3 v) { t->SetEulerAngles(v); }

// Widens the 2D position with z = 0 so that the Vector3 helpers Shake, Punch and Jump work on it.
// SetAnchored drops z again.
Vector3 Anchored(RectTransform* r) { return Vector3(r->anchoredPosition(), 0); }
void SetAnchored(RectTransform* r, Vector3 v) { r->SetAnchoredPosition(Vector2(v.x, v.y)); }

// Moves at a speed that follows e over the total length, not over the number of points, so long
// segments take a larger share of the time. `local` picks the space for both the recorded start
// and the writes.
Ref<Tween> Path(const char* what, Transform* t, const std::vector<Vector3>& points, float d, bool local) {
  auto start = std::make_shared<Vector3>();
  // The tween, for its waypoint callback; the function lives inside it.
  auto self = std::make_shared<Tween*>(nullptr);
  // The callback needs the tween, but the tween can only be made from the callback, so `self` is
  // filled in after creation. It holds a plain pointer because a Ref would make the tween hold a
  // reference to itself.
  Ref<Tween> tween = Function(
      what, t, [t, start, local] { *start = local ? t->localPosition() : t->position(); },
      [t, start, points, local, self](float e) {
        // The recorded start becomes point 0, so the first given point is waypoint 1. With no
        // points the list has one entry and the object stays where it began.
        std::vector<Vector3> all{*start};
        all.insert(all.end(), points.begin(), points.end());
        float length = 0;
        for (size_t i = 1; i < all.size(); ++i) length += glm::length(all[i] - all[i - 1]);
        // Distance to cover from the start. The loop takes off whole segments until the rest fits
        // in one. For points at x = 0, 4 and 10, e = 0.7 gives 7; after the first segment 3 is
        // left, half of the second, so x is 7.
        float left = e * length;
        // The end of the path is the result unless a segment below claims the distance. That
        // covers e = 1, where nothing is left over, and a path of length 0.
        Vector3 at = all.back();
        int reached = static_cast<int>(all.size()) - 1;
        for (size_t i = 1; i < all.size(); ++i) {
          const float seg = glm::length(all[i] - all[i - 1]);
          // Segments between equal points have length 0 and are skipped, which also keeps the
          // division below from dividing by 0.
          if (left < seg && seg > 0) {
            at = glm::mix(all[i - 1], all[i], left / seg);
            // The waypoint last passed is the one at the start of this segment: 0 on the first
            // segment, 1 on the second.
            reached = static_cast<int>(i) - 1;
            break;
          }
          left -= seg;
        }
        if (local)
          t->SetLocalPosition(at);
        else
          t->SetPosition(at);
        // Told at every step, also when the index is the same as before. `self` is still null if a
        // step should run before Path has stored the tween.
        if (*self) (*self)->ReachWaypoint(reached);
      },
      d);
  *self = tween.Get();
  return tween;
}

// Turns from the rotation recorded at the start to one facing the point `towards`.
Ref<Tween> LookTowards(const char* what, Transform* t, Vector3 towards, float d) {
  auto start = std::make_shared<Quaternion>();
  return Function(
      what, t, [t, start] { *start = t->rotation(); },
      [t, start, towards](float e) {
        // Worked out anew from the current position, so an object that moves during the tween
        // still ends up facing the point.
        const Vector3 dir = towards - t->position();
        // An object standing on the point has no direction to face, and normalising a zero vector
        // would give NaN. The step leaves the rotation alone.
        if (glm::length(dir) < 1e-6f) return;
        // The left-handed form makes +z the facing axis, which agrees with Transform::forward.
        const Quaternion look = glm::quatLookAtLH(glm::normalize(dir), Vector3(0, 1, 0));
        // Interpolates from the recorded start and not from the current rotation; otherwise the
        // turn would build on its own earlier steps and run ahead of e.
        t->SetRotation(glm::slerp(*start, look, e));
      },
      d);
}

}  // namespace

// ---- cameras
Ref<Tween> DOAspect(Camera* c, float to, float d) {
  return Value<float>(
      "DOAspect", c, [](Camera* x) { return x->aspect(); }, [](Camera* x, float v) { x->SetAspect(v); }, to, d);
}
// The text passed down is DOColor, a name shared by shortcuts for several receiver types, so an
// error message shows that and not the C++ function name.
Ref<Tween> DOCameraColor(Camera* c, Color to, float d) {
  return Value<Color>(
      "DOColor", c, [](Camera* x) { return x->backgroundColor; }, [](Camera* x, Color v) { x->backgroundColor = v; },
      to, d);
}
Ref<Tween> DOFarClipPlane(Camera* c, float to, float d) {
  return Value<float>(
      "DOFarClipPlane", c, [](Camera* x) { return x->farClipPlane; }, [](Camera* x, float v) { x->farClipPlane = v; },
      to, d);
}
Ref<Tween> DOFieldOfView(Camera* c, float to, float d) {
  return Value<float>(
      "DOFieldOfView", c, [](Camera* x) { return x->fieldOfView; }, [](Camera* x, float v) { x->fieldOfView = v; }, to,
      d);
}
Ref<Tween> DONearClipPlane(Camera* c, float to, float d) {
  return Value<float>(
      "DONearClipPlane", c, [](Camera* x) { return x->nearClipPlane; },
      [](Camera* x, float v) { x->nearClipPlane = v; }, to, d);
}
Ref<Tween> DOOrthoSize(Camera* c, float to, float d) {
  return Value<float>(
      "DOOrthoSize", c, [](Camera* x) { return x->orthographicSize; },
      [](Camera* x, float v) { x->orthographicSize = v; }, to, d);
}
Ref<Tween> DOPixelRect(Camera* c, Rect to, float d) {
  return Value<Rect>(
      "DOPixelRect", c, [](Camera* x) { return x->pixelRect(); }, [](Camera* x, Rect v) { x->SetPixelRect(v); }, to, d);
}
Ref<Tween> DORect(Camera* c, Rect to, float d) {
  return Value<Rect>(
      "DORect", c, [](Camera* x) { return x->rect; }, [](Camera* x, Rect v) { x->rect = v; }, to, d);
}
// The camera is checked here because its transform is read before Shake can check anything. The
// tween's target is that transform, not the camera.
Ref<Tween> DOCameraShakePosition(Camera* c, float d, float strength) {
  Need(c, "DOShakePosition");
  return Shake("DOShakePosition", c->transform(), &LocalPos, &SetLocalPos, d, Uniform(strength, false));
}
// Shakes the local Euler angles, so `strength` is in degrees.
Ref<Tween> DOCameraShakeRotation(Camera* c, float d, float strength) {
  Need(c, "DOShakeRotation");
  return Shake("DOShakeRotation", c->transform(), &LocalEuler, &SetLocalEuler, d, Uniform(strength, false));
}

// ---- materials
Ref<Tween> DOMaterialColorOf(Material* m, Color to, const std::string& p, float d) {
  return Value<Color>(
      "DOColor", m, [p](Material* x) { return x->GetColor(p); }, [p](Material* x, Color v) { x->SetColor(p, v); }, to,
      d);
}
Ref<Tween> DOMaterialColor(Material* m, Color to, float d) { return DOMaterialColorOf(m, to, "_Color", d); }
// Fades one channel of a colour property. The setter reads the colour again at each step, so red,
// green and blue keep what other code or another tween gives them.
Ref<Tween> DOMaterialFadeOf(Material* m, float to, const std::string& p, float d) {
  return Value<float>(
      "DOFade", m, [p](Material* x) { return x->GetColor(p).a; },
      [p](Material* x, float v) {
        Color c = x->GetColor(p);
        c.a = v;
        x->SetColor(p, c);
      },
      to, d);
}
// Fades the alpha of the `_Color` property.
Ref<Tween> DOMaterialFade(Material* m, float to, float d) { return DOMaterialFadeOf(m, to, "_Color", d); }
Ref<Tween> DOFloat(Material* m, float to, const std::string& p, float d) {
  return Value<float>(
      "DOFloat", m, [p](Material* x) { return x->GetFloat(p); }, [p](Material* x, float v) { x->SetFloat(p, v); }, to,
      d);
}
Ref<Tween> DOOffset(Material* m, Vector2 to, float d) {
  return Value<Vector2>(
      "DOOffset", m, [](Material* x) { return x->mainTextureOffset(); },
      [](Material* x, Vector2 v) { x->SetMainTextureOffset(v); }, to, d);
}
Ref<Tween> DOTiling(Material* m, Vector2 to, float d) {
  return Value<Vector2>(
      "DOTiling", m, [](Material* x) { return x->mainTextureScale(); },
      [](Material* x, Vector2 v) { x->SetMainTextureScale(v); }, to, d);
}
Ref<Tween> DOVector(Material* m, Vector4 to, const std::string& p, float d) {
  return Value<Vector4>(
      "DOVector", m, [p](Material* x) { return x->GetVector(p); }, [p](Material* x, Vector4 v) { x->SetVector(p, v); },
      to, d);
}
// Adds its share of the change to whatever colour the material has at the moment, rather than
// setting a colour, so several of these can run on one material together.
Ref<Tween> DOMaterialBlendableColor(Material* m, Color to, float d) {
  Need(m, "DOBlendableColor");
  auto done = std::make_shared<Color>();
  auto change = std::make_shared<Color>();
  return Function(
      "DOBlendableColor", m,
      [m, to, done, change] {
        // The change is measured when the begin callback runs, from the colour at that time.
        const Color c = m->color();
        *change = Color{to.r - c.r, to.g - c.g, to.b - c.b, to.a - c.a};
        *done = Color{};
      },
      [m, done, change](float e) {
        // The part of the change due at this progress. Only what is new since the last step is
        // added below: with a change of 0.6, going from e = 0.5 to 0.75 adds 0.45 - 0.3 = 0.15.
        const Color now{change->r * e, change->g * e, change->b * e, change->a * e};
        Color c = m->color();
        c = Color{c.r + now.r - done->r, c.g + now.g - done->g, c.b + now.b - done->b, c.a + now.a - done->a};
        m->SetMainColor(c);
        *done = now;
      },
      d);
}

// ---- lights
Ref<Tween> DOLightColor(Light* l, Color to, float d) {
  return Value<Color>(
      "DOColor", l, [](Light* x) { return x->color; }, [](Light* x, Color v) { x->color = v; }, to, d);
}
Ref<Tween> DOIntensity(Light* l, float to, float d) {
  return Value<float>(
      "DOIntensity", l, [](Light* x) { return x->intensity; }, [](Light* x, float v) { x->intensity = v; }, to, d);
}
Ref<Tween> DOShadowStrength(Light* l, float to, float d) {
  return Value<float>(
      "DOShadowStrength", l, [](Light* x) { return x->shadowStrength; },
      [](Light* x, float v) { x->shadowStrength = v; }, to, d);
}
// The same scheme as DOMaterialBlendableColor, on the light's colour field.
Ref<Tween> DOLightBlendableColor(Light* l, Color to, float d) {
  Need(l, "DOBlendableColor");
  auto done = std::make_shared<Color>();
  auto change = std::make_shared<Color>();
  return Function(
      "DOBlendableColor", l,
      [l, to, done, change] {
        const Color c = l->color;
        *change = Color{to.r - c.r, to.g - c.g, to.b - c.b, to.a - c.a};
        *done = Color{};
      },
      [l, done, change](float e) {
        const Color now{change->r * e, change->g * e, change->b * e, change->a * e};
        const Color c = l->color;
        // Starts from the colour just read, which may hold steps added by other tweens since this
        // one last ran.
        l->color = Color{c.r + now.r - done->r, c.g + now.g - done->g, c.b + now.b - done->b, c.a + now.a - done->a};
        *done = now;
      },
      d);
}

// ---- line and trail renderers
// Both ends of a line's colour at once, from where they stand to the targets.
Ref<Tween> DOLineColor(LineRenderer* r, Color startTo, Color endTo, float d) {
  Need(r, "DOColor");
  // Two colours are eight floats and a Value tween carries four, so both starting colours are kept
  // here and a Function tween moves them together.
  auto from = std::make_shared<std::pair<Color, Color>>();
  auto mix = [](const Color& a, const Color& b, float e) {
    return Color{a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e, a.a + (b.a - a.a) * e};
  };
  return Function(
      "DOColor", r,
      [r, from] {
        *from = {r->startColor, r->endColor};
      },
      [r, from, startTo, endTo, mix](float e) {
        // Mixed from the recorded start, not from the current colour, so the line overwrites other
        // changes made to its colours while it runs.
        r->startColor = mix(from->first, startTo, e);
        r->endColor = mix(from->second, endTo, e);
      },
      d);
}
// Packs both widths into one Vector2, so a single tween keeps them in step.
Ref<Tween> DOResize(TrailRenderer* r, float startWidth, float endWidth, float d) {
  return Value<Vector2>(
      "DOResize", r, [](TrailRenderer* x) { return Vector2(x->startWidth, x->endWidth); },
      [](TrailRenderer* x, Vector2 v) {
        x->startWidth = v.x;
        x->endWidth = v.y;
      },
      Vector2(startWidth, endWidth), d);
}
Ref<Tween> DOTime(TrailRenderer* r, float to, float d) {
  return Value<float>(
      "DOTime", r, [](TrailRenderer* x) { return x->time; }, [](TrailRenderer* x, float v) { x->time = v; }, to, d);
}

// ---- transforms
Ref<Tween> DOMove(Transform* t, Vector3 to, float d) { return Value<Vector3>("DOMove", t, &Pos, &SetPos, to, d); }
// World space. The last number before the target picks the component: 0 for x, 1 for y, 2 for z.
Ref<Tween> DOMoveX(Transform* t, float to, float d) { return Axis<Vector3>("DOMoveX", t, &Pos, &SetPos, 0, to, d); }
Ref<Tween> DOMoveY(Transform* t, float to, float d) { return Axis<Vector3>("DOMoveY", t, &Pos, &SetPos, 1, to, d); }
Ref<Tween> DOMoveZ(Transform* t, float to, float d) { return Axis<Vector3>("DOMoveZ", t, &Pos, &SetPos, 2, to, d); }
// Writes the position relative to the parent, so the object still follows a parent that moves
// during the tween.
Ref<Tween> DOLocalMove(Transform* t, Vector3 to, float d) {
  return Value<Vector3>("DOLocalMove", t, &LocalPos, &SetLocalPos, to, d);
}
Ref<Tween> DOLocalMoveX(Transform* t, float to, float d) {
  return Axis<Vector3>("DOLocalMoveX", t, &LocalPos, &SetLocalPos, 0, to, d);
}
Ref<Tween> DOLocalMoveY(Transform* t, float to, float d) {
  return Axis<Vector3>("DOLocalMoveY", t, &LocalPos, &SetLocalPos, 1, to, d);
}
Ref<Tween> DOLocalMoveZ(Transform* t, float to, float d) {
  return Axis<Vector3>("DOLocalMoveZ", t, &LocalPos, &SetLocalPos, 2, to, d);
}
// The angles are interpolated as three plain numbers with no wrap at 360: from 10 to 350 the
// object turns through 340 degrees, not 20 the other way. DORotateQuaternion goes along the arc
// between the rotations instead.
Ref<Tween> DORotate(Transform* t, Vector3 e, float d) { return Value<Vector3>("DORotate", t, &Euler, &SetEuler, e, d); }
Ref<Tween> DOLocalRotate(Transform* t, Vector3 e, float d) {
  return Value<Vector3>("DOLocalRotate", t, &LocalEuler, &SetLocalEuler, e, d);
}
Ref<Tween> DORotateQuaternion(Transform* t, Quaternion to, float d) {
  return Value<Quaternion>(
      "DORotateQuaternion", t, [](Transform* x) { return x->rotation(); },
      [](Transform* x, Quaternion q) { x->SetRotation(q); }, to, d);
}
// Like DORotateQuaternion, but relative to the parent.
Ref<Tween> DOLocalRotateQuaternion(Transform* t, Quaternion to, float d) {
  return Value<Quaternion>(
      "DOLocalRotateQuaternion", t, [](Transform* x) { return x->localRotation(); },
      [](Transform* x, Quaternion q) { x->SetLocalRotation(q); }, to, d);
}
Ref<Tween> DOScale(Transform* t, Vector3 to, float d) { return Value<Vector3>("DOScale", t, &Scale, &SetScale, to, d); }
// One number for all three axes; an error still names DOScale.
Ref<Tween> DOScaleUniform(Transform* t, float to, float d) { return DOScale(t, Vector3(to), d); }
Ref<Tween> DOScaleX(Transform* t, float to, float d) {
  return Axis<Vector3>("DOScaleX", t, &Scale, &SetScale, 0, to, d);
}
Ref<Tween> DOScaleY(Transform* t, float to, float d) {
  return Axis<Vector3>("DOScaleY", t, &Scale, &SetScale, 1, to, d);
}
Ref<Tween> DOScaleZ(Transform* t, float to, float d) {
  return Axis<Vector3>("DOScaleZ", t, &Scale, &SetScale, 2, to, d);
}
// This and DODynamicLookAt run the same code and differ only in the name shown in errors.
Ref<Tween> DOLookAt(Transform* t, Vector3 towards, float d) { return LookTowards("DOLookAt", t, towards, d); }
Ref<Tween> DODynamicLookAt(Transform* t, Vector3 towards, float d) {
  return LookTowards("DODynamicLookAt", t, towards, d);
}
// `p` is an offset in the parent's space, reached almost fully on the first swing.
Ref<Tween> DOPunchPosition(Transform* t, Vector3 p, float d) {
  return Punch("DOPunchPosition", t, &LocalPos, &SetLocalPos, p, d);
}
Ref<Tween> DOPunchScale(Transform* t, Vector3 p, float d) { return Punch("DOPunchScale", t, &Scale, &SetScale, p, d); }
// `p` is in degrees, added to the local Euler angles recorded at the start.
Ref<Tween> DOPunchRotation(Transform* t, Vector3 p, float d) {
  return Punch("DOPunchRotation", t, &LocalEuler, &SetLocalEuler, p, d);
}
Ref<Tween> DOShakePosition(Transform* t, float d, float s) {
  return Shake("DOShakePosition", t, &LocalPos, &SetLocalPos, d, Uniform(s, false));
}
// Gives access to the settings that Uniform leaves at their defaults. `flat` is not among them and
// stays false, so z shakes with its own strength.
Ref<Tween> DOShakePositionAxes(Transform* t, float d, const Vector3& strength, int vibrato, float randomness,
                               bool snapping, bool fadeOut) {
  ShakeSettings shake;
  shake.strength = strength;
  shake.vibrato = vibrato;
  shake.randomness = randomness;
  shake.snapping = snapping;
  shake.fadeOut = fadeOut;
  return Shake("DOShakePosition", t, &LocalPos, &SetLocalPos, d, shake);
}
Ref<Tween> DOShakeRotation(Transform* t, float d, float s) {
  return Shake("DOShakeRotation", t, &LocalEuler, &SetLocalEuler, d, Uniform(s, false));
}
// The offset is added to the starting scale, not multiplied with it, so the same strength is more
// striking on a small object.
Ref<Tween> DOShakeScale(Transform* t, float d, float s) {
  return Shake("DOShakeScale", t, &Scale, &SetScale, d, Uniform(s, false));
}
// The hops rise along world y; in DOLocalJump they rise along the parent's y.
Ref<Tween> DOJump(Transform* t, Vector3 to, float power, int jumps, float d) {
  return Jump("DOJump", t, &Pos, &SetPos, to, power, jumps, d);
}
Ref<Tween> DOLocalJump(Transform* t, Vector3 to, float power, int jumps, float d) {
  return Jump("DOLocalJump", t, &LocalPos, &SetLocalPos, to, power, jumps, d);
}
// The points are copied into the tween, so the caller's vector may change or go away afterwards.
Ref<Tween> DOPath(Transform* t, const std::vector<Vector3>& points, float d) {
  return Path("DOPath", t, points, d, false);
}
Ref<Tween> DOLocalPath(Transform* t, const std::vector<Vector3>& points, float d) {
  return Path("DOLocalPath", t, points, d, true);
}
// `by` is a distance and not a destination. Two of these on one transform add up, as long as
// nothing else sets the position outright.
Ref<Tween> DOBlendableMoveBy(Transform* t, Vector3 by, float d) {
  return By("DOBlendableMoveBy", t, &Pos, &SetPos, by, d);
}
Ref<Tween> DOBlendableLocalMoveBy(Transform* t, Vector3 by, float d) {
  return By("DOBlendableLocalMoveBy", t, &LocalPos, &SetLocalPos, by, d);
}
Ref<Tween> DOBlendableRotateBy(Transform* t, Vector3 by, float d) {
  return By("DOBlendableRotateBy", t, &Euler, &SetEuler, by, d);
}
Ref<Tween> DOBlendableLocalRotateBy(Transform* t, Vector3 by, float d) {
  return By("DOBlendableLocalRotateBy", t, &LocalEuler, &SetLocalEuler, by, d);
}
Ref<Tween> DOBlendablePunchRotation(Transform* t, Vector3 p, float d) {
  return Punch("DOBlendablePunchRotation", t, &LocalEuler, &SetLocalEuler, p, d);
}
// Adds to the scale: `by` of 1 takes a scale of 2 to 3, not to 4.
Ref<Tween> DOBlendableScaleBy(Transform* t, Vector3 by, float d) {
  return By("DOBlendableScaleBy", t, &Scale, &SetScale, by, d);
}

// ---- tweens and sequences
Ref<Tween> DOTimeScale(Tween* t, float to, float d) {
  // The receiver is itself a tween, which becomes the target of the new one. The new tween changes
  // how fast it plays.
  return Value<float>(
      "DOTimeScale", t, [](Tween* x) { return x->timeScale(); }, [](Tween* x, float v) { x->SetTimeScale(v); }, to, d);
}
// The sequence calls return the sequence again as a Ref, so that calls can be chained. Need gives
// a null receiver a readable error before the member call.
Ref<Sequence> Append(Sequence* s, Tween* t) { return Ref<Sequence>(Need(s, "Append")->Append(t)); }
Ref<Sequence> AppendInterval(Sequence* s, float seconds) {
  return Ref<Sequence>(Need(s, "AppendInterval")->AppendInterval(seconds));
}
Ref<Sequence> AppendCallback(Sequence* s, Delegate<void()> f) {
  return Ref<Sequence>(Need(s, "AppendCallback")->AppendCallback(std::move(f)));
}

// ---- UI
Ref<Tween> DOCanvasGroupFade(CanvasGroup* g, float to, float d) {
  return Value<float>(
      "DOFade", g, [](CanvasGroup* x) { return x->alpha; }, [](CanvasGroup* x, float v) { x->alpha = v; }, to, d);
}
Ref<Tween> DOOutlineColor(Outline* o, Color to, float d) {
  return Value<Color>(
      "DOColor", o, [](Outline* x) { return x->effectColor(); }, [](Outline* x, Color v) { x->SetEffectColor(v); }, to,
      d);
}
// Changes alpha alone, reading the effect colour again at each step as DOMaterialFadeOf does.
Ref<Tween> DOOutlineFade(Outline* o, float to, float d) {
  return Value<float>(
      "DOFade", o, [](Outline* x) { return x->effectColor().a; },
      [](Outline* x, float v) {
        Color c = x->effectColor();
        c.a = v;
        x->SetEffectColor(c);
      },
      to, d);
}
// Tweens the effect distance of the outline, in spite of the name; the object's own scale is
// untouched.
Ref<Tween> DOOutlineScale(Outline* o, Vector2 to, float d) {
  return Value<Vector2>(
      "DOScale", o, [](Outline* x) { return x->effectDistance(); },
      [](Outline* x, Vector2 v) { x->SetEffectDistance(v); }, to, d);
}
Ref<Tween> DOColor(Graphic* g, Color to, float d) {
  return Value<Color>(
      "DOColor", g, [](Graphic* x) { return x->color(); }, [](Graphic* x, Color v) { x->SetColor(v); }, to, d);
}
// Alpha only. Because the colour is read anew at each step, a fade can run beside DOBlendableColor
// without freezing red, green and blue.
Ref<Tween> DOFade(Graphic* g, float to, float d) {
  return Value<float>(
      "DOFade", g, [](Graphic* x) { return x->color().a; },
      [](Graphic* x, float v) {
        Color c = x->color();
        c.a = v;
        x->SetColor(c);
      },
      to, d);
}
// The same scheme as DOMaterialBlendableColor, but through SetColor, so the graphic learns of each
// change.
Ref<Tween> DOBlendableColor(Graphic* g, Color to, float d) {
  Need(g, "DOBlendableColor");
  auto done = std::make_shared<Color>();
  auto change = std::make_shared<Color>();
  return Function(
      "DOBlendableColor", g,
      [g, to, done, change] {
        const Color c = g->color();
        *change = Color{to.r - c.r, to.g - c.g, to.b - c.b, to.a - c.a};
        *done = Color{};
      },
      [g, done, change](float e) {
        const Color now{change->r * e, change->g * e, change->b * e, change->a * e};
        const Color c = g->color();
        g->SetColor(Color{c.r + now.r - done->r, c.g + now.g - done->g, c.b + now.b - done->b, c.a + now.a - done->a});
        *done = now;
      },
      d);
}
Ref<Tween> DOFillAmount(Image* i, float to, float d) {
  return Value<float>(
      "DOFillAmount", i, [](Image* x) { return x->fillAmount(); }, [](Image* x, float v) { x->SetFillAmount(v); }, to,
      d);
}
Ref<Tween> DOGradientColor(Image* i, const std::vector<Color>& keys, float d) {
  // Must come before the arithmetic below, where size() - 1 on an empty vector would wrap round to
  // a huge number.
  if (keys.empty()) throw ArgumentError("DOGradientColor: the gradient has no colours");
  return Function(
      "DOGradientColor", i, nullptr,
      [i, keys](float e) {
        // One colour has no pair to mix, and size() - 2 below would wrap round.
        if (keys.size() == 1) {
          i->SetColor(keys[0]);
          return;
        }
        // The colours are spread evenly over the progress, and the image's own colour plays no
        // part. With 3 colours, e = 0.75 gives 1.5: halfway between the second and the third.
        const float at = e * static_cast<float>(keys.size() - 1);
        // At e = 1 the position is the last index itself, so k is held one lower to keep k + 1
        // inside the vector. f then becomes 1 and gives the last colour.
        const size_t k = std::min(static_cast<size_t>(at), keys.size() - 2);
        const float f = at - static_cast<float>(k);
        const Color& a = keys[k];
        const Color& b = keys[k + 1];
        i->SetColor(Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f});
      },
      d);
}
namespace {
// A layout element's width and height pair, marked dirty at every step.
template <float LayoutElement::*Width, float LayoutElement::*Height>
Ref<Tween> LayoutSize(const char* name, LayoutElement* e, Vector2 to, float d) {
  // The two fields are template arguments, so the lambdas can use them without capturing anything.
  return Value<Vector2>(
      name, e, [](LayoutElement* x) { return Vector2(x->*Width, x->*Height); },
      [](LayoutElement* x, Vector2 v) {
        x->*Width = v.x;
        x->*Height = v.y;
        x->SetDirty();
      },
      to, d);
}
}  // namespace

// This and the two below differ only in which pair of fields LayoutSize works on.
Ref<Tween> DOFlexibleSize(LayoutElement* e, Vector2 to, float d) {
  return LayoutSize<&LayoutElement::flexibleWidth, &LayoutElement::flexibleHeight>("DOFlexibleSize", e, to, d);
}
Ref<Tween> DOMinSize(LayoutElement* e, Vector2 to, float d) {
  return LayoutSize<&LayoutElement::minWidth, &LayoutElement::minHeight>("DOMinSize", e, to, d);
}
Ref<Tween> DOPreferredSize(LayoutElement* e, Vector2 to, float d) {
  return LayoutSize<&LayoutElement::preferredWidth, &LayoutElement::preferredHeight>("DOPreferredSize", e, to, d);
}

namespace {
// Named get and set pairs for the properties that have both a whole-vector shortcut and
// single-axis ones. Unlike Anchored, AP stays a Vector2, which Axis<Vector2> needs.
Vector2 AP(RectTransform* r) { return r->anchoredPosition(); }
void SetAP(RectTransform* r, Vector2 v) { r->SetAnchoredPosition(v); }
Vector3 AP3(RectTransform* r) { return r->anchoredPosition3D(); }
void SetAP3(RectTransform* r, Vector3 v) { r->SetAnchoredPosition3D(v); }
Vector2 Piv(RectTransform* r) { return r->pivot(); }
void SetPiv(RectTransform* r, Vector2 v) { r->SetPivot(v); }
}  // namespace

Ref<Tween> DOAnchorPos(RectTransform* r, Vector2 to, float d) {
  return Value<Vector2>("DOAnchorPos", r, &AP, &SetAP, to, d);
}
// Leaves y to others: the setter reads the current position and replaces x only.
Ref<Tween> DOAnchorPosX(RectTransform* r, float to, float d) {
  return Axis<Vector2>("DOAnchorPosX", r, &AP, &SetAP, 0, to, d);
}
Ref<Tween> DOAnchorPosY(RectTransform* r, float to, float d) {
  return Axis<Vector2>("DOAnchorPosY", r, &AP, &SetAP, 1, to, d);
}
Ref<Tween> DOAnchorPos3D(RectTransform* r, Vector3 to, float d) {
  return Value<Vector3>("DOAnchorPos3D", r, &AP3, &SetAP3, to, d);
}
Ref<Tween> DOAnchorPos3DX(RectTransform* r, float to, float d) {
  return Axis<Vector3>("DOAnchorPos3DX", r, &AP3, &SetAP3, 0, to, d);
}
Ref<Tween> DOAnchorPos3DY(RectTransform* r, float to, float d) {
  return Axis<Vector3>("DOAnchorPos3DY", r, &AP3, &SetAP3, 1, to, d);
}
Ref<Tween> DOAnchorPos3DZ(RectTransform* r, float to, float d) {
  return Axis<Vector3>("DOAnchorPos3DZ", r, &AP3, &SetAP3, 2, to, d);
}
Ref<Tween> DOAnchorMax(RectTransform* r, Vector2 to, float d) {
  return Value<Vector2>(
      "DOAnchorMax", r, [](RectTransform* x) { return x->anchorMax(); },
      [](RectTransform* x, Vector2 v) { x->SetAnchorMax(v); }, to, d);
}
Ref<Tween> DOAnchorMin(RectTransform* r, Vector2 to, float d) {
  return Value<Vector2>(
      "DOAnchorMin", r, [](RectTransform* x) { return x->anchorMin(); },
      [](RectTransform* x, Vector2 v) { x->SetAnchorMin(v); }, to, d);
}
Ref<Tween> DOPivot(RectTransform* r, Vector2 to, float d) { return Value<Vector2>("DOPivot", r, &Piv, &SetPiv, to, d); }
Ref<Tween> DOPivotX(RectTransform* r, float to, float d) {
  return Axis<Vector2>("DOPivotX", r, &Piv, &SetPiv, 0, to, d);
}
Ref<Tween> DOPivotY(RectTransform* r, float to, float d) {
  return Axis<Vector2>("DOPivotY", r, &Piv, &SetPiv, 1, to, d);
}
Ref<Tween> DOSizeDelta(RectTransform* r, Vector2 to, float d) {
  return Value<Vector2>(
      "DOSizeDelta", r, [](RectTransform* x) { return x->sizeDelta(); },
      [](RectTransform* x, Vector2 v) { x->SetSizeDelta(v); }, to, d);
}
Ref<Tween> DOPunchAnchorPos(RectTransform* r, Vector2 p, float d) {
  return Punch("DOPunchAnchorPos", r, &Anchored, &SetAnchored, Vector3(p, 0), d);
}
Ref<Tween> DOShakeAnchorPos(RectTransform* r, float d, float s) {
  return Shake("DOShakeAnchorPos", r, &Anchored, &SetAnchored, d, Uniform(s, true));
}
// The hops rise along the y of the anchored position, so `power` is in the same units as `to`.
Ref<Tween> DOJumpAnchorPos(RectTransform* r, Vector2 to, float power, int jumps, float d) {
  return Jump("DOJumpAnchorPos", r, &Anchored, &SetAnchored, Vector3(to, 0), power, jumps, d);
}
Ref<Tween> DOShapeCircle(RectTransform* r, Vector2 centre, float endAngle, float d) {
  auto start = std::make_shared<Vector2>();
  return Function(
      "DOShapeCircle", r, [r, start] { *start = r->anchoredPosition(); },
      [r, start, centre, endAngle](float e) {
        // From (1, 0) relative to the centre, an `endAngle` of 90 ends at (0, -1), which is
        // clockwise with y pointing up.
        const float a = -endAngle * e * kDeg2Rad;  // clockwise for a positive angle
        // The distance from the centre sets the radius, and a start on the centre stays there.
        // Turning the recorded start by the whole angle, rather than the current position by a bit
        // more, keeps rounding errors from adding up.
        const Vector2 off = *start - centre;
        r->SetAnchoredPosition(
            centre + Vector2(off.x * std::cos(a) - off.y * std::sin(a), off.x * std::sin(a) + off.y * std::cos(a)));
      },
      d);
}
// Both scroll directions in one tween; the two shortcuts below move one direction and leave the
// other free.
Ref<Tween> DONormalizedPos(ScrollRect* s, Vector2 to, float d) {
  return Value<Vector2>(
      "DONormalizedPos", s, [](ScrollRect* x) { return x->normalizedPosition(); },
      [](ScrollRect* x, Vector2 v) { x->SetNormalizedPosition(v); }, to, d);
}
Ref<Tween> DOHorizontalNormalizedPos(ScrollRect* s, float to, float d) {
  return Value<float>(
      "DOHorizontalNormalizedPos", s, [](ScrollRect* x) { return x->horizontalNormalizedPosition(); },
      [](ScrollRect* x, float v) { x->SetHorizontalNormalizedPosition(v); }, to, d);
}
Ref<Tween> DOVerticalNormalizedPos(ScrollRect* s, float to, float d) {
  return Value<float>(
      "DOVerticalNormalizedPos", s, [](ScrollRect* x) { return x->verticalNormalizedPosition(); },
      [](ScrollRect* x, float v) { x->SetVerticalNormalizedPosition(v); }, to, d);
}
Ref<Tween> DOValue(Slider* s, float to, float d) {
  return Value<float>(
      "DOValue", s, [](Slider* x) { return x->value(); }, [](Slider* x, float v) { x->SetValue(v); }, to, d);
}
Ref<Tween> DOText(TextGraphic* t, const std::string& to, float d) {
  std::string text = to;
  // utf8::distance and utf8::advance throw on malformed text, so broken sequences are replaced
  // once here, before either of them runs.
  if (!utf8::is_valid(text.begin(), text.end())) {
    std::string fixed;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(fixed));
    text = fixed;
  }
  // Counts code points, not bytes, so an accented letter stored in two bytes takes the same time
  // to appear as a plain one.
  const size_t count = utf8::distance(text.begin(), text.end());
  return Function(
             "DOText", t, nullptr,
             [t, text, count](float e) {
               auto it = text.begin();
               // Steps by whole code points, so the cut never falls inside a multi-byte sequence.
               // Five letters at e = 0.5 give 2.5, which rounds to 3 shown. The old text is
               // replaced from the first step on.
               utf8::advance(it, static_cast<size_t>(std::round(e * static_cast<float>(count))), text.end());
               t->SetText(std::string(text.begin(), it));
             },
             d)
      ->SetEase(static_cast<int>(Ease::Linear));
}
Ref<Tween> DOCounter(TextGraphic* t, int from, int to, float d) {
  return Function(
      "DOCounter", t, nullptr,
      [t, from, to](float e) {
        // The difference is taken in double because it may not fit an int, as from -2000000000 to
        // 2000000000. The result is rounded to the nearest whole number: 0 to 10 at e = 0.25 shows
        // 3.
        t->SetText(std::to_string(static_cast<int64_t>(std::llround(from + (static_cast<double>(to) - from) * e))));
      },
      d);
}

// Neither this nor DOComplete calls Need: the target goes to Tweens as given, null included.
int DOKill(Object* target, bool complete) { return Tweens::Kill(target, complete); }
int DOComplete(Object* target) { return Tweens::Complete(target); }

}  // namespace Engine::Shortcuts

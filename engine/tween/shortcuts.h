/*
 * Declares free functions that start tweens on engine objects, and a template that hands them to a
 * visitor by address. Where several receivers share one script name, the C++ names still differ,
 * because the address of an overloaded function would not pick out a single function as a template
 * argument. The parameter types travel with the function pointer, so a changed signature reaches
 * the visitor with no second edit. A new function stays unknown to visitors until it also has a
 * line in the table, and the string on that line, not the C++ name, is what the visitor receives.
 */
#pragma once
// The tween shortcuts: one function a shortcut, named for what it moves on
// its receiver ("DOMove" on a transform moves its position). Every one makes
// a tween that targets its receiver, is on the tween list, and returns it.
//
// `VisitShortcuts` is the one table of them: the binding registers each as a
// script extension method of its receiver, and the twins that ignore the
// time scale (the same name with "1") are derived from the same table.

#include <string>
#include <vector>

#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/graphics/renderers.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/outline.h"
#include "engine/ui/text.h"

namespace Engine::Shortcuts {

using UI::Graphic;
using UI::Image;
using UI::LayoutElement;
using UI::Outline;
using UI::ScrollRect;
using UI::Slider;
using UI::TextGraphic;

// Cameras
Ref<Tween> DOAspect(Camera* c, float to, float d);
// Six receivers share the script name "DOColor", so the receiver is spelled into this C++ name and
// the table drops it again.
Ref<Tween> DOCameraColor(Camera* c, Color to, float d);
Ref<Tween> DOFarClipPlane(Camera* c, float to, float d);
Ref<Tween> DOFieldOfView(Camera* c, float to, float d);
Ref<Tween> DONearClipPlane(Camera* c, float to, float d);
Ref<Tween> DOOrthoSize(Camera* c, float to, float d);
Ref<Tween> DOPixelRect(Camera* c, Rect to, float d);
// Takes the same types as DOPixelRect, so the compiler cannot notice when one is called in place
// of the other.
Ref<Tween> DORect(Camera* c, Rect to, float d);
// The shakes take the duration before the strength. Both are floats, so a swapped call still
// compiles: (c, 0.5, 3) asks for half a second at strength 3, and (c, 3, 0.5) for three seconds at
// strength 0.5.
Ref<Tween> DOCameraShakePosition(Camera* c, float d, float strength);
Ref<Tween> DOCameraShakeRotation(Camera* c, float d, float strength);
// Lights
Ref<Tween> DOLightColor(Light* l, Color to, float d);
Ref<Tween> DOIntensity(Light* l, float to, float d);
Ref<Tween> DOShadowStrength(Light* l, float to, float d);
Ref<Tween> DOLightBlendableColor(Light* l, Color to, float d);
// Line and trail renderers
Ref<Tween> DOLineColor(LineRenderer* r, Color startTo, Color endTo, float d);
// One tween carries both widths, so they share the duration and whatever ease, delay or loops the
// caller sets on the returned tween.
Ref<Tween> DOResize(TrailRenderer* r, float startWidth, float endWidth, float d);
Ref<Tween> DOTime(TrailRenderer* r, float to, float d);
// Materials
Ref<Tween> DOMaterialColor(Material* m, Color to, float d);
// The property name sits between the end value and the duration. This form shares its script name
// with DOMaterialColor, and the argument count tells them apart: two after the receiver there,
// three here. The fade pair below follows the same pattern.
Ref<Tween> DOMaterialColorOf(Material* m, Color to, const std::string& property, float d);
Ref<Tween> DOMaterialFade(Material* m, float to, float d);
Ref<Tween> DOMaterialFadeOf(Material* m, float to, const std::string& property, float d);
Ref<Tween> DOFloat(Material* m, float to, const std::string& property, float d);
Ref<Tween> DOOffset(Material* m, Vector2 to, float d);
Ref<Tween> DOTiling(Material* m, Vector2 to, float d);
Ref<Tween> DOVector(Material* m, Vector4 to, const std::string& property, float d);
Ref<Tween> DOMaterialBlendableColor(Material* m, Color to, float d);
// Transforms
Ref<Tween> DOMove(Transform* t, Vector3 to, float d);
Ref<Tween> DOMoveX(Transform* t, float to, float d);
Ref<Tween> DOMoveY(Transform* t, float to, float d);
Ref<Tween> DOMoveZ(Transform* t, float to, float d);
Ref<Tween> DOLocalMove(Transform* t, Vector3 to, float d);
Ref<Tween> DOLocalMoveX(Transform* t, float to, float d);
Ref<Tween> DOLocalMoveY(Transform* t, float to, float d);
Ref<Tween> DOLocalMoveZ(Transform* t, float to, float d);
Ref<Tween> DORotate(Transform* t, Vector3 euler, float d);
// The quaternion form has a script name of its own, unlike the two DOScale forms, so a caller
// picks between angles and a quaternion by name and not by argument type.
Ref<Tween> DORotateQuaternion(Transform* t, Quaternion to, float d);
Ref<Tween> DOLocalRotate(Transform* t, Vector3 euler, float d);
Ref<Tween> DOLocalRotateQuaternion(Transform* t, Quaternion to, float d);
Ref<Tween> DOScale(Transform* t, Vector3 to, float d);
// Shares the script name "DOScale" with the Vector3 form. Both take two arguments after the
// receiver, so only the type of the first one separates them.
Ref<Tween> DOScaleUniform(Transform* t, float to, float d);
Ref<Tween> DOScaleX(Transform* t, float to, float d);
Ref<Tween> DOScaleY(Transform* t, float to, float d);
Ref<Tween> DOScaleZ(Transform* t, float to, float d);
Ref<Tween> DOLookAt(Transform* t, Vector3 towards, float d);
Ref<Tween> DODynamicLookAt(Transform* t, Vector3 towards, float d);
// The punches take their vector first and the duration last, the reverse of the shakes below. Here
// the types differ, so a swapped call is rejected by the compiler.
Ref<Tween> DOPunchPosition(Transform* t, Vector3 punch, float d);
Ref<Tween> DOPunchScale(Transform* t, Vector3 punch, float d);
Ref<Tween> DOPunchRotation(Transform* t, Vector3 punch, float d);
Ref<Tween> DOShakePosition(Transform* t, float d, float strength);
// Strength per axis, `vibrato` offsets a second, `randomness` 0 to 180 degrees.
Ref<Tween> DOShakePositionAxes(Transform* t, float d, const Vector3& strength, int vibrato, float randomness,
                               bool snapping, bool fadeOut);
Ref<Tween> DOShakeRotation(Transform* t, float d, float strength);
Ref<Tween> DOShakeScale(Transform* t, float d, float strength);
// Three numbers in a row that convert into each other without an error, so their order matters:
// (t, to, 2, 3, 1.5) means power 2, three jumps and a duration of 1.5.
Ref<Tween> DOJump(Transform* t, Vector3 to, float power, int jumps, float d);
Ref<Tween> DOLocalJump(Transform* t, Vector3 to, float power, int jumps, float d);
Ref<Tween> DOPath(Transform* t, const std::vector<Vector3>& points, float d);
Ref<Tween> DOLocalPath(Transform* t, const std::vector<Vector3>& points, float d);
// In this group `by` is an amount to add, where the `to` of DOMove is a destination. With x at 4,
// a `by` of 3 stands for an end at 7, while a `to` of 3 stands for an end at 3.
Ref<Tween> DOBlendableMoveBy(Transform* t, Vector3 by, float d);
Ref<Tween> DOBlendableLocalMoveBy(Transform* t, Vector3 by, float d);
Ref<Tween> DOBlendableRotateBy(Transform* t, Vector3 by, float d);
Ref<Tween> DOBlendableLocalRotateBy(Transform* t, Vector3 by, float d);
Ref<Tween> DOBlendablePunchRotation(Transform* t, Vector3 punch, float d);
Ref<Tween> DOBlendableScaleBy(Transform* t, Vector3 by, float d);
// Tweens and sequences
Ref<Tween> DOTimeScale(Tween* t, float to, float d);
// Gives back the sequence and not the tween that was added, so calls can be chained. Their order
// is the order on the timeline: Append, AppendInterval, Append leaves a gap between the two
// tweens.
Ref<Sequence> Append(Sequence* s, Tween* t);
Ref<Sequence> AppendInterval(Sequence* s, float seconds);
Ref<Sequence> AppendCallback(Sequence* s, Delegate<void()> f);
// UI
Ref<Tween> DOCanvasGroupFade(CanvasGroup* g, float to, float d);
// The Graphic versions hold the plain C++ names DOColor, DOFade and DOBlendableColor, so a version
// for another receiver needs a prefixed name and maps back to the shared one in the table.
Ref<Tween> DOColor(Graphic* g, Color to, float d);
Ref<Tween> DOFade(Graphic* g, float to, float d);
Ref<Tween> DOBlendableColor(Graphic* g, Color to, float d);
Ref<Tween> DOFillAmount(Image* i, float to, float d);
// Takes a list of colours in place of the single end colour that DOColor has, while one duration
// covers the whole list.
Ref<Tween> DOGradientColor(Image* i, const std::vector<Color>& keys, float d);
Ref<Tween> DOFlexibleSize(LayoutElement* e, Vector2 to, float d);
Ref<Tween> DOMinSize(LayoutElement* e, Vector2 to, float d);
Ref<Tween> DOPreferredSize(LayoutElement* e, Vector2 to, float d);
Ref<Tween> DOAnchorPos(RectTransform* r, Vector2 to, float d);
Ref<Tween> DOAnchorPosX(RectTransform* r, float to, float d);
Ref<Tween> DOAnchorPosY(RectTransform* r, float to, float d);
Ref<Tween> DOAnchorPos3D(RectTransform* r, Vector3 to, float d);
Ref<Tween> DOAnchorPos3DX(RectTransform* r, float to, float d);
Ref<Tween> DOAnchorPos3DY(RectTransform* r, float to, float d);
Ref<Tween> DOAnchorPos3DZ(RectTransform* r, float to, float d);
Ref<Tween> DOAnchorMax(RectTransform* r, Vector2 to, float d);
Ref<Tween> DOAnchorMin(RectTransform* r, Vector2 to, float d);
Ref<Tween> DOPivot(RectTransform* r, Vector2 to, float d);
Ref<Tween> DOPivotX(RectTransform* r, float to, float d);
Ref<Tween> DOPivotY(RectTransform* r, float to, float d);
Ref<Tween> DOSizeDelta(RectTransform* r, Vector2 to, float d);
Ref<Tween> DOPunchAnchorPos(RectTransform* r, Vector2 punch, float d);
Ref<Tween> DOShakeAnchorPos(RectTransform* r, float d, float strength);
Ref<Tween> DOJumpAnchorPos(RectTransform* r, Vector2 to, float power, int jumps, float d);
Ref<Tween> DOShapeCircle(RectTransform* r, Vector2 centre, float endAngle, float d);
Ref<Tween> DONormalizedPos(ScrollRect* s, Vector2 to, float d);
Ref<Tween> DOHorizontalNormalizedPos(ScrollRect* s, float to, float d);
Ref<Tween> DOVerticalNormalizedPos(ScrollRect* s, float to, float d);
Ref<Tween> DOValue(Slider* s, float to, float d);
Ref<Tween> DOText(TextGraphic* t, const std::string& to, float d);
// Takes the starting number as well as the end, where DOValue takes only where to go.
Ref<Tween> DOCounter(TextGraphic* t, int from, int to, float d);
// The outline effect: its colour, its colour's alpha, and its distance.
Ref<Tween> DOOutlineColor(Outline* o, Color to, float d);
Ref<Tween> DOOutlineFade(Outline* o, float to, float d);
Ref<Tween> DOOutlineScale(Outline* o, Vector2 to, float d);
// Kill, complete, pause and play by target, for any object.
int DOKill(Object* target, bool complete);
// Like DOKill it returns an int and accepts any Object. A table line names one concrete receiver
// type, and neither of the two has a line there.
int DOComplete(Object* target);

// The table: `v.template Add<Receiver, &F...>("Name")` for each shortcut
// name on each receiver, several functions being overloads.
template <typename V>
void VisitShortcuts(V& v) {
  // V needs a member template Add that takes a receiver type, one or more function addresses, and
  // a name as its only call argument. The word `template` is required because the type of v
  // depends on V; without it the `<` would be read as less-than. Adding a shortcut takes a
  // declaration above and a line here, and a name should not equal another name on the same
  // receiver with "1" added, since that is the name of a twin.
  v.template Add<Camera, &DOAspect>("DOAspect");
  // A name alone does not identify an entry, since "DOColor" comes up for six receivers. A visitor
  // that stores entries must key them by receiver and name together, or later lines would replace
  // earlier ones.
  v.template Add<Camera, &DOCameraColor>("DOColor");
  v.template Add<Camera, &DOFarClipPlane>("DOFarClipPlane");
  v.template Add<Camera, &DOFieldOfView>("DOFieldOfView");
  v.template Add<Camera, &DONearClipPlane>("DONearClipPlane");
  v.template Add<Camera, &DOOrthoSize>("DOOrthoSize");
  v.template Add<Camera, &DOPixelRect>("DOPixelRect");
  v.template Add<Camera, &DORect>("DORect");
  // The same name is used again for Transform below, with the same arguments after the receiver,
  // so only the receiver tells the two apart.
  v.template Add<Camera, &DOCameraShakePosition>("DOShakePosition");
  v.template Add<Camera, &DOCameraShakeRotation>("DOShakeRotation");
  v.template Add<Light, &DOLightColor>("DOColor");
  v.template Add<Light, &DOIntensity>("DOIntensity");
  v.template Add<Light, &DOShadowStrength>("DOShadowStrength");
  v.template Add<Light, &DOLightBlendableColor>("DOBlendableColor");
  v.template Add<LineRenderer, &DOLineColor>("DOColor");
  v.template Add<TrailRenderer, &DOResize>("DOResize");
  v.template Add<TrailRenderer, &DOTime>("DOTime");
  // Two functions under one name must arrive in a single Add call, which is how the visitor learns
  // that they are overloads of each other.
  v.template Add<Material, &DOMaterialColor, &DOMaterialColorOf>("DOColor");
  v.template Add<Material, &DOMaterialFade, &DOMaterialFadeOf>("DOFade");
  v.template Add<Material, &DOFloat>("DOFloat");
  v.template Add<Material, &DOOffset>("DOOffset");
  v.template Add<Material, &DOTiling>("DOTiling");
  v.template Add<Material, &DOVector>("DOVector");
  v.template Add<Material, &DOMaterialBlendableColor>("DOBlendableColor");
  v.template Add<Transform, &DOMove>("DOMove");
  v.template Add<Transform, &DOMoveX>("DOMoveX");
  v.template Add<Transform, &DOMoveY>("DOMoveY");
  v.template Add<Transform, &DOMoveZ>("DOMoveZ");
  v.template Add<Transform, &DOLocalMove>("DOLocalMove");
  v.template Add<Transform, &DOLocalMoveX>("DOLocalMoveX");
  v.template Add<Transform, &DOLocalMoveY>("DOLocalMoveY");
  v.template Add<Transform, &DOLocalMoveZ>("DOLocalMoveZ");
  v.template Add<Transform, &DORotate>("DORotate");
  v.template Add<Transform, &DORotateQuaternion>("DORotateQuaternion");
  v.template Add<Transform, &DOLocalRotate>("DOLocalRotate");
  v.template Add<Transform, &DOLocalRotateQuaternion>("DOLocalRotateQuaternion");
  // Counting arguments is not enough to choose here: (0.5, 2) belongs to the uniform form and
  // (vector, 2) to the per-axis one, so the first argument's type has to decide.
  v.template Add<Transform, &DOScale, &DOScaleUniform>("DOScale");
  v.template Add<Transform, &DOScaleX>("DOScaleX");
  v.template Add<Transform, &DOScaleY>("DOScaleY");
  v.template Add<Transform, &DOScaleZ>("DOScaleZ");
  v.template Add<Transform, &DOLookAt>("DOLookAt");
  v.template Add<Transform, &DODynamicLookAt>("DODynamicLookAt");
  v.template Add<Transform, &DOPunchPosition>("DOPunchPosition");
  v.template Add<Transform, &DOPunchScale>("DOPunchScale");
  v.template Add<Transform, &DOPunchRotation>("DOPunchRotation");
  v.template Add<Transform, &DOShakePosition>("DOShakePosition");
  v.template Add<Transform, &DOShakeRotation>("DOShakeRotation");
  v.template Add<Transform, &DOShakeScale>("DOShakeScale");
  v.template Add<Transform, &DOJump>("DOJump");
  v.template Add<Transform, &DOLocalJump>("DOLocalJump");
  v.template Add<Transform, &DOPath>("DOPath");
  v.template Add<Transform, &DOLocalPath>("DOLocalPath");
  v.template Add<Transform, &DOBlendableMoveBy>("DOBlendableMoveBy");
  v.template Add<Transform, &DOBlendableLocalMoveBy>("DOBlendableLocalMoveBy");
  v.template Add<Transform, &DOBlendableRotateBy>("DOBlendableRotateBy");
  v.template Add<Transform, &DOBlendableLocalRotateBy>("DOBlendableLocalRotateBy");
  v.template Add<Transform, &DOBlendablePunchRotation>("DOBlendablePunchRotation");
  v.template Add<Transform, &DOBlendableScaleBy>("DOBlendableScaleBy");
  // The receiver is itself a tween, so the new tween has another tween as its target. The scale it
  // moves is the one Tween::Tick multiplies into each time step, which stretches a remaining delay
  // as well as the motion.
  v.template Add<Tween, &DOTimeScale>("DOTimeScale");
  v.template Add<Sequence, &Append>("Append");
  v.template Add<Sequence, &AppendInterval>("AppendInterval");
  v.template Add<Sequence, &AppendCallback>("AppendCallback");
  // "DOFade" is listed for Material, CanvasGroup, Graphic and Outline, and only Material adds a
  // second form with a property name.
  v.template Add<CanvasGroup, &DOCanvasGroupFade>("DOFade");
  v.template Add<Graphic, &DOColor>("DOColor");
  v.template Add<Graphic, &DOFade>("DOFade");
  v.template Add<Graphic, &DOBlendableColor>("DOBlendableColor");
  v.template Add<Image, &DOFillAmount>("DOFillAmount");
  v.template Add<Image, &DOGradientColor>("DOGradientColor");
  v.template Add<LayoutElement, &DOFlexibleSize>("DOFlexibleSize");
  v.template Add<LayoutElement, &DOMinSize>("DOMinSize");
  v.template Add<LayoutElement, &DOPreferredSize>("DOPreferredSize");
  v.template Add<RectTransform, &DOAnchorPos>("DOAnchorPos");
  v.template Add<RectTransform, &DOAnchorPosX>("DOAnchorPosX");
  v.template Add<RectTransform, &DOAnchorPosY>("DOAnchorPosY");
  v.template Add<RectTransform, &DOAnchorPos3D>("DOAnchorPos3D");
  v.template Add<RectTransform, &DOAnchorPos3DX>("DOAnchorPos3DX");
  v.template Add<RectTransform, &DOAnchorPos3DY>("DOAnchorPos3DY");
  v.template Add<RectTransform, &DOAnchorPos3DZ>("DOAnchorPos3DZ");
  v.template Add<RectTransform, &DOAnchorMax>("DOAnchorMax");
  v.template Add<RectTransform, &DOAnchorMin>("DOAnchorMin");
  v.template Add<RectTransform, &DOPivot>("DOPivot");
  v.template Add<RectTransform, &DOPivotX>("DOPivotX");
  v.template Add<RectTransform, &DOPivotY>("DOPivotY");
  v.template Add<RectTransform, &DOSizeDelta>("DOSizeDelta");
  v.template Add<RectTransform, &DOPunchAnchorPos>("DOPunchAnchorPos");
  v.template Add<RectTransform, &DOShakeAnchorPos>("DOShakeAnchorPos");
  v.template Add<RectTransform, &DOJumpAnchorPos>("DOJumpAnchorPos");
  v.template Add<RectTransform, &DOShapeCircle>("DOShapeCircle");
  v.template Add<ScrollRect, &DONormalizedPos>("DONormalizedPos");
  v.template Add<ScrollRect, &DOHorizontalNormalizedPos>("DOHorizontalNormalizedPos");
  v.template Add<ScrollRect, &DOVerticalNormalizedPos>("DOVerticalNormalizedPos");
  v.template Add<Slider, &DOValue>("DOValue");
  v.template Add<TextGraphic, &DOText>("DOText");
  v.template Add<TextGraphic, &DOCounter>("DOCounter");
  v.template Add<Outline, &DOOutlineColor>("DOColor");
  v.template Add<Outline, &DOOutlineFade>("DOFade");
  // The same name takes a Vector2 here, and a Vector3 or a single float on a Transform, so the
  // expected arguments depend on the receiver.
  v.template Add<Outline, &DOOutlineScale>("DOScale");
}

}  // namespace Engine::Shortcuts

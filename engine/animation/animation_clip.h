#pragma once
// Keyframed clips: curves that drive described members by path, and events
// raised by name. Every player in this folder samples clips through
// `ClipSampler`, so one clip means the same on all of them.
//
// A clip file (".anim") is JSON:
//   {"length": 1, "wrapMode": 2,
//    "curves": [{"path": "Arm/Hand", "type": "Engine.Transform", "property": "localPosition.y",
//                "keys": [[0, 0], [0.5, 1], [1, 0]]}],
//    "events": [{"time": 0.5, "functionName": "Hit", "stringParameter": "left"}]}
// `path` names an object below the animated one ("" is the object itself),
// `type` a described class on it and `property` one of its numeric, boolean
// or vector members, with ".x", ".y", ".z", ".w" (or ".r", ".g", ".b", ".a")
// for one component. Between keys a value runs linearly; before the first
// and after the last it holds. `length` defaults to the last key or event.
//
// An event calls the method named `functionName` on every component of the
// animated object that has one (with the parameter, when it has one), the
// way `SendMessage` does.

#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/reflect/class.h"
#include "engine/scene/scene_object.h"

namespace Engine {

// Assets are tracked, and a script's proxy of a tracked object holds no
// count; so the clips, controllers and skeletons that scripts make are kept
// here until the Application ends. Scripts build them once, not per frame.
void KeepScriptMadeAsset(Asset* asset);

template <typename T>
Ref<T> MakeForScripts() {
  Ref<T> made = New<T>();
  KeepScriptMadeAsset(made.Get());
  return made;
}

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

struct ClipCurve {
  std::string path;
  std::string type;
  std::string property;
  std::vector<std::pair<float, float>> keys;  // time, value; sorted by time
  float Evaluate(float t) const;
};

class AnimationEvent : public Object {
 public:
  static void Describe(Class<AnimationEvent, Object>& type);
  static Ref<AnimationEvent> Make() { return New<AnimationEvent>(); }
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

class AnimationClip : public Asset {
 public:
  static void Describe(Class<AnimationClip, Asset>& type);
  static Ref<AnimationClip> Make() { return New<AnimationClip>(); }
  // Reads a clip file; a FormatError names the file and the place.
  static Ref<AnimationClip> Parse(const std::string& json, const std::string& fileName);

  // Scripts name the clips they build. States and overrides go by the name
  // without its folders: the clip file "World/spin.anim" plays as "spin".
  std::string clipName() const {
    const size_t slash = name().rfind('/');
    return slash == std::string::npos ? name() : name().substr(slash + 1);
  }
  void SetClipName(const std::string& n) { SetName(n); }
  float length() const;
  void SetLength(float seconds) { length_ = seconds; }
  float frameRate = 30;
  int wrapMode = static_cast<int>(WrapMode::Default);
  bool isLooping() const { return wrapMode == static_cast<int>(WrapMode::Loop); }
  bool empty() const { return curves_.empty() && events_.empty(); }

  // `keys` alternate time and value: {t0, v0, t1, v1, ...}.
  void SetCurve(const std::string& path, const std::string& type, const std::string& property,
                const std::vector<float>& keys);
  void ClearCurves() { curves_.clear(); }
  void AddEvent(AnimationEvent* e);
  std::vector<Ref<AnimationEvent>> GetEvents() const { return events_; }
  const std::vector<ClipCurve>& curves() const { return curves_; }
  const std::vector<Ref<AnimationEvent>>& events() const { return events_; }

 private:
  float length_ = -1;  // negative: from the keys
  std::vector<ClipCurve> curves_;
  std::vector<Ref<AnimationEvent>> events_;
};

// A clip bound to an animated object: each curve resolved once to its
// component and member. A curve whose object, class or member is missing is
// skipped, with one warning for the binding.
class ClipSampler {
 public:
  ClipSampler() = default;
  ClipSampler(AnimationClip* clip, SceneObject* root) { Bind(clip, root); }
  void Bind(AnimationClip* clip, SceneObject* root);
  AnimationClip* clip() const { return clip_.Get(); }
  // Writes every curve's value at `time` (seconds, not wrapped here).
  void Apply(float time);
  // Raises the events in (from, to]; `from` < 0 includes an event at 0.
  // False when the animated object went away during an event.
  bool RaiseEvents(float from, float to);

 private:
  struct Target {
    Handle<Object> component;
    const Member* member = nullptr;
    int part = -1;  // component of a vector value, or -1 for the whole value
    size_t curve = 0;
  };
  Ref<AnimationClip> clip_;
  Handle<SceneObject> root_;
  std::vector<Target> targets_;
};

// Wraps a playing time into the clip by the wrap mode: loop repeats, ping-pong
// bounces, the others clamp to the length.
float WrapTime(float time, float length, int wrapMode);

}  // namespace Engine

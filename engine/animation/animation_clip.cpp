/*
 * Stores keyframed clips and plays them onto scene objects. Clips come from JSON through Parse or
 * from script calls, and both routes add their data through SetCurve and AddEvent, which sort by
 * time. A ClipSampler joins one clip to one root object: Bind resolves the curves to component
 * members up front, then Apply writes values and RaiseEvents sends messages on later steps. Apply
 * takes its time as given, so players first pass their running time through WrapTime.
 */
#include "engine/animation/animation_clip.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/animation/asset_json.h"
#include "engine/animation/keyframes.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/reflect/registry.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

// ".x" and friends: the float at that place of a vector or colour value.
int PartOf(const std::string& suffix) {
  // Both spellings share one table, and the remainder folds them together: "g" is at index 5, and
  // 5 % 4 = 1, the same place as "y".
  static const char* const names[] = {"x", "y", "z", "w", "r", "g", "b", "a"};
  for (int i = 0; i < 8; ++i)
    if (suffix == names[i]) return i % 4;
  // Must differ from the -1 that Bind uses for "no suffix", so that an unknown suffix is turned
  // away and not taken for the whole value.
  return -2;
}

using AnimationAssets::Bad;
using AnimationAssets::Number;

// Entries are only ever added, so each asset put here keeps its count for as long as this list
// exists.
struct ScriptMadeAssets {
  std::vector<Ref<Asset>> kept;
};

}  // namespace

void KeepScriptMadeAsset(Asset* asset) { Statics::Get<ScriptMadeAssets>().kept.emplace_back(asset); }

// An empty curve reads as 0, and Sample is called only with at least one key.
float ClipCurve::Evaluate(float t) const { return keys.empty() ? 0 : Keyframes::Sample(keys, t); }

// The result lies in 0 to length for every mode. Numbers that match neither Loop nor PingPong fall
// through to the clamp.
float WrapTime(float time, float length, int wrapMode) {
  // Written as !(length > 0) so that a NaN length is caught along with zero and negative ones;
  // fmod below needs a positive divisor.
  if (!(length > 0) || !std::isfinite(time)) return 0;
  if (wrapMode == static_cast<int>(WrapMode::Loop)) {
    const float t = std::fmod(time, length);
    // fmod keeps the sign of its first argument: with length 2, time -0.5 gives -0.5 and is moved
    // up to 1.5. A time of exactly 2 gives 0, the start of the next round.
    return t < 0 ? t + length : t;
  }
  if (wrapMode == static_cast<int>(WrapMode::PingPong)) {
    float t = std::fmod(time, 2 * length);
    if (t < 0) t += 2 * length;
    // One period is the way there and back. With length 2, time 3 is on the way back and gives 4 -
    // 3 = 1; time 5 starts a new period and also gives 1.
    return t > length ? 2 * length - t : t;
  }
  return std::clamp(time, 0.0f, length);
}

// ---- events and clips

void AnimationEvent::Describe(Class<AnimationEvent, Object>& type) {
  type.Factory<&AnimationEvent::Make>();
  type.Field<&AnimationEvent::time>("time");
  type.Field<&AnimationEvent::functionName>("functionName");
  type.Field<&AnimationEvent::stringParameter>("stringParameter");
  type.Field<&AnimationEvent::floatParameter>("floatParameter");
  type.Field<&AnimationEvent::intParameter>("intParameter");
}

// "name" reads through clipName, so a script gets the part after the last slash, while setting it
// stores the string as given. The factory is MakeForScripts, which keeps the clip alive; Parse
// uses plain Make and leaves ownership to its caller.
void AnimationClip::Describe(Class<AnimationClip, Asset>& type) {
  type.Factory<&MakeForScripts<AnimationClip>>();
  type.Property<&AnimationClip::clipName, &AnimationClip::SetClipName>("name");
  type.Property<&AnimationClip::length, &AnimationClip::SetLength>("length");
  type.Field<&AnimationClip::frameRate>("frameRate");
  type.Field<&AnimationClip::wrapMode>("wrapMode");
  type.Property<&AnimationClip::isLooping>("isLooping");
  type.Property<&AnimationClip::empty>("empty");
  type.Method<&AnimationClip::SetCurve>("SetCurve");
  type.Method<&AnimationClip::ClearCurves>("ClearCurves");
  type.Method<&AnimationClip::AddEvent>("AddEvent");
  type.Method<&AnimationClip::GetEvents>("GetEvents");
  type.Property<&AnimationClip::GetEvents>("events");
}

// A length that was set wins, even when it is 0 or ends before the last key. Otherwise it is
// worked out on each call, so it follows later edits: keys ending at 1 and an event at 1.5 give
// 1.5.
float AnimationClip::length() const {
  if (length_ >= 0) return length_;
  float end = 0;
  // The last key is the latest one because SetCurve sorts them.
  for (const ClipCurve& c : curves_)
    if (!c.keys.empty()) end = std::max(end, c.keys.back().first);
  for (const auto& e : events_) end = std::max(end, e->time);
  return end;
}

// Replaces the curve with the same path, type and property, or adds a new one. All checks run
// before curves_ is touched, so a throw leaves the clip as it was.
void AnimationClip::SetCurve(const std::string& path, const std::string& type, const std::string& property,
                             const std::vector<float>& keys) {
  if (keys.size() % 2 != 0) throw ArgumentError("AnimationClip.SetCurve: keys come in pairs of time and value");
  ClipCurve c{path, type, property, {}};
  for (size_t i = 0; i + 1 < keys.size(); i += 2) {
    // A NaN time would also break the ordering that the sort below depends on. The message counts
    // keys from 1: i = 2 is key 2.
    if (!std::isfinite(keys[i]) || !std::isfinite(keys[i + 1]))
      throw ArgumentError("AnimationClip.SetCurve: key " + std::to_string(i / 2 + 1) + " is not finite");
    c.keys.emplace_back(keys[i], keys[i + 1]);
  }
  // Stable, so keys with equal times stay in the order they were given.
  std::stable_sort(c.keys.begin(), c.keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // A replaced curve moves to the end of the list, and samplers bound afterwards write it last.
  std::erase_if(curves_,
                [&](const ClipCurve& o) { return o.path == path && o.type == type && o.property == property; });
  curves_.push_back(std::move(c));
}

void AnimationClip::AddEvent(AnimationEvent* e) {
  if (!e) throw ArgumentError("AnimationClip.AddEvent: the event is none");
  // The clip keeps its own copy, so later changes through `e` cannot put the list out of order.
  Ref<AnimationEvent> copy = AnimationEvent::Make();
  *copy = *e;
  events_.push_back(copy);
  // Events with equal times stay in the order they were added, which is the order RaiseEvents
  // sends them.
  std::stable_sort(events_.begin(), events_.end(), [](const auto& a, const auto& b) { return a->time < b->time; });
}

Ref<AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& file) {
  // With exceptions off, a syntax error comes back as a discarded value and can be reported with
  // the file's name. Code after each Bad call counts on it not returning.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) Bad(file, "clip", "expected a JSON object");
  Ref<AnimationClip> clip = Make();
  // A negative length_ means "work it out from the keys", so a negative number in the file is
  // raised to 0 to stay an explicit length.
  if (doc.contains("length")) clip->length_ = std::max(0.0f, Number(doc["length"], file, "length"));
  if (doc.contains("frameRate")) clip->frameRate = Number(doc["frameRate"], file, "frameRate");
  if (doc.contains("wrapMode")) clip->wrapMode = static_cast<int>(Number(doc["wrapMode"], file, "wrapMode"));
  if (doc.contains("curves")) {
    const Json& curves = doc["curves"];
    if (!curves.is_array()) Bad(file, "curves", "expected a list");
    for (size_t i = 0; i < curves.size(); ++i) {
      const std::string place = "curves[" + std::to_string(i) + "]";
      const Json& c = curves[i];
      // An absent entry reads as null here, so one test covers both a missing and a wrongly typed
      // value.
      if (!c.is_object() || !c.value("property", Json()).is_string() || !c.value("keys", Json()).is_array())
        Bad(file, place, "expected \"property\" and \"keys\"");
      std::vector<float> keys;
      const Json& ks = c["keys"];
      for (size_t k = 0; k < ks.size(); ++k) {
        const std::string kp = place + ".keys[" + std::to_string(k) + "]";
        if (!ks[k].is_array() || ks[k].size() != 2) Bad(file, kp, "expected [time, value]");
        keys.push_back(Number(ks[k][0], file, kp));
        keys.push_back(Number(ks[k][1], file, kp));
      }
      // Going through SetCurve gives file curves the same sorting as scripted ones; a later curve
      // for the same member replaces the earlier one.
      clip->SetCurve(c.value("path", std::string()), c.value("type", std::string("Engine.Transform")),
                     c["property"].get<std::string>(), keys);
    }
  }
  if (doc.contains("events")) {
    const Json& events = doc["events"];
    if (!events.is_array()) Bad(file, "events", "expected a list");
    for (size_t i = 0; i < events.size(); ++i) {
      const std::string place = "events[" + std::to_string(i) + "]";
      const Json& e = events[i];
      if (!e.is_object() || !e.value("functionName", Json()).is_string()) Bad(file, place, "expected \"functionName\"");
      Ref<AnimationEvent> ev = AnimationEvent::Make();
      ev->time = e.contains("time") ? Number(e["time"], file, place + ".time") : 0;
      ev->functionName = e["functionName"].get<std::string>();
      ev->stringParameter = e.value("stringParameter", std::string());
      if (e.contains("floatParameter")) ev->floatParameter = Number(e["floatParameter"], file, place);
      if (e.contains("intParameter")) ev->intParameter = static_cast<int>(Number(e["intParameter"], file, place));
      // AddEvent sorts, so the file may list its events in any order.
      clip->AddEvent(ev.Get());
    }
  }
  return clip;
}

// ---- sampling

void ClipSampler::Bind(AnimationClip* clip, SceneObject* root) {
  // The clip is held by a counted Ref, the root only by a Handle: a binding keeps its clip alive
  // but not the animated object.
  clip_ = Ref<AnimationClip>(clip);
  root_ = Handle<SceneObject>(root);
  // Cleared before the early return, so binding to no clip or no root also drops the old targets.
  targets_.clear();
  if (!clip || !root) return;
  std::string missing;
  const Registry& registry = Registry::Current();
  for (size_t i = 0; i < clip->curves().size(); ++i) {
    const ClipCurve& c = clip->curves()[i];
    Transform* at = c.path.empty() ? root->transform() : root->transform()->Find(c.path);
    const ClassInfo* cls = registry.Find(c.type);
    Component* component = at && cls ? at->sceneObject()->GetComponent(cls) : nullptr;
    std::string name = c.property;
    int part = -1;
    // Splits at the last dot: "localPosition.y" becomes member "localPosition" with part 1.
    // Without a dot the part stays -1.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
      part = PartOf(name.substr(dot + 1));
      name.resize(dot);
    }
    const Member* m = component ? registry.FindMember(component->Type(), name) : nullptr;
    // The value must be readable as well as writable, because Apply reads it before each write.
    // One failing curve does not stop the others from binding.
    if (!m || !m->get || !m->set || part == -2 || (m->flags & kReadOnly)) {
      missing += (missing.empty() ? "" : ", ") + (c.path.empty() ? std::string(".") : c.path) + ":" + c.type + "." +
                 c.property;
      continue;
    }
    // The curve's index is stored since skipped curves make targets_ shorter than the clip's list.
    targets_.push_back(Target{Handle<Object>(component), m, part, i});
  }
  if (!missing.empty()) Log::Warningf("Clip {} on {}: nothing to drive for {}", clip->name(), root->name(), missing);
}

// Reads each member first, to learn its kind and to keep the vector components that the curve does
// not drive.
void ClipSampler::Apply(float time) {
  AnimationClip* clip = clip_.Get();
  if (!clip) return;
  for (const Target& t : targets_) {
    Object* component = t.component.Get();
    // The component may have been destroyed since Bind.
    if (!component) continue;
    const float v = clip->curves()[t.curve].Evaluate(time);
    Frame get;
    get.object = component;
    t.member->get(get);
    if (get.resultCount == 0) continue;
    Value current = get.Result(0);
    Value next;
    switch (current.kind()) {
      case Value::Kind::Bool:
        // A value running from 0 to 1 turns true just past the middle; exactly 0.5 is still false.
        next = Value::FromBool(v > 0.5f);
        break;
      case Value::Kind::Int:
        // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        next = Value::FromInt(std::lround(v));
        break;
      case Value::Kind::Number:
        next = Value::FromNumber(v);
        break;
      case Value::Kind::Struct: {
        // A single float cannot fill a whole struct, so a curve without a suffix writes nothing
        // here. The `continue` moves on to the next target.
        if (t.part < 0) continue;
        next = current;
        // Overwrites one float in the copy: part 2 starts at byte 8 with 4-byte floats. This needs
        // a struct that starts with its components as packed floats.
        std::memcpy(
            static_cast<unsigned char*>(next.MutableStructBytes()) + sizeof(float) * static_cast<size_t>(t.part), &v,
            sizeof v);
        break;
      }
      default:
        continue;
    }
    Frame set;
    set.object = component;
    set.args = &next;
    set.argc = 1;
    t.member->set(set);
  }
}

bool ClipSampler::RaiseEvents(float from, float to) {
  AnimationClip* clip = clip_.Get();
  if (!clip || clip->events().empty()) return true;
  const std::vector<Ref<AnimationEvent>> events = clip->events();  // a receiver may change the clip
  for (const auto& e : events) {
    // The open start and closed end let steps join up: (0, 0.5] then (0.5, 1] raise an event at
    // 0.5 once.
    if (!(e->time > from && e->time <= to)) continue;
    // Looked up again for each event, since the previous receiver may have destroyed the object.
    SceneObject* root = root_.Get();
    if (!root) return false;
    // One parameter at most is sent: the string if not empty, else a nonzero float, else a nonzero
    // int. Zero counts as unset.
    Value arg;
    if (!e->stringParameter.empty())
      arg = Value::FromString(e->stringParameter);
    else if (e->floatParameter != 0)
      arg = Value::FromNumber(e->floatParameter);
    else if (e->intParameter != 0)
      arg = Value::FromInt(e->intParameter);
    root->SendMessage(e->functionName, arg);
  }
  // Also covers the last receiver destroying the object.
  return static_cast<bool>(root_);
}

}  // namespace Engine

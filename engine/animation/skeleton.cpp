/*
 * Reads skeleton files and plays their animations as offsets on a setup pose. Parse produces bones
 * with parents before children, an order the matrix loops rely on. Each step,
 * Skeleton::AnimationStep has the state's Update advance the track entries and raise completions,
 * then Pose asks Apply for one delta per bone and turns setup pose plus deltas into world_, which
 * Emit and GetBonePosition read. Track entries point straight into the SkeletonData's animations,
 * so changing the data drops them. Complete handlers may change tracks or destroy the skeleton,
 * which shapes the order of work in Update and AnimationStep.
 */
#include "engine/animation/skeleton.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/animation/asset_json.h"
#include "engine/animation/keyframes.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

using AnimationAssets::Bad;
using AnimationAssets::Number;

// Rotation (degrees) in z, offset in x and y: what an animation adds to a bone.
using Delta = Vector3;

// The animation's values at time t; `touched` marks the bones it drives.
void Evaluate(const SkeletonData::Animation& a, float t, std::vector<Delta>& out, std::vector<bool>& touched) {
  for (const auto& tl : a.timelines) {
    const size_t b = static_cast<size_t>(tl.bone);
    // The data's bone count sizes the output, so an index beyond it has no slot to write.
    if (b >= out.size()) continue;
    Delta d(0);
    if (!tl.rotate.empty()) d.z = Keyframes::Sample(tl.rotate, t);
    if (!tl.translate.empty()) {
      const Vector2 o = Keyframes::Sample(tl.translate, t);
      d.x = o.x;
      d.y = o.y;
    }
    // The whole delta is written: a timeline with only rotate keys also sets the bone's offset to
    // zero, replacing any offset an earlier track gave it.
    out[b] = d;
    touched[b] = true;
  }
}

// With a duration of 2 and a trackTime of 5, a looping entry samples at 1 and a holding one at 2.
// The negated test sends a zero duration to 0 before fmod could divide by it.
float EntryTime(const SkeletonTrack& e, float duration) {
  if (!(duration > 0)) return 0;
  return e.loop ? std::fmod(e.trackTime, duration) : std::min(e.trackTime, duration);
}

}  // namespace

// ---- data

void SkeletonData::Describe(Class<SkeletonData, Asset>& type) {
  type.Property<&SkeletonData::x>("x");
  type.Property<&SkeletonData::y>("y");
  type.Property<&SkeletonData::width>("width");
  type.Property<&SkeletonData::height>("height");
  type.Property<&SkeletonData::scale>("scale");
  type.Method<&SkeletonData::GetAnimationNames>("GetAnimationNames");
  type.Method<&SkeletonData::GetDuration>("GetDuration");
  type.Method<&SkeletonData::FindBone>("FindBone");
}

// The pointer leads into animations_, so it is good only while this data lives and the list is
// unchanged; Parse is what fills the list.
const SkeletonData::Animation* SkeletonData::FindAnimation(const std::string& name) const {
  for (const Animation& a : animations_)
    if (a.name == name) return &a;
  return nullptr;
}

std::vector<std::string> SkeletonData::GetAnimationNames() const {
  std::vector<std::string> out;
  for (const Animation& a : animations_) out.push_back(a.name);
  return out;
}

int SkeletonData::FindBone(const std::string& name) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return static_cast<int>(i);
  return -1;
}

// An unknown name gives 0, the same answer as an animation without length.
float SkeletonData::GetDuration(const std::string& animation) const {
  const Animation* a = FindAnimation(animation);
  return a ? a->duration : 0;
}

Ref<SkeletonData> SkeletonData::Parse(const std::string& text, const std::string& file) {
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // line reports as a FormatError like the other faults.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) Bad(file, "skeleton", "expected a JSON object");
  Ref<SkeletonData> d = New<SkeletonData>();
  if (doc.contains("scale")) d->scale_ = Number(doc["scale"], file, "scale");
  // Written as a negation so that zero and negative scales both fail. The check comes before any
  // bone is read because every position and length is multiplied by the scale.
  if (!(d->scale_ > 0)) Bad(file, "scale", "expected a positive scale");
  const float s = d->scale_;
  if (!doc.contains("bones") || !doc["bones"].is_array() || doc["bones"].empty())
    Bad(file, "bones", "expected a list of bones");
  const Json& bones = doc["bones"];
  for (size_t i = 0; i < bones.size(); ++i) {
    const std::string place = "bones[" + std::to_string(i) + "]";
    const Json& b = bones[i];
    if (!b.is_object() || !b.value("name", Json()).is_string()) Bad(file, place, "expected a bone with a name");
    Bone bone;
    bone.name = b["name"].get<std::string>();
    const std::string parent = b.value("parent", std::string());
    if (!parent.empty()) {
      // Only bones already added can be found, so a parent always has a lower index than its child
      // and a bone cannot be its own parent. Pose and the bounds loop below need this to build
      // matrices in one forward pass.
      bone.parent = d->FindBone(parent);
      if (bone.parent < 0) Bad(file, place, "the parent " + parent + " is not an earlier bone");
    }
    // Keys left out keep the Bone defaults of 0. Rotation is read separately since degrees must
    // not be scaled.
    for (auto [key, field] : {std::pair{"x", &bone.x}, std::pair{"y", &bone.y}, std::pair{"length", &bone.length},
                              std::pair{"width", &bone.width}})
      if (b.contains(key)) *field = Number(b[key], file, place + "." + key) * s;
    if (b.contains("rotation")) bone.rotation = Number(b["rotation"], file, place + ".rotation");
    // A missing or non-positive width becomes a fifth of the length, with a floor: at scale 1 a
    // length of 2 gives 0.4 and a length of 0 gives 0.05. The length is already scaled, so only
    // the floor needs s.
    if (bone.width <= 0) bone.width = std::max(bone.length * 0.2f, 0.05f * s);
    if (b.contains("color")) {
      const Json& c = b["color"];
      if (!c.is_array() || c.size() < 3) Bad(file, place + ".color", "expected [r, g, b] or [r, g, b, a]");
      bone.color = Color{Number(c[0], file, place), Number(c[1], file, place), Number(c[2], file, place),
                         c.size() > 3 ? Number(c[3], file, place) : 1.0f};
    }
    d->bones_.push_back(bone);
  }
  if (doc.contains("animations")) {
    if (!doc["animations"].is_object()) Bad(file, "animations", "expected an object of animations by name");
    for (auto it = doc["animations"].begin(); it != doc["animations"].end(); ++it) {
      const std::string place = "animations." + it.key();
      Animation a;
      a.name = it.key();
      // Latest key time over all of this animation's timelines, used as the duration when the file
      // gives none.
      float last = 0;
      const Json& tls = it.value().value("bones", Json::object());
      if (!tls.is_object()) Bad(file, place + ".bones", "expected an object of bones");
      for (auto bt = tls.begin(); bt != tls.end(); ++bt) {
        Timeline tl;
        tl.bone = d->FindBone(bt.key());
        if (tl.bone < 0) Bad(file, place + ".bones", "no bone named " + bt.key());
        const std::string bp = place + ".bones." + bt.key();
        for (const Json& k : bt.value().value("rotate", Json::array())) {
          if (!k.is_array() || k.size() != 2) Bad(file, bp + ".rotate", "expected [time, degrees]");
          tl.rotate.emplace_back(Number(k[0], file, bp), Number(k[1], file, bp));
        }
        for (const Json& k : bt.value().value("translate", Json::array())) {
          if (!k.is_array() || k.size() != 3) Bad(file, bp + ".translate", "expected [time, x, y]");
          tl.translate.emplace_back(Number(k[0], file, bp),
                                    Vector2(Number(k[1], file, bp), Number(k[2], file, bp)) * s);
        }
        auto byTime = [](const auto& x, const auto& y) { return x.first < y.first; };
        // Sampling needs keys in time order. The stable sort keeps file order among equal times,
        // so two keys at one time make a jump: with (0, 0), (1, 10), (1, 20), (2, 20) the value
        // climbs towards 10 and is 20 from time 1 on.
        std::stable_sort(tl.rotate.begin(), tl.rotate.end(), byTime);
        std::stable_sort(tl.translate.begin(), tl.translate.end(), byTime);
        if (!tl.rotate.empty()) last = std::max(last, tl.rotate.back().first);
        if (!tl.translate.empty()) last = std::max(last, tl.translate.back().first);
        a.timelines.push_back(std::move(tl));
      }
      a.duration = it.value().contains("duration") ? Number(it.value()["duration"], file, place + ".duration") : last;
      d->animations_.push_back(std::move(a));
    }
  }
  // Bounds of the setup pose: every bone's origin and tip, widened by half its width.
  std::vector<Matrix4x4> world(d->bones_.size());
  // Inverted extremes, so the first point tested replaces both corners.
  Vector2 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < d->bones_.size(); ++i) {
    const Bone& b = d->bones_[i];
    const Matrix4x4 local = glm::translate(Matrix4x4(1), Vector3(b.x, b.y, 0)) *
                            glm::rotate(Matrix4x4(1), b.rotation * kDeg2Rad, Vector3(0, 0, 1));
    world[i] = b.parent >= 0 ? world[static_cast<size_t>(b.parent)] * local : local;
    // Example: a root bone at the origin, turned 90 degrees, with length 2 and width 0.4, has its
    // points at (0, 0) and (0, 2); widened by 0.2 they give a box at (-0.2, -0.2), 0.4 wide and
    // 2.4 high.
    for (const Vector4 p : {Vector4(0, 0, 0, 1), Vector4(b.length, 0, 0, 1)}) {
      const Vector2 q(world[i] * p);
      lo = glm::min(lo, q - b.width * 0.5f);
      hi = glm::max(hi, q + b.width * 0.5f);
    }
  }
  d->bounds_ = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return d;
}

// ---- tracks and the state

void SkeletonTrack::Describe(Class<SkeletonTrack, Object>& type) {
  type.Property<&SkeletonTrack::animationName>("animationName");
  type.Property<&SkeletonTrack::trackIndex>("trackIndex");
  type.Property<&SkeletonTrack::isEmpty>("isEmpty");
  type.Property<&SkeletonTrack::animationEnd>("animationEnd");
  type.Field<&SkeletonTrack::loop>("loop");
  type.Field<&SkeletonTrack::trackTime>("trackTime");
  type.Field<&SkeletonTrack::timeScale>("timeScale");
  type.Field<&SkeletonTrack::mixDuration>("mixDuration");
  type.Field<&SkeletonTrack::mixTime>("mixTime");
}

// An empty entry has no animation, so its end is the end of its mix.
float SkeletonTrack::animationEnd() const { return animation_ ? animation_->duration : mixDuration; }

void SkeletonAnimationState::Describe(Class<SkeletonAnimationState, Object>& type) {
  type.Method<&SkeletonAnimationState::SetAnimation>("SetAnimation");
  type.Method<&SkeletonAnimationState::SetEmptyAnimation>("SetEmptyAnimation");
  type.Method<&SkeletonAnimationState::ClearTrack>("ClearTrack");
  type.Method<&SkeletonAnimationState::ClearTracks>("ClearTracks");
  type.Method<&SkeletonAnimationState::GetCurrent>("GetCurrent");
  type.Property<&SkeletonAnimationState::trackCount>("trackCount");
  type.Event<&SkeletonAnimationState::Complete>("Complete");
  type.Field<&SkeletonAnimationState::timeScale>("timeScale");
}

namespace {

// A script's track number sizes the track list: it stays within the limit.
void CheckTrack(const char* member, int track) {
  if (track < 0 || track >= SkeletonAnimationState::kMaxTracks)
    throw ArgumentError(std::string("SkeletonAnimationState.") + member + ": track " + std::to_string(track) +
                        " is outside 0 to " + std::to_string(SkeletonAnimationState::kMaxTracks - 1));
}

}  // namespace

// The name is looked up before any track is touched, so an unknown one leaves the current entry
// playing. The new entry starts with a mixDuration of 0; a caller wanting a blend sets it on the
// returned entry before the next Update, which otherwise drops the previous entry.
SkeletonTrack* SkeletonAnimationState::SetAnimation(int track, const std::string& name, bool loop) {
  CheckTrack("SetAnimation", track);
  Skeleton* owner = owner_.Get();
  const SkeletonData* data = owner ? owner->skeletonDataAsset() : nullptr;
  const SkeletonData::Animation* a = data ? data->FindAnimation(name) : nullptr;
  if (!a) {
    Log::Warningf("Skeleton: {} has no animation {} for track {}", owner ? owner->sceneObject()->name() : "?", name,
                  track);
    return nullptr;
  }
  // Slots added below the requested one stay null: track 3 on an empty list makes four slots,
  // three of them null.
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
  Ref<SkeletonTrack> e = New<SkeletonTrack>();
  e->animationName_ = name;
  e->animation_ = a;
  e->loop = loop;
  e->trackIndex_ = track;
  e->mixingFrom_ = tracks_[static_cast<size_t>(track)];
  // Without this cut, each replaced entry would keep its predecessor alive and the chain would
  // grow with every call.
  if (e->mixingFrom_) e->mixingFrom_->mixingFrom_ = nullptr;  // one level of mixing is kept
  tracks_[static_cast<size_t>(track)] = std::move(e);
  if (owner) owner->Pose();
  return tracks_[static_cast<size_t>(track)].Get();
}

// Puts an entry without an animation on the track, so Apply has nothing to blend towards but zero
// deltas. Update removes the entry and reports it complete once the mix is over, or on its next
// run when the duration is 0.
SkeletonTrack* SkeletonAnimationState::SetEmptyAnimation(int track, float mixDuration) {
  CheckTrack("SetEmptyAnimation", track);
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
  Ref<SkeletonTrack> e = New<SkeletonTrack>();
  e->trackIndex_ = track;
  // A negative, infinite or NaN duration counts as 0, since Apply divides by it and Update waits
  // for it to pass.
  e->mixDuration = std::isfinite(mixDuration) && mixDuration > 0 ? mixDuration : 0;
  e->mixingFrom_ = tracks_[static_cast<size_t>(track)];
  if (e->mixingFrom_) e->mixingFrom_->mixingFrom_ = nullptr;
  tracks_[static_cast<size_t>(track)] = std::move(e);
  if (Skeleton* owner = owner_.Get()) owner->Pose();
  return tracks_[static_cast<size_t>(track)].Get();
}

// Unlike the setters, ignores a track number out of range. The slot stays, so trackCount does not
// change, and Complete is not raised for the removed entry.
void SkeletonAnimationState::ClearTrack(int track) {
  if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) tracks_[static_cast<size_t>(track)] = nullptr;
  if (Skeleton* owner = owner_.Get()) owner->Pose();
}

void SkeletonAnimationState::ClearTracks() {
  tracks_.clear();
  if (Skeleton* owner = owner_.Get()) owner->Pose();
}

SkeletonTrack* SkeletonAnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].Get();
}

// Moves all entries first and collects completions in `done`, then raises them. A handler can
// therefore add or clear tracks without disturbing the loop over tracks_.
void SkeletonAnimationState::Update(float dt) {
  if (!std::isfinite(dt) || dt < 0) return;
  dt *= timeScale;
  std::vector<Ref<SkeletonTrack>> done;  // completions are raised after every track moved
  for (size_t i = 0; i < tracks_.size(); ++i) {
    // Holding a reference keeps the entry usable after its slot is set to null below.
    Ref<SkeletonTrack> e = tracks_[i];
    if (!e) continue;
    const float step = dt * e->timeScale;
    const float before = e->trackTime;
    e->trackTime += step;
    if (e->mixingFrom_) {
      e->mixTime += step;
      // The outgoing entry runs at the new entry's speed while the two mix; its own timeScale is
      // not used here.
      e->mixingFrom_->trackTime += step;
      if (e->mixTime >= e->mixDuration) e->mixingFrom_ = nullptr;
    }
    if (e->isEmpty()) {
      if (e->mixTime >= e->mixDuration || e->mixDuration <= 0) {
        done.push_back(e);
        tracks_[i] = nullptr;
      }
      continue;
    }
    const float d = e->animation_->duration;
    if (e->loop && d > 0) {
      // One completion for each lap boundary crossed: duration 2, from 1.5 to 6.5, gives 3 - 0 =
      // 3. The limit of 1000 bounds the list when a tiny duration meets a long step.
      for (int k = 0, laps = static_cast<int>(std::floor(e->trackTime / d)) - static_cast<int>(std::floor(before / d));
           k < laps && k < 1000; ++k)
        done.push_back(e);
    } else if (!e->completed_ && e->trackTime >= d) {
      // trackTime keeps growing past the end, so the flag is what keeps this to one completion. A
      // looping entry of zero duration also comes here and completes once.
      e->completed_ = true;
      done.push_back(e);
    }
  }
  // A handler may drop the last other reference to this state; `keep` lets the loop finish and
  // read owner_ afterwards.
  Ref<Object> keep(this);
  for (const auto& e : done) {
    Complete.Raise(e.Get());
    if (!owner_) return;  // a handler destroyed the skeleton
  }
}

// Works through tracks in rising order, each writing over `deltas` only for the bones it touches,
// so untouched bones keep what lower tracks gave them. The work buffers are shared between tracks
// and must be reset for each one.
void SkeletonAnimationState::Apply(std::vector<Delta>& deltas) const {
  const size_t n = deltas.size();
  std::vector<Delta> now(n), from(n);
  std::vector<bool> nowTouched(n), fromTouched(n);
  for (const auto& e : tracks_) {
    if (!e) continue;
    std::fill(now.begin(), now.end(), Delta(0));
    std::fill(nowTouched.begin(), nowTouched.end(), false);
    if (e->animation_) Evaluate(*e->animation_, EntryTime(*e, e->animation_->duration), now, nowTouched);
    const SkeletonTrack* prev = e->mixingFrom_.Get();
    // With a mixDuration of 0 the previous entry is ignored and the new pose applies in full,
    // which also avoids dividing by zero.
    if (prev && e->mixDuration > 0) {
      std::fill(from.begin(), from.end(), Delta(0));
      std::fill(fromTouched.begin(), fromTouched.end(), false);
      if (prev->animation_)
        Evaluate(*prev->animation_, EntryTime(*prev, prev->animation_->duration), from, fromTouched);
      const float alpha = std::clamp(e->mixTime / e->mixDuration, 0.0f, 1.0f);
      for (size_t b = 0; b < n; ++b) {
        if (!nowTouched[b] && !fromTouched[b]) continue;
        // A bone that only the new entry drives blends from the result of the lower tracks; one
        // that only the old entry drives blends back to the setup pose. Example: old rotation 40,
        // new entry not touching the bone, mixTime 0.1 of 0.4: alpha is 0.25 and the result 40 +
        // (0 - 40) * 0.25 = 30.
        const Delta a = fromTouched[b] ? from[b] : deltas[b];
        const Delta z = nowTouched[b] ? now[b] : Delta(0);
        deltas[b] = a + (z - a) * alpha;
      }
    } else {
      for (size_t b = 0; b < n; ++b)
        if (nowTouched[b]) deltas[b] = now[b];
    }
  }
}

// ---- the skeleton

void Skeleton::Describe(Class<Skeleton, Renderer>& type) {
  type.Property<&Skeleton::skeletonDataAsset, &Skeleton::SetSkeletonDataAsset>("skeletonDataAsset",
                                                                               kScripted | kStored);
  type.Property<&Skeleton::AnimationState>("AnimationState");
  type.Property<&Skeleton::AnimationName, &Skeleton::SetAnimationName>("AnimationName");
  type.Field<&Skeleton::loop>("loop");
  type.Field<&Skeleton::timeScale>("timeScale");
  type.Field<&Skeleton::unscaledTime>("unscaledTime");
  type.Field<&Skeleton::initialAnimation>("initialAnimation", kStored);
  type.Method<&Skeleton::GetBonePosition>("GetBonePosition");
}

// Creates the state on first use and gives it a handle back to this skeleton, through which it
// finds the animation data and asks for a new pose.
SkeletonAnimationState* Skeleton::AnimationState() {
  if (!state_) {
    state_ = New<SkeletonAnimationState>();
    state_->owner_ = Handle<Skeleton>(this);
  }
  return state_.Get();
}

void Skeleton::SetSkeletonDataAsset(SkeletonData* d) {
  data_ = Ref<SkeletonData>(d);
  // The entries hold raw pointers into the old data's animations, so they must go before Pose
  // evaluates any track. Clearing the list directly, not through ClearTracks, poses just once.
  AnimationState()->tracks_.clear();
  Pose();
}

std::string Skeleton::AnimationName() const {
  const SkeletonTrack* e = state_ ? state_->GetCurrent(0) : nullptr;
  return e ? e->animationName() : std::string();
}

void Skeleton::SetAnimationName(const std::string& name) {
  // Assigning the name already playing does nothing, so a script may set it every frame without
  // restarting the animation; a changed `loop` alone has no effect either.
  if (name == AnimationName()) return;
  if (name.empty()) {
    AnimationState()->ClearTrack(0);
    return;
  }
  AnimationState()->SetAnimation(0, name, loop);
}

// The initial animation needs its data in place by now, and assigning data later clears the tracks
// without starting it. The last Pose covers the cases where SetAnimation did not run or found no
// such animation.
void Skeleton::Awake() {
  JoinAnimationPhase(this);
  if (!initialAnimation.empty()) AnimationState()->SetAnimation(0, initialAnimation, loop);
  Pose();
}

void Skeleton::AnimationStep(float deltaTime, float unscaledDeltaTime) {
  // Update raises Complete, whose handlers may destroy this skeleton, so the handle is checked
  // before Pose touches any member.
  Handle<Skeleton> self(this);
  AnimationState()->Update((unscaledTime ? unscaledDeltaTime : deltaTime) * timeScale);
  if (self) Pose();
}

void Skeleton::Pose() {
  // Emptying the matrices first means a skeleton without data has none, which Emit and
  // GetBonePosition both check for.
  world_.clear();
  if (!data_) return;
  const auto& bones = data_->bones();
  std::vector<Delta> deltas(bones.size(), Delta(0));
  if (state_) state_->Apply(deltas);
  world_.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const SkeletonData::Bone& b = bones[i];
    // The offset is added to the translation, left of the rotation, so it moves the bone along its
    // parent's axes and not along its own turned ones.
    const Matrix4x4 local = glm::translate(Matrix4x4(1), Vector3(b.x + deltas[i].x, b.y + deltas[i].y, 0)) *
                            glm::rotate(Matrix4x4(1), (b.rotation + deltas[i].z) * kDeg2Rad, Vector3(0, 0, 1));
    // The parent's matrix is already final here because parents come first in the list.
    world_[i] = b.parent >= 0 ? world_[static_cast<size_t>(b.parent)] * local : local;
  }
}

// Uses the matrices of the last Pose together with the object's transform as it is now.
Vector3 Skeleton::GetBonePosition(const std::string& bone) const {
  const int i = data_ ? data_->FindBone(bone) : -1;
  if (i < 0 || static_cast<size_t>(i) >= world_.size()) return transform()->position();
  return transform()->TransformPoint(Vector3(world_[static_cast<size_t>(i)] * Vector4(0, 0, 0, 1)));
}

void Skeleton::Emit(const Camera&, WorldGeometry& out) {
  // Draws nothing until a Pose has filled one matrix per bone of the current data.
  if (!data_ || world_.size() != data_->bones().size()) return;
  const Matrix4x4 m = transform()->localToWorldMatrix();
  for (size_t i = 0; i < world_.size(); ++i) {
    const SkeletonData::Bone& b = data_->bones()[i];
    // Bones without length serve as joints: they carry children but have no quad.
    if (b.length <= 0) continue;
    const Matrix4x4 w = m * world_[i];
    const float h = b.width * 0.5f;
    auto at = [&](float x, float y) { return Vector3(w * Vector4(x, y, 0, 1)); };
    // The quad runs from the bone's origin along its x axis: length 2 and width 0.4 give corners
    // (0, -0.2), (2, -0.2), (2, 0.2) and (0, 0.2) before the matrix is applied.
    out.Quad(at(0, -h), at(b.length, -h), at(b.length, h), at(0, h), b.color);
  }
}

void MeshRedraw::Describe(Class<MeshRedraw, Renderer>& type) { type.Field<&MeshRedraw::source>("source"); }

void MeshRedraw::Emit(const Camera& camera, WorldGeometry& out) {
  Renderer* s = source.Get();
  if (!s || s == this || dynamic_cast<MeshRedraw*>(s)) return;  // no redraw of a redraw, so no loops
  s->Emit(camera, out);
  // Set only once the source has emitted, so a missing or refused source leaves the output
  // untouched.
  out.redraw = true;
}

}  // namespace Engine

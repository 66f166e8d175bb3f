#pragma once
// Skeletal animation in the plane of the object: bones with a setup pose,
// animations that turn and move bones over time, and an animation state that
// plays animations on numbered tracks (later tracks write over earlier ones).
//
// A skeleton file (".skeleton") is JSON:
//   {"scale": 1,
//    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 0, "y": 1,
//               "rotation": 90, "length": 2, "width": 0.3, "color": [1, 0.8, 0.2, 1]}],
//    "animations": {"wave": {"duration": 1, "bones": {"arm": {"rotate": [[0, 0], [0.5, 40], [1, 0]],
//                                                             "translate": [[0, 0, 0]]}}}}}
// Positions and lengths are multiplied by `scale` when read. An animation's
// values add to the setup pose; between keys they run linearly. Its duration
// defaults to its last key.
//
// Tracks: `SetAnimation` replaces a track's entry, mixing from the previous
// one over the entry's `mixDuration` (0 unless set). `SetEmptyAnimation`
// mixes the track back to the setup pose over the given time and then clears
// it. `Complete` is raised with the entry at the end of every lap of a
// looping entry, once at the end of one that does not loop (which then holds
// its last pose), and when an empty entry's mix is over. A handler may
// destroy the skeleton.
//
// The skeleton draws itself: every bone a quad along its length, in its
// colour, tinted by the material.

#include <string>
#include <vector>

#include "engine/animation/animation_phase.h"
#include "engine/assets/asset.h"
#include "engine/base/event.h"
#include "engine/graphics/renderers.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

class Skeleton;

class SkeletonData : public Asset {
 public:
  static void Describe(Class<SkeletonData, Asset>& type);
  // Reads a skeleton file; a FormatError names the file and the place.
  static Ref<SkeletonData> Parse(const std::string& json, const std::string& fileName);

  struct Bone {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, length = 0, width = 0;
    Color color{1, 1, 1, 1};
  };
  struct Timeline {
    int bone = 0;
    std::vector<std::pair<float, float>> rotate;       // time, degrees
    std::vector<std::pair<float, Vector2>> translate;  // time, offset
  };
  struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
  };

  const std::vector<Bone>& bones() const { return bones_; }
  const Animation* FindAnimation(const std::string& name) const;
  std::vector<std::string> GetAnimationNames() const;
  int FindBone(const std::string& name) const;
  float GetDuration(const std::string& animation) const;
  // The setup pose's box in the skeleton's space.
  float x() const { return bounds_.x; }
  float y() const { return bounds_.y; }
  float width() const { return bounds_.width; }
  float height() const { return bounds_.height; }
  float scale() const { return scale_; }

 private:
  std::vector<Bone> bones_;
  std::vector<Animation> animations_;
  Rect bounds_{0, 0, 0, 0};
  float scale_ = 1;
};

// One animation playing on a track.
class SkeletonTrack : public Object {
 public:
  static void Describe(Class<SkeletonTrack, Object>& type);
  const std::string& animationName() const { return animationName_; }
  int trackIndex() const { return trackIndex_; }
  bool isEmpty() const { return animation_ == nullptr; }
  float animationEnd() const;
  bool loop = false;
  float trackTime = 0;
  float timeScale = 1;
  float mixDuration = 0;
  float mixTime = 0;

 private:
  friend class SkeletonAnimationState;
  std::string animationName_;
  const SkeletonData::Animation* animation_ = nullptr;
  Ref<SkeletonTrack> mixingFrom_;
  int trackIndex_ = 0;
  bool completed_ = false;
};

class SkeletonAnimationState : public Object {
 public:
  static void Describe(Class<SkeletonAnimationState, Object>& type);

  // Tracks are numbered 0 to kMaxTracks - 1; another number is an argument error.
  static constexpr int kMaxTracks = 64;
  // None (and a warning) for an animation the skeleton lacks.
  SkeletonTrack* SetAnimation(int track, const std::string& name, bool loop);
  SkeletonTrack* SetEmptyAnimation(int track, float mixDuration);
  void ClearTrack(int track);
  void ClearTracks();
  SkeletonTrack* GetCurrent(int track) const;
  int trackCount() const { return static_cast<int>(tracks_.size()); }

  Event<SkeletonTrack*> Complete;
  float timeScale = 1;

 private:
  friend class Skeleton;
  void Update(float dt);
  // The local pose: per bone rotation and offset added to the setup pose.
  void Apply(std::vector<Vector3>& deltas) const;
  Handle<Skeleton> owner_;
  std::vector<Ref<SkeletonTrack>> tracks_;
};

class Skeleton : public Renderer, public Animated {
 public:
  static void Describe(Class<Skeleton, Renderer>& type);

  SkeletonData* skeletonDataAsset() const { return data_.Get(); }
  void SetSkeletonDataAsset(SkeletonData* d);
  SkeletonAnimationState* AnimationState();
  // The animation of track 0; setting a different name plays it there with `loop`.
  std::string AnimationName() const;
  void SetAnimationName(const std::string& name);
  // World position of a bone's origin, or the object's when it has no such bone.
  Vector3 GetBonePosition(const std::string& bone) const;

  void AnimationStep(float deltaTime, float unscaledDeltaTime) override;
  void Emit(const Camera& camera, WorldGeometry& out) override;

  bool loop = false;
  float timeScale = 1;
  bool unscaledTime = false;
  std::string initialAnimation;

 protected:
  void Awake() override;

 private:
  friend class SkeletonAnimationState;
  void Pose();
  Ref<SkeletonData> data_;
  Ref<SkeletonAnimationState> state_;
  std::vector<Matrix4x4> world_;  // per bone, in the object's space
};

// Draws another renderer's triangles again with this renderer's own material
// and property block (an outline under a skeleton, say).
class MeshRedraw : public Renderer {
 public:
  static void Describe(Class<MeshRedraw, Renderer>& type);
  void Emit(const Camera& camera, WorldGeometry& out) override;
  Handle<Renderer> source;
};

}  // namespace Engine

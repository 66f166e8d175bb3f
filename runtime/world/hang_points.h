#pragma once
// Hang points: one component on the root of a world template that names the
// template's anchors (where things attach or spawn, colliders, renderers,
// materials, effects, UI pieces) under fixed field names. The template's
// author fills them in the scene; scripts fetch the one component and reach
// every anchor through it. Every field is visible to scripts and writable.
//
// Behaviour of their own: the gray tint of units (only with `canEdit`) and
// of grid cells, applied through property blocks each time `gray` is written;
// the cloud switch of the world map; the guild-war city bar's click, which
// calls the script function `onClickBuffCall`. A missing renderer or object
// in a list is skipped.

#include <vector>

#include "engine/animation/animator.h"
#include "engine/graphics/bezier_path.h"
#include "engine/graphics/material.h"
#include "engine/graphics/renderers.h"
#include "engine/physics/colliders.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "runtime/ui/placement.h"
#include "runtime/world/movers.h"

class HangPoint : public Engine::Component {
 public:
  static void Describe(Engine::Class<HangPoint, Engine::Component>& type);
};

class HangPointActor : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointActor, HangPoint>& type);
  bool gray() const { return _gray; }
  void SetGray(bool value);

  Engine::Handle<Engine::Rigidbody> rigid;
  Engine::Handle<Engine::Collider> rigid_collider;
  Engine::Handle<Engine::Collider> body_collider;
  Engine::Handle<Drask::CollisionUtils> collision_util;
  Engine::Handle<Engine::Animator> anim;
  Engine::Handle<MoveAgent> move_agent;
  std::vector<Engine::Handle<Engine::Renderer>> mesh_renderer;
  std::vector<Engine::Handle<Engine::Transform>> hit_point;
  std::vector<Engine::Handle<Engine::Transform>> shoot_point;
  Engine::Handle<Engine::Transform> hud_point;
  Engine::Handle<Engine::SceneObject> shield;
  Engine::Handle<Engine::Transform> bone_1st;
  Engine::Handle<Engine::Transform> bone_2nd;
  Engine::Handle<Engine::Transform> bone_3rd;
  Engine::Ref<Engine::Material> flash_mat;
  Engine::Ref<Engine::Material> ice_mat;
  Engine::Ref<Engine::Material> transparent_mat;
  bool canEdit = false;  // the gray tint works only when set
  std::vector<Engine::Handle<Engine::Renderer>> _renderers;
  Engine::Color darkColor{0.2f, 0.2f, 0.2f, 1};

 private:
  bool _gray = false;
  std::vector<Engine::Color> _defColor;  // one per entry of `_renderers`, recorded at the first tint
  std::vector<Engine::Ref<Engine::MaterialPropertyBlock>> _materialPropertyBlock;
};

class HangPointFortress : public HangPointActor {
 public:
  static void Describe(Engine::Class<HangPointFortress, HangPointActor>& type);
  Engine::Handle<Engine::Transform> cam_node;
  Engine::Handle<Engine::Transform> maincity_view_node;
  std::vector<Engine::Handle<Engine::Transform>> tower_node;
  Engine::Handle<Engine::Transform> main_tower_node;
  std::vector<Engine::Handle<Engine::Transform>> ground_spawn_points;
  std::vector<Engine::Handle<Engine::Transform>> air_spawn_points;
  Engine::Handle<Engine::Transform> atk_center_point;
  std::vector<Engine::Handle<Engine::Transform>> plunder_spawn_points;
  std::vector<Engine::Handle<Engine::Transform>> exhaust_points;
};

class HangPointBullet : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointBullet, HangPoint>& type);
  Engine::Handle<Engine::Rigidbody> rigid;
  Engine::Handle<Engine::Collider> body_collider;
  Engine::Handle<Drask::CollisionUtils> collision_util;
  Engine::Handle<MoveAgent> move_agent;
};

class HangPointGrid : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointGrid, HangPoint>& type);
  bool gray() const { return _gray; }
  void SetGray(bool value);

  Engine::Handle<Engine::SceneObject> normal_obj;
  Engine::Handle<Engine::SceneObject> highlight_obj;
  Engine::Handle<Engine::SceneObject> lock_obj;
  Engine::Color darkColor{0.2f, 0.2f, 0.2f, 1};
  std::vector<Engine::Handle<Engine::SceneObject>> fxList;

 private:
  bool _gray = false;
  Engine::Color _normalColor[3];  // normal, highlight, lock
  Engine::Handle<Engine::MeshRenderer> _normalRenderer, _highlightRenderer, _lockRenderer;
  Engine::Ref<Engine::MaterialPropertyBlock> _normalBlock, _highlightBlock, _lockBlock;
};

class HangPointMap : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointMap, HangPoint>& type);
  bool activeCloud() const { return _activeCloud; }
  void SetActiveCloud(bool value);

  float high = 0;
  std::vector<Engine::Handle<Engine::SceneObject>> clouds;

 private:
  bool _activeCloud = true;
};

// Fog and ambient settings of a scene, held for scripts: nothing is applied here.
class HangPointLight : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointLight, HangPoint>& type);
  bool fog = false;
  Engine::Color fog_color{0, 0, 0, 1};
  int fog_start = 0;
  int fog_end = 0;
  Engine::Color ambient_color{0, 0, 0, 1};
};

class HangPointGVGMap : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointGVGMap, HangPoint>& type);
  Engine::Handle<Engine::SceneObject> point_root;
  Engine::Handle<Engine::SceneObject> link_root;
  Engine::Handle<Engine::SceneObject> environment_light;
};

class HangPointGVGPoint : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointGVGPoint, HangPoint>& type);
  int ID = 0;
  std::vector<Engine::Handle<Engine::SceneObject>> mesh_list;
  std::vector<Engine::Handle<Engine::SceneObject>> flags;
  Engine::Handle<Engine::SceneObject> tag;
  std::vector<Engine::Handle<Engine::SceneObject>> faction_list;
  Engine::Handle<Engine::SceneObject> pop;
  Engine::Handle<Engine::SceneObject> node;
  std::vector<Engine::Handle<Engine::TextMesh>> count;
  std::vector<Engine::Handle<Engine::UI::Text>> name;
  std::vector<Engine::Handle<Engine::SceneObject>> select_fxs;
  Engine::Handle<Engine::SceneObject> focus_fx;
  Engine::Ref<Engine::Material> normal_mat;
  Engine::Ref<Engine::Material> dark_mat;
  Engine::Handle<Engine::SceneObject> can_select_fx;
  std::vector<Engine::Handle<Engine::SceneObject>> battle_fxs;
  Engine::Handle<Engine::SceneObject> fog_node;
  Engine::Handle<Engine::SceneObject> city_node;
};

class HangPointGVGLink : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointGVGLink, HangPoint>& type);
  int st = 0;  // identifier of the start point
  int ed = 0;  // identifier of the end point
  Engine::Handle<Engine::BezierPath> path;

 protected:
  void Awake() override;
};

class HangPointGVGCityBar : public HangPoint {
 public:
  static void Describe(Engine::Class<HangPointGVGCityBar, HangPoint>& type);
  // Called by the bar's controls or by scripts.
  void OnClickBuffCall() {
    if (onClickBuffCall) onClickBuffCall();
  }

  Engine::Handle<Vintar::UIFollowTarget> follow;
  Engine::Handle<Engine::UI::Slider> slider;
  Engine::Handle<Engine::UI::Text> sliderText;
  Engine::Handle<Engine::UI::Text> nameText;
  std::vector<Engine::Handle<Engine::UI::Image>> skillIcons;
  std::vector<Engine::Handle<Engine::UI::Text>> skillCounts;
  Engine::Handle<Engine::UI::Image> emblem;
  Engine::Handle<Engine::UI::Image> headBottom;
  Engine::Handle<Engine::UI::Image> head;
  Engine::Delegate<void()> onClickBuffCall;
};

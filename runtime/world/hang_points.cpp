/*
 * Registers the anchor components with the reflection system and carries out the few actions they
 * have. Each Describe gives the name and the fields of its own class; gray and activeCloud are
 * properties, so a write to them runs SetGray or SetActiveCloud instead of only storing a flag.
 * Both tints work alike: a recording pass takes the material colours and one property block per
 * renderer, then each write picks the recorded colour or darkColor and pushes the blocks again.
 * The tint lives in the blocks, so the shared materials keep their own colour.
 */
#include "runtime/world/hang_points.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace {

using Engine::Color;

// The main colour of a renderer's material, white without one.
Color MainColorOf(const Engine::Renderer* r) {
  // Accepts a null renderer, so callers can record an entry for an empty slot and keep their lists
  // in step.
  const Engine::Material* m = r ? r->sharedMaterial() : nullptr;
  return m ? m->color() : Color{1, 1, 1, 1};
}

}  // namespace

// The base registers no fields: it only gives the anchor components a common type.
void HangPoint::Describe(Engine::Class<HangPoint, Engine::Component>& type) { type.Name("", "HangPoint"); }

void HangPointActor::Describe(Engine::Class<HangPointActor, HangPoint>& type) {
  type.Name("", "HangPointActor");
  type.Field<&HangPointActor::rigid>("rigid");
  type.Field<&HangPointActor::rigid_collider>("rigid_collider");
  type.Field<&HangPointActor::body_collider>("body_collider");
  type.Field<&HangPointActor::collision_util>("collision_util");
  type.Field<&HangPointActor::anim>("anim");
  type.Field<&HangPointActor::move_agent>("move_agent");
  // The tint does not use this list: SetGray works on `_renderers`, which is filled separately.
  type.Field<&HangPointActor::mesh_renderer>("mesh_renderer");
  type.Field<&HangPointActor::hit_point>("hit_point");
  type.Field<&HangPointActor::shoot_point>("shoot_point");
  type.Field<&HangPointActor::hud_point>("hud_point");
  type.Field<&HangPointActor::shield>("shield");
  type.Field<&HangPointActor::bone_1st>("bone_1st");
  type.Field<&HangPointActor::bone_2nd>("bone_2nd");
  type.Field<&HangPointActor::bone_3rd>("bone_3rd");
  type.Field<&HangPointActor::flash_mat>("flash_mat");
  type.Field<&HangPointActor::ice_mat>("ice_mat");
  type.Field<&HangPointActor::transparent_mat>("transparent_mat");
  type.Field<&HangPointActor::canEdit>("canEdit");
  type.Field<&HangPointActor::_renderers>("_renderers");
  type.Field<&HangPointActor::darkColor>("darkColor");
  // Registered with getter and setter so that a write also paints; the flag `_gray` itself is not
  // exposed.
  type.Property<&HangPointActor::gray, &HangPointActor::SetGray>("gray");
}

// Lists the fortress anchors alone; the actor fields and `gray` belong to HangPointActor, named as
// the base in the parameter.
void HangPointFortress::Describe(Engine::Class<HangPointFortress, HangPointActor>& type) {
  type.Name("", "HangPointFortress");
  type.Field<&HangPointFortress::cam_node>("cam_node");
  type.Field<&HangPointFortress::maincity_view_node>("maincity_view_node");
  type.Field<&HangPointFortress::tower_node>("tower_node");
  type.Field<&HangPointFortress::main_tower_node>("main_tower_node");
  type.Field<&HangPointFortress::ground_spawn_points>("ground_spawn_points");
  type.Field<&HangPointFortress::air_spawn_points>("air_spawn_points");
  type.Field<&HangPointFortress::atk_center_point>("atk_center_point");
  type.Field<&HangPointFortress::plunder_spawn_points>("plunder_spawn_points");
  type.Field<&HangPointFortress::exhaust_points>("exhaust_points");
}

void HangPointBullet::Describe(Engine::Class<HangPointBullet, HangPoint>& type) {
  type.Name("", "HangPointBullet");
  type.Field<&HangPointBullet::rigid>("rigid");
  type.Field<&HangPointBullet::body_collider>("body_collider");
  type.Field<&HangPointBullet::collision_util>("collision_util");
  type.Field<&HangPointBullet::move_agent>("move_agent");
}

void HangPointGrid::Describe(Engine::Class<HangPointGrid, HangPoint>& type) {
  type.Name("", "HangPointGrid");
  type.Field<&HangPointGrid::normal_obj>("normal_obj");
  type.Field<&HangPointGrid::highlight_obj>("highlight_obj");
  type.Field<&HangPointGrid::lock_obj>("lock_obj");
  type.Field<&HangPointGrid::darkColor>("darkColor");
  type.Field<&HangPointGrid::fxList>("fxList");
  type.Property<&HangPointGrid::gray, &HangPointGrid::SetGray>("gray");
}

void HangPointMap::Describe(Engine::Class<HangPointMap, HangPoint>& type) {
  type.Name("", "HangPointMap");
  type.Field<&HangPointMap::high>("high");
  type.Field<&HangPointMap::clouds>("clouds");
  type.Property<&HangPointMap::activeCloud, &HangPointMap::SetActiveCloud>("activeCloud");
}

void HangPointLight::Describe(Engine::Class<HangPointLight, HangPoint>& type) {
  type.Name("", "HangPointLight");
  type.Field<&HangPointLight::fog>("fog");
  type.Field<&HangPointLight::fog_color>("fog_color");
  type.Field<&HangPointLight::fog_start>("fog_start");
  type.Field<&HangPointLight::fog_end>("fog_end");
  type.Field<&HangPointLight::ambient_color>("ambient_color");
}

void HangPointGVGMap::Describe(Engine::Class<HangPointGVGMap, HangPoint>& type) {
  type.Name("", "HangPointGVGMap");
  type.Field<&HangPointGVGMap::point_root>("point_root");
  type.Field<&HangPointGVGMap::link_root>("link_root");
  type.Field<&HangPointGVGMap::environment_light>("environment_light");
}

void HangPointGVGPoint::Describe(Engine::Class<HangPointGVGPoint, HangPoint>& type) {
  type.Name("", "HangPointGVGPoint");
  type.Field<&HangPointGVGPoint::ID>("ID");
  type.Field<&HangPointGVGPoint::mesh_list>("mesh_list");
  type.Field<&HangPointGVGPoint::flags>("flags");
  type.Field<&HangPointGVGPoint::tag>("tag");
  type.Field<&HangPointGVGPoint::faction_list>("faction_list");
  type.Field<&HangPointGVGPoint::pop>("pop");
  type.Field<&HangPointGVGPoint::node>("node");
  type.Field<&HangPointGVGPoint::count>("count");
  type.Field<&HangPointGVGPoint::name>("name");
  type.Field<&HangPointGVGPoint::select_fxs>("select_fxs");
  type.Field<&HangPointGVGPoint::focus_fx>("focus_fx");
  type.Field<&HangPointGVGPoint::normal_mat>("normal_mat");
  type.Field<&HangPointGVGPoint::dark_mat>("dark_mat");
  type.Field<&HangPointGVGPoint::can_select_fx>("can_select_fx");
  type.Field<&HangPointGVGPoint::battle_fxs>("battle_fxs");
  type.Field<&HangPointGVGPoint::fog_node>("fog_node");
  type.Field<&HangPointGVGPoint::city_node>("city_node");
}

void HangPointGVGLink::Describe(Engine::Class<HangPointGVGLink, HangPoint>& type) {
  type.Name("", "HangPointGVGLink");
  // `st` and `ed` are plain numbers, not handles, so nothing here checks that points with these
  // identifiers exist.
  type.Field<&HangPointGVGLink::st>("st");
  type.Field<&HangPointGVGLink::ed>("ed");
  type.Field<&HangPointGVGLink::path>("path");
}

void HangPointGVGCityBar::Describe(Engine::Class<HangPointGVGCityBar, HangPoint>& type) {
  type.Name("", "HangPointGVGCityBar");
  type.Field<&HangPointGVGCityBar::follow>("follow");
  type.Field<&HangPointGVGCityBar::slider>("slider");
  type.Field<&HangPointGVGCityBar::sliderText>("sliderText");
  type.Field<&HangPointGVGCityBar::nameText>("nameText");
  type.Field<&HangPointGVGCityBar::skillIcons>("skillIcons");
  type.Field<&HangPointGVGCityBar::skillCounts>("skillCounts");
  type.Field<&HangPointGVGCityBar::emblem>("emblem");
  type.Field<&HangPointGVGCityBar::headBottom>("headBottom");
  type.Field<&HangPointGVGCityBar::head>("head");
  // This field holds the script function, and the method registered next, which differs only in
  // its capital O, calls it when it is set. Keep the two spellings apart.
  type.Field<&HangPointGVGCityBar::onClickBuffCall>("onClickBuffCall", Engine::kScripted);
  type.Method<&HangPointGVGCityBar::OnClickBuffCall>("OnClickBuffCall");
}
// Fills one property block per entry of `_renderers` and hands each block to its renderer. Entries
// are matched by index across `_renderers`, `_defColor` and `_materialPropertyBlock`, so
// reordering the list after the first tint would give renderers each other's colours.
void HangPointActor::SetGray(bool value) {
  _gray = value;
  // The flag is stored before this test, so gray() reports the last value written even when
  // nothing is painted. Setting `canEdit` later paints nothing until `gray` is written again.
  if (!canEdit) return;
  // Recording happens once, at the first write that finds entries in the list; while the list is
  // empty, the next write tries again. A write of false records as well.
  if (_materialPropertyBlock.empty() && !_renderers.empty()) {
    _materialPropertyBlock.reserve(_renderers.size());
    _defColor.reserve(_renderers.size());
    for (const Engine::Handle<Engine::Renderer>& r : _renderers) {
      Engine::Ref<Engine::MaterialPropertyBlock> block = Engine::MaterialPropertyBlock::Make();
      // Starts from what the renderer's block already holds, so that other properties set there go
      // back along with the colour.
      if (r) r->GetPropertyBlock(block.Get());
      // Pushed for an empty handle too, with white as its colour: leaving it out would shift the
      // index of the entries after it.
      _materialPropertyBlock.push_back(block);
      _defColor.push_back(MainColorOf(r.Get()));
    }
  }
  // Renderers added to the list after the first tint have no recorded colour.
  const size_t n = std::min(_renderers.size(), _materialPropertyBlock.size());
  // With three entries recorded and two renderers added later, n is 3 and the last two stay
  // untinted. If the list has shrunk, its own size is the limit.
  for (size_t i = 0; i < n; ++i) {
    Engine::MaterialPropertyBlock& block = *_materialPropertyBlock[i];
    // `darkColor` replaces the colour, alpha included, and is not multiplied with it. It is read
    // at each write, so a new value shows after the next write of `gray`.
    const Color c = _gray ? darkColor : _defColor[i];
    // Shaders differ in the name of their main colour, so the same value is stored under both
    // names.
    block.SetColor("_Color", c);
    block.SetColor("_BaseColor", c);
  }
  for (size_t i = 0; i < n; ++i)
    if (Engine::Renderer* r = _renderers[i].Get()) r->SetPropertyBlock(_materialPropertyBlock[i].Get());
}

// Tints the three looks of a cell, whether or not they are showing, without a `canEdit` switch.
// The pointer arrays let one loop treat the separate members by index, in the order normal,
// highlight, lock, which is also the order of `_normalColor`.
void HangPointGrid::SetGray(bool value) {
  _gray = value;
  Engine::Handle<Engine::MeshRenderer>* renderers[3] = {&_normalRenderer, &_highlightRenderer, &_lockRenderer};
  Engine::Ref<Engine::MaterialPropertyBlock>* blocks[3] = {&_normalBlock, &_highlightBlock, &_lockBlock};
  if (!_normalRenderer) {  // recorded again while the normal look has no renderer
    const Engine::Handle<Engine::SceneObject>* objects[3] = {&normal_obj, &highlight_obj, &lock_obj};
    for (int i = 0; i < 3; ++i) {
      Engine::SceneObject* o = objects[i]->Get();
      Engine::MeshRenderer* r = o ? o->GetComponent<Engine::MeshRenderer>() : nullptr;
      *renderers[i] = r;
      *blocks[i] = Engine::MaterialPropertyBlock::Make();
      if (r) r->GetPropertyBlock(blocks[i]->Get());
      // Read from the material and not from the block, which may already carry a tint, so
      // recording again after a gray write still finds the untinted colour.
      _normalColor[i] = MainColorOf(r);
    }
  }
  // The blocks exist by now: `_normalRenderer` starts empty, so the first write goes through the
  // recording pass, which makes all three, even for a look without a renderer.
  for (int i = 0; i < 3; ++i) {
    (*blocks[i])->SetColor("_Color", _gray ? darkColor : _normalColor[i]);
    if (Engine::MeshRenderer* r = renderers[i]->Get()) r->SetPropertyBlock(blocks[i]->Get());
  }
}

// Switches the listed cloud objects only when the value changes. `_activeCloud` starts true, so a
// first write of true does nothing, and clouds saved as hidden stay hidden until false and then
// true are written.
void HangPointMap::SetActiveCloud(bool value) {
  if (value == _activeCloud) return;
  _activeCloud = value;
  for (const Engine::Handle<Engine::SceneObject>& cloud : clouds)
    if (Engine::SceneObject* o = cloud.Get()) o->SetActive(value);
}

// A path set in the scene wins; otherwise the link takes the one found through its own component
// lookup, and `path` stays empty if there is none.
void HangPointGVGLink::Awake() {
  if (!path) path = GetComponent<Engine::BezierPath>();
}

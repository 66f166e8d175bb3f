#include "runtime/core/engine_extend.h"

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/values.h"
#include "engine/scene/application.h"
#include "runtime/core/extension.h"

namespace {

struct TextColours {
  Engine::Color blue{0.4588235f, 0.8823529f, 0.9803922f, 1.0f};
  Engine::Color gold{1.0f, 0.7098039f, 0.3882353f, 1.0f};
};

TextColours& Colours() { return Engine::Statics::Get<TextColours>(); }

Engine::SceneObject* Live(Engine::SceneObject* go, const char* member) {
  if (Engine::Extension::IsNull(go))
    throw Engine::MissingObjectError(std::string("EngineExtend.") + member + ": no object");
  return go;
}

Engine::Transform* Live(Engine::Transform* t, const char* member) {
  if (Engine::Extension::IsNull(t))
    throw Engine::MissingObjectError(std::string("EngineExtend.") + member + ": no transform");
  return t;
}

bool Skipped(const std::string& name) { return name == "name" || name == "density" || name == "usedByComposite"; }

// The member list of a class and its ancestors, the most derived first.
void CopyMembers(const Engine::ClassInfo* cls, Engine::Component* from, Engine::Component* to) {
  for (const Engine::ClassInfo* c = cls; c; c = c->base) {
    if (c == &Engine::TypeOf<Engine::Component>()) break;
    for (const Engine::Member& m : c->members) {
      const bool copied = (m.kind == Engine::MemberKind::Field || m.kind == Engine::MemberKind::Property) && m.get &&
                          m.set && !(m.flags & Engine::kStatic) && !(m.flags & Engine::kReadOnly);
      if (!copied || Skipped(m.name)) continue;
      Engine::Frame read;
      read.object = from;
      m.get(read);
      if (read.resultCount == 0) continue;
      Engine::Frame write;
      write.object = to;
      write.args = &read.Result(0);
      write.argc = 1;
      m.set(write);
    }
  }
}

Engine::Routine SendAfterRealTime(Engine::Handle<Engine::Component> behaviour, std::string methodName, float time) {
  co_yield Engine::Wait{Engine::Wait::Kind::RealSeconds, time, {}, {}};
  if (Engine::Component* c = behaviour.Get()) c->sceneObject()->SendMessage(methodName);
}

}  // namespace

void EngineExtend::Describe(Engine::Class<EngineExtend>& type) {
  type.Property<&textBlue, &SetTextBlue>("textBlue");
  type.Property<&textGold, &SetTextGold>("textGold");
}

void EngineExtend::RegisterExtensions(Engine::Registry& registry) {
  using Engine::Pick;
  using Engine::SceneObject;
  using Engine::Transform;
  registry.Extend<SceneObject>([](auto& c) {
    c.template Extension<&RemoveAllComponent>("RemoveAllComponent");
    c.template Extension<Pick<Engine::Component*(SceneObject*, const Engine::ClassInfo*)>(&SafeAddComponent)>(
        "SafeAddComponent");
    c.template Extension<&SafeCopyComponent>("SafeCopyComponent");
    c.template Extension<Pick<void(SceneObject*, Transform*)>(&SetParentAndScale)>("SetParentAndScale");
    c.template Extension<&ScaleOne>("ScaleOne");
    c.template Extension<&SetScale>("SetScale");
    c.template Extension<&GetComponentsInDirectChildren>("GetComponentsInDirectChildren").Defaults(false);
  });
  registry.Extend<Transform>([](auto& c) {
    c.template Extension<Pick<void(Transform*, Transform*)>(&SetParentAndScale)>("SetParentAndScale");
    c.template Extension<&GetFullPath>("GetFullPath");
    c.template Extension<&SetPos>("SetPos");
  });
  registry.Extend<Engine::Component>([](auto& c) { c.template Extension<&InvokeRealTime>("InvokeRealTime"); });
  registry.Extend<Engine::RectTransform>([](auto& c) {
    c.template Extension<&ScaleOneRect>("ScaleOne");
    c.template Extension<&SetScaleRect>("SetScale");
    c.template Extension<&SetAnchoredPosition>("SetAnchoredPosition");
  });
  registry.Extend<Transform>([](auto& c) {
    c.template Extension<&SetAnchoredPositionTR>("SetAnchoredPositionTR");
    c.template Extension<&SetPivot>("SetPivot");
  });
  registry.Extend<SceneObject>([](auto& c) {
    c.template Extension<&GetSizeDelta>("GetSizeDelta");
    c.template Extension<&SetSizeDelta>("SetSizeDelta");
  });
  registry.Extend<Engine::Camera>([](auto& c) { c.template Extension<&SetClearFlags>("SetClearFlags"); });
  registry.Extend<SceneObject>([](auto& c) { c.template Extension<&GetModelAnimator>("GetModelAnimator"); });
  registry.Extend<Engine::Animation>([](auto& c) { c.template Extension<&ResetAllStateTime>("ResetAllStateTime"); });
  registry.Extend<Engine::AnimatorOverrideController>(
      [](auto& c) { c.template Extension<&SetOverrideClip>("SetOverrideClip"); });
  registry.Extend<Engine::ClipStatePlayer>([](auto& c) { c.template Extension<&TryPlayAnim>("TryPlayAnim"); });
}

Engine::Animator* EngineExtend::GetModelAnimator(Engine::SceneObject* go) {
  Live(go, "GetModelAnimator");
  Engine::Transform* model = go->transform()->Find("model");
  if (!model) throw Engine::MissingObjectError("EngineExtend.GetModelAnimator: " + go->name() + " has no child model");
  auto found = model->sceneObject()->GetComponentsInChildren(&Engine::TypeOf<Engine::Animator>(), false);
  return found.empty() ? nullptr : static_cast<Engine::Animator*>(found.front());
}

void EngineExtend::ResetAllStateTime(Engine::Animation* animation) {
  if (!animation) throw Engine::MissingObjectError("EngineExtend.ResetAllStateTime: no animation");
  for (const auto& s : animation->states()) s->time = 0;
}

void EngineExtend::SetOverrideClip(Engine::AnimatorOverrideController* controller, const std::string& clipName,
                                   Engine::AnimationClip* clip) {
  if (!controller) throw Engine::MissingObjectError("EngineExtend.SetOverrideClip: no controller");
  controller->SetOverride(clipName, clip);
}

Engine::ClipState* EngineExtend::TryPlayAnim(Engine::ClipStatePlayer* player, const std::string& name,
                                             Engine::Delegate<void()> endAction) {
  if (!player) throw Engine::MissingObjectError("EngineExtend.TryPlayAnim: no player");
  Engine::ClipState* state = player->Play(name);
  state->OnEnd = std::move(endAction);
  return state;
}

namespace {

Engine::RectTransform* AsRect(Engine::Transform* t, const char* what) {
  if (!t) throw Engine::ArgumentError(std::string(what) + ": the receiver is none");
  if (!t->Type()->DerivesFrom(&Engine::TypeOf<Engine::RectTransform>()))
    throw Engine::ArgumentError(std::string(what) + ": Specified cast is not valid (" + t->Type()->fullName +
                                " is no RectTransform)");
  return static_cast<Engine::RectTransform*>(t);
}

}  // namespace

void EngineExtend::ScaleOneRect(Engine::RectTransform* rect) {
  AsRect(rect, "ScaleOne")->SetLocalScale(Engine::Vector3(1));
}

void EngineExtend::SetScaleRect(Engine::RectTransform* rect, float x, float y, float z) {
  AsRect(rect, "SetScale")->SetLocalScale(Engine::Vector3(x, y, z));
}

void EngineExtend::SetAnchoredPosition(Engine::RectTransform* rect, float x, float y) {
  AsRect(rect, "SetAnchoredPosition")->SetAnchoredPosition(Engine::Vector2(x, y));
}

void EngineExtend::SetAnchoredPositionTR(Engine::Transform* trans, float x, float y) {
  AsRect(trans, "SetAnchoredPositionTR")->SetAnchoredPosition(Engine::Vector2(x, y));
}

void EngineExtend::SetPivot(Engine::Transform* trans, float x, float y) {
  AsRect(trans, "SetPivot")->SetPivot(Engine::Vector2(x, y));
}

Engine::Vector2 EngineExtend::GetSizeDelta(Engine::SceneObject* go) {
  Live(go, "GetSizeDelta");
  return AsRect(go->transform(), "GetSizeDelta")->sizeDelta();
}

void EngineExtend::SetSizeDelta(Engine::SceneObject* go, float x, float y) {
  Live(go, "SetSizeDelta");
  AsRect(go->transform(), "SetSizeDelta")->SetSizeDelta(Engine::Vector2(x, y));
}

void EngineExtend::SetClearFlags(Engine::Camera* camera, int flags) {
  if (!camera) throw Engine::ArgumentError("SetClearFlags: the receiver is none");
  camera->clearFlags = flags;
}

Engine::Color EngineExtend::textBlue() { return Colours().blue; }
void EngineExtend::SetTextBlue(Engine::Color c) { Colours().blue = c; }
Engine::Color EngineExtend::textGold() { return Colours().gold; }
void EngineExtend::SetTextGold(Engine::Color c) { Colours().gold = c; }

void EngineExtend::RemoveAllComponent(Engine::SceneObject* go) {
  Live(go, "RemoveAllComponent");
  std::vector<Engine::Component*> doomed;
  for (const auto& c : go->Components())
    if (c.Get() != go->transform()) doomed.push_back(c.Get());
  for (Engine::Component* c : doomed) Engine::Application::Current().Destroy(c);
}

Engine::Component* EngineExtend::SafeAddComponent(Engine::SceneObject* go, const Engine::ClassInfo* type) {
  if (!type) throw Engine::ArgumentError("EngineExtend.SafeAddComponent: no type");
  return Engine::Extension::RequireComponent(Live(go, "SafeAddComponent"), type);
}

Engine::Component* EngineExtend::SafeCopyComponent(Engine::SceneObject* target, Engine::SceneObject* source,
                                                   const Engine::ClassInfo* type) {
  Live(target, "SafeCopyComponent");
  Live(source, "SafeCopyComponent");
  Engine::Component* original = type ? source->GetComponent(type) : nullptr;
  if (!original) throw Engine::MissingObjectError("EngineExtend.SafeCopyComponent: the source has no such component");
  const Engine::ClassInfo* actual = original->Type() ? original->Type() : type;
  Engine::Component* copy = Engine::Extension::RequireComponent(target, actual);
  CopyMembers(actual, original, copy);
  return copy;
}

void EngineExtend::SetParentAndScale(Engine::SceneObject* go, Engine::Transform* parent) {
  if (Engine::Extension::IsNull(go)) return;
  Engine::Transform* t = go->transform();
  t->SetParent(parent, true);
  t->SetLocalScale(Engine::Vector3(1, 1, 1));
  t->SetLocalPosition(Engine::Vector3(0, 0, 0));
}

void EngineExtend::SetParentAndScale(Engine::Transform* trans, Engine::Transform* parent) {
  Live(trans, "SetParentAndScale")->SetParent(parent, true);
  trans->SetLocalScale(Engine::Vector3(1, 1, 1));
}

void EngineExtend::ScaleOne(Engine::SceneObject* go) {
  Live(go, "ScaleOne")->transform()->SetLocalScale(Engine::Vector3(1, 1, 1));
}

void EngineExtend::SetScale(Engine::SceneObject* go, float x, float y, float z) {
  Live(go, "SetScale")->transform()->SetLocalScale(Engine::Vector3(x, y, z));
}

std::vector<Engine::Component*> EngineExtend::GetComponentsInDirectChildren(Engine::SceneObject* go,
                                                                            const Engine::ClassInfo* type,
                                                                            bool includeInactive) {
  if (!type) throw Engine::ArgumentError("EngineExtend.GetComponentsInDirectChildren: no type");
  std::vector<Engine::Component*> found =
      Live(go, "GetComponentsInDirectChildren")->GetComponentsInChildren(type, includeInactive);
  // The first is dropped whether or not it is the object's own.
  if (found.empty()) throw Engine::ArgumentError("EngineExtend.GetComponentsInDirectChildren: index out of range");
  found.erase(found.begin());
  return found;
}

std::string EngineExtend::GetFullPath(Engine::Transform* trans) { return Engine::Extension::ScenePath(trans); }

Engine::Ref<Engine::Enumerator> EngineExtend::InvokeRealTime(Engine::Component* behaviour,
                                                             const std::string& methodName, float time) {
  if (Engine::Extension::IsNull(behaviour))
    throw Engine::MissingObjectError("EngineExtend.InvokeRealTime: no behaviour");
  return behaviour->StartRoutine(SendAfterRealTime(Engine::Handle<Engine::Component>(behaviour), methodName, time));
}

void EngineExtend::SetPos(Engine::Transform* trans, float x, float y, float z) {
  Live(trans, "SetPos")->SetPosition(Engine::Vector3(x, y, z));
}

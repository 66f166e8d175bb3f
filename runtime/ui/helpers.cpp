#include "runtime/ui/helpers.h"

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"
#include "runtime/core/extension.h"

namespace Fenwrit {

template <typename T>
T* Own(Engine::Component* c) {
  return static_cast<T*>(c->GetComponent(&Engine::TypeOf<T>()));
}

void LocalizedPrice::Describe(Engine::Class<LocalizedPrice, Engine::Component>& type) {
  type.Name("Fenwrit", "LocalizedPrice");
  type.Property<&LocalizedPrice::LookupGet, &LocalizedPrice::LookupSet>("GetLocalizedPrice");
  type.Property<&LocalizedPrice::ProductId, &LocalizedPrice::SetProductId>("ProductId");
  type.Field<&LocalizedPrice::productId_>("productId", Engine::kStored);
}

LocalizedPrice::Lookup& LocalizedPrice::GetLocalizedPrice() { return Engine::Statics::Get<Lookup>(); }

void LocalizedPrice::SetProductId(const std::string& id) {
  if (id == productId_) return;
  productId_ = id;
  Ask();
}

void LocalizedPrice::Ask() {
  if (productId_.empty() || !GetLocalizedPrice()) return;
  GetLocalizedPrice()(productId_, Engine::New<PriceReply>(this));
}

void PriceReply::Describe(Engine::Class<PriceReply, Engine::Object>& type) {
  type.Name("Fenwrit", "LocalizedPrice.PriceReply");
  type.Method<&PriceReply::Call>("__call");
  type.Method<&PriceReply::Call>("Call");
}

PriceReply::PriceReply(LocalizedPrice* label) : label_(label) {}

void PriceReply::Call(const std::string& price) {
  if (LocalizedPrice* label = label_.Get()) label->Show(price);
}

void LocalizedPrice::Show(const std::string& price) {
  if (auto* text = Own<Engine::UI::Text>(this)) {
    text->SetText(price);
  } else if (auto* sdf = Own<Engine::UI::SdfText>(this)) {
    sdf->SetText(price);
  } else {
    Engine::Log::Error("LocalizedPrice " + Engine::Extension::ScenePath(sceneObject()) +
                       " needs a text or a signed-distance-field text component");
  }
}

void ChildFinder::Describe(Engine::Class<ChildFinder, Engine::Component>& type) {
  type.Name("Fenwrit", "ChildFinder");
  type.Method<&ChildFinder::Find>("Find");
  type.Field<&ChildFinder::Type>("Type");
  type.Field<&ChildFinder::Children>("Children");
}

Engine::Component* ChildFinder::Find(const std::string& name) const {
  for (const auto& c : Children)
    if (Engine::Component* found = c.Get(); found && found->sceneObject()->name() == name) return found;
  return nullptr;
}

void ChildFinder::Collect(bool rename) {
  Children.clear();
  const Engine::ClassInfo* kind = Engine::Registry::Current().Find(Type);
  Engine::Transform* parent = transform();
  for (int i = 0; i < parent->childCount(); ++i) {
    Engine::SceneObject* child = parent->GetChild(i)->sceneObject();
    if (rename) child->SetName(std::to_string(i + 1));
    Children.emplace_back(kind ? child->GetComponent(kind) : nullptr);
  }
}

bool ChildFinder::CheckChildren() {
  if (!Engine::Application::Current().device().IsEditor()) return true;
  const Engine::ClassInfo* kind = Engine::Registry::Current().Find(Type);
  for (Engine::Handle<Engine::Component>& entry : Children)
    if (Engine::Component* c = entry.Get()) entry = kind ? c->sceneObject()->GetComponent(kind) : nullptr;
  return true;
}

void OpenUrl::Describe(Engine::Class<OpenUrl, Engine::Component>& type) {
  type.Name("Fenwrit", "OpenUrl");
  type.Field<&OpenUrl::url>("url");
}

void OpenUrl::Awake() {
  auto* button = Own<Engine::UI::Button>(this);
  if (!button) return;
  Engine::Handle<OpenUrl> self(this);
  Listen(button->onClick.Add([self] {
    if (OpenUrl* o = self.Get(); o && !o->url.empty()) Engine::Application::Current().OpenURL(o->url);
  }));
}

void HideSelf::Describe(Engine::Class<HideSelf, Engine::Component>& type) {
  type.Name("Fenwrit", "HideSelf");
  type.Field<&HideSelf::ttl>("ttl");
  type.Method<&HideSelf::Hide>("Hide", 0);
}

void HideSelf::Hide() { sceneObject()->SetActive(false); }

void DestroySelf::Describe(Engine::Class<DestroySelf, Engine::Component>& type) {
  type.Name("Fenwrit", "DestroySelf");
  type.Field<&DestroySelf::ttl>("ttl");
  type.Method<&DestroySelf::DestroyNow>("DestroyNow", 0);
}

void DestroySelf::DestroyNow() { Engine::Application::Current().Destroy(sceneObject()); }

void ImagePointerEvent::Describe(Engine::Class<ImagePointerEvent, Engine::Component>& type) {
  type.Name("Fenwrit", "ImagePointerEvent");
  type.Field<&ImagePointerEvent::m_TargetGraphic>("m_TargetGraphic", Engine::kStored);
  type.Field<&ImagePointerEvent::m_NormalColor>("m_NormalColor", Engine::kStored);
  type.Field<&ImagePointerEvent::m_HighlightedColor>("m_HighlightedColor", Engine::kStored);
  type.Method<&ImagePointerEvent::PointerEnter>("OnPointerEnter");
  type.Method<&ImagePointerEvent::PointerExit>("OnPointerExit");
}

void ImagePointerEvent::Awake() {
  if (!m_TargetGraphic) m_TargetGraphic = Own<Engine::UI::Graphic>(this);
  if (Engine::UI::Graphic* g = m_TargetGraphic.Get()) g->SetColor(m_NormalColor);
}

void ImagePointerEvent::OnPointerEnter(Engine::UI::PointerEventData&) {
  if (Engine::UI::Graphic* g = m_TargetGraphic.Get()) g->SetColor(m_HighlightedColor);
}

void ImagePointerEvent::OnPointerExit(Engine::UI::PointerEventData&) {
  if (Engine::UI::Graphic* g = m_TargetGraphic.Get()) g->SetColor(m_NormalColor);
}

void InvertedToggleEvent::Describe(Engine::Class<InvertedToggleEvent, Engine::Component>& type) {
  type.Name("Fenwrit", "InvertedToggleEvent");
  type.Event<&InvertedToggleEvent::onValueChanged>("onValueChanged");
}

void InvertedToggleEvent::Awake() {
  auto* toggle = Own<Engine::UI::Toggle>(this);
  if (!toggle) return;
  Engine::Handle<InvertedToggleEvent> self(this);
  Listen(toggle->onValueChanged.Add([self](bool on) {
    if (InvertedToggleEvent* e = self.Get()) e->onValueChanged.Raise(!on);
  }));
}

}  // namespace Fenwrit

void _InputKeyBoard::KeyEvent::Describe(Engine::Class<KeyEvent, Engine::Object>& type) {
  type.Name("", "_InputKeyBoard.KeyEvent");
  type.Constructor<>();
  type.Field<&KeyEvent::keyCode>("keyCode");
  type.Event<&KeyEvent::function>("function");
}

void _InputKeyBoard::Describe(Engine::Class<_InputKeyBoard, Engine::Component>& type) {
  type.Name("", "_InputKeyBoard");
  type.Field<&_InputKeyBoard::pressType>("pressType");
  type.Field<&_InputKeyBoard::keyBoardGetKey>("keyBoardGetKey");
}

void _InputKeyBoard::Update() {
  const std::vector<Engine::Ref<KeyEvent>> entries = keyBoardGetKey;  // a handler may change the list
  for (const auto& entry : entries) {
    if (!entry) continue;
    bool now = false;
    switch (pressType) {
      case 0:
        now = Engine::Input::GetKey(entry->keyCode);
        break;
      case 1:
        now = Engine::Input::GetKeyDown(entry->keyCode);
        break;
      case 2:
        now = Engine::Input::GetKeyUp(entry->keyCode);
        break;
      default:
        break;
    }
    if (now) entry->function.Raise();
  }
}

namespace Fenwrit {

void RefreshCanvas::Describe(Engine::Class<RefreshCanvas, Engine::Component>& type) {
  type.Name("Fenwrit", "RefreshCanvas");
  type.Method<&RefreshCanvas::RefreshUICanvas>("RefreshUICanvas");
}

void RefreshCanvas::RefreshUICanvas() {
  Engine::UiLayout::Run();
  std::vector<Engine::Handle<Engine::Component>> fitters;
  for (Engine::Component* c :
       sceneObject()->GetComponentsInChildren(&Engine::TypeOf<Engine::UI::ContentSizeFitter>(), false))
    fitters.emplace_back(c);
  for (auto it = fitters.rbegin(); it != fitters.rend(); ++it) {
    if (auto* fitter = static_cast<Engine::UI::ContentSizeFitter*>(it->Get())) {
      fitter->Fit();
      Engine::UiLayout::Run();
    }
  }
}

void ClampedContentSizeFitter::Describe(Engine::Class<ClampedContentSizeFitter, Engine::UI::ContentSizeFitter>& type) {
  type.Name("Fenwrit", "ClampedContentSizeFitter");
  type.Property<&ClampedContentSizeFitter::maxWidth, &ClampedContentSizeFitter::SetMaxWidth>(
      "maxWidth", Engine::kScripted | Engine::kStored);
  type.Property<&ClampedContentSizeFitter::maxHeight, &ClampedContentSizeFitter::SetMaxHeight>(
      "maxHeight", Engine::kScripted | Engine::kStored);
}

void ClampedContentSizeFitter::SetMaxWidth(float v) {
  maxWidth_ = v;
  SetDirty();
}

void ClampedContentSizeFitter::SetMaxHeight(float v) {
  maxHeight_ = v;
  SetDirty();
}

float ClampedContentSizeFitter::Bound(int axis, float fitted) const {
  const float most = axis == 0 ? maxWidth_ : maxHeight_;
  return most >= 0 && fitted >= most ? most : fitted;
}

void ClampedContentSizeFitter::OnDisable() {
  if (auto* rect = dynamic_cast<Engine::RectTransform*>(transform())) Engine::UiLayout::Dirty(rect);
}

}  // namespace Fenwrit

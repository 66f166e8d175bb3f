/*
 * Enters the UI classes in the reflection registry and attaches the UI to an Application, as two
 * separate steps: the first needs no Application.
 */
#include "engine/ui/register.h"

#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Engine {

// A class is registered here through its own `Describe`. The list keeps bases ahead of what
// derives from them: `BaseMeshEffect` before `Outline`, and `Graphic` before `TextGraphic`, which
// precedes the three text kinds. Keep that order when adding a class.
void RegisterUiClasses(Registry& registry) {
  registry.Register<RectTransform>();
  // Has static functions only; it is registered so that they can be found by name.
  registry.Register<RectTransformUtility>();
  registry.Register<Canvas>();
  registry.Register<CanvasGroup>();
  registry.Register<RectMask2D>();
  registry.Register<UI::VertexHelper>();
  registry.Register<UI::BaseMeshEffect>();
  registry.Register<UI::Outline>();
  registry.Register<UI::Graphic>();
  registry.Register<UI::Image>();
  registry.Register<UI::RawImage>();
  registry.Register<UI::TextGraphic>();
  registry.Register<UI::Text>();
  registry.Register<UI::SdfText>();
  registry.Register<UI::RichMeshText>();
  registry.Register<UI::PointerEventData>();
  registry.Register<UI::GraphicRaycaster>();
  registry.Register<UI::EventSystem>();
  registry.Register<UI::Selectable>();
  registry.Register<UI::Button>();
  registry.Register<UI::Toggle>();
  registry.Register<UI::ToggleGroup>();
  registry.Register<UI::Slider>();
  registry.Register<UI::Dropdown>();
  registry.Register<UI::InputFieldBase>();
  registry.Register<UI::InputField>();
  registry.Register<UI::SdfInputField>();
  registry.Register<UI::ScrollRect>();
  registry.Register<UI::LayoutElement>();
  registry.Register<UI::ContentSizeFitter>();
  registry.Register<UI::LayoutUtility>();
  registry.Register<UI::ImmediateGui>();
}

// Registers no classes; `RegisterUiClasses` has to be called for that.
void InstallUi(Application& app) {
  UI::ImmediateGui::Install(app);
  UiLayout::Install(app);
}

}  // namespace Engine

#pragma once
// Small one-purpose UI components that screens place on their objects: the
// localised price label, the list of children found by name, a link opener,
// timed hiding and destroying, hover colours, an inverted toggle event and
// key events.

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace Fenwrit {

class LocalizedPrice;

// The answer to one price lookup; scripts call it with the price text, at
// once or later. An answer for a label that is gone is dropped.
class PriceReply : public Engine::Object {
 public:
  static void Describe(Engine::Class<PriceReply, Engine::Object>& type);
  explicit PriceReply(LocalizedPrice* label = nullptr);
  void Call(const std::string& price);

 private:
  Engine::Handle<LocalizedPrice> label_;
};

// Shows the store price of `ProductId`, which the scripts' lookup
// `GetLocalizedPrice` answers on the object's text.
class LocalizedPrice : public Engine::Component {
 public:
  static void Describe(Engine::Class<LocalizedPrice, Engine::Component>& type);
  using Lookup = Engine::Delegate<void(std::string, Engine::Ref<PriceReply>)>;
  static Lookup& GetLocalizedPrice();
  static Lookup LookupGet() { return GetLocalizedPrice(); }
  static void LookupSet(Lookup lookup) { GetLocalizedPrice() = std::move(lookup); }

  const std::string& ProductId() const { return productId_; }
  void SetProductId(const std::string& id);

 protected:
  void Awake() override { Ask(); }

 private:
  friend class PriceReply;
  void Ask();
  void Show(const std::string& price);
  std::string productId_;
};

class ChildFinder : public Engine::Component {
 public:
  static void Describe(Engine::Class<ChildFinder, Engine::Component>& type);
  // The first collected component whose object is named exactly `name`, or none.
  Engine::Component* Find(const std::string& name) const;
  // Authoring: `Children` becomes the component of class `Type` of each direct
  // child in order (none where a child has none), each child renamed "1",
  // "2", ... first when `rename` is set.
  void Collect(bool rename);
  // The editor's check: every entry becomes the component of class `Type` on
  // the entry's own object. Always valid.
  bool CheckChildren();

  std::string Type;
  std::vector<Engine::Handle<Engine::Component>> Children;
};

class OpenUrl : public Engine::Component {
 public:
  static void Describe(Engine::Class<OpenUrl, Engine::Component>& type);
  std::string url;

 protected:
  void Awake() override;
};

class HideSelf : public Engine::Component {
 public:
  static void Describe(Engine::Class<HideSelf, Engine::Component>& type);
  float ttl = 2;
  void Hide();

 protected:
  void OnEnable() override { Invoke("Hide", ttl); }
};

class DestroySelf : public Engine::Component {
 public:
  static void Describe(Engine::Class<DestroySelf, Engine::Component>& type);
  float ttl = 0;
  void DestroyNow();

 protected:
  void Awake() override { Invoke("DestroyNow", ttl); }
};

class ImagePointerEvent : public Engine::Component,
                          public Engine::UI::IPointerEnterHandler,
                          public Engine::UI::IPointerExitHandler {
 public:
  static void Describe(Engine::Class<ImagePointerEvent, Engine::Component>& type);
  void OnPointerEnter(Engine::UI::PointerEventData& e) override;
  void OnPointerExit(Engine::UI::PointerEventData& e) override;
  // The same for scripts, which pass the event data or nothing.
  void PointerEnter(Engine::UI::PointerEventData*) { OnPointerEnter(scratch_); }
  void PointerExit(Engine::UI::PointerEventData*) { OnPointerExit(scratch_); }

  Engine::Handle<Engine::UI::Graphic> m_TargetGraphic;
  Engine::Color m_NormalColor{1, 1, 1, 1};
  Engine::Color m_HighlightedColor{1, 1, 1, 1};

 protected:
  void Awake() override;

 private:
  Engine::UI::PointerEventData scratch_;
};

class InvertedToggleEvent : public Engine::Component {
 public:
  static void Describe(Engine::Class<InvertedToggleEvent, Engine::Component>& type);
  Engine::Event<bool> onValueChanged;

 protected:
  void Awake() override;
};

}  // namespace Fenwrit

// Raises scene-set events for keys: each entry's event when its key is held
// (`pressType` 0), went down (1) or went up (2) this frame.
class _InputKeyBoard : public Engine::Component {  // NOLINT(bugprone-reserved-identifier)
 public:
  class KeyEvent : public Engine::Object {
   public:
    static void Describe(Engine::Class<KeyEvent, Engine::Object>& type);
    int keyCode = 0;
    Engine::Event<> function;
  };
  static void Describe(Engine::Class<_InputKeyBoard, Engine::Component>& type);
  int pressType = 0;
  std::vector<Engine::Ref<KeyEvent>> keyBoardGetKey;

 protected:
  void Update() override;
};

namespace Fenwrit {

// Brings every canvas and then, from the last to the first, every active
// content-size fitter below it up to date at once, when enabled and on request.
class RefreshCanvas : public Engine::Component {
 public:
  static void Describe(Engine::Class<RefreshCanvas, Engine::Component>& type);
  void RefreshUICanvas();

 protected:
  void OnEnable() override { RefreshUICanvas(); }
};

// A content-size fitter whose size along an axis stops at `maxWidth` or
// `maxHeight`; a negative maximum sets no bound.
class ClampedContentSizeFitter : public Engine::UI::ContentSizeFitter {
 public:
  static void Describe(Engine::Class<ClampedContentSizeFitter, Engine::UI::ContentSizeFitter>& type);
  float maxWidth() const { return maxWidth_; }
  void SetMaxWidth(float v);
  float maxHeight() const { return maxHeight_; }
  void SetMaxHeight(float v);

 protected:
  float Bound(int axis, float fitted) const override;
  void OnDisable() override;

 private:
  float maxWidth_ = -1;
  float maxHeight_ = -1;
};

}  // namespace Fenwrit

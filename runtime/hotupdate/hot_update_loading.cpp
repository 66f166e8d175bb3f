/*
 * Binds the authored update screen to handles and writes texts, slider positions and alerts
 * through them. `Open` fills one shared set of handles; the later calls read that set and skip a
 * text, slider or object that was not found or has since gone. Progress calls turn a pair of
 * numbers into a slider position and a line of text. Both alerts share one panel and one OK
 * button, so whichever was raised last decides what a press does.
 */
#include "runtime/hotupdate/hot_update_loading.h"

#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"
#include "runtime/boot/localization.h"
#include "runtime/boot/main.h"
#include "runtime/core/device_utils.h"
#include "runtime/core/engine_utils.h"

namespace Drask::HotUpdate {

namespace {

using Engine::UI::Button;
using Engine::UI::Slider;
using Engine::UI::TextGraphic;

// `opened` turns true only at the end of a complete `Open` and nothing here resets it, so tips and
// progress sent after `Close` still reach the hidden objects.
struct Bound {
  bool opened = false;
  Engine::Handle<Engine::SceneObject> ui_trans, fx, ui_Alert;
  Engine::Handle<TextGraphic> tip, tip_percent, alert_Title, alert_Content, alert_OKTxt;
  Engine::Handle<Slider> slider;
  Engine::Handle<Button> alert_OK, alert_Close;
};

Bound& Screen() { return Engine::Statics::Get<Bound>(); }

// Null in, null out: without "UIPop" the alert bindings in `Open` come out empty instead of
// following a null pointer.
Engine::Transform* Child(Engine::Transform* parent, const char* path) { return parent ? parent->Find(path) : nullptr; }

// The first component of that kind on the object at `path` or below it.
template <typename T>
Engine::Handle<T> Bind(Engine::Transform* parent, const char* path) {
  Engine::Transform* at = Child(parent, path);
  if (!at) return {};
  // The lookup asks for exactly the type T, so the downcast holds; a null result stays null and
  // gives an empty handle.
  return Engine::Handle<T>(static_cast<T*>(at->sceneObject()->GetComponentInChildren(&Engine::TypeOf<T>(), true)));
}

Engine::Handle<Engine::SceneObject> BindObject(Engine::Transform* parent, const char* path) {
  Engine::Transform* at = Child(parent, path);
  return at ? Engine::Handle<Engine::SceneObject>(at->sceneObject()) : Engine::Handle<Engine::SceneObject>();
}

void Show(const Engine::Handle<TextGraphic>& text, const std::string& value) {
  if (TextGraphic* t = text.Get()) t->SetText(value);
}

// A missing key yields "", which blanks the line rather than leaving the previous text on it.
std::string Text(const std::string& key) { return Fenwrit::Locale::Localization::Get(key).value_or(""); }

// A string-table text with its arguments; a missing key shows nothing, a
// text that cannot be formatted shows as it stands.
std::string Formatted(const std::string& key, std::initializer_list<Engine::FormatArg> args) {
  const std::optional<std::string> text = Fenwrit::Locale::Localization::Get(key);
  if (!text) return {};
  try {
    // The pattern comes from the string table, so a bad placeholder shows up only at run time.
    // Catching it here keeps one faulty text from ending the caller's update step.
    return Engine::Format(*text, args);
  } catch (const std::exception& e) {
    Engine::Log::Error("HotUpdateLoading: the text " + key + " cannot be formatted: " + e.what());
    return *text;
  }
}

// A total of 0 or less counts as complete, which also avoids the division by zero. The result is
// not clamped: 3 of 2 gives 1.5.
float Quotient(int transferred, int total) {
  return total > 0 ? static_cast<float>(transferred) / static_cast<float>(total) : 1.0f;
}

// NaN and infinities become 0; other values go to the slider as they are.
void SetSlider(float percent) {
  if (Slider* s = Screen().slider.Get()) s->SetValue(std::isfinite(percent) ? percent : 0.0f);
}

}  // namespace

// Works from the canvas down and returns before touching any binding when the canvas or the screen
// object is missing. A missing child is milder: only its own handle stays empty and the rest of
// the screen works. Calling it again binds everything anew.
void HotUpdateLoading::Open() {
  Bound& b = Screen();
  Main* main = Main::Inst();
  Engine::Component* canvas = main ? main->canvas.Get() : nullptr;
  if (!canvas) {
    // A boot scene without a canvas (a tool's, a test's) has no update screen to show.
    Engine::Log::Info("HotUpdateLoading: Main has no canvas; no update screen is shown");
    return;
  }
  Engine::Transform* screen = Child(canvas->sceneObject()->transform(), "UIHotUpdate");
  if (!screen) {
    Engine::Log::Error("HotUpdateLoading: no UIHotUpdate under Main.canvas; the update screen stays hidden");
    return;
  }
  b.ui_trans = Engine::Handle<Engine::SceneObject>(screen->sceneObject());
  b.tip = Bind<TextGraphic>(screen, "text_tip");
  b.tip_percent = Bind<TextGraphic>(screen, "text_speed");
  b.slider = Bind<Slider>(screen, "Slider");
  b.fx = BindObject(screen, "Slider/Background/FX");
  b.ui_Alert = BindObject(screen, "UIPop");
  Engine::Transform* alert = Child(screen, "UIPop");
  b.alert_Title = Bind<TextGraphic>(alert, "Bg/Title/Title");
  b.alert_Content = Bind<TextGraphic>(alert, "Bg/Content/Text");
  b.alert_OK = Bind<Button>(alert, "Bg/LayoutButton/OK");
  b.alert_OKTxt = Bind<TextGraphic>(alert, "Bg/LayoutButton/OK/Text");
  b.alert_Close = Bind<Button>(alert, "Bg/Title/BtClose");
  // Set only after all the bindings, because the tip and progress setters take this flag as leave
  // to write.
  b.opened = true;
  screen->sceneObject()->SetActive(true);
}

// Only hides the screen. The bindings are kept, and before a successful `Open` the empty handle
// makes this a no-op.
void HotUpdateLoading::Close() {
  if (Engine::SceneObject* o = Screen().ui_trans.Get()) o->SetActive(false);
}

// Takes a string-table key, while `SetLoadingTipUp` takes finished text; they write to different
// objects, "text_tip" and "text_speed".
void HotUpdateLoading::SetLoadingTip(const std::string& tip_key) {
  if (Screen().opened) Show(Screen().tip, Text(tip_key));
}

void HotUpdateLoading::SetLoadingTipUp(const std::string& tip_str) {
  if (Screen().opened) Show(Screen().tip_percent, tip_str);
}

void HotUpdateLoading::SetProgress(float percent) {
  if (Screen().opened) SetSlider(percent);
}

void HotUpdateLoading::SetFXVisible(bool visible) {
  if (Engine::SceneObject* fx = Screen().fx.Get()) fx->SetActive(visible);
}

// The total alone picks the unit, with strict comparisons: 512 of 2048 gives "0.50K/2.00K", but a
// total of exactly 1024 still prints as "1024.00B" and exactly 1048576 as "1024.00K".
std::string HotUpdateLoading::SizeText(int64_t finishedSize, int64_t totalSize) {
  float done = static_cast<float>(finishedSize);
  float total = static_cast<float>(totalSize);
  const char* unit = "B";
  if (total > 1048576.0f) {
    done /= 1048576.0f;
    total /= 1048576.0f;
    unit = "M";
  } else if (total > 1024.0f) {
    done /= 1024.0f;
    total /= 1024.0f;
    unit = "K";
  }
  return Engine::Format("{0:0.00}{1}/{2:0.00}{3}", {done, unit, total, unit});
}

// The division is done in 32 bits and only then widened, so a quotient just under a whole percent
// is floored to the one below: 1 of 3 gives "33%", 29 of 100 gives "28%".
std::string HotUpdateLoading::PercentText(int transferred, int total) {
  const double share = static_cast<double>(Quotient(transferred, total));
  return std::to_string(static_cast<int64_t>(std::floor(share * 100))) + "%";
}

// `percent` moves only the slider and the text comes only from the sizes; nothing here checks that
// the two agree.
void HotUpdateLoading::SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize) {
  if (!Screen().opened) return;
  SetSlider(percent);
  Show(Screen().tip_percent, Formatted("show_update", {SizeText(finishedSize, totalSize)}));
}

void HotUpdateLoading::SetTransferPercent(int transferred, int total) {
  if (!Screen().opened) return;
  SetSlider(Quotient(transferred, total));
  Show(Screen().tip_percent, Formatted("show_transfer", {transferred, total}));
}

// With a total of 0 the slider is full and the text gets "100%", since both go through `Quotient`.
void HotUpdateLoading::SetFileCheckPercent(int transferred, int total) {
  if (!Screen().opened) return;
  SetSlider(Quotient(transferred, total));
  Show(Screen().tip_percent, Formatted("show_check", {PercentText(transferred, total)}));
}

void HotUpdateLoading::AlertRetry(const std::string& tips, Engine::Delegate<void()> callback) {
  Bound& b = Screen();
  if (Engine::SceneObject* alert = b.ui_Alert.Get()) alert->SetActive(true);
  Show(b.alert_Title, Text("update_error"));
  Show(b.alert_Content, tips);
  Show(b.alert_OKTxt, Text("main_retry"));
  Button* ok = b.alert_OK.Get();
  // With no button there is nothing to press, so the callback runs at once; otherwise the caller
  // would wait for an answer that cannot come.
  if (!ok) {
    Engine::Log::Error("HotUpdateLoading: the alert has no OK button; retrying without it");
    if (callback) callback();
    return;
  }
  // Handlers of an earlier alert must go first, or one press would run them as well.
  ok->onClick.Clear();
  ok->onClick.Add([callback = std::move(callback)]() mutable {
    Bound& s = Screen();
    if (Engine::SceneObject* alert = s.ui_Alert.Get()) alert->SetActive(false);
    Engine::Delegate<void()> once = std::move(callback);  // this handler goes with the Clear below
    if (Button* button = s.alert_OK.Get()) button->onClick.Clear();
    // Runs last, when the alert is hidden and the button has no handlers. A callback that raises
    // another alert therefore keeps its panel and its handler.
    if (once) once();
  });
}

// Unlike the retry alert, the handler neither hides the panel nor removes itself. The address is
// captured by value because presses come after this call has returned.
void HotUpdateLoading::AlertUpdateApp(const std::string& shopUrl) {
  Bound& b = Screen();
  if (Engine::SceneObject* alert = b.ui_Alert.Get()) alert->SetActive(true);
  Show(b.alert_Title, Text("force_update"));
  Show(b.alert_Content, Text("update_app"));
  Show(b.alert_OKTxt, Text("btn_update"));
  Button* ok = b.alert_OK.Get();
  if (!ok) return;
  ok->onClick.Clear();
  ok->onClick.Add([shopUrl] {
    if (Utils::DeviceUtils::GetPlatformStr() == "ANDROID") Engine::Application::Current().OpenURL(shopUrl);
  });
}

}  // namespace Drask::HotUpdate

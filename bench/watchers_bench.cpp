// Pushing values into watchers from Lua. A float into a slider's two-way
// watcher against a described method that only calls the slider's setter
// (an empty method call plus the setter), with the bytes the pushes allocate;
// and pushes of unchanged values, which must rebuild no graphic.

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>

#include "bench/bench_ratios.h"
#include "bench/lua_loop.h"
#include "engine/lua/lua_env.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/bootstrap.h"
#include "runtime/mvvm/control_watchers.h"
#include "runtime/mvvm/graphic_watchers.h"

namespace {

// The reference: a method of one float whose body is the slider's setter.
class SliderSetter : public Engine::Object {
 public:
  static void Describe(Engine::Class<SliderSetter, Engine::Object>& type) {
    type.Name("Bench", "SliderSetter");
    type.Method<&SliderSetter::Set>("Set");
  }
  void Set(double v) { slider->SetValue(static_cast<float>(v)); }
  Engine::UI::Slider* slider = nullptr;
};

struct World {
  World() {
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsEditor;
    app = std::make_unique<Engine::Application>(d);
    Drask::InstallRuntime(*app);
    Engine::Registry::Current().Register<SliderSetter>();
    env = Engine::New<Engine::LuaEnv>();

    auto* object = Engine::SceneObject::Create("Slider");
    object->AddComponent<Engine::RectTransform>();
    slider = object->AddComponent<Engine::UI::Slider>();
    object->SetActive(false);
    watcher = object->AddComponent<Fenwrit::MVVM::Watcher::SliderValueWatcher>();
    watcher->Target = slider;
    object->SetActive(true);
    setter = Engine::New<SliderSetter>();
    setter->slider = slider;

    auto* label = Engine::SceneObject::Create("Label");
    label->AddComponent<Engine::RectTransform>();
    text = label->AddComponent<Engine::UI::Text>();
    textWatcher = label->AddComponent<Fenwrit::MVVM::Watcher::TextValueWatcher>();

    env->SetGlobal("watcher", Engine::Convert<Fenwrit::MVVM::Watcher::SliderValueWatcher*>::To(watcher));
    env->SetGlobal("setter", Engine::Convert<Engine::Ref<SliderSetter>>::To(setter));
    env->SetGlobal("label", Engine::Convert<Fenwrit::MVVM::Watcher::TextValueWatcher*>::To(textWatcher));
    app->Frame(1.0 / 60);
  }
  ~World() {
    env->Dispose();
    env.Reset();
    app.reset();
  }
  std::unique_ptr<Engine::Application> app;
  Engine::Ref<Engine::LuaEnv> env;
  Engine::UI::Slider* slider = nullptr;
  Fenwrit::MVVM::Watcher::SliderValueWatcher* watcher = nullptr;
  Engine::Ref<SliderSetter> setter;
  Engine::UI::Text* text = nullptr;
  Fenwrit::MVVM::Watcher::TextValueWatcher* textWatcher = nullptr;
};

World* gWorld = nullptr;
double gBytes = -1;  // Lua bytes a push into the slider's watcher

// Both alternate between two values, so every call moves the slider.
void BM_SliderWatcherPush(benchmark::State& s) {
  gBytes = Bench::RunLuaLoop(s, gWorld->env->State(), "watcher:OnValueChanged((i & 1) * 0.5)");
}
void BM_MethodCallingTheSetter(benchmark::State& s) {
  Bench::RunLuaLoop(s, gWorld->env->State(), "setter:Set((i & 1) * 0.5)");
}

BENCHMARK(BM_SliderWatcherPush);
BENCHMARK(BM_MethodCallingTheSetter);

// Rebuilds of the label's and the slider's graphics while the same values are pushed again and again.
int UnchangedRebuilds() {
  int rebuilds = 0;
  Engine::Connection c = gWorld->text->rebuilt.Add([&rebuilds] { ++rebuilds; });
  gWorld->env->DoString("label:OnValueChanged(1234) watcher:OnValueChanged(0.75)", "first");
  gWorld->app->Frame(1.0 / 60);
  rebuilds = 0;
  const float slider = gWorld->slider->value();
  for (int frame = 0; frame < 10; ++frame) {
    gWorld->env->DoString("for i = 1, 1000 do label:OnValueChanged(1234) watcher:OnValueChanged(0.75) end", "same");
    gWorld->app->Frame(1.0 / 60);
  }
  c.Disconnect();
  return rebuilds + (gWorld->slider->value() == slider ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  World world;
  gWorld = &world;
  int status = Bench::RunAndCompare(
      argc, argv, {{"slider push / empty call+setter", "BM_SliderWatcherPush", "BM_MethodCallingTheSetter", 2.0}});
  if (gBytes < 0) return 1;
  Bench::Report("Lua bytes a slider push", Bench::Format("%.3f", gBytes), "0", gBytes == 0);
  const int rebuilds = UnchangedRebuilds();
  Bench::Report("rebuilds of unchanged pushes", std::to_string(rebuilds), "0", rebuilds == 0);
  return status;
}
